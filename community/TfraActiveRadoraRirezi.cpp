// The community account page: user name and password fields over the current user's row, and the picture
// that opens the service's web site.
#include "community/TfraActiveRadoraRirezi.h"

#include "community/TVSConnector.h"
#include "datastore/TNembo9Data.h"
#include "platform/ClassLibraryColour.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/UserDialogs.h"
#include "platform/WebBrowser.h"
#include "platform/widgets/GuardedCall.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace
{
// Used by WebAddress() when the INI file has no address or only blanks.
const QString kDefaultWebAddress = QStringLiteral("https://www.radorarirezi.example");
const QString kWebAddressKey = QStringLiteral("WebAddress");
// What the data module answers for a value that is not set.
const QString kNotSet = QStringLiteral("0");

// The picture is painted in code because its caption is translated: retranslateUi calls this again
// after a language change and gets a pixmap with the new text. The lookup names the page's class
// as its context, as a free function has no tr() of its own.
QPixmap WebSitePicture()
{
    QPixmap picture(96, 48);
    picture.fill(QColor(0, 128, 128));
    QPainter painter(&picture);
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter,
                     QCoreApplication::translate("TfraActiveRadoraRirezi", "Radorarirezi\nweb site"));
    return picture;
}
} // namespace

// Builds the controls but reads no user data. Both fields start disabled and are enabled by
// LoadFields, which does nothing until SetDB has found the user row's field.
TfraActiveRadoraRirezi::TfraActiveRadoraRirezi(QWidget *owner) : QFrame(owner)
{
    setObjectName(QStringLiteral("fraActiveRadoraRirezi"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    tabRadorarirezi1 = new QFrame(this);
    tabRadorarirezi1->setObjectName(QStringLiteral("tabRadorarirezi1"));
    outer->addWidget(tabRadorarirezi1);
    auto *page = new QGridLayout(tabRadorarirezi1);

    grpRadoraRirezi = new QGroupBox(WebAddress(), tabRadorarirezi1);
    grpRadoraRirezi->setObjectName(QStringLiteral("grpRadoraRirezi"));
    // Its caption is the service's web address.
    grpRadoraRirezi->setProperty("showsData", true);
    auto *fields = new QGridLayout(grpRadoraRirezi);
    Label1 = new QLabel(grpRadoraRirezi);
    Label2 = new QLabel(grpRadoraRirezi);
    dxVScomUName = new QLineEdit(grpRadoraRirezi);
    dxVScomUName->setObjectName(QStringLiteral("dxVScomUName"));
    dxVScomPwd = new QLineEdit(grpRadoraRirezi);
    dxVScomPwd->setObjectName(QStringLiteral("dxVScomPwd"));
    dxVScomPwd->setEchoMode(QLineEdit::Password);
    // name() gives the "#rrggbb" form that a style sheet takes; red, green and blue of 248 give
    // "#f8f8f8".
    const QString colour = platform::ClassLibraryColour(FieldColour).name();
    // Every character shown as "*", the mask and typed ones alike.
    dxVScomUName->setStyleSheet(QStringLiteral("QLineEdit { background: %1; }").arg(colour));
    dxVScomPwd->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; lineedit-password-character: 42; }").arg(colour));
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(dxVScomUName, 0, 1);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(dxVScomPwd, 1, 1);
    page->addWidget(grpRadoraRirezi, 0, 0);

    Bevel1 = new QFrame(tabRadorarirezi1);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Bevel1->setLineWidth(2);
    auto *bevelLayout = new QVBoxLayout(Bevel1);
    bevelLayout->setContentsMargins(3, 3, 3, 3);
    imgOpenRadoraRirezi = new QLabel(Bevel1);
    imgOpenRadoraRirezi->setObjectName(QStringLiteral("imgOpenRadoraRirezi"));
    imgOpenRadoraRirezi->setCursor(Qt::PointingHandCursor);
    bevelLayout->addWidget(imgOpenRadoraRirezi);
    page->addWidget(Bevel1, 0, 1, Qt::AlignTop);
    page->setColumnStretch(2, 1);
    page->setRowStretch(1, 1);

    // textEdited is sent for the user's typing and not for setText, so filling the fields in
    // LoadFields neither puts the row into edit state nor marks the password as typed.
    connect(dxVScomUName, &QLineEdit::textEdited, this, &TfraActiveRadoraRirezi::UserNameEdited);
    connect(dxVScomPwd, &QLineEdit::textEdited, this, [this] { m_passwordTyped = true; });
    // Leaving a field and clicking the picture have no signal used here, so eventFilter watches
    // these three controls.
    dxVScomUName->installEventFilter(this);
    dxVScomPwd->installEventFilter(this);
    imgOpenRadoraRirezi->installEventFilter(this);
    dxVScomUName->setEnabled(false);
    dxVScomPwd->setEnabled(false);
    retranslateUi();
}

// Run at the end of the constructor and on each language change, so it touches controls that must
// exist by then. The address in the tool tips is read again each time.
void TfraActiveRadoraRirezi::retranslateUi()
{
    Label1->setText(tr("username"));
    Label2->setText(tr("password"));
    Bevel1->setToolTip(tr("The web site of %1").arg(WebAddress()));
    imgOpenRadoraRirezi->setPixmap(WebSitePicture());
    imgOpenRadoraRirezi->setToolTip(tr("Opens %1 in your web browser").arg(WebAddress()));
}

void TfraActiveRadoraRirezi::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QFrame::changeEvent(event);
}

