// The cylinder picker and editor offscreen, and the frame's Edit and Select links through them: range
// colours while typing, the clamps of the picker, the rows read from "config.xml", and what the frame takes.
#include "simulator/widgets/CylinderDialogs.h"
#include "CylinderFrameFixture.h"

#include "datastore/helpers/FixString.h"
#include "platform/ProgramFolders.h"
#include "platform/ScriptedDialogs.h"
#include "simulator/CylinderConfig.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace sondrel
{
namespace
{

// Drives the dialogs with key events or set texts, then reads back the OK button, the entry
// colours, the values and the notes. Tests on a single dialog build their own and call its
// handlers. The frame tests go through lblEditClick and lblSelectClick, which run a modal dialog,
// so WhenShown has to queue what happens inside before the click. There the dialog comes from
// frmEditCylinder or frmSetCylinder, and the outcome is read from m_frame and two callback
// counters.
const QColor kLightRed(255, 128, 128);

QColor EntryColour(const QLineEdit *e)
{
    return e->palette().color(QPalette::Base);
}

// Types into an entry as the user does, so that the change handlers run.
void Type(QLineEdit *entry, const QString &text)
{
    // Key clicks insert at the cursor, so without the clear the new text would join the old one.
    // The keys arrive one at a time: "100" passes through "1" and "10", and the tests judge the
    // state after the last key.
    entry->clear();
    QTest::keyClicks(entry, text);
}

// Acts on the modal dialog once it runs, then leaves it with OK or Cancel.
void WhenShown(QDialog &dialog, std::function<void()> act, bool ok)
{
    // A zero timer fires once an event loop runs, here the one the modal dialog starts, so this
    // must be called before the click that opens it. The dialog is also the timer's context, which
    // drops the call if the dialog is destroyed first.
    QTimer::singleShot(0, &dialog, [&dialog, act = std::move(act), ok] {
        act();
        // Ends the modal loop even if act left an entry refused. It calls accept() and not the OK
        // button; where btnOKClick is to judge the entries, act has to call it.
        ok ? dialog.accept() : dialog.reject();
    });
}

TEST(ClassLibraryColourTest, BlueIsTheHighByte)
{
    EXPECT_EQ(ClassLibraryColour(kOutOfRangeColour), kLightRed);
    // 5814401 is 88 * 65536 + 184 * 256 + 129, so red is the lowest byte and blue the highest:
    // (129, 184, 88).
    EXPECT_EQ(ClassLibraryColour(5814401), QColor(129, 184, 88));
}

TEST(TfrmSetCylinderTest, EntriesAreCheckedWhileTypingAndClampedWhenRead)
{
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs scoped(dialogs);
    TfrmSetCylinder picker;
    const QColor window = EntryColour(picker.lblO2);
    struct Case {
        QString o2;
        bool okWhileTyping;
        int o2Read;
    };
    // The typing check and the reading differ at the top: "100" passes the check but reads as 99,
    // while "101" fails it and reads as 99 too. "15" and "abc" both read as 21, and "36.8" loses
    // its fraction.
    for (const auto &c : {Case{"15", false, 21}, Case{"21", true, 21}, Case{"100", true, 99},
                          Case{"101", false, 99}, Case{"36.8", true, 36}, Case{"abc", false, 21}}) {
        SCOPED_TRACE(c.o2.toStdString());
        Type(picker.lblO2, c.o2);
        EXPECT_EQ(picker.btnOK->isEnabled(), c.okWhileTyping);
        EXPECT_EQ(EntryColour(picker.lblO2), c.okWhileTyping ? window : kLightRed);
        EXPECT_EQ(picker.GetO2(), c.o2Read);
    }
    // Leaving the entry accepts 0..100 and refuses anything outside with the message.
    Type(picker.lblO2, QStringLiteral("15"));
    // Typing "15" turned the button off; leaving the entry turns it on again, because the exit
    // check is wider than the typing check.
    picker.lblO2Exit();
    EXPECT_TRUE(picker.btnOK->isEnabled());
    EXPECT_TRUE(dialogs.Calls().empty());
    Type(picker.lblO2, QStringLiteral("101"));
    picker.lblO2Exit();
    EXPECT_FALSE(picker.btnOK->isEnabled());
    ASSERT_EQ(dialogs.Calls().size(), 1u);
    EXPECT_EQ(dialogs.Calls()[0].text, QStringLiteral("O2%: Enter value 0-100"));

    // Puts a valid O2 back, as "101" left the button off; from here the PO2 entry alone decides
    // its state.
    Type(picker.lblO2, QStringLiteral("32"));
    // The element type is deduced from the first row, so that row has to keep its std::tuple.
    // "0.55" passes while typing but reads as 0.6, the same as the refused "0.4"; "1.7" is refused
    // and reads as 1.6.
    for (const auto &[po2, ok, read] : {std::tuple{"0.55", true, 0.6},
                                        {"0.4", false, 0.6},
                                        {"1.6", true, 1.6},
                                        {"1.7", false, 1.6},
                                        {"1.4", true, 1.4}}) {
        SCOPED_TRACE(po2);
        Type(picker.lblPO2, QString::fromLatin1(po2));
        EXPECT_EQ(picker.btnOK->isEnabled(), ok);
        EXPECT_EQ(EntryColour(picker.lblPO2), ok ? window : kLightRed);
        EXPECT_DOUBLE_EQ(picker.GetPO2(), read);
    }
}

TEST(TfrmEditCylinderTest, EntriesAreCheckedWhileTypingAndOkStoresTheUnit)
{
    TfrmEditCylinder editor;
    const QColor window = EntryColour(editor.txtO2pct);
    EXPECT_EQ(editor.txtSize->maxLength(), 3);
    EXPECT_EQ(editor.txtPressure->maxLength(), 5);
    EXPECT_EQ(editor.txtWPressure->maxLength(), 5);
    Type(editor.txtO2pct, QStringLiteral("20"));
    EXPECT_FALSE(editor.btnOK->isEnabled());
    EXPECT_EQ(EntryColour(editor.txtO2pct), kLightRed);
    Type(editor.txtO2pct, QStringLiteral("50"));
    EXPECT_TRUE(editor.btnOK->isEnabled());
    EXPECT_EQ(EntryColour(editor.txtO2pct), window);
    Type(editor.txtPO2max, QStringLiteral("1.65"));
    EXPECT_FALSE(editor.btnOK->isEnabled());
    Type(editor.txtPO2max, QStringLiteral("1.2"));
    EXPECT_TRUE(editor.btnOK->isEnabled());
    editor.txtSize->setText(QStringLiteral("80"));
    editor.txtPressure->setText(QStringLiteral("207"));
    editor.txtWPressure->setText(QStringLiteral("207"));
    editor.cmbUnits->setCurrentIndex(1);
    // click() does nothing on a disabled button, so acceptance here also depends on the typing
    // checks having left it enabled.
    editor.btnOK->click();
    EXPECT_EQ(editor.sizeunit, 1);
    EXPECT_EQ(editor.result(), QDialog::Accepted);
}

TEST(TfrmEditCylinderTest, OkTakesOnlyNumbersInTheirRangesAndNamesEachRefusedEntry)
{
    struct Case {
        const char *label;
        const char *size, *pressure, *work, *o2, *po2;
        // Upper limit in the unit the pressures are typed in: "3000" passes against 5801 and is
        // refused against 400.
        double pressureMax;
        std::vector<int> refused; // 0 size, 1 pressure, 2 work pressure, 3 O2, 4 PO2
    };
    const Case cases[] = {
        {"all in range", "12", "200", "200", "21", "1.4", 400, {}},
        {"the largest", "999", "400", "400", "100", "1.6", 400, {}},
        {"letters for the size", "abc", "200", "200", "21", "1.4", 400, {0}},
        {"no size", "", "200", "200", "21", "1.4", 400, {0}},
        {"a negative pressure in psi", "80", "-5000", "3000", "32", "1.4", 5801, {1}},
        {"3000 psi in range for psi", "80", "3000", "3000", "32", "1.4", 5801, {}},
        {"3000 bar", "12", "3000", "200", "21", "1.4", 400, {1}},
        {"letters everywhere", "a", "b", "c", "d", "e", 400, {0, 1, 2, 3, 4}},
        {"O2 below air, PO2 too high", "12", "200", "200", "20", "1.7", 400, {3, 4}},
    };
    for (const Case &c : cases) {
        TfrmEditCylinder editor;
        editor.pressureMax = c.pressureMax;
        editor.txtSize->setText(QString::fromLatin1(c.size));
        editor.txtPressure->setText(QString::fromLatin1(c.pressure));
        editor.txtWPressure->setText(QString::fromLatin1(c.work));
        editor.txtO2pct->setText(QString::fromLatin1(c.o2));
        editor.txtPO2max->setText(QString::fromLatin1(c.po2));
        // Called directly, because a click on the button would have no effect if the texts had
        // already disabled it.
        editor.btnOKClick();
        EXPECT_EQ(editor.result() == QDialog::Accepted, c.refused.empty()) << c.label;
        const QLabel *notes[] = {editor.noteSize, editor.notePressure, editor.noteWPressure, editor.noteO2,
                                 editor.notePO2};
        std::vector<int> shown;
        // isHidden() tells whether a note itself was hidden, which works though the editor is not
        // on screen yet; isVisible() would be false for the notes here. Counting upward means
        // refused must be written in ascending order.
        for (int i = 0; i < 5; ++i)
            if (!notes[i]->isHidden())
                shown.push_back(i);
        EXPECT_EQ(shown, c.refused) << c.label;
        if (shown.size() == 5) {
            editor.show();
            QCoreApplication::processEvents();
            ASSERT_TRUE(
                editor.grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/sondrel_edit_cylinder_refused.png")));
        }
    }
}

class FrameLinksTest : public testing::CylinderFrameTest
{
protected:
    FrameLinksTest()
    {
        m_frame.Bind(&m_sim, 2);
        m_frame.OnAscentDetermined = [this] { ++m_determined; };
        m_frame.OnCylindersEdited = [this] { ++m_edited; };
    }
    // m_folders is built from m_dir.path(), so m_dir must stay above it: members are initialised
    // in this order and destroyed in reverse.
    QTemporaryDir m_dir;
    platform::ScopedFolders m_folders{
        platform::ProgramFolders::InFolder(m_dir.path(), QStringLiteral("Sondrel"))};
    int m_determined = 0;
    int m_edited = 0;
};

// Opens the editor three times on one frame: accepted, refused then cancelled, and cancelled at
// once. The later parts rely on the values the first one stored, and m_edited has to stay at 1
// through them.
TEST_F(FrameLinksTest, EditShowsPsiAndTakesTheEntriesBackInBar)
{
    Units(0, 3);
    TfrmEditCylinder &editor = frmEditCylinder();
    QString shownPressure, shownWork, shownUnit;
    WhenShown(
        editor,
        [&] {
            shownPressure = editor.txtPressure->text();
            shownWork = editor.txtWPressure->text();
            shownUnit = editor.lblPressUnitWork->text();
            editor.txtSize->setText(QStringLiteral("80"));
            editor.txtPressure->setText(QStringLiteral("3000"));
            editor.txtWPressure->setText(QStringLiteral("3000"));
            // The fraction is dropped, giving 32, and the comma in "1,4" below is read as a
            // decimal point, giving 1.4.
            editor.txtO2pct->setText(QStringLiteral("32.9"));
            editor.txtPO2max->setText(QStringLiteral("1,4"));
            editor.cmbUnits->setCurrentIndex(1);
            editor.btnOKClick();
        },
        true);
    m_frame.lblEditClick();
    // This is 200 bar in psi: 200 / 0.06895 is 2900.65, shown rounded.
    EXPECT_EQ(shownPressure, QStringLiteral("2901"));
    EXPECT_EQ(shownWork, QStringLiteral("2901"));
    EXPECT_EQ(shownUnit, QStringLiteral(" psi"));
    EXPECT_DOUBLE_EQ(m_frame.size, 80);
    // The frame keeps bar whatever unit is shown: 3000 psi * 0.06895 = 206.85. Its label turns
    // that back into 3000 psi.
    EXPECT_NEAR(m_frame.pressure, 206.85, 1e-9);
    EXPECT_NEAR(m_frame.wpressure, 206.85, 1e-9);
    EXPECT_EQ(m_frame.o2percent, 32);
    EXPECT_DOUBLE_EQ(m_frame.po2limit, 1.4);
    EXPECT_EQ(m_frame.sizeunit, 1);
    EXPECT_EQ(m_frame.lblPressure->text(), QStringLiteral("Pressure: 3000 psi"));
    EXPECT_EQ(m_determined, 1);
    EXPECT_EQ(m_edited, 1);

    // A refused entry keeps the dialog open; Cancel then leaves the frame as it was.
    WhenShown(
        editor,
        [&] {
            editor.txtPressure->setText(QStringLiteral("-5000"));
            editor.btnOKClick();
            EXPECT_FALSE(editor.notePressure->isHidden());
        },
        false);
    m_frame.lblEditClick();
    EXPECT_NEAR(m_frame.pressure, 206.85, 1e-9);
    EXPECT_EQ(m_edited, 1);

    // Cancel changes nothing.
    WhenShown(
        editor, [&] { editor.txtSize->setText(QStringLiteral("5")); }, false);
    m_frame.lblEditClick();
    EXPECT_DOUBLE_EQ(m_frame.size, 80);
    EXPECT_EQ(m_edited, 1);
}

TEST_F(FrameLinksTest, SelectTakesTheGasAndTheChosenRowOfConfigXml)
{
    Units(0, 2);
    ASSERT_EQ(WriteConfigCylinders(ConfigWritePath(), {{QStringLiteral("Twin's 7"), QStringLiteral("7.9"),
                                                        QString(), QStringLiteral("232.5")},
                                                       {QStringLiteral("AL80"), QStringLiteral("80"),
                                                        QStringLiteral("cu ft"), QStringLiteral("207")}}),
              ConfigWriteResult::Written);
    TfrmSetCylinder &picker = frmSetCylinder();
    struct Case {
        int row; // -1 none chosen
        const char *o2;
        int o2Taken;
        double size;
        int sizeunit;
        const char *name;
    };
    // Without a row the gas is taken, and the size stays 12 with no name. Row 0 raises "15" to 21
    // and cuts "7.9" to 7. Row 1 turns "cu ft" into sizeunit 1.
    for (const auto &c : {Case{-1, "36", 36, 12, 0, ""}, Case{0, "15", 21, 7, 0, "Twin's 7"},
                          Case{1, "32", 32, 80, 1, "AL80"}}) {
        SCOPED_TRACE(c.row);
        QStringList units;
        WhenShown(
            picker,
            [&] {
                // Column 2 holds the unit text. Expecting exactly two entries in each run also
                // shows that opening the picker again refills the list and does not append.
                for (int i = 0; i < picker.lstCyl->topLevelItemCount(); ++i)
                    units << picker.lstCyl->topLevelItem(i)->text(2);
                picker.lblO2->setText(QString::fromLatin1(c.o2));
                picker.lblPO2->setText(QStringLiteral("1.4"));
                if (c.row >= 0)
                    picker.lstCyl->setCurrentItem(picker.lstCyl->topLevelItem(c.row));
            },
            true);
        m_frame.lblSelectClick();
        EXPECT_EQ(units,
                  (QStringList{QString(), QStringLiteral("cu ft")})); // the picker shows units as written
        EXPECT_EQ(m_frame.o2percent, c.o2Taken);
        EXPECT_DOUBLE_EQ(m_frame.po2limit, 1.4);
        EXPECT_DOUBLE_EQ(m_frame.size, c.size);
        EXPECT_EQ(m_frame.sizeunit, c.sizeunit);
        EXPECT_EQ(m_frame.name, QString::fromUtf8(c.name));
        EXPECT_EQ(m_frame.active, c.row >= 0);
    }
    EXPECT_DOUBLE_EQ(m_frame.pressure, 207);
    EXPECT_EQ(m_frame.lblName->text(), QStringLiteral("Cylinder #2 : AL80"));
    // Three dialogs were accepted but two calls are expected, as many as the runs that chose a
    // row.
    EXPECT_EQ(m_determined, 2);
    EXPECT_TRUE(m_sim.cylinders.empty()); // the next rebuild takes the new values
}

// The three rows with a number out of range must be missing from the list without stopping the
// rows after them: AL80 comes last in the file and still appears.
TEST_F(FrameLinksTest, ThePickerLeavesOutAndNamesACylinderWhoseNumbersAreOutOfRange)
{
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs scoped(dialogs);
    ASSERT_EQ(WriteConfigCylinders(
                  ConfigWritePath(),
                  {{QStringLiteral("Steel 12"), QStringLiteral("12"), QString(), QStringLiteral("232")},
                   {QStringLiteral("Huge"), QStringLiteral("99999999999"), QString(), QStringLiteral("200")},
                   {QStringLiteral("Far"), QStringLiteral("12"), QString(), QStringLiteral("1e300")},
                   {QStringLiteral("Below"), QStringLiteral("-12"), QString(), QStringLiteral("200")},
                   {QStringLiteral("AL80"), QStringLiteral("80"), QStringLiteral("cu ft"),
                    QStringLiteral("3000")}}),
              ConfigWriteResult::Written);
    TfrmSetCylinder picker;
    picker.Prepare(false);
    picker.FormShow();
    QStringList rows;
    for (int i = 0; i < picker.lstCyl->topLevelItemCount(); ++i)
        rows << picker.lstCyl->topLevelItem(i)->text(0) + QLatin1Char(' ') +
                    picker.lstCyl->topLevelItem(i)->text(1) + QLatin1Char(' ') +
                    picker.lstCyl->topLevelItem(i)->text(3);
    // A pressure of 3000 is kept here because the limit for config.xml is 10000, not the 400 or
    // 5801 given to the editor.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Steel 12 12 232"), QStringLiteral("AL80 80 3000")}));
    EXPECT_EQ(
        dialogs.Messages(),
        QStringList{QStringLiteral(
            "The cylinder 'Huge' of config.xml was left out: '99999999999' is not a valid cylinder size (0 "
            "to 999).\n"
            "The cylinder 'Far' of config.xml was left out: '1e300' is not a valid pressure (0 to 10000).\n"
            "The cylinder 'Below' of config.xml was left out: '-12' is not a valid cylinder size (0 to "
            "999).")});
}

// Leaves one entry out of range in each dialog, so that the pictures show the refused state.
TEST(CylinderDialogsScreenshot, PickerAndEditor)
{
    TfrmSetCylinder picker;
    picker.Prepare(true);
    picker.AddRow(QStringLiteral("Steel 12"), 12, QStringLiteral("liters"), 200);
    picker.AddRow(QStringLiteral("AL80"), 80, QStringLiteral("cu ft"), 207);
    Type(picker.lblO2, QStringLiteral("15"));
    picker.show();
    TfrmEditCylinder editor;
    editor.txtSize->setText(QStringLiteral("12"));
    editor.txtPressure->setText(QStringLiteral("200.0"));
    editor.txtWPressure->setText(QStringLiteral("200"));
    Type(editor.txtPO2max, QStringLiteral("1.8"));
    editor.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(picker.grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/sondrel_select_cylinder.png")));
    ASSERT_TRUE(editor.grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/sondrel_edit_cylinder.png")));
}

} // namespace
} // namespace sondrel
