// The message, question and text-input dialog (see the header).
#include "Ask.h"

#include "GuardedCall.h"
#include "datastore/helpers/FixString.h"
#include "platform/UserDialogs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <algorithm>

// Runs one modal dialog for questions and messages and returns the chosen button as a number.
// Calls on frmAsk go to the dialog while it exists; without one they show an error box and return
// No or Cancel. YesNo and Message both pass through ask, which checks the instance, sets the
// texts, page and buttons, sizes the form and then blocks in exec. Showing the form places the
// buttons and the focus; a click, Enter, Escape or a close ends it through done.
TfrmAskRef frmAsk;

namespace
{

const QColor formColour(148, 144, 139);
const QColor clientColour(235, 235, 235);
constexpr int margin = 4;
constexpr int bottomHeight = 40;
constexpr int buttonWidth = 73;
constexpr int buttonHeight = 25;
constexpr int buttonTop = 8;
constexpr int buttonGap = 8;

void paintWith(QWidget *widget, const QColor &colour)
{
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, colour);
    colours.setColor(QPalette::Button, colour);
    widget->setPalette(colours);
    // A plain child widget does not paint its own background unless this is set, so the palette
    // colour alone would not show.
    widget->setAutoFillBackground(true);
}

// The client panel: light, framed by a white line at the top and left and a black one at the bottom and
// right, one pixel each; its contents sit inside the frame.
class FramedPanel : public QWidget
{
public:
    explicit FramedPanel(QWidget *parent) : QWidget(parent) { paintWith(this, clientColour); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Coordinates start at 0, so the last visible column is one less than the width: a panel
        // 292 wide has its right line at x = 291.
        const int right = width() - 1;
        const int bottom = height() - 1;
        painter.setPen(Qt::white);
        painter.drawLine(0, 0, right, 0);
        painter.drawLine(0, 0, 0, bottom);
        // Drawn after the white lines, so the two corners they share, top right and bottom left,
        // end up black.
        painter.setPen(Qt::black);
        painter.drawLine(0, bottom, right, bottom);
        painter.drawLine(right, 0, right, bottom);
    }
};

QWidget *makePanel(QWidget *parent, const char *name, const QColor &colour)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    paintWith(panel, colour);
    return panel;
}

} // namespace

TfrmAsk::TfrmAsk(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmAsk"));
    setModal(true);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    paintWith(this, formColour);

    Panel6 = makePanel(this, "Panel6", formColour);
    pnlRightMargin = makePanel(this, "pnlRightMargin", formColour);
    Panel2 = makePanel(this, "Panel2", formColour);
    pnlBottom = makePanel(this, "pnlBottom", formColour);
    Panel1 = new FramedPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));

    PagesAsk = new QStackedWidget(Panel1);
    PagesAsk->setObjectName(QStringLiteral("PagesAsk"));

    // The pages are created without a parent; addWidget hands each to the stack, which then owns
    // it.
    tabMessage = new QWidget;
    tabMessage->setObjectName(QStringLiteral("tabMessage"));
    lblMessage = new QLabel(tabMessage);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    PagesAsk->addWidget(tabMessage);

    tabText = new QWidget;
    tabText->setObjectName(QStringLiteral("tabText"));
    lblText = new QLabel(tabText);
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->move(8, 8);
    edtText = new QLineEdit(tabText);
    edtText->setObjectName(QStringLiteral("edtText"));
    edtText->setGeometry(8, 28, 260, 21);
    connect(edtText, &QLineEdit::textChanged, this, [this](const QString &text) { edtTextChange(text); });
    PagesAsk->addWidget(tabText);

    tabMemo = new QWidget;
    tabMemo->setObjectName(QStringLiteral("tabMemo"));
    lblMemoTitle = new QLabel(tabMemo);
    lblMemoTitle->setObjectName(QStringLiteral("lblMemoTitle"));
    ScrollMemo = new QPlainTextEdit(tabMemo);
    ScrollMemo->setObjectName(QStringLiteral("ScrollMemo"));
    ScrollMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ScrollMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ScrollMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    lblMemoBottom = new QLabel(tabMemo);
    lblMemoBottom->setObjectName(QStringLiteral("lblMemoBottom"));
    PagesAsk->addWidget(tabMemo);

    btnOk = makeButton("btnOk", mrOk);
    btnCancel = makeButton("btnCancel", mrCancel);
    btnYes = makeButton("btnYes", mrYes);
    btnNo = makeButton("btnNo", mrNo);

    // Key preview: the dialog sees every key before the control that has the focus.
    installEventFilter(this);
    // findChildren searches all levels, so this has to come after the last control is created. A
    // widget added later would keep its Enter and Escape to itself.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);

    GuardedCall("TfrmAsk::TfrmAsk :", [this] {
        // ResetResult and edtTextChange write through this pointer, so it must be set before
        // either runs.
        m_result = std::make_unique<TAskResult>();
        FSetAskType(0);
        m_defaultButton = nullptr;
        resize(300, 150);
        // A hidden widget gets its resize event only when it is about to be shown, so the panels
        // are placed here directly.
        layoutPanels();
    });
}