// Reads the INI file on each call, so a changed address is used by the next click on the picture.
// A value such as "  " is trimmed to nothing and gives the default.
QString TfraActiveRadoraRirezi::WebAddress()
{
    const QString address = TIniFile(platform::IniFilePath())
                                .ReadString(community::kSettingsSection, kWebAddressKey, QString())
                                .trimmed();
    return address.isEmpty() ? kDefaultWebAddress : address;
}

// Binds the page to the data module. m_bound, not m_db, tells the other methods whether the row
// may be used: it is set only after the checks have passed and cleared again on failure, while
// m_db keeps the pointer.
void TfraActiveRadoraRirezi::SetDB(TNembo9Data *db)
{
    try {
        m_db = db;
        m_bound = false;
        // The order matters: the slot is read only from a module that exists, and a data set is
        // asked for only with a slot that is not negative.
        if (m_db == nullptr || m_db->TreeSlot < 0 || m_db->GetDataSet(m_db->TreeSlot) == nullptr)
            throw std::runtime_error("the item data set is not open");
        // The returned field is not needed. The lookup runs while m_bound is still false, so an
        // exception from it leaves the page unbound.
        m_db->GetDataSet(m_db->TreeSlot)->FieldByName(QStringLiteral("T_CUSTOM2"));
        m_bound = true;
        LoadFields();
    } catch (const std::exception &e) {
        // LoadFields may have thrown after m_bound was set, so it is cleared here too.
        m_bound = false;
        dxVScomUName->setEnabled(false);
        dxVScomPwd->setEnabled(false);
        platform::ShowMessage(QStringLiteral("TfraActiveRadoraRirezi::SetDB:") + QString::fromUtf8(e.what()));
    }
}

// Shows the row the data set stands on at this moment. It runs after binding, at every show and
// after a new password was stored.
void TfraActiveRadoraRirezi::LoadFields()
{
    if (!m_bound)
        return;
    TADODataSet *items = m_db->GetDataSet(m_db->TreeSlot);
    dxVScomUName->setText(items->FieldByName(QStringLiteral("T_CUSTOM2"))->AsString());
    // Only the length of the clear password stays here: the field shows as many "*".
    const QString password = m_db->GetUserPassword();
    // A password "abcd" shows as "****"; the module's "0" for no value shows as an empty field.
    dxVScomPwd->setText(QString(password == kNotSet ? 0 : password.size(), QLatin1Char('*')));
    // The field now holds the mask, so leaving it must not store anything.
    m_passwordTyped = false;
    dxVScomUName->setEnabled(true);
    dxVScomPwd->setEnabled(true);
}

