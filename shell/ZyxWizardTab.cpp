// The program's own wizard page (see the header).
#include "ZyxWizardTab.h"

#include "GuardedCall.h"
#include "platform/ObjectClassNameIs.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>

namespace
{

// A word-wrapped label of the page's fixed width, as high as its text needs.
void FitHeight(QLabel *label)
{
    // The larger of the two heights wins, so a label with empty text stays one text line high.
    // With a line of 16 pixels, a text that needs 48 gives 48, and a text that needs nothing gives
    // 16.
    const int width = TZyxWizardTab::LabelWidth;
    label->resize(width, std::max(label->heightForWidth(width), label->fontMetrics().height()));
}

QLabel *WrappedLabel(QWidget *parent, const QString &text, QPoint place)
{
    // The parent owns the label. Text, wrapping and width are set before FitHeight, because the
    // height is measured from them.
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFixedWidth(TZyxWizardTab::LabelWidth);
    label->move(place);
    FitHeight(label);
    return label;
}

// The click event of a form's button holds one handler: a new one replaces whatever was connected.
template <class Handler> void SetOnClick(QAbstractButton *button, QObject *context, Handler handler)
{
    // The two null arguments match every receiver, so handlers connected by other objects go as
    // well. When several pages share a form's buttons, the page that took them last handles the
    // clicks.
    QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
    // With the page as context, Qt drops the connection when the page is destroyed, so the handler
    // cannot run on a page that is gone.
    QObject::connect(button, &QAbstractButton::clicked, context, handler);
}

} // namespace

TZyxWizardTab::TZyxWizardTab(QWidget *owner) : TTabSheet(owner), m_owner(owner)
{
    // Until a page control takes it, the page stays out of sight on its owner.
    hide();
    GuardedCall("Constructor:", [this] {
        // The order matters: the page control must be known before PageId is read from it, and
        // PageId must be set before CreateChildControls, which writes it into the first texts.
        // Without a page control PageId keeps its initial 0.
        FindOwnersControls();
        if (m_wizardPages != nullptr)
            PageId = m_wizardPages->ActivePageIndex();
        CreateChildControls();
        TabVisible = false;
        // Both buttons go off first, so Back stays disabled on page 0 and an empty page control
        // leaves both disabled. Buttons handed over later through the setters keep the state they
        // have.
        if (m_wizardPages != nullptr) {
            for (QAbstractButton *button : {NextButton(), BackButton()})
                if (button != nullptr)
                    button->setEnabled(false);
            if (m_wizardPages->PageCount() > 0) {
                m_wizardPages->SetActivePageIndex(0);
                if (NextButton() != nullptr)
                    NextButton()->setEnabled(true);
            }
        }
    });
}

void TZyxWizardTab::FindOwnersControls()
{
    // Without an owner m_wizardPages stays null, which the stepping methods take as "no pages".
    if (m_owner == nullptr)
        return;
    // The form's components are everything it holds, at any depth, as the class library's owner held
    // every control placed on the form.
    const QList<QObject *> components = m_owner->findChildren<QObject *>();
    // Just the direct base class is compared: a form two levels below "TfrmZyloWizard", or an
    // object of that class itself, takes the general search further down.
    const QMetaObject *base = m_owner->metaObject()->superClass();
    if (base != nullptr && qstrcmp(base->className(), "TfrmZyloWizard") == 0) {
        for (QObject *component : components) {
            const QString name = component->objectName();
            if (name == QLatin1String("pcWizard")) {
                if (auto *pages = qobject_cast<TPageControl *>(component))
                    m_wizardPages = pages;
            } else if (name == QLatin1String("btnBack")) {
                if (auto *button = qobject_cast<QAbstractButton *>(component))
                    SetBackButton(button);
            } else if (name == QLatin1String("btnNext")) {
                if (auto *button = qobject_cast<QAbstractButton *>(component))
                    SetNextButton(button);
            }
        }
        // There is no fall-back here: a wizard form without a "pcWizard" of the right type leaves
        // the page without a page control, even if it holds another one.
        return;
    }
    // The last page control of the form wins. A component of another class that only shares the name
    // is passed over, as the page would otherwise drive an object it does not understand.
    for (QObject *component : components)
        if (ObjectClassNameIs(component, "TPageControl"))
            if (auto *pages = qobject_cast<TPageControl *>(component))
                m_wizardPages = pages;
}