TfrmAsk::~TfrmAsk()
{
    // Set first, so that VerifyInstance turns away any call that arrives while the dialog is being
    // torn down.
    m_destroying = true;
    GuardedCall("TfrmAsk::~TfrmAsk :", [this] {
        // The global is cleared only when it refers to this dialog; another instance may have
        // taken its place.
        if (frmAsk.get() == this)
            frmAsk = nullptr;
        m_shownButtons.clear();
    });
}

QPushButton *TfrmAsk::makeButton(const char *name, int modalResult)
{
    auto *button = new QPushButton(pnlBottom);
    button->setObjectName(QString::fromLatin1(name));
    // Keeps Qt from treating the button as one that Enter presses; FormKeyPress decides what Enter
    // does.
    button->setAutoDefault(false);
    button->setGeometry(0, buttonTop, buttonWidth, buttonHeight);
    QPalette colours = button->palette();
    colours.setColor(QPalette::Button, clientColour);
    button->setPalette(colours);
    button->hide();
    connect(button, &QPushButton::clicked, this, [this, modalResult] { done(modalResult); });
    return button;
}

void TfrmAsk::layoutPanels()
{
    const int w = width();
    const int h = height();
    // On a 300 x 150 form the middle is 150 - 4 - 40 = 106 high, which makes Panel1 292 x 106 and
    // the pages 290 x 104. On a form smaller than its margins the sizes stop at 0 instead of
    // turning negative.
    const int middle = std::max(0, h - margin - bottomHeight);
    Panel6->setGeometry(0, 0, w, margin);
    pnlBottom->setGeometry(0, h - bottomHeight, w, bottomHeight);
    Panel2->setGeometry(0, margin, margin, middle);
    pnlRightMargin->setGeometry(w - margin, margin, margin, middle);
    Panel1->setGeometry(margin, margin, std::max(0, w - 2 * margin), middle);
    PagesAsk->setGeometry(1, 1, std::max(0, Panel1->width() - 2), std::max(0, Panel1->height() - 2));
}

void TfrmAsk::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    GuardedCall("TfrmAsk::FormResize :", [this] { layoutPanels(); });
}

// The common path of YesNo and Message. The value in failure is returned both when the instance
// check fails and when a step throws, so each caller picks the answer that stands for no consent.
int TfrmAsk::ask(const char *prefix, int failure, const QString &caption, const QString &text,
                 unsigned char askType, QPushButton *defaultButton)
{
    if (!VerifyInstance(this, text))
        return failure;
    return GuardedCall(prefix, failure, [&] {
        ResetResult();
        setWindowTitle(caption);
        lblMessage->setText(text);
        // SetSize takes its measures from the label, so the label must first be fitted to the new
        // text.
        lblMessage->adjustSize();
        FSetAskType(askType);
        m_defaultButton = defaultButton;
        ButtonCaptions();
        // The default button, not askType, decides which buttons appear: btnYes brings Yes and No,
        // anything else brings OK alone.
        if (defaultButton == btnYes)
            ShowButtons(btnYes, btnNo, nullptr, nullptr);
        else
            ShowButtons(btnOk, nullptr, nullptr, nullptr);
        SetSize(lblMessage);
        // Blocks until done is called; the number given to done is what the caller receives.
        return exec();
    });
}

