// The community account page offscreen on Anna's logbook: the user name stored on leaving the field, the
// password only ever as a mask of its length and stored sealed, and the picture opening the web site.
#include "CommunityFixture.h"

#include "community/TfraActiveRadoraRirezi.h"
#include "platform/SecretBox.h"
#include "platform/WebBrowser.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace
{
class AccountPageTest : public ConnectionTest
{
protected:
    AccountPageTest()
    {
        // The account was written straight to the table: read the item data set again, then do what the
        // main window does before it shows the page, put it on the user's row.
        Items()->Requery();
        EXPECT_TRUE(Items()->Locate(QStringLiteral("ITEMID"), m_user, 0));
        m_page.resize(520, 160);
        m_other.setGeometry(400, 130, 110, 24);
        m_page.SetDB(m_data.get());
        m_page.show();
    }

    TADODataSet *Items() const { return m_data->GetDataSet(m_data->TreeSlot); }
    QString StoredColumn(const char *column) const
    {
        const QString name = QString::fromLatin1(column);
        EXPECT_EQ(m_data->RefreshDataSet2(m_data->QuerySlot,
                                          QStringLiteral("SELECT %1 FROM ITEMS WHERE ITEMID = ?").arg(name),
                                          {m_user}),
                  1);
        return m_data->ReadFieldAsString(m_data->QuerySlot, name);
    }
    // Types into a field and leaves it the way a user does, by moving the focus elsewhere.
    void TypeAndLeave(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        QApplication::processEvents();
        field->selectAll();
        QTest::keyClicks(field, text);
        m_other.setFocus();
        QApplication::processEvents();
    }

    TfraActiveRadoraRirezi m_page;
    QLineEdit m_other{&m_page};
};

TEST_F(AccountPageTest, TheUserNameIsStoredInTheUserRowOnLeavingTheField)
{
    EXPECT_EQ(m_page.dxVScomUName->text(), QStringLiteral("anna.reef"));
    TypeAndLeave(m_page.dxVScomUName, QStringLiteral("anna.o'reef"));
    // Stored at once: no other save ran, and the row is back in browse state.
    EXPECT_EQ(StoredColumn("T_CUSTOM2"), QStringLiteral("anna.o'reef"));
    EXPECT_EQ(Items()->State(), dsBrowse);
    EXPECT_EQ(m_data->GetUserName(), QStringLiteral("anna.o'reef"));
}

TEST_F(AccountPageTest, ThePasswordIsShownAsAMaskOfItsLengthAndNeverInClear)
{
    const QString clear = QStringLiteral("Hammerhead#7");
    EXPECT_EQ(m_page.dxVScomPwd->text(), QString(clear.size(), '*'));
    EXPECT_EQ(m_page.dxVScomPwd->echoMode(), QLineEdit::Password);
    // Leaving the field untouched stores nothing: the sealed value stays exactly as it was.
    const QString sealed = StoredColumn("T_CUSTOM3");
    m_page.dxVScomPwd->setFocus();
    QApplication::processEvents();
    m_other.setFocus();
    QApplication::processEvents();
    EXPECT_EQ(StoredColumn("T_CUSTOM3"), sealed);
    EXPECT_EQ(m_data->GetUserPassword(), clear);
    // Nothing the page holds carries the clear text.
    for (QLineEdit *field : m_page.findChildren<QLineEdit *>())
        EXPECT_FALSE(field->text().contains(QStringLiteral("Hammer"))) << field->objectName().toStdString();
}

TEST_F(AccountPageTest, ATypedPasswordReplacesTheMaskAndIsStoredSealed)
{
    TypeAndLeave(m_page.dxVScomPwd, QStringLiteral("Manta 2"));
    const QString stored = StoredColumn("T_CUSTOM3");
    EXPECT_TRUE(platform::SecretBox::IsProtected(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("Manta")));
    EXPECT_EQ(m_data->GetUserPassword(), QStringLiteral("Manta 2"));
    EXPECT_EQ(m_page.dxVScomPwd->text(), QStringLiteral("*******"));
    EXPECT_TRUE(m_data->HasWebLogin());

    // Emptied and left: no password any more, so the panel will not connect.
    m_page.dxVScomPwd->setFocus();
    QApplication::processEvents();
    m_page.dxVScomPwd->selectAll();
    QTest::keyClick(m_page.dxVScomPwd, Qt::Key_Backspace);
    m_other.setFocus();
    QApplication::processEvents();
    EXPECT_EQ(m_data->GetUserPassword(), QStringLiteral("0"));
    EXPECT_FALSE(m_data->HasWebLogin());
    EXPECT_EQ(m_page.dxVScomPwd->text(), QString());
}

TEST_F(AccountPageTest, ThePictureOpensTheWebAddressAndPressingLowersTheBevel)
{
    Set(QStringLiteral("WebAddress"), QStringLiteral("http://127.0.0.1:9/community"));
    platform::RecordingBrowser browser;
    platform::ScopedWebBrowser scoped(browser);
    TfraActiveRadoraRirezi page;
    EXPECT_EQ(page.grpRadoraRirezi->title(), QStringLiteral("http://127.0.0.1:9/community"));
    page.show();
    QTest::mousePress(page.imgOpenRadoraRirezi, Qt::LeftButton);
    EXPECT_EQ(page.Bevel1->frameShadow(), QFrame::Sunken);
    EXPECT_TRUE(browser.opened.isEmpty());
    QTest::mouseRelease(page.imgOpenRadoraRirezi, Qt::LeftButton);
    EXPECT_EQ(page.Bevel1->frameShadow(), QFrame::Raised);
    EXPECT_EQ(browser.opened, QStringList{QStringLiteral("http://127.0.0.1:9/community")});
}

TEST_F(AccountPageTest, WithoutAnItemDataSetTheFieldsStayUnboundAndTheFailureIsShown)
{
    TNembo9Data closed;
    TfraActiveRadoraRirezi page;
    page.SetDB(&closed);
    ASSERT_FALSE(m_dialogs.Messages().isEmpty());
    EXPECT_TRUE(m_dialogs.Messages().last().startsWith(QStringLiteral("TfraActiveRadoraRirezi::SetDB:")));
    EXPECT_FALSE(page.dxVScomUName->isEnabled());
}

TEST_F(AccountPageTest, Screenshot)
{
    QApplication::processEvents();
    ASSERT_TRUE(m_page.grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/community_account_page.png")));
}
} // namespace