void TZyxWizardTab::CreateChildControls()
{
    // The label starts empty, like m_designTitle, so the comparison in retranslateUi holds the
    // first time and fills in the design text. The same goes for the description.
    TitleLabel = WrappedLabel(this, QString(), QPoint(240, 16));
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));

    Bevel = new QFrame(this);
    Bevel->setObjectName(QStringLiteral("Bevel"));
    Bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel->setGeometry(240, 35, 300, 210);

    DescriptionBox = new QGroupBox(this);
    DescriptionBox->setObjectName(QStringLiteral("DescriptionBox"));
    DescriptionBox->setGeometry(240, 250, 300, 80);
    // The position is relative to the box: 10 + LabelWidth 270 leaves 20 of its 300 pixels free on
    // the right.
    DescriptionLabel = WrappedLabel(DescriptionBox, QString(), QPoint(10, 10));
    DescriptionLabel->setObjectName(QStringLiteral("DescriptionLabel"));

    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setGeometry(8, 16, 217, 313);
    // The picture is stretched to the label's 217 by 313 pixels, whatever its own proportions.
    Image->setScaledContents(true);
    // Comes last, since it reads and sets both labels.
    retranslateUi();
}

void TZyxWizardTab::retranslateUi()
{
    const QString id = QString::number(PageId);
    // A label that still shows the last design text has not been given another one, so it may be
    // replaced. On page 2 "Welcome to sheet nr  = 2" is translated again, while a title such as
    // "Connect the instrument" differs from m_designTitle and stays.
    if (TitleLabel->text() == m_designTitle) {
        m_designTitle = tr("Welcome to sheet nr  = %1").arg(id);
        SetTitle(m_designTitle);
    }
    if (DescriptionLabel->text() == m_designDescription) {
        m_designDescription = tr("Instructions for sheet nr  = %1").arg(id);
        SetDescription(m_designDescription);
    }
}

void TZyxWizardTab::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    TTabSheet::changeEvent(event);
}

TZyxWizardTab::~TZyxWizardTab()
{
    // DescriptionLabel must go before DescriptionBox, its parent: the box deletes its remaining
    // children, and the label's pointer would then be deleted a second time. A child deleted here
    // leaves its parent's list, so the base class does not delete it again.
    GuardedCall("TZyxWizardTab::~TZyxWizardTab: ", [this] {
        delete TitleLabel;
        TitleLabel = nullptr;
        delete Bevel;
        Bevel = nullptr;
        delete Image;
        Image = nullptr;
        delete DescriptionLabel;
        DescriptionLabel = nullptr;
        delete DescriptionBox;
        DescriptionBox = nullptr;
    });
}

void TZyxWizardTab::SetNextButton(QAbstractButton *button)
{
    // The pointer is a QPointer and turns null when the form destroys the button, which is why
    // users of NextButton test it. Passing null forgets the button and changes no connection.
    m_nextButton = button;
    if (button != nullptr)
        SetOnClick(button, this, [this, button] { NextButtonClick(button); });
}

void TZyxWizardTab::SetBackButton(QAbstractButton *button)
{
    m_backButton = button;
    if (button != nullptr)
        SetOnClick(button, this, [this, button] { BackButtonClick(button); });
}

int TZyxWizardTab::ActiveIndex() const
{
    // The -1 here and the 0 of PageCount also apply once the page control has been destroyed, as
    // the QPointer is then null.
    return m_wizardPages != nullptr ? m_wizardPages->ActivePageIndex() : -1;
}