// Runs on every change the user types and writes it to the row at once; the row is posted later,
// in dxVScomUNameExit.
void TfraActiveRadoraRirezi::UserNameEdited(const QString &text)
{
    GuardedCall("TfraActiveRadoraRirezi::dxVScomUNameChange :", [&] {
        if (!m_bound)
            return;
        TADODataSet *items = m_db->GetDataSet(m_db->TreeSlot);
        // Only the first change has to open the row for editing; the next ones find it in edit
        // state already.
        if (items->State() != dsEdit && items->State() != dsInsert)
            items->Edit();
        // An emptied field hands over an invalid QVariant, not an empty string.
        items->FieldByName(QStringLiteral("T_CUSTOM2"))
            ->SetValue(text.isEmpty() ? QVariant() : QVariant(text));
    });
}

void TfraActiveRadoraRirezi::dxVScomUNameExit()
{
    GuardedCall("TfraActiveRadoraRirezi::dxVScomUNameExit :", [&] {
        if (!m_bound)
            return;
        TADODataSet *items = m_db->GetDataSet(m_db->TreeSlot);
        // Without typing the row is not in edit state and there is nothing to post.
        if (items->State() == dsEdit)
            items->Post();
    });
}

// Stores a password only when the user has typed in the field. Without the m_passwordTyped test,
// just passing through the field would store the asterisks as the password.
void TfraActiveRadoraRirezi::dxVScomPwdExit()
{
    GuardedCall("TfraActiveRadoraRirezi::dxVScomPwdExit :", [&] {
        if (!m_bound || !m_passwordTyped)
            return;
        // The typed text replaces the mask; the data module seals it before it reaches the row.
        m_db->SetUserPassword(dxVScomPwd->text());
        // Puts the mask in place of the clear text and resets m_passwordTyped, so leaving the
        // field again stores nothing.
        LoadFields();
    });
}

void TfraActiveRadoraRirezi::imgOpenRadoraRireziClick()
{
    GuardedCall("TfraActiveRadoraRirezi::imgOpenRadoraRireziClick :",
                [] { platform::OpenBrowser(WebAddress()); });
}

// The sunken frame makes the picture look like a pressed button until the mouse button is
// released.
void TfraActiveRadoraRirezi::imgOpenRadoraRireziMouseDown()
{
    Bevel1->setFrameShadow(QFrame::Sunken);
}

void TfraActiveRadoraRirezi::imgOpenRadoraRireziMouseUp()
{
    Bevel1->setFrameShadow(QFrame::Raised);
}

// Routes focus and mouse events to the handlers before the control itself sees them. That is why
// the password's selectAll waits for the next turn of the event loop: the field's own handling of
// the focus or the click could otherwise undo the selection.
bool TfraActiveRadoraRirezi::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == dxVScomUName && event->type() == QEvent::FocusOut)
        dxVScomUNameExit();
    else if (watched == dxVScomPwd && event->type() == QEvent::FocusOut)
        dxVScomPwdExit();
    else if (watched == dxVScomPwd && event->type() == QEvent::FocusIn)
        // Typing replaces the mask rather than adding to it.
        QTimer::singleShot(0, dxVScomPwd, [field = dxVScomPwd] { field->selectAll(); });
    else if (watched == imgOpenRadoraRirezi && event->type() == QEvent::MouseButtonPress)
        imgOpenRadoraRireziMouseDown();
    else if (watched == imgOpenRadoraRirezi && event->type() == QEvent::MouseButtonRelease) {
        // The frame is raised wherever the button is released, but the site opens only for a
        // release inside the picture. Dragging off it, say to x = -5, cancels the click.
        imgOpenRadoraRireziMouseUp();
        if (imgOpenRadoraRirezi->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
            imgOpenRadoraRireziClick();
    }
    // The base class does not consume the event, so the fields still handle their focus changes
    // themselves.
    return QFrame::eventFilter(watched, event);
}

void TfraActiveRadoraRirezi::showEvent(QShowEvent *event)
{
    // Before SetDB has succeeded, the LoadFields call below returns without touching the fields.
    QFrame::showEvent(event);
    GuardedCall("TfraActiveRadoraRirezi::FormShow :", [&] { LoadFields(); });
}