int TfrmAsk::YesNo(const QString &caption, const QString &text)
{
    return ask("TfrmAsk::YesNo :", mrNo, caption, text, 1, btnYes);
}

int TfrmAsk::Message(const QString &caption, const QString &text)
{
    return ask("TfrmAsk::Message :", mrCancel, caption, text, 0, btnOk);
}

int TfrmAsk::ShowMessage(const QString &text)
{
    return GuardedCall("TfrmAsk::ShowMessage :", int(mrCancel), [&] {
        return Message(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(), text);
    });
}

void TfrmAsk::FSetAskType(unsigned char type)
{
    GuardedCall("TfrmAsk::FSetAskType :", [&] {
        m_askType = type;
        // A type above 4 is stored in m_askType but leaves the current page as it is.
        switch (type) {
        case 0:
        case 1:
        case 3:
            PagesAsk->setCurrentWidget(tabMessage);
            break;
        case 2:
            PagesAsk->setCurrentWidget(tabText);
            break;
        case 4:
            PagesAsk->setCurrentWidget(tabMemo);
            break;
        default:
            break;
        }
    });
}

void TfrmAsk::ResetResult()
{
    // Overwrites the values in place, so a reference obtained from Result() stays valid and sees
    // the cleared fields.
    GuardedCall("TfrmAsk::ResetResult :", [this] { *m_result = TAskResult(); });
}

void TfrmAsk::SetSize(QLabel *label)
{
    GuardedCall("TfrmAsk::SetSize :", [&] {
        const int labelWidth = label->width();
        const int labelHeight = label->height();
        // The bottom panel is 40 high, so the form is 120 higher than the label. A label of 400 x
        // 60 gives a form of 440 x 180; one of 200 x 16 would need only 240 x 136 and gets the
        // minimum of 300 x 150.
        resize(std::max(labelWidth + 40, 300), std::max(labelHeight + pnlBottom->height() + 80, 150));
        layoutPanels();
        // Uses the page size that layoutPanels has just set. For the 440 x 180 form the pages are
        // 430 x 134, which puts a 400 x 60 label at x = 15, y = 37.
        label->move(PagesAsk->width() / 2 - labelWidth / 2, PagesAsk->height() / 2 - labelHeight / 2);
    });
}

void TfrmAsk::ButtonCaptions()
{
    // The texts are fetched again before each question, so they follow the language even when no
    // change event has come.
    GuardedCall("TfrmAsk::ButtonCaptions :", [this] {
        btnOk->setText(FixString(10));
        btnCancel->setText(FixString(20));
        btnYes->setText(FixString(24));
        btnNo->setText(FixString(28));
    });
}

void TfrmAsk::retranslateUi()
{
    ButtonCaptions();
}

void TfrmAsk::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TfrmAsk::ShowButtons(QPushButton *b1, QPushButton *b2, QPushButton *b3, QPushButton *b4)
{
    GuardedCall("TfrmAsk::ShowButtons :", [&] {
        const QPushButton *given[] = {b1, b2, b3, b4};
        // While the dialog is hidden this only sets each button's own flag, which is why later
        // code asks isHidden and not isVisible.
        for (QPushButton *button : {btnOk, btnCancel, btnYes, btnNo})
            button->setVisible(std::find(std::begin(given), std::end(given), button) != std::end(given));
        m_shownButtons.clear();
        // For a question the list becomes btnNo, btnYes, so No ends up at the far right with Yes
        // to its left.
        for (QPushButton *button : {b4, b3, b2, b1})
            if (button != nullptr)
                m_shownButtons.push_back(button);
    });
}