int TZyxWizardTab::PageCount() const
{
    return m_wizardPages != nullptr ? m_wizardPages->PageCount() : 0;
}

void TZyxWizardTab::NextButtonClick(QObject *)
{
    GuardedCall("TZyxWizardTab::NextButtonClick: ", [this] {
        // With three pages the last index is 2, so a step from 2 is refused.
        if (m_wizardPages == nullptr || ActiveIndex() >= PageCount() - 1)
            return;
        // CheckButtons works out the target from the page still active, so it must run before the
        // switch; afterwards it would set the buttons for one page too far.
        CheckButtons(false);
        m_wizardPages->SetActivePageIndex(ActiveIndex() + 1);
    });
}

void TZyxWizardTab::BackButtonClick(QObject *)
{
    GuardedCall("TZyxWizardTab::BackButtonClick: ", [this] {
        if (m_wizardPages == nullptr || ActiveIndex() <= 0)
            return;
        CheckButtons(true);
        m_wizardPages->SetActivePageIndex(ActiveIndex() - 1);
    });
}

void TZyxWizardTab::CheckButtons(bool goingBack)
{
    GuardedCall("TZyxWizardTab::CheckButtons: ", [this, goingBack] {
        // From page 1 of three, a step forward has target 2: Back is enabled and Next, with 2 not
        // below 2, is disabled. A step back has target 0 and gives the reverse.
        const int target = ActiveIndex() + (goingBack ? -1 : 1);
        if (NextButton() != nullptr && BackButton() != nullptr) {
            BackButton()->setEnabled(target > 0);
            NextButton()->setEnabled(target < PageCount() - 1);
        } else {
            for (QAbstractButton *button : {NextButton(), BackButton()})
                if (button != nullptr)
                    button->setEnabled(false);
        }
        QCoreApplication::processEvents();
    });
}

void TZyxWizardTab::MoveNext()
{
    // No bounds check is needed here: MoveToPage ignores an index outside the pages, such as 3 of
    // three pages. Without a page control this passes 0, which its null test stops.
    MoveToPage(ActiveIndex() + 1);
}

void TZyxWizardTab::MoveBack()
{
    // From the first page this passes -1, which MoveToPage ignores.
    MoveToPage(ActiveIndex() - 1);
}

void TZyxWizardTab::MoveToPage(int index)
{
    GuardedCall("TZyxWizardTab::MoveToPage: ", [this, index] {
        if (m_wizardPages != nullptr && index >= 0 && index <= PageCount() - 1)
            m_wizardPages->SetActivePageIndex(index);
    });
}

QString TZyxWizardTab::GetTitle() const
{
    // The empty text is the value returned when the read fails.
    return GuardedCall("TZyxWizardTab::GetTitle: ", QString(), [this] { return TitleLabel->text(); });
}

void TZyxWizardTab::SetTitle(const QString &text)
{
    GuardedCall("TZyxWizardTab::SetTitle: ", [this, &text] {
        // The text is set first, as FitHeight measures what the label holds.
        TitleLabel->setText(text);
        FitHeight(TitleLabel);
    });
}

QString TZyxWizardTab::GetDescription() const
{
    return GuardedCall("TZyxWizardTab::GetDescription: ", QString(),
                       [this] { return DescriptionLabel->text(); });
}

void TZyxWizardTab::SetDescription(const QString &text)
{
    GuardedCall("TZyxWizardTab::SetDescription: ", [this, &text] {
        DescriptionLabel->setText(text);
        FitHeight(DescriptionLabel);
    });
}

QPixmap TZyxWizardTab::GetWizardPicture() const
{
    return Image->pixmap();
}

void TZyxWizardTab::SetWizardPicture(const QPixmap &picture)
{
    GuardedCall("TZyxWizardTab::SetWizardPicture: ", [this, &picture] { Image->setPixmap(picture); });
}
