// The user page on a logbook built in code: the user row's plain controls, the unit rows and the INI
// section they rewrite, the default cylinder and the cylinder list with the resident editor, country and
// state, the password, and the dive log, printing, proxy and DAN settings.
#include "FrabUser.h"

#include "ButtonPageControl.h"
#include "DataAwareEditors.h"
#include "DataAwareGrid.h"
#include "DataAwareModel.h"
#include "EditCylinder.h"
#include "LogbookFixture.h"
#include "Settings.h"
#include "SettingsUnits.h"

#include "datastore/TADODataSet.h"
#include "datastore/TNembo9Data.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/RegionalSettings.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace
{

using logbook::ItemValue;

// Runs the user page on a database with one user, "Anna", inside a temporary program folder. The
// constructor adds the user, creates the data sets, places the page in a window and loads it, so
// each test starts from a loaded page. Tests act through the controls and then compare what the
// user's row (Stored), the INI file (Ini) and the database object hold. Dialogs are answered by a
// script, and database errors collect in one list that must be empty at the end. Settings changed
// behind the page's back show only after another Load.
class UserPageTest : public ::testing::Test
{
protected:
    // The initializers follow the declaration order: the folder exists before its path is used,
    // and the scripted dialogs exist before they are installed.
    UserPageTest()
        : m_folders(platform::ProgramFolders::InFolder(m_dir.path(), QStringLiteral("QZ"))),
          m_installDialogs(m_dialogs), m_regional(platform::RegionalSettings{})
    {
        m_db = std::make_unique<TNembo9Data>();
        // The reporter comes first, so that errors while the user and the data sets are created
        // count as well.
        m_db->SetErrorReporter([this](const QString &text) { m_reports << text; });
        m_user = logbook::AddUserWithTree(*m_db, QStringLiteral("Anna")).user;
        EXPECT_NE(m_db->CreateItems(m_user), -1);
        new QVBoxLayout(&m_window);
        m_page = new TfrabUser(&m_window);
        m_window.layout()->addWidget(m_page);
        m_window.resize(900, 600);
        // The editor works on the source of the cylinder slot, the same slot that AddCylinder
        // refreshes.
        m_editor.SetDataSource(m_db->GetDataSetSource(m_db->CylinderSlot));
        m_page->SetCylinderEditor(&m_editor);
        Load();
    }
    ~UserPageTest() override
    {
        // Checked after each test body, so a database error fails a test that never looks at the
        // reports itself.
        EXPECT_TRUE(m_reports.isEmpty()) << m_reports.join(QLatin1Char('\n')).toStdString();
    }

    // Selects the user item in the tree, as the main window does before showing the page.
    void Load()
    {
        // An ASSERT leaves only this helper: if the user is not found, the page is not given the
        // database and the test body still goes on.
        ASSERT_TRUE(
            m_db->LocateDataSetRecord(m_db->TreeSlot, QStringLiteral("ITEMID"), m_user, false, false));
        m_page->SetDB(m_db.get());
    }
    QVariant Stored(const char *column) { return ItemValue(*m_db, m_user, QLatin1String(column)); }
    TIniFile Ini() const { return TIniFile(platform::IniFilePath()); }
    // The INI keys of a user end in the item id: for user 5, Key("Pressure_") is "Pressure_5".
    QString Key(const char *key) const { return QLatin1String(key) + QString::number(m_user); }
    TADODataSet &Cylinders() { return *m_db->GetDataSet(m_db->CylinderSlot); }
    int AddCylinder(const QString &name, const QVariant &capacity, int liters, const QVariant &pressure)
    {
        const int id = logbook::InsertRow(*m_db, QStringLiteral("Cylinders"),
                                          {{QStringLiteral("Owner"), m_user},
                                           {QStringLiteral("Name"), name},
                                           {QStringLiteral("Capacity"), capacity},
                                           {QStringLiteral("Liters"), liters},
                                           {QStringLiteral("Pressure"), pressure}},
                                          QStringLiteral("Id"));
        // The row was inserted past the open data set, which has to be refreshed to show it.
        m_db->RefreshDataSet1(m_db->CylinderSlot);
        return id;
    }
    void ShowWindow()
    {
        m_window.show();
        QApplication::setActiveWindow(&m_window);
        // Keyboard focus reaches a widget only in the active window, so tests that use Focus or
        // Leave call ShowWindow first.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    }
    void Focus(QWidget *w)
    {
        // Moving the focus also makes the widget that had it lose it, and that is what starts the
        // page's handlers for leaving a field.
        w->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(w->hasFocus());
    }
    // Takes the focus to the first page button, which ends the editing of whatever field had it.
    void Leave() { Focus(m_page->PageControl->PageButton(0)); }
    static void Choose(QComboBox *combo, int index)
    {
        combo->setCurrentIndex(index);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so it is
        // emitted by hand.
        emit combo->activated(index);
    }
    static void Type(TDBEdit *edit, const QString &text)
    {
        // With everything selected, the first key replaces the old text instead of adding to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // Answers the cylinder editor once it runs modally.
    void WhenEditorShown(std::function<void()> answer)
    {
        // The timer fires when an event loop next runs, which is the editor's own modal loop. It
        // must therefore be set before the action that opens the editor, since that action does
        // not return until the editor closes.
        QTimer::singleShot(0, &m_editor, std::move(answer));
    }

    QTemporaryDir m_dir;
    platform::ScopedFolders m_folders;
    platform::ScriptedDialogs m_dialogs;
    platform::ScopedDialogs m_installDialogs;
    platform::ScopedRegional m_regional;
    // Declared before the window and the editor, so that it is destroyed after both; they work on
    // its data sets.
    std::unique_ptr<TNembo9Data> m_db;
    QStringList m_reports;
    int m_user = -1;
    QWidget m_window;
    // Owned by m_window as its child widget.
    TfrabUser *m_page = nullptr;
    TfrmEditCylinder m_editor;
};

TEST_F(UserPageTest, AUserRowNeverSetShowsZerosAndTheFirstCountry)
{
    EXPECT_EQ(m_page->dxCylSize->Text(), QStringLiteral("0"));
    EXPECT_EQ(m_page->dxWorkPress->Text(), QStringLiteral("0"));
    EXPECT_EQ(m_page->txtHeight->Text(), QStringLiteral("0"));
    EXPECT_EQ(m_page->txtWeight->Text(), QStringLiteral("0"));
    EXPECT_EQ(m_page->Country->currentIndex(), 0);
    EXPECT_FALSE(m_page->State->isEnabled());
    EXPECT_EQ(m_page->State->count(), 0);
    // Day zero of TDateTime, which is how a birth date that was never set appears.
    EXPECT_EQ(m_page->dteDateOfBirth->date(), QDate(1899, 12, 30));
    EXPECT_EQ(m_page->dxUserName->Text(), QStringLiteral("Anna"));
    EXPECT_EQ(m_page->txtPassword->Text(), QString());
    EXPECT_FALSE(m_page->btnEditCyl->isEnabled());
    EXPECT_EQ(m_page->altitudeSet->Nimi->text(), QStringLiteral("Depth"));
    // Items are looked up by unit number, not by position in the row: 2 is bar and 3 is psi, as in
    // PressureUnit.
    EXPECT_EQ(m_page->pressureSet->Item(2)->text(), QStringLiteral(" bar "));
    EXPECT_EQ(m_page->pressureSet->Item(0), nullptr); // hPa is not offered
    EXPECT_TRUE(m_page->FLoaded);
    // A second load keeps the rows as they were built.
    const int width = m_page->weightSet->width();
    Load();
    // An unchanged width shows that the second load did not add the unit items again.
    EXPECT_EQ(m_page->weightSet->width(), width);
}

TEST_F(UserPageTest, LoadingThePageWritesNothing)
{
    TIniFile ini = Ini();
    // The values set here move controls away from their initial state, so a change handler that
    // wrote during loading would have the chance to do so.
    ini.WriteInteger(QStringLiteral("Print Settings"), Key("PrintNotes_"), 0);
    ini.WriteBool(QStringLiteral("Radorarirezi"), QStringLiteral("UseProxy"), true);
    // ENDTIME holds the birth date as a day count: 30000 is 18 February 1982. I_CUSTOM9 holds the
    // index of the country.
    m_db->ExecQuery(QStringLiteral("UPDATE ITEMS SET ENDTIME = 30000, I_CUSTOM9 = ? WHERE ITEMID = ?"),
                    {m_page->FCountries.CodeToIndex(QStringLiteral("US")), m_user});
    m_db->RefreshDataSet1(m_db->TreeSlot);
    // Taken after the settings above are written, so any later difference comes from loading
    // alone. The whole text is compared, which also catches a new section or key.
    const QString before = [] {
        QFile file(platform::IniFilePath());
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }();
    Load();
    // The second load starts with the controls already filled, unlike the first.
    Load();
    QFile file(platform::IniFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), before);
    EXPECT_FALSE(m_page->chkPrintNotes->isChecked());
    EXPECT_TRUE(m_page->txtProxyAddress->isEnabled());
    EXPECT_TRUE(m_page->State->isEnabled()); // a user in the United States
    EXPECT_EQ(m_page->State->count(), 50);
    // The user's row was not left in edit mode either.
    EXPECT_EQ(m_db->GetDataSet(m_db->TreeSlot)->State(), dsBrowse);
}

TEST_F(UserPageTest, ABirthDateAfterTodayStoresThePresentAndRewritesTheUnits)
{
    // With the section gone, finding it again at the end proves that the date change wrote it.
    TIniFile(platform::IniFilePath()).EraseSection(QStringLiteral("Units"));
    m_page->dteDateOfBirth->setDate(QDate::currentDate().addDays(30));
    EXPECT_EQ(m_page->dteDateOfBirth->date(), QDate::currentDate());
    const double stored = Stored("ENDTIME").toDouble();
    // TDateTime counts in days, so the tolerance is one day; the next check rules out a moment in
    // the future.
    EXPECT_NEAR(stored, TDateTime::Now(), 1.0);
    EXPECT_LE(stored, static_cast<double>(TDateTime::Now()));
    EXPECT_TRUE(Ini().SectionExists(QStringLiteral("Units")));
}

TEST_F(UserPageTest, AStateMakesTheCountryTheUnitedStatesAndAnotherCountryEmptiesTheStates)
{
    const int us = m_page->FCountries.CodeToIndex(QStringLiteral("US"));
    Choose(m_page->Country, us);
    EXPECT_TRUE(m_page->State->isEnabled());
    Choose(m_page->State, 4);
    // I_CUSTOM8 holds the index of the state and I_CUSTOM9 that of the country.
    EXPECT_EQ(Stored("I_CUSTOM8").toInt(), 4);
    EXPECT_EQ(Stored("I_CUSTOM9").toInt(), us);
    const int finland = m_page->FCountries.CodeToIndex(QStringLiteral("FI"));
    Choose(m_page->Country, finland);
    EXPECT_FALSE(m_page->State->isEnabled());
    EXPECT_EQ(m_page->State->count(), 0);
    // Leaving the United States also resets the stored state to -1, so no state stays behind with
    // a foreign country.
    EXPECT_EQ(Stored("I_CUSTOM8").toInt(), -1);
    EXPECT_EQ(Stored("I_CUSTOM9").toInt(), finland);
    // A state chosen while another country shows takes the United States with it.
    Choose(m_page->Country, us);
    Choose(m_page->State, 7);
    EXPECT_EQ(m_page->Country->currentIndex(), us);
}

TEST_F(UserPageTest, LogNamesAreStoredOnlyBySet)
{
    for (QComboBox *c : m_page->cmbLogName)
        EXPECT_EQ(c->currentIndex(), -1);
    EXPECT_FALSE(m_page->btnSetLogName->isEnabled());
    m_page->cmbLogName[1]->setCurrentIndex(0); // the empty part is no choice
    EXPECT_FALSE(m_page->btnSetLogName->isEnabled());
    // Fills in the choices and enables "Set", but stores nothing yet.
    m_page->btnDefaultLogName->click();
    EXPECT_EQ(m_page->cmbLogName[2]->currentIndex(), 5);
    EXPECT_TRUE(m_page->btnSetLogName->isEnabled());
    // -7 is only the default for a missing key, so reading it back means that nothing was stored.
    EXPECT_EQ(Ini().ReadInteger(QStringLiteral("Settings"), Key("DefaultLogName_1_"), -7), -7);
    // The answer has to be queued before the click, which asks the question. "No" declines
    // updating the existing names, yet the choice is stored.
    m_dialogs.AnswerQuestion(platform::DialogAnswer::No);
    m_page->btnSetLogName->click();
    // The keys count from 1 and the array from 0, so cmbLogName[2] is stored under
    // "DefaultLogName_3_".
    EXPECT_EQ(Ini().ReadInteger(QStringLiteral("Settings"), Key("DefaultLogName_3_"), -7), 5);
    EXPECT_EQ(m_dialogs.Calls().back().text, QStringLiteral("Do you want to update all log names now?"));
}

TEST_F(UserPageTest, LeavingTheFirstDiveNumberRenumbersEvenUnchanged)
{
    logbook::UserTree tree;
    tree.user = m_user;
    tree.allDives = m_db->AllDivesFolderId;
    // The dives start with the numbers 7 and 9, so 1 and 2 afterwards can only come from the
    // renumbering.
    const int first = logbook::AddDiveLog(*m_db, tree, QStringLiteral("a"), 7, 40000.0);
    const int second = logbook::AddDiveLog(*m_db, tree, QStringLiteral("b"), 9, 40001.0);
    ShowWindow();
    m_page->PageControl->SetActivePage(m_page->TabSheet3);
    // Entered and left without typing: leaving alone is enough to renumber from 1.
    Focus(m_page->editStartDiveNbr);
    Leave();
    EXPECT_EQ(ItemValue(*m_db, first, QStringLiteral("I_CUSTOM11")).toInt(), 1);
    EXPECT_EQ(ItemValue(*m_db, second, QStringLiteral("I_CUSTOM11")).toInt(), 2);
    Focus(m_page->editStartDiveNbr);
    // Text that is no number is stored as typed, but the next load shows 1 in its place.
    Type(m_page->editStartDiveNbr, QStringLiteral("ten"));
    Leave();
    EXPECT_EQ(Ini().ReadString(QStringLiteral("Settings"), Key("STARTDIVE_"), QString()),
              QStringLiteral("ten"));
    Load();
    EXPECT_EQ(m_page->editStartDiveNbr->Text(), QStringLiteral("1"));
}

TEST_F(UserPageTest, CustomNamesTitlesProxyAndDanFollowTheirRules)
{
    ShowWindow();
    m_page->PageControl->PageButton(2)->click(); // "Dive log": the names are read
    EXPECT_EQ(m_page->editCust[0]->Text(), QStringLiteral("Custom 1"));
    Focus(m_page->editCust[0]);
    Type(m_page->editCust[0], QStringLiteral("Buddy"));
    Leave();
    Focus(m_page->editCust[0]);
    m_page->editCust[0]->selectAll();
    // Type cannot empty a field, because typing no keys leaves the selected text in place; hence
    // the Delete key.
    QTest::keyClick(m_page->editCust[0], Qt::Key_Delete);
    Leave();
    // Emptying the field does not overwrite the stored name. The key has no user id, so the name
    // is not kept per user.
    EXPECT_EQ(Ini().ReadString(QStringLiteral("Settings"), QStringLiteral("CUSTOM1"), QString()),
              QStringLiteral("Buddy"));

    // An empty report title stores neither the title nor the print options.
    m_page->editReportTitle->SetText(QString());
    m_page->chkPrintNotes->click();
    EXPECT_FALSE(Ini().ValueExists(QStringLiteral("Print Settings"), Key("PrintNotes_")));
    m_page->editReportTitle->SetText(QStringLiteral("My dives"));
    // Stores the title together with the option now that the title is not empty.
    m_page->chkPrintInColor->click();
    EXPECT_EQ(Ini().ReadString(QStringLiteral("Print Settings"), Key("ReportTitle_"), QString()),
              QStringLiteral("My dives"));
    // The default of 7 tells a stored 0, the box switched off, from a missing key.
    EXPECT_EQ(Ini().ReadInteger(QStringLiteral("Print Settings"), Key("PrintInColor_"), 7), 0);

    m_page->chkUseProxy->click();
    EXPECT_TRUE(Ini().ReadBool(QStringLiteral("Radorarirezi"), QStringLiteral("UseProxy"), false));
    EXPECT_TRUE(m_page->txtProxyPort->isEnabled());

    // The DAN organisation: no choice and the empty entry both stand for DAN America.
    TIniFile ini = Ini();
    // Two different pages are stored, so the copied RegisterPage shows which organisation was
    // taken.
    ini.WriteString(QStringLiteral("DAN"), QStringLiteral("AmericaRegisterPage"),
                    QStringLiteral("http://127.0.0.1/america"));
    ini.WriteString(QStringLiteral("DAN"), QStringLiteral("EuropeRegisterPage"),
                    QStringLiteral("http://127.0.0.1/europe"));
    // -1 and 0 are stored as they are in Organization, but both copy the America page; 2 copies
    // the Europe page.
    for (int index : {-1, 0, 2}) {
        SCOPED_TRACE(index);
        m_page->cmbDAN->setCurrentIndex(index);
        // Called directly, because setting the index in code does not make the combo box lose the
        // focus.
        m_page->cmbDANExit(m_page->cmbDAN);
        EXPECT_EQ(Ini().ReadInteger(QStringLiteral("DAN"), QStringLiteral("Organization"), 9), index);
        EXPECT_EQ(Ini().ReadString(QStringLiteral("DAN"), QStringLiteral("RegisterPage"), QString()),
                  index == 2 ? QStringLiteral("http://127.0.0.1/europe")
                             : QStringLiteral("http://127.0.0.1/america"));
    }
}

TEST_F(UserPageTest, PasswordsAreStoredOnlyAsTheHashAndOnlyWhenBothAgree)
{
    ShowWindow();
    // Leaving the confirmation untouched stores and shows nothing.
    Focus(m_page->txtConfirm);
    Leave();
    EXPECT_TRUE(m_dialogs.Messages().isEmpty());
    const QVariant before = Stored("T_CUSTOM1");

    Focus(m_page->txtPassword);
    Type(m_page->txtPassword, QStringLiteral("Secret1"));
    Focus(m_page->txtConfirm);
    // Differs from the password only in the case of one letter, which must count as a mismatch.
    Type(m_page->txtConfirm, QStringLiteral("secret1"));
    // Leave would fail here, since it asserts that the button keeps the focus.
    m_page->PageControl->PageButton(0)->setFocus(Qt::TabFocusReason); // the page takes the focus back
    ASSERT_EQ(m_dialogs.Messages(),
              QStringList{QStringLiteral("Confirmed password does not match original")});
    EXPECT_TRUE(m_page->txtConfirm->hasFocus());
    EXPECT_EQ(Stored("T_CUSTOM1"), before);

    // The password field still holds "Secret1", so only the confirmation is typed again.
    Type(m_page->txtConfirm, QStringLiteral("Secret1"));
    Leave();
    EXPECT_EQ(m_dialogs.Messages().back(), QStringLiteral("Password changed"));
    EXPECT_TRUE(m_db->IsValidPassword(m_user, QStringLiteral("Secret1")));
    EXPECT_FALSE(m_db->IsValidPassword(m_user, QStringLiteral("secret1")));
    EXPECT_FALSE(Stored("T_CUSTOM1").toString().contains(QStringLiteral("Secret1")));
    // A stored password is not shown again: the field is empty after loading.
    Load();
    EXPECT_EQ(m_page->txtPassword->Text(), QString());
}

TEST_F(UserPageTest, ASwitchBetweenBarAndPsiKeepsTheSameDefaultPressure)
{
    ShowWindow();
    // Chosen explicitly, so that the test does not depend on the unit the page starts with.
    QTest::mouseClick(m_page->pressureSet->Item(2), Qt::LeftButton); // bar
    Focus(m_page->dxWorkPress);
    Type(m_page->dxWorkPress, QStringLiteral("200"));
    Leave();
    EXPECT_EQ(m_page->lblPressUnit->text(), QStringLiteral("bar"));
    // The downloads' work pressure in millibar from the stored default (x 1000 for bar, x 68.95 for psi).
    const auto downloadPressure = [&] {
        // The stored default is a number in the chosen unit, so the factor has to follow
        // PressureUnit: 200 bar gives 200000 and 2901 psi gives about 200024.
        return m_db->FDefaultWorkPressure * (m_db->PressureUnit == 2 ? 1000.0 : 68.95);
    };
    const double inBar = downloadPressure();
    EXPECT_DOUBLE_EQ(inBar, 200000);
    QTest::mouseClick(m_page->pressureSet->Item(3), Qt::LeftButton); // psi
    // 200 bar is about 2900.8 psi and is shown as a whole number, 2901.
    EXPECT_EQ(m_page->dxWorkPress->Text(), QStringLiteral("2901"));
    EXPECT_EQ(Stored("D_CUSTOM8").toDouble(), 2901);
    EXPECT_EQ(m_page->lblPressUnit->text(), QStringLiteral("psi"));
    EXPECT_NEAR(downloadPressure(), inBar, 68.95); // within one psi
    QTest::mouseClick(m_page->pressureSet->Item(2), Qt::LeftButton);
    EXPECT_EQ(m_page->dxWorkPress->Text(), QStringLiteral("200"));
    // Converting back rounds 2901 psi to 200 bar again, so switching there and back does not let
    // the value drift.
    EXPECT_DOUBLE_EQ(downloadPressure(), inBar);
    EXPECT_EQ(Ini().ReadInteger(QStringLiteral("Units"), Key("Pressure_"), -1), 2);
}

TEST_F(UserPageTest, AStoredPressureUnitThatIsNeitherBarNorPsiChoosesNothing)
{
    m_db->PressureUnit = 0; // hPa, only by editing the INI file
    Load();
    // Unit 0 has no item in the row, so nothing is selected, while the label beside the work
    // pressure reads psi.
    EXPECT_EQ(m_page->pressureSet->SelectedIndex, -1);
    EXPECT_EQ(m_page->lblPressUnit->text(), QStringLiteral("psi"));
}

TEST_F(UserPageTest, ANewCylinderFromADoubleClickBecomesTheDefaultAfterOk)
{
    // Set before Load, because the page takes over the unit when it loads.
    m_db->PressureUnit = 2;
    Load();
    WhenEditorShown([this] {
        EXPECT_EQ(m_editor.dbcUnit->Text(), QStringLiteral("liters"));
        m_editor.dbeName->SetText(QString());
        Type(m_editor.dbeName, QStringLiteral("Steel 12"));
        Type(m_editor.dbeSize, QStringLiteral("12"));
        Type(m_editor.dbePressure, QStringLiteral("232"));
        m_editor.btnOk->click();
    });
    // An invalid index stands for a double click where there is no row. The call returns only
    // after the modal editor has closed, so the row can be counted right away.
    emit m_page->dbgCylinder->View()->doubleClicked(QModelIndex());
    ASSERT_EQ(logbook::CountRows(*m_db, QStringLiteral("Cylinders"), QStringLiteral("Owner = ?"), {m_user}),
              1);
    EXPECT_EQ(m_page->dbgCylinder->RowCount(), 1);
    EXPECT_EQ(Stored("D_CUSTOM7").toDouble(), 12);
    EXPECT_EQ(Stored("D_CUSTOM8").toDouble(), 232);
    // 0 stands for liters here, the opposite of the Liters column of Cylinders, where 1 does.
    EXPECT_EQ(Stored("I_CUSTOM24").toInt(), 0);
    EXPECT_EQ(m_db->FDefaultCylinderSize, 12);
    // Cancel leaves no row behind.
    WhenEditorShown([this] { m_editor.btnCancel->click(); });
    m_page->btnNewCyl->click();
    EXPECT_EQ(logbook::CountRows(*m_db, QStringLiteral("Cylinders"), QStringLiteral("Owner = ?"), {m_user}),
              1);
}

TEST_F(UserPageTest, DeletingAndClickingCylindersSetTheDefault)
{
    m_db->PressureUnit = 2;
    m_page->Deletecylinder1->trigger(); // an empty list: nothing
    EXPECT_EQ(m_reports.size(), 0);
    // Cylinders store the pressure in thousandths of a bar: 300000 becomes 300 in the user's row
    // when the unit is bar.
    AddCylinder(QStringLiteral("Alu 80"), 80, 0, 207000);
    AddCylinder(QStringLiteral("Steel 15"), 15, 1, 300000);
    AddCylinder(QStringLiteral("Unknown"), QVariant(), 1, 200000);
    Load();
    ASSERT_EQ(m_page->dbgCylinder->RowCount(), 3);
    // A cylinder with an empty size only enables "Edit cylinder".
    m_page->dbgCylinder->SetFocusedRow(2);
    // The page acts on the click, so it is emitted by hand after the row is focused.
    emit m_page->dbgCylinder->View()->clicked(m_page->dbgCylinder->View()->currentIndex());
    EXPECT_TRUE(m_page->btnEditCyl->isEnabled());
    // Still 0, as the size of the clicked cylinder is NULL and cannot become the default.
    EXPECT_EQ(Stored("D_CUSTOM7").toDouble(), 0);
    // Deleting "Alu 80" moves the focus to "Steel 15", so its 15 liters and 300 bar become the
    // default without a click.
    m_page->dbgCylinder->SetFocusedRow(0);
    m_page->Deletecylinder1->trigger();
    EXPECT_EQ(m_page->dbgCylinder->RowCount(), 2);
    // The row that takes the focus is the default now.
    EXPECT_EQ(Stored("D_CUSTOM7").toDouble(), 15);
    EXPECT_EQ(Stored("D_CUSTOM8").toDouble(), 300);
    EXPECT_EQ(Stored("I_CUSTOM24").toInt(), 0);
}

TEST_F(UserPageTest, UnitsAndTheDefaultCylinderAreThereAgainAfterTheNextLogIn)
{
    ShowWindow();
    QTest::mouseClick(m_page->altitudeSet->Item(1), Qt::LeftButton);
    QTest::mouseClick(m_page->temperatureSet->Item(1), Qt::LeftButton);
    QTest::mouseClick(m_page->weightSet->Item(1), Qt::LeftButton);
    // The cylinder unit is chosen before the size is typed, and leaving the size field finishes
    // the entry.
    Choose(m_page->dxCylUnit, 1);
    Focus(m_page->dxCylSize);
    Type(m_page->dxCylSize, QStringLiteral("80"));
    Leave();
    EXPECT_EQ(m_page->lblHUnits->text(), QStringLiteral("cm")); // the labels follow at the next load

    // The page must let go of the old database object before that is destroyed.
    m_page->SetDB(nullptr);
    m_db.reset();
    m_db = std::make_unique<TNembo9Data>();
    // The new object starts without a reporter, and the editor below needs the new object's source
    // for the same reason.
    m_db->SetErrorReporter([this](const QString &text) { m_reports << text; });
    ASSERT_NE(m_db->CreateItems(m_user), -1);
    m_editor.SetDataSource(m_db->GetDataSetSource(m_db->CylinderSlot));
    Load();
    // The new object knows nothing of the clicks above, so these values can come only from what
    // was stored.
    EXPECT_EQ(m_db->DepthUnit, 1);
    EXPECT_EQ(m_db->TemperatureUnit, 1);
    EXPECT_EQ(m_db->WeightUnit, 1);
    EXPECT_EQ(m_page->altitudeSet->SelectedIndex, 1);
    EXPECT_EQ(m_page->lblHUnits->text(), QStringLiteral("in"));
    EXPECT_EQ(m_page->lblWUnits->text(), QStringLiteral("lbs"));
    EXPECT_EQ(m_page->dxCylSize->Text(), QStringLiteral("80"));
    EXPECT_EQ(m_page->dxCylUnit->currentIndex(), 1);
    EXPECT_EQ(m_db->FDefaultCylinderSize, 80);
    EXPECT_EQ(m_db->FDefaultCylinderUnits, 1);
}

TEST_F(UserPageTest, TheSettingsDialogHoldsASecondPageOnTheSameUser)
{
    AddCylinder(QStringLiteral("Alu 80"), 80, 0, 207000);
    TfrmSettings dialog;
    // Both pages share one database object and one cylinder editor, but each has its own controls.
    TfrabUser *second = PlaceUserPage(dialog, m_db.get(), &m_editor);
    EXPECT_EQ(second->objectName(), QStringLiteral("frabUser1"));
    EXPECT_EQ(second->parentWidget(), dialog.panUserPage);
    EXPECT_EQ(dialog.LanguageFrame(), second->fraChangeLang1);
    EXPECT_EQ(second->dxUserName->Text(), QStringLiteral("Anna"));
    EXPECT_EQ(second->dbgCylinder->RowCount(), 1);
    // A unit chosen there is the main page's after its next load.
    QTest::mouseClick(second->weightSet->Item(1), Qt::LeftButton);
    Load();
    EXPECT_EQ(m_page->weightSet->SelectedIndex, 1);
    dialog.show();
    // Lets the pending layout and paint events run, so that the picture shows the finished dialog.
    QCoreApplication::processEvents();
    // Saving fails if the output folder does not exist, as Qt does not create it.
    EXPECT_TRUE(dialog.grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/settings_dialog_user_page.png")));
}

TEST_F(UserPageTest, Screenshots)
{
    AddCylinder(QStringLiteral("Alu 80"), 80, 0, 207000);
    Load();
    ShowWindow();
    // The names follow the order of the page buttons, so button 2, "Dive log", gives
    // user_page_divelog.png. The loop's bound has to match their number.
    const char *names[] = {"settings", "personal", "divelog", "options"};
    for (int i = 0; i < 4; ++i) {
        m_page->PageControl->PageButton(i)->click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(m_window.grab().save(
            QStringLiteral(QZ_TEST_OUTPUT_DIR "/user_page_%1.png").arg(QLatin1String(names[i]))));
    }
}

} // namespace