// Static and given the pointer as an argument, so it can be asked about a dialog that does not
// exist.
bool TfrmAsk::VerifyInstance(const TfrmAsk *instance, const QString &text)
{
    try {
        if (instance != nullptr && !instance->m_destroying)
            return true;
        QString error = tr("Error creating message");
        if (!text.isEmpty())
            error += QStringLiteral(":\n") + text;
        // Uses the plain message box, because the dialog that would normally show the text is the
        // one that cannot be used.
        platform::ShowMessage(error);
        return false;
    } catch (...) {
        ReportCurrentException(QStringLiteral("TfrmAsk::VerifyInstance :"));
        return false;
    }
}

void TfrmAsk::Log(const QString &text)
{
    GuardedCall("TfrmAsk::Log", [&] { platform::ShowMessage(text); });
}

void TfrmAsk::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmAsk::FormShow()
{
    GuardedCall("TfrmAsk::FormShow :", [this] {
        // Works leftwards from the right margin. On a form 300 wide the margin starts at 296, so
        // the first button goes to 296 - 73 = 223 and, after a gap of 8, the second to 215 - 73 =
        // 142. All buttons share one width, so btnYes serves as the measure.
        int x = pnlRightMargin->x();
        for (QPushButton *button : m_shownButtons) {
            x -= btnYes->width();
            button->move(x, button->y());
            x -= buttonGap;
        }
        // A hidden button cannot usefully hold the focus, so a default that was not among the
        // shown buttons is ignored.
        if (m_defaultButton != nullptr && !m_defaultButton->isHidden())
            m_defaultButton->setFocus();
    });
}

bool TfrmAsk::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true uses the key up before the focused control sees it; false lets ordinary
    // typing through.
    if (event->type() == QEvent::KeyPress)
        return FormKeyPress(static_cast<QKeyEvent *>(event)->key());
    return QDialog::eventFilter(watched, event);
}

bool TfrmAsk::FormKeyPress(int key)
{
    return GuardedCall("TfrmAsk::FormKeyPress :", false, [&] {
        // Only the visible buttons count, not the focus: Enter answers Yes even while No has the
        // focus.
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!btnYes->isHidden())
                done(mrYes);
            else if (!btnOk->isHidden())
                done(mrOk);
            return true;
        case Qt::Key_Escape:
            if (!btnNo->isHidden())
                done(mrNo);
            else if (!btnCancel->isHidden())
                done(mrCancel);
            // Escape is used up even when neither No nor Cancel is shown, so a message with OK
            // alone stays open.
            return true;
        default:
            return false;
        }
    });
}

void TfrmAsk::edtTextChange(const QString &text)
{
    // Copies the text at every change, so the result is current whenever the dialog ends.
    GuardedCall("TfrmAsk::edtTextChange :", [&] { m_result->Text = text; });
}

void TfrmAsk::reject()
{
    // QDialog's own reject would end with 0, which is none of the mr values.
    done(mrCancel);
}

TfrmAskRef &TfrmAskRef::operator=(TfrmAsk *dialog)
{
    // The QPointer does not own the dialog: assigning another deletes nothing, and it turns null
    // by itself when the dialog is deleted.
    m_dialog = dialog;
    return *this;
}

int TfrmAskRef::YesNo(const QString &caption, const QString &text)
{
    if (TfrmAsk *dialog = m_dialog.data())
        return dialog->YesNo(caption, text);
    // Called with null for its error box alone; the result is known to be false.
    TfrmAsk::VerifyInstance(nullptr, text);
    return TfrmAsk::mrNo;
}

int TfrmAskRef::Message(const QString &caption, const QString &text)
{
    if (TfrmAsk *dialog = m_dialog.data())
        return dialog->Message(caption, text);
    TfrmAsk::VerifyInstance(nullptr, text);
    return TfrmAsk::mrCancel;
}

int TfrmAskRef::ShowMessage(const QString &text)
{
    if (TfrmAsk *dialog = m_dialog.data())
        return dialog->ShowMessage(text);
    TfrmAsk::VerifyInstance(nullptr, text);
    return TfrmAsk::mrCancel;
}
