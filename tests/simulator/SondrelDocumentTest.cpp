// The simulator's documents in its main window, offscreen: simulation files saved and opened again, files
// written by hand in the older program's form, dives taken from export archives, and the printed profile
// grid.
#include "PdfText.h"
#include "datastore/DiveLogXml.h"
#include "datastore/helpers/FixString.h"
#include "datastore/helpers/LanguageResources.h"
#include "platform/ProgramFolders.h"
#include "platform/RegionalSettings.h"
#include "platform/ReportOutput.h"
#include "platform/ScriptedDialogs.h"
#include "platform/SeriesChart.h"
#include "platform/TDateTime.h"
#include "platform/ZipArchive.h"
#include "simulator/app/ProfileGridModel.h"
#include "simulator/app/TfrmGridReport.h"
#include "simulator/app/TfrmSimulator.h"
#include "simulator/widgets/SimulatorDialogs.h"
#include "simulator/widgets/TfraCylinder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace
{

using sondrel::TfrmSimulator;
using sondrel::TSimulation;

// The parts of a plan point that the tests compare. The comparison takes depth exactly, without a
// tolerance, so an expected depth must be the very double the plan holds. The point's text is not
// part of it and has to be compared separately.
struct Point {
    int time;
    double depth;
    bool listed;
    bool operator==(const Point &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Point;
// without it a failed comparison would print raw bytes. An ascent point reads "(100 s, 5 m,
// unlisted)".
void PrintTo(const Point &p, std::ostream *os)
{
    *os << "(" << p.time << " s, " << p.depth << " m" << (p.listed ? "" : ", unlisted") << ")";
}

// Gives each test its own temporary folder, program folders, scripted dialogs and window. The
// order of the members matters: they are built from the top down before the constructor's body
// runs, so the folder and the dialogs stand before the window is made, and they go away in the
// reverse order.
class SondrelDocumentTest : public testing::Test
{
protected:
    // The English catalogue and the language are set before the window is made, so its captions
    // can be compared with fixed English texts.
    SondrelDocumentTest()
    {
        SetProgramEnglishCatalogue(&SimulatorEnglishCatalogue());
        LoadNewResourceDll(platform::EnglishUnitedStates);
        window = std::make_unique<TfrmSimulator>();
        // A plain pointer for code that reaches the window through the global; the unique_ptr of
        // the fixture remains the owner.
        sondrel::frmSimulator = window.get();
    }
    ~SondrelDocumentTest() override
    {
        // Members are destroyed only after this body has run, so without the explicit reset the
        // window would still be alive while the catalogues are taken away.
        window.reset();
        SetLanguageCatalogue(nullptr);
        SetProgramEnglishCatalogue(nullptr);
    }
    // The name may hold a folder part, as in "make/2.xml"; the folder itself has to be made by the
    // caller.
    QString InFolder(const QString &name) const { return QDir(folder.path()).filePath(name); }
    // An ASSERT here leaves only this helper, and the test goes on after it. Opening for writing
    // truncates, so a second call with the same name replaces the file, as the load cases do with
    // case.VQB; the file is flushed and closed when it goes out of scope.
    void Write(const QString &name, const QByteArray &content)
    {
        QFile file(InFolder(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Both answers have to be waiting before the click, because the window asks its questions
    // while FileOpenClick is still running. The No is there for a question about the plan that is
    // open.
    void OpenFile(const QString &name)
    {
        dialogs.AnswerQuestion(platform::DialogAnswer::No);
        dialogs.AnswerOpenFile(InFolder(name));
        window->FileOpenClick();
    }
    TSimulation &Plan() { return window->Plan(); }
    // Copies the plan's points, so the result is a snapshot that stays as it was when the plan is
    // later cleared or replaced.
    std::vector<Point> Points()
    {
        std::vector<Point> points;
        for (const auto &p : Plan().plan)
            points.push_back({p.time, p.depth, p.listed});
        return points;
    }
    // Answers the dive chooser once it shows: the entry at index is chosen and OK pressed; -1 cancels.
    // The entries it listed come back in listed.
    void ChooseDive(int index)
    {
        // The chooser is modal and runs its own event loop inside FileOpenClick, so the test
        // cannot go on to press its buttons; a timer that fires within that loop does it instead.
        // ChooseDive must therefore be called before the click, and once for each chooser
        // expected.
        auto poll = std::make_shared<std::function<void()>>();
        // The function refers to itself only weakly. A strong pointer inside its own closure would
        // be a cycle that is never freed; as it is, the timer that is pending holds the strong
        // one, and the function goes when no timer is left.
        std::weak_ptr<std::function<void()>> self = poll;
        *poll = [this, index, self] {
            if (auto *chooser = qobject_cast<sondrel::TfrmSelectDive *>(QApplication::activeModalWidget())) {
                // Cleared only once a chooser is found. When none shows, listed keeps what it held
                // before, which is empty at the start of a test.
                listed.clear();
                for (int i = 0; i < chooser->lstDives->topLevelItemCount(); ++i)
                    listed << chooser->lstDives->topLevelItem(i)->text(0);
                if (index < 0) {
                    chooser->reject();
                } else {
                    // The index must be below the number of entries, since topLevelItem gives null
                    // beyond it. The entry is selected before accept, because the choice has to
                    // stand when the dialog closes.
                    chooser->lstDives->topLevelItem(index)->setSelected(true);
                    chooser->accept();
                }
            } else if (auto next = self.lock()) {
                // No chooser yet, so look again in 5 ms. The polling goes on while events are
                // processed until a chooser comes or context is destroyed.
                QTimer::singleShot(5, &context, [next] { (*next)(); });
            }
        };
        // Even a delay of 0 fires only from an event loop, so this returns before anything is
        // chosen. The closure holds the strong pointer that keeps the function alive until then.
        QTimer::singleShot(0, &context, [poll] { (*poll)(); });
    }

    // Declared first and so destroyed last: the directory is removed only after the members that
    // use its path are gone.
    QTemporaryDir folder;
    platform::ScopedFolders folders{
        platform::ProgramFolders::InFolder(folder.path(), QStringLiteral("Sondrel"))};
    platform::ScriptedDialogs dialogs;
    // Refers to dialogs and so has to be declared after it.
    platform::ScopedDialogs scopedDialogs{dialogs};
    // The receiver of the polling timers. Qt drops a pending single shot when its receiver is
    // destroyed, so a poll that was never answered cannot run on a fixture that is gone.
    QObject context;
    std::unique_ptr<TfrmSimulator> window;
    // The first column of the chooser's entries, in their order on screen. It is filled on a
    // cancel as well.
    QStringList listed;
};

// ---------------------------------------------------------------- the simulation file

TEST_F(SondrelDocumentTest, APlanSurvivesASaveAndAReopen)
{
    // Three cylinders in the frames, as the diver sets them.
    const sondrel::cylinder gases[] = {{21, 1.4, QStringLiteral("Back gas"), 15, 0, 232, 232},
                                       {50, 1.6, QStringLiteral("Deco 50"), 7, 0, 200, 200},
                                       {99, 1.6, QStringLiteral("O'2"), 80, 1, 207, 3000}};
    // The third name holds an apostrophe, the very character that the file puts around its
    // attribute values, so it comes back whole only if saving escapes it.
    for (int i = 0; i < 3; ++i) {
        sondrel::TfraCylinder &frame = *window->fraCylinders[i];
        frame.SetFromCylinder(gases[i]);
        // Set directly after SetFromCylinder, so that the frame holds both values whatever that
        // call takes from the cylinder. The third cylinder differs from the others in its size
        // unit, and its two pressures differ from each other, so a mix-up of those fields would
        // show.
        frame.sizeunit = gases[i].sizeunit;
        frame.wpressure = gases[i].wpressure;
        if (i > 0) {
            // setChecked from code does not emit clicked, so the click handler is called by hand,
            // as a real click on the box would do.
            frame.chkActive->setChecked(true);
            frame.chkActiveClick();
        }
    }
    // Has to follow the changes to the frames, for this is what brings their cylinders into the
    // plan; three are expected there below.
    window->RebuildCylinderList();
    Plan().SetSacRate(18);
    Plan().SetPMode(1);
    Plan().SetAMode(2);
    Plan().SetRGBM(1);
    Plan().SetDeepStop(2);
    // The first point added to an empty plan brings the surface point at 0 s with it. The plan
    // therefore has six points, and index 1 is this one.
    Plan().AddPlanPoint(60, 30, true, QString());
    Plan().AddPlanPoint(1200, 30, true, QString());
    // From 30 m to 6 m in 60 s is 24 m per minute. The point is also the one added as unlisted, so
    // the flag is tested in both states.
    Plan().AddPlanPoint(1260, 6, false, QString()); // far too fast: the ascent check marks it
    Plan().AddPlanPoint(1500, 6, true, QString());
    Plan().AddPlanPoint(1560, 0, true, QString());
    Plan().AddGasChange(1260, 50, 1.6);
    // 1400 s lies between the points at 1260 s and 1500 s: a gas change has a time of its own and
    // needs no plan point there.
    Plan().AddGasChange(1400, 99, 1.6);
    // With the surface point at index 0, index 3 is the point at 1260 s.
    Plan().SetSelPoint(3);
    // The points, texts, cylinders and gas changes are copied before the save, because the plan
    // they come from is emptied before the file is opened again.
    const std::vector<Point> points = Points();
    std::vector<QString> texts;
    for (const auto &p : Plan().plan)
        texts.push_back(p.text);
    // Makes sure a warning is among the texts; otherwise the comparison after the reopen could
    // pass without a warning ever having gone through the file.
    ASSERT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("ASC WARNING!")), texts.end());
    const std::vector<sondrel::cylinder> cylinders = Plan().cylinders;
    ASSERT_EQ(cylinders.size(), 3u);
    const std::vector<sondrel::gaschange> changes = Plan().gaschanges;

    dialogs.AnswerSaveFile(platform::FileSaveAnswer{InFolder(QStringLiteral("wall.VQB")), 1});
    window->FileSaveAsClick();
    ASSERT_TRUE(dialogs.Messages().isEmpty()) << dialogs.Messages().join('\n').toStdString();
    EXPECT_FALSE(Plan().GetModified());

    // The plan is emptied first, so what is found after the reopen must come from the file. Had
    // the old plan stayed, a load that did nothing would pass.
    window->FileNewClick();
    ASSERT_TRUE(Plan().plan.empty());
    OpenFile(QStringLiteral("wall.VQB"));
    ASSERT_TRUE(dialogs.Messages().isEmpty()) << dialogs.Messages().join('\n').toStdString();

    // Compares time, depth and the listed flag, including the unlisted point at 1260 s; the texts
    // follow on their own because Point does not hold them.
    EXPECT_EQ(Points(), points);
    for (std::size_t i = 0; i < Plan().plan.size(); ++i)
        EXPECT_EQ(Plan().plan[i].text, texts[i]) << "point " << i;
    ASSERT_EQ(Plan().cylinders.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const auto &c = Plan().cylinders[i];
        EXPECT_EQ(c.o2, cylinders[i].o2);
        EXPECT_EQ(c.po2, cylinders[i].po2);
        EXPECT_EQ(c.name, cylinders[i].name);
        EXPECT_EQ(c.size, cylinders[i].size);
        EXPECT_EQ(c.sizeunit, cylinders[i].sizeunit);
        EXPECT_EQ(c.pressure, cylinders[i].pressure);
        EXPECT_EQ(c.wpressure, cylinders[i].wpressure);
    }
    // The load must reach the frames of the window as well as the model: the second and third were
    // switched on by hand before the save and have to be on again.
    EXPECT_TRUE(window->fraCylinders[1]->active);
    EXPECT_TRUE(window->fraCylinders[2]->chkActive->isChecked());
    ASSERT_EQ(Plan().gaschanges.size(), changes.size());
    for (std::size_t i = 0; i < changes.size(); ++i) {
        EXPECT_EQ(Plan().gaschanges[i].time, changes[i].time);
        EXPECT_EQ(Plan().gaschanges[i].o2, changes[i].o2);
        EXPECT_EQ(Plan().gaschanges[i].po2, changes[i].po2);
    }
    EXPECT_EQ(Plan().GetSacRate(), 18);
    EXPECT_EQ(Plan().GetPMode(), 1);
    EXPECT_EQ(Plan().GetAMode(), 2);
    EXPECT_EQ(Plan().GetRGBM(), 1);
    EXPECT_EQ(Plan().GetDeepStop(), 2);
    // The selection is restored in the window from the file's selpoint, not just kept in the plan.
    EXPECT_EQ(window->SelectedPointIndex, 3);
    EXPECT_EQ(window->DiveProperties().txtSACRate->text(), QStringLiteral("18"));
    // RGBM is stored as the index in its list: 1 stands for "50%", and 0 for "100%".
    EXPECT_EQ(window->DiveProperties().cmbRGBM->currentText(), QStringLiteral("50%"));
    EXPECT_FALSE(Plan().GetModified());
    EXPECT_FALSE(Plan().GetReadOnly());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Varvik Duzi Vizadader - wall.VQB"));
}

// The text has no XML declaration to name its encoding, and its <xml> element stays open, so a
// strict XML parser would turn it down. The reader has to take both as they are.
TEST_F(SondrelDocumentTest, AFileInTheOlderProgramsFormReadsBack)
{
    // Windows-1252 with a euro sign, a character reference beyond the code page, the root never closed.
    Write(QStringLiteral("old.VQB"),
          "<xml>\r\n<DIVE>\r\n"
          "  <H maxdepth='18.5' divetime='900' ascrate='0' descrate='0' bottomtime='600' sacrate='22.5' "
          "deepstop='1' rgbm='0' pmode='2' amode='1' selpoint='-1'></H>\r\n"
          "  <S t='0' d='0' h='1'></S>\r\n  <S t='120' d='18.5' h='1'></S>\r\n"
          "  <S t='600' d='18.5' h='1'></S>\r\n  <S t='900' d='0' h='1'></S>\r\n\r\n"
          "  <C o2='32' d='1.4' name='Nitrox \x80 &#321;&apos;s' size='12' sizeunit='0' po2='1.4' "
          "pressure='200' "
          "wpressure='200'>Nitrox</C>\r\n\r\n"
          "</DIVE>\r\n");
    OpenFile(QStringLiteral("old.VQB"));
    EXPECT_TRUE(dialogs.Messages().isEmpty()) << dialogs.Messages().join('\n').toStdString();
    EXPECT_EQ(Points(),
              (std::vector<Point>{{0, 0, true}, {120, 18.5, true}, {600, 18.5, true}, {900, 0, true}}));
    ASSERT_EQ(Plan().cylinders.size(), 1u);
    // Byte 0x80 is the euro sign, U+20AC, in Windows-1252. The reference &#321; is decimal, and
    // 321 is 0x141, the letter U+0141 that Windows-1252 cannot hold as a byte, so the name has to
    // be decoded into Unicode and not back into the code page.
    EXPECT_EQ(Plan().cylinders[0].name, QStringLiteral("Nitrox \u20AC \u0141's"));
    EXPECT_EQ(Plan().cylinders[0].o2, 32);
    // The rate is a whole number in the plan, so 22.5 reads as 22 and does not stop the load.
    // Cutting the fraction and rounding a half to the even number both give 22, so this value does
    // not tell them apart.
    EXPECT_EQ(Plan().GetSacRate(), 22);
    EXPECT_EQ(Plan().GetDiveTime(), 900);
    EXPECT_EQ(Plan().GetPMode(), 2);
    // The deepest point is 18.5 m; 5 m more make 23.5, and the axis is expected to end at the
    // whole metre, 23. The 10 m dive of the archive test ends at 15 in the same way.
    EXPECT_EQ(window->Chart1->yAxis->range().upper, 23);
    EXPECT_EQ(window->UpDown1->value(), 20);
    EXPECT_TRUE(window->tbSimuAscent->isEnabled());
}

// One file to load and the state expected after it. The expectations describe what is left after a
// load that stopped as well as after one that went through.
struct LoadCase {
    const char *name;
    QByteArray body; // the children of DIVE
    // Includes the surface point at 0 s, which the load adds when the body's first point lies
    // later. Points read before the element that stopped the load stay.
    std::vector<Point> points;
    // Compared when no message is expected, or when it is exactly {21} together with a message. In
    // the other cases with a message the empty list means that the cylinders are not checked, not
    // that there are none.
    std::vector<int> cylinderO2;
    // Compared in every case, so an empty list does mean that no gas change may be left.
    std::vector<int> gasTimes;
    // Only the beginning of the message is compared; further text may follow it. One message at
    // most is expected for each file.
    QString message; // empty: none
    bool readOnly;
};

// The cases run one after the other in the same window, so each also shows that nothing is left
// over from the one before. A bad value stops the load at its element: what came earlier stays,
// what follows is not read, and the plan becomes read-only. A text that is no simulation or breaks
// off leaves no points at all.
TEST_F(SondrelDocumentTest, ElementsReadAsTheOlderProgramReadsThem)
{
    // The cylinder that most cases share. Where it follows the bad element it is itself never read
    // from the file.
    const QByteArray air = "<C o2='21' po2='1.4' name='Air' size='12' pressure='200' wpressure='200'></C>";
    // The limits in numbers: a depth of 250 m is brought to 200 and 0.4 m becomes 0, both without
    // a message. Times run from 0 to 12000 s, so the gas change at 12060 s is one minute too late.
    // With h='yes' the point at 60 s stays, while the gas change at the end of the body is not
    // read, so gasTimes is empty.
    const LoadCase cases[] = {
        {"gas changes before the points",
         "<G t='60' o2='21' po2='1.4'></G><S t='60' d='10' h='1'></S>" + air,
         {{0, 0, true}, {60, 10, true}},
         {21},
         {60},
         {},
         false},
        {"points out of time order",
         "<S t='300' d='5' h='1'></S><S t='60' d='20' h='0'></S>" + air,
         {{0, 0, true}, {60, 20, false}, {300, 5, true}},
         {21},
         {},
         {},
         false},
        {"depths clamped",
         "<S t='60' d='250' h='1'></S><S t='120' d='0.4' h='1'></S>" + air,
         {{0, 0, true}, {60, 200, true}, {120, 0, true}},
         {21},
         {},
         {},
         false},
        {"h as the word true",
         "<S t='60' d='10' h='true'></S><S t='90' d='10' h='False'></S>" + air,
         {{0, 0, true}, {60, 10, true}, {90, 10, false}},
         {21},
         {},
         {},
         false},
        {"h as yes stops the load",
         "<S t='60' d='10' h='1'></S><S t='90' d='10' h='yes'></S>" + air +
             "<G t='60' o2='21' po2='1.4'></G>",
         {{0, 0, true}, {60, 10, true}},
         {},
         {},
         QStringLiteral("'yes' is not a valid boolean value"),
         true},
        {"a point without time stops the load",
         "<S d='10' h='1'></S>" + air,
         {},
         {},
         {},
         QStringLiteral("'' is not a valid integer value"),
         true},
        {"a fourth cylinder never reaches the model",
         "<S t='60' d='10' h='1'></S>" + air +
             "<C o2='50' po2='1.6' name='a'></C><C o2='80' po2='1.6' name='b'></C><C o2='99' po2='1.6' "
             "name='c'></C>",
         {{0, 0, true}, {60, 10, true}},
         {21, 50, 80},
         {},
         {},
         false},
        {"two cylinders of one gas",
         "<S t='60' d='10' h='1'></S>" + air + "<C o2='21' po2='1.2' name='twin'></C>",
         {{0, 0, true}, {60, 10, true}},
         {21},
         {},
         {},
         false},
        // Times and whole numbers out of their fields' ranges stop the load like a time that is no number.
        {"a time past the longest dive",
         "<S t='60' d='10' h='1'></S><S t='2147483647' d='10' h='1'></S>" + air,
         {{0, 0, true}, {60, 10, true}},
         {},
         {},
         QStringLiteral("'2147483647' is not a valid time (0 to 12000 seconds)"),
         true},
        {"a negative time",
         "<S t='-600' d='10' h='1'></S>" + air,
         {},
         {},
         {},
         QStringLiteral("'-600' is not a valid time (0 to 12000 seconds)"),
         true},
        {"a gas change past the longest dive",
         "<S t='60' d='10' h='1'></S>" + air + "<G t='12060' o2='50' po2='1.6'></G>",
         {{0, 0, true}, {60, 10, true}},
         {},
         {},
         QStringLiteral("'12060' is not a valid time (0 to 12000 seconds)"),
         true},
        {"a cylinder too large for an int",
         "<S t='60' d='10' h='1'></S><C o2='21' po2='1.4' name='Air' size='99999999999' pressure='200'></C>",
         {{0, 0, true}, {60, 10, true}},
         {},
         {},
         QStringLiteral("'99999999999' is not a valid cylinder size (0 to 999)"),
         true},
        {"a pressure of 1e300",
         "<S t='60' d='10' h='1'></S><C o2='21' po2='1.4' name='Air' size='12' pressure='1e300'></C>",
         {{0, 0, true}, {60, 10, true}},
         {},
         {},
         QStringLiteral("'1e300' is not a valid pressure (0 to 10000)"),
         true},
        {"a personal mode out of its list",
         "<H pmode='7'></H><S t='60' d='10' h='1'></S>" + air,
         {},
         {},
         {},
         QStringLiteral("'7' is not a valid personal mode (0 to 2)"),
         true},
        // A file that cannot be read whole: said, left as it is, and an empty plan with the frames'
        // cylinder in its place.
        {"not a simulation",
         "just some text",
         {},
         {21},
         {},
         QStringLiteral("The simulation case.VQB could not be read.\nit holds no DIVE element."),
         true},
        {"a file that breaks off",
         "<xml>\r\n<DIVE>\r\n  <H maxdepth='30' divetime='1500'></H>\r\n  <S t='0' d='0' h='1'></S>\r\n"
         "  <S t='60' d='30' h='1'></S>\r\n  <S t='14",
         {},
         {21},
         {},
         QStringLiteral("The simulation case.VQB could not be read.\nit breaks off at line 6"),
         true},
    };
    for (const LoadCase &c : cases) {
        // Names the case in each failure below, since they all come from the same lines.
        SCOPED_TRACE(c.name);
        dialogs.Messages();
        // A body of its own form (no element, or a whole file) is the file's text as it stands.
        const QByteArray text = !c.body.startsWith('<') || c.body.startsWith("<xml>")
                                    ? c.body
                                    : "<xml>\r\n<DIVE>\r\n" + c.body + "\r\n</DIVE>\r\n";
        Write(QStringLiteral("case.VQB"), text);
        // The dialogs gather their messages over the whole test, so the ones of this case are
        // those added after this count.
        const qsizetype messagesBefore = dialogs.Messages().size();
        OpenFile(QStringLiteral("case.VQB"));
        const QStringList messages = dialogs.Messages().mid(messagesBefore);
        EXPECT_EQ(Points(), c.points);
        std::vector<int> o2;
        for (const auto &cyl : Plan().cylinders)
            o2.push_back(cyl.o2);
        // After a load that stopped, the cylinders are left unchecked here; the two cases that
        // name {21} with a message are checked further down.
        if (c.message.isEmpty()) {
            EXPECT_EQ(o2, c.cylinderO2);
        }
        std::vector<int> gasTimes;
        for (const auto &g : Plan().gaschanges)
            gasTimes.push_back(g.time);
        EXPECT_EQ(gasTimes, c.gasTimes);
        // An ASSERT, because messages[0] is read next. A failure here ends the whole test,
        // including the cases still to come.
        ASSERT_EQ(messages.size(), c.message.isEmpty() ? 0 : 1) << messages.join('\n').toStdString();
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(messages[0].startsWith(c.message)) << messages[0].toStdString();
        }
        // Reached by the two files that cannot be read as a whole. The one that breaks off has
        // divetime='1500' in its header, yet the dive time must be 0: nothing of the part that was
        // read may stay in the plan.
        if (c.cylinderO2 == std::vector<int>{21} && !c.message.isEmpty()) {
            EXPECT_EQ(o2, c.cylinderO2);
            EXPECT_EQ(Plan().GetDiveTime(), 0);
        }
        EXPECT_EQ(Plan().GetReadOnly(), c.readOnly);
        EXPECT_EQ(window->windowTitle().endsWith(QStringLiteral("[Read-Only]")), c.readOnly);
        // The name is a plain char pointer, so comparing it directly would compare addresses; the
        // QByteArray compares the characters.
        if (QByteArray(c.name) == "two cylinders of one gas") {
            // Both frames take their cylinder; the model keeps the first of the gas.
            EXPECT_EQ(window->fraCylinders[1]->o2percent, 21);
            EXPECT_EQ(window->fraCylinders[1]->name, QStringLiteral("twin"));
            EXPECT_TRUE(window->fraCylinders[1]->active);
            // The twin came with 1.2, so 1.4 shows that the first cylinder of the gas was kept and
            // not overwritten.
            EXPECT_EQ(Plan().cylinders[0].po2, 1.4);
        }
        if (c.readOnly) {
            // Save never writes the part that was read over the file.
            const QByteArray before = text;
            // Marks the plan as changed, so that Save has something to write and would overwrite
            // the file if it ignored the read-only flag.
            Plan().SetModified(true);
            // Save on a read-only plan goes on to ask for a new name; nullopt cancels that dialog.
            // The file must then be the same to the byte, and the plan must still count as changed
            // because nothing was saved.
            dialogs.AnswerSaveFile(std::nullopt);
            window->FileSaveClick();
            QFile file(InFolder(QStringLiteral("case.VQB")));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), before);
            EXPECT_TRUE(Plan().GetModified());
            // The next case is to open its file over a plan without changes.
            Plan().SetModified(false);
        }
    }
}

// A simulation file without an H element leaves SAC rate, personal mode and RGBM as the window has
// them. The import of a dive does otherwise: there an absent setting goes back to its default.
TEST_F(SondrelDocumentTest, AFileWithoutHeaderKeepsTheWindowsSettings)
{
    Plan().SetSacRate(17);
    Plan().SetPMode(2);
    Plan().SetRGBM(1);
    Plan().SetSelPoint(-1);
    // The body is also all on one line and without a cylinder, and the point at 60 s still gets
    // its surface point.
    Write(QStringLiteral("bare.VQB"), "<xml><DIVE><S t='60' d='12' h='1'></S></DIVE>");
    OpenFile(QStringLiteral("bare.VQB"));
    EXPECT_EQ(Plan().GetSacRate(), 17);
    EXPECT_EQ(Plan().GetPMode(), 2);
    EXPECT_EQ(Plan().GetRGBM(), 1);
    EXPECT_EQ(window->DiveProperties().txtSACRate->text(), QStringLiteral("17"));
    EXPECT_EQ(Points(), (std::vector<Point>{{0, 0, true}, {60, 12, true}}));
}

// A failed save must leave the plan's changed flag and its name as they were, or the user would
// take the plan for saved and close it.
TEST_F(SondrelDocumentTest, ASaveThatFailsIsReportedAndThePlanStaysModified)
{
    Plan().AddPlanPoint(60, 10, true, QString());
    Plan().SetModified(true);
    // A folder of that name stands where the file should go: no user can write it.
    ASSERT_TRUE(QDir().mkdir(InFolder(QStringLiteral("dive.VQB"))));
    dialogs.AnswerSaveFile(platform::FileSaveAnswer{InFolder(QStringLiteral("dive.VQB")), 1});
    window->FileSaveAsClick();
    // Exactly one message: the failure is reported once and not again by the steps that follow the
    // write.
    ASSERT_EQ(dialogs.Messages().size(), 1);
    EXPECT_TRUE(
        dialogs.Messages()[0].startsWith(QStringLiteral("The simulation could not be saved to dive.VQB.")))
        << dialogs.Messages()[0].toStdString();
    EXPECT_TRUE(Plan().GetModified());
    // The title goes on naming the untitled plan: dive.VQB was never written.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Varvik Duzi Vizadader - ") + FixString(12100));
    EXPECT_EQ(window->DocumentFileName(), FixString(12100));
}

// ---------------------------------------------------------------- the archive import

struct Sample {
    int time;
    double depth;
    // -1 marks a plain sample. The import case below gives 135 for a sample that carries a
    // bookmark.
    int bookmark = -1;
};

// Builds the XML of one dive as the logbook writes it, ready to go into an archive or straight
// into the import. The depth in the header comes from maxDepth and not from the samples, so the
// two can differ on purpose. The personal mode is fixed at 1 and the altitude mode at 2, which is
// what the import test expects back.
QByteArray Message(const QString &title, const std::vector<Sample> &samples, int sac = 0, int rgbm = 100,
                   double maxDepth = 10, TDateTime start = TDateTime(), const QString &site = QString())
{
    Nembo9Log log;
    log.title = title;
    log.startTime = start;
    log.site = site;
    log.sacRate = sac;
    log.rgbmPercent = rgbm;
    log.maxDepth = maxDepth;
    log.personalMode = 1;
    log.altitudeMode = 2;
    std::vector<Nembo9Sample> rows;
    for (const Sample &s : samples) {
        Nembo9Sample row;
        row.sampleTime = s.time;
        row.depth = s.depth;
        row.bookmarkType = s.bookmark;
        rows.push_back(row);
    }
    // Taken from the rows, so the count in the header agrees with the samples that follow it.
    log.sampleCount = static_cast<int>(rows.size());
    return DiveLogXml::Build(log, rows);
}

TEST_F(SondrelDocumentTest, ADiveOfAnExportArchiveBecomesAReadOnlyPlanOfItsCorners)
{
    // The sample at 60 s lies inside the level stretch from 40 s to 80 s and is no corner, so it
    // is not among the expected points. The last point, at 130 s, is not in the samples: it is a
    // surface point placed 10 s after the last one.
    const std::vector<Sample> reef = {{0, 0}, {20, 5}, {40, 10}, {60, 10}, {80, 10}, {100, 5}, {120, 0}};
    // The logbook's export: "n.xml" entries written by the zip adapter.
    const TDateTime morning = TDateTime::EncodeDate(2024, 3, 12) + TDateTime::EncodeTime(9, 5, 0, 0);
    const TDateTime noon = TDateTime::EncodeDate(2024, 3, 12) + TDateTime::EncodeTime(12, 40, 30, 0);
    // Between them the three dives cover the naming and the defaults: two have a start and a site
    // but a SAC rate of 0, which must come in as 25; the third has a rate of 19 but neither start
    // nor site, so the chooser calls it by its place, "Dive #3" for index 2.
    const QByteArray messages[] = {
        Message(QStringLiteral("Wreck"), {{0, 0}, {60, 20}, {600, 0}}, 0, 100, 10, morning,
                QStringLiteral("Blue Hole")),
        Message(QStringLiteral("Reef"), reef, 0, 50, 10, noon, QStringLiteral("Coral Garden")),
        // The start of a dive of the logbook's own archive is never empty; one without reads by number.
        Message(QStringLiteral("Cave"), {{0, 0}, {60, 8}, {300, 0}}, 19)};
    std::vector<platform::ZipSource> sources;
    for (int i = 0; i < 3; ++i) {
        const QString file = InFolder(QStringLiteral("m%1").arg(i));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(messages[i]);
        // The archive gets the path and not the bytes, so the file has to be complete on disk
        // before WriteZipArchive reads it.
        out.close();
        sources.push_back({QString::number(i) + QStringLiteral(".xml"), file});
    }
    ASSERT_TRUE(platform::WriteZipArchive(InFolder(QStringLiteral("trip.VKB")), sources));

    // Picks "Reef", the middle dive, so that taking the first or the last entry by mistake would
    // show.
    ChooseDive(1);
    dialogs.AnswerOpenFile(InFolder(QStringLiteral("trip.VKB")));
    window->FileOpenClick();
    // Each dive as the logbook's tree names it: its start, then its site.
    const QStringList names = {platform::DateTimeToStr(morning) + QStringLiteral(" Blue Hole"),
                               platform::DateTimeToStr(noon) + QStringLiteral(" Coral Garden"),
                               QStringLiteral("Dive #3")};
    // Joined into one string each, so a failure prints both lists in full and a different number
    // of entries fails as well.
    EXPECT_EQ(listed.join(QLatin1Char('|')).toStdString(), names.join(QLatin1Char('|')).toStdString());
    EXPECT_TRUE(listed[0].contains(QStringLiteral("09:05"))) << listed[0].toStdString();
    EXPECT_TRUE(dialogs.Messages().isEmpty()) << dialogs.Messages().join('\n').toStdString();
    // 1:40 lies on an even ascent of 15 m per minute and is not listed.
    EXPECT_EQ(Points(), (std::vector<Point>{{0, 0, true},
                                            {20, 5, true},
                                            {40, 10, true},
                                            {80, 10, true},
                                            {100, 5, false},
                                            {120, 0, true},
                                            {130, 0, true}}));
    // The file name, then the title of the dive in brackets, then the read-only mark. The title
    // comes from the message, while the chooser showed start and site.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Varvik Duzi Vizadader - trip.VKB (Reef) [Read-Only]"));
    EXPECT_TRUE(Plan().GetReadOnly());
    EXPECT_FALSE(Plan().GetModified());
    EXPECT_EQ(Plan().GetSacRate(), 25);
    EXPECT_EQ(Plan().GetPMode(), 1);
    EXPECT_EQ(Plan().GetAMode(), 2);
    // The message holds the percentage, 50, and the window has to find the matching entry of its
    // list.
    EXPECT_EQ(window->DiveProperties().cmbRGBM->currentText(), QStringLiteral("50%"));
    EXPECT_EQ(window->DiveProperties().txtSACRate->text(), QStringLiteral("25"));
    EXPECT_EQ(window->Chart1->yAxis->range().upper, 15);

    // Cancel keeps the plan, its title and its flags.
    const std::vector<Point> before = Points();
    // The chooser opens, lists the dives and is cancelled. The plan must not have been cleared
    // before the choice was made.
    ChooseDive(-1);
    dialogs.AnswerOpenFile(InFolder(QStringLiteral("trip.VKB")));
    window->FileOpenClick();
    EXPECT_EQ(Points(), before);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Varvik Duzi Vizadader - trip.VKB (Reef) [Read-Only]"));

    // The third dive: its own SAC rate.
    ChooseDive(2);
    dialogs.AnswerOpenFile(InFolder(QStringLiteral("trip.VKB")));
    window->FileOpenClick();
    EXPECT_EQ(Plan().GetSacRate(), 19);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Varvik Duzi Vizadader - trip.VKB (Cave) [Read-Only]"));
    // Save asks for a new name.
    Plan().SetModified(true);
    dialogs.AnswerSaveFile(std::nullopt);
    window->FileSaveClick();
    EXPECT_EQ(dialogs.Messages().back(),
              QStringLiteral("trip.VKB is read-only. Click OK to save a copy with a new name."));
}

TEST_F(SondrelDocumentTest, SamplesBecomePlanPointsByTheImportsRule)
{
    struct Case {
        const char *name;
        std::vector<Sample> samples;
        std::vector<Point> points;
    };
    // The rule as the expected points show it: a sample that differs from the one before by more
    // than a tenth of a metre brings in both that earlier sample and itself, except the first such
    // change, which adds nothing yet. With 0 m, 12 m at 30 s, 12 m at 600 s and 0 m at 700 s, the
    // change at 30 s is passed over, and the one at 700 s adds 600 s and 700 s. A surface point at
    // 710 s closes the plan.
    const Case cases[] = {
        {"a change within a tenth adds nothing",
         {{0, 0}, {20, 5}, {40, 10.0}, {60, 10.04}, {80, 10.0}, {100, 0}},
         {{0, 0, true}, {20, 5, true}, {40, 10, true}, {80, 10, true}, {100, 0, true}, {110, 0, true}}},
        {"a bookmark adds no points but becomes the previous sample",
         {{0, 0}, {20, 5}, {40, 10}, {60, 14, 135}, {80, 14}, {100, 0}},
         {{0, 0, true}, {20, 5, true}, {40, 10, true}, {80, 14, true}, {100, 0, true}, {110, 0, true}}},
        {"the first sample below the surface comes in with the next",
         {{0, 0}, {30, 12}, {600, 12}, {700, 0}},
         {{0, 0, true}, {600, 12, true}, {700, 0, true}, {710, 0, true}}},
        {"no samples: an empty plan", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the plan, so the case without samples cannot pass on points of the case before.
        window->FileNewClick();
        // The result is 0 for a text that is no message too, so it does not tell whether points
        // came in; the comparison after it does.
        EXPECT_EQ(window->Import_DiveLogAsXML(Message(QStringLiteral("x"), c.samples)), 0);
        EXPECT_EQ(Points(), c.points);
    }
    // The surfacing point of a message without samples is not placed; a text that is no message gives an
    // empty plan and no message.
    for (const QByteArray &bad :
         {QByteArray("no xml"), QByteArray("<VARVIK><HEADER/></VARVIK>"), QByteArray()}) {
        // The three texts are no XML, XML without a MSG element, and nothing at all.
        EXPECT_EQ(window->Import_DiveLogAsXML(bad), 0);
        EXPECT_TRUE(Plan().plan.empty());
    }
    // Missing settings take their defaults: SAC 25, RGBM "100%".
    Plan().SetSacRate(12);
    Plan().SetRGBM(1);
    EXPECT_EQ(window->Import_DiveLogAsXML("<VARVIK><MSG><SAMPLE><SAMPLETIME>60</SAMPLETIME>"
                                          "<DEPTH>9</DEPTH></SAMPLE></MSG></VARVIK>"),
              0);
    EXPECT_EQ(Plan().GetSacRate(), 25);
    EXPECT_EQ(Plan().GetRGBM(), 0);
    // The one sample, 9 m at 60 s, is the first change of depth and so adds nothing itself. What
    // is left is the start and the surface point 10 s after it, at 70 s.
    EXPECT_EQ(Points(), (std::vector<Point>{{0, 0, true}, {70, 0, true}}));
}

// The three entries hold the same dive, so only their names differ. Each must be importable, and
// no name may decide where something is written on disk.
TEST_F(SondrelDocumentTest, EntryNamesOfAForeignArchiveWriteNothing)
{
    // An archive made with Info-ZIP, then given entry names with a folder part and a climb out of the
    // folder (zip itself strips "../", so the names are patched in, at the same length, in both headers).
    QDir(folder.path()).mkpath(QStringLiteral("make"));
    QDir(folder.path()).mkpath(QStringLiteral("trip"));
    const QByteArray message = Message(QStringLiteral("Climb"), {{0, 0}, {30, 12}, {600, 12}, {700, 0}});
    for (const char *name : {"make/___x.xml", "make/sub_1.xml", "make/2.xml"}) {
        QFile out(InFolder(QLatin1String(name)));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(message);
    }
    QProcess zip;
    // zip runs inside the folder of the files, so the entries get bare names without a folder
    // part.
    zip.setWorkingDirectory(InFolder(QStringLiteral("make")));
    zip.start(QStringLiteral("zip"),
              {QStringLiteral("-q"), InFolder(QStringLiteral("trip/dives.VKB")), QStringLiteral("___x.xml"),
               QStringLiteral("sub_1.xml"), QStringLiteral("2.xml")});
    // Also false when the zip program could not be started, so this test needs it on the search
    // path.
    ASSERT_TRUE(zip.waitForFinished(10000));
    ASSERT_TRUE(zip.exitStatus() == QProcess::NormalExit && zip.exitCode() == 0) << "zip failed";
    {
        QFile archive(InFolder(QStringLiteral("trip/dives.VKB")));
        ASSERT_TRUE(archive.open(QIODevice::ReadWrite));
        QByteArray bytes = archive.readAll();
        // replace changes each occurrence, so the local header and the central directory both get
        // the new name. Old and new are equally long, 8 characters for "../x.xml" and 9 for
        // "sub/1.xml", so the stored name lengths and offsets still hold; the checksum covers the
        // content of an entry and not its name.
        bytes.replace("___x.xml", "../x.xml").replace("sub_1.xml", "sub/1.xml");
        // Reading left the position at the end. The bytes go back over the old ones, and as the
        // length has not changed nothing has to be cut off.
        archive.seek(0);
        archive.write(bytes);
    }
    platform::ZipReader reader;
    ASSERT_TRUE(reader.Open(InFolder(QStringLiteral("trip/dives.VKB"))));
    ASSERT_EQ(reader.EntryCount(), 3);
    // Proves that the patch took. Without it the test could pass on an archive with ordinary
    // names.
    EXPECT_EQ(reader.EntryName(0), QStringLiteral("../x.xml"));
    EXPECT_EQ(reader.EntryName(1), QStringLiteral("sub/1.xml"));
    reader.Close();
    // Removed before the lists below are taken, as they must differ in nothing but what the import
    // does.
    QDir(InFolder(QStringLiteral("make"))).removeRecursively();

    // Unpacked beside its archive in trip, "../x.xml" would land in this folder one level up, so
    // the contents of both folders are compared.
    const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QStringList tripBefore = QDir(InFolder(QStringLiteral("trip"))).entryList(QDir::Files);
    for (int i = 0; i < 3; ++i) {
        ChooseDive(i);
        dialogs.AnswerQuestion(platform::DialogAnswer::No);
        dialogs.AnswerOpenFile(InFolder(QStringLiteral("trip/dives.VKB")));
        window->FileOpenClick();
        // The four are 0 s, 600 s, 700 s and the added 710 s; the sample at 30 s is no point of
        // its own.
        EXPECT_EQ(Points().size(), 4u) << i;
        EXPECT_EQ(window->ExtraCaption(), QStringLiteral("Climb"));
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_EQ(QDir(InFolder(QStringLiteral("trip"))).entryList(QDir::Files), tripBefore);
    EXPECT_TRUE(dialogs.Messages().isEmpty()) << dialogs.Messages().join('\n').toStdString();
}

TEST_F(SondrelDocumentTest, ADiveWithoutSamplesIsNotImportedAndThePanelShowsTheEmptyPlan)
{
    const QString file = InFolder(QStringLiteral("m0"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The header claims a greatest depth of 19 m although there are no samples, so a panel
        // filled from the header and not from the plan would show.
        out.write(Message(QStringLiteral("Empty"), {}, 0, 100, 19));
    }
    ASSERT_TRUE(
        platform::WriteZipArchive(InFolder(QStringLiteral("empty.VKB")), {{QStringLiteral("0.xml"), file}}));
    // The plan before: 20 minutes at 30 m.
    Plan().AddPlanPoint(60, 30, true, QString());
    Plan().AddPlanPoint(1200, 30, true, QString());
    // Brings the 20 minutes at 30 m into the panel first, so the zeros expected later prove that
    // it was refreshed.
    window->RefreshDivePanel();
    Plan().SetModified(false);

    ChooseDive(0);
    dialogs.AnswerOpenFile(InFolder(QStringLiteral("empty.VKB")));
    window->FileOpenClick();
    EXPECT_EQ(dialogs.Messages(), QStringList{QStringLiteral("No dive could be imported from empty.VKB.")});
    // Unlike a cancelled choice, a dive without samples does replace the plan: the old points are
    // gone and an empty, read-only plan stands in their place.
    EXPECT_TRUE(Plan().plan.empty());
    EXPECT_EQ(Plan().GetDiveTime(), 0);
    EXPECT_EQ(window->lblDiveTime->text(), QStringLiteral("0 min"));
    EXPECT_EQ(window->lblMaxDepth->text(), QStringLiteral("0.0 m"));
    EXPECT_TRUE(Plan().GetReadOnly());
    // Saved under a new name, the empty plan holds no dive time of its own.
    dialogs.AnswerSaveFile(platform::FileSaveAnswer{InFolder(QStringLiteral("copy.VQB")), 1});
    window->FileSaveAsClick();
    QFile copy(InFolder(QStringLiteral("copy.VQB")));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copy.readAll().contains("divetime='0'"));
}

TEST_F(SondrelDocumentTest, AnArchiveThatCannotBeReadListsNothingAndImportsNothing)
{
    Write(QStringLiteral("broken.VKB"), "not a zip");
    Plan().AddPlanPoint(60, 10, true, QString());
    // Nothing should ask for a dive here. If a chooser did show, it would be cancelled and its
    // entries noted in listed, and the test would fail instead of hanging.
    ChooseDive(-1);
    dialogs.AnswerOpenFile(InFolder(QStringLiteral("broken.VKB")));
    dialogs.AnswerQuestion(platform::DialogAnswer::No);
    window->FileOpenClick();
    EXPECT_TRUE(listed.isEmpty());
    // The file fails before a dive is chosen, so the plan that was open stays as it was.
    EXPECT_EQ(Points(), (std::vector<Point>{{0, 0, true}, {60, 10, true}}));
}

// ---------------------------------------------------------------- the grid report

class SondrelGridReportTest : public SondrelDocumentTest
{
protected:
    // Columns of the profile grid: caption, width, tag, hidden.
    struct Column {
        QString caption;
        int width;
        // 0 leaves the tag of the column unset, so a tag of 0 cannot be told from none.
        int tag = 0;
        bool hidden = false;
    };
    // Fills the grid with cells that name their own place, "v2r0" being column 2 in row 0. The
    // numbers count the hidden columns too, so a value found in the printed page tells which
    // column of the model it came from.
    void Grid(const std::vector<Column> &columns, int rows)
    {
        sondrel::ProfileGridModel &model = window->ProfileModel();
        std::vector<sondrel::ProfileGridColumn> heads;
        for (const Column &column : columns) {
            sondrel::ProfileGridColumn head;
            head.caption = column.caption;
            if (column.tag)
                head.tag = QString::number(column.tag);
            heads.push_back(head);
        }
        model.SetColumns(heads);
        std::vector<QStringList> texts(static_cast<std::size_t>(rows));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < static_cast<int>(columns.size()); ++c)
                texts[static_cast<std::size_t>(r)] << QStringLiteral("v%1r%2").arg(c).arg(r);
        model.SetRows(texts);
        QTableView &grid = *window->dxProfile;
        for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
            // Widths and hiding belong to the view and need its columns to exist, so they are set
            // after the model has been given its columns.
            grid.setColumnWidth(c, columns[c].width);
            grid.setColumnHidden(c, columns[c].hidden);
        }
    }
    // Writes its files into the temporary folder. That folder is a member of the base class and
    // therefore outlives it.
    platform::PdfReportOutput pdf{folder.path()};
    // Puts the PDF output in the place of the report service for the length of the test; it refers
    // to pdf and so is declared after it.
    platform::ScopedService<platform::ReportOutput> scopedPdf{pdf};
};

TEST_F(SondrelGridReportTest, TheGridPrintsItsVisibleColumnsButTheLast)
{
    // In the numbering of the cells, 0 is Time, 1 the hidden Secret, 2 Depth and 3 Last. That is
    // why v1r and v3r must not be found.
    Grid({{"Time", 60}, {"Secret", 60, 0, true}, {"Depth", 60}, {"Last", 60}}, 3);
    window->FilePrintClick();
    ASSERT_EQ(pdf.Outputs().size(), 1u);
    EXPECT_TRUE(pdf.Outputs()[0].maximised);
    const QString text = pdftext::LayoutText(pdf.LastPath());
    EXPECT_TRUE(text.contains(QStringLiteral("[Untitled]")));
    EXPECT_TRUE(text.contains(QStringLiteral("Time")));
    EXPECT_TRUE(text.contains(QStringLiteral("Depth")));
    EXPECT_FALSE(text.contains(QStringLiteral("Last")));
    EXPECT_FALSE(text.contains(QStringLiteral("v3r")));
    EXPECT_FALSE(text.contains(QStringLiteral("Secret")));
    EXPECT_FALSE(text.contains(QStringLiteral("v1r")));
    const auto words = pdftext::Words(pdf.LastPath());
    // Find gives a pointer into words, or null when the word is not there, so words has to stay
    // alive and the pointers are checked before use.
    const auto *depth = pdftext::Find(words, QStringLiteral("Depth"));
    const auto *value = pdftext::Find(words, QStringLiteral("v2r0"));
    ASSERT_TRUE(depth && value);
    // The hidden column leaves no gap: Depth starts where the second column would.
    const auto *time = pdftext::Find(words, QStringLiteral("Time"));
    ASSERT_TRUE(time);
    // 80 pixels are the width of Time, 60, and a gap of 20. Had the hidden column kept its place,
    // Depth would start another 80 pixels to the right.
    EXPECT_NEAR(depth->xMin - time->xMin, pdftext::PixelsToPoints(80), 2);
    EXPECT_NEAR(value->xMin, depth->xMin, 2);
    for (int r = 0; r < 3; ++r)
        EXPECT_TRUE(text.contains(QStringLiteral("v0r%1").arg(r)));
    double pageWidth = 0, pageHeight = 0;
    ASSERT_TRUE(pdftext::PageSize(pdf.LastPath(), pageWidth, pageHeight));
    EXPECT_GT(pageWidth, pageHeight); // landscape
}

TEST_F(SondrelGridReportTest, ColumnsThatDoNotFitContinueOnASecondLineInBothBands)
{
    // Each caption takes its width of 100 and a gap of 20, so the twelve would need 1440 pixels in
    // one line, more than the page gives.
    std::vector<Column> columns;
    for (int c = 0; c < 12; ++c)
        columns.push_back({QStringLiteral("Caption%1").arg(c), 100});
    columns.push_back({"Last", 10});
    Grid(columns, 2);
    sondrel::TfrmGridReport report(window.get());
    report.PrintGrid(window->dxProfile, QStringLiteral("wall.VQB"));
    const auto words = pdftext::Words(pdf.LastPath());
    const auto *first = pdftext::Find(words, QStringLiteral("Caption0"));
    const auto *firstValue = pdftext::Find(words, QStringLiteral("v0r0"));
    const auto *nextRow = pdftext::Find(words, QStringLiteral("v0r1"));
    ASSERT_TRUE(first && firstValue && nextRow);
    // The first caption below the first line starts the second line at the left, and so does its value.
    int wrappedColumn = -1;
    // Walks the captions from left to right until one lies wholly below the first; y grows
    // downwards here. The column is searched for and not fixed, because where the line breaks
    // depends on the page.
    for (int c = 1; c < 12 && wrappedColumn < 0; ++c) {
        const auto *caption = pdftext::Find(words, QStringLiteral("Caption%1").arg(c));
        ASSERT_TRUE(caption) << c;
        if (caption->yMin > first->yMax)
            wrappedColumn = c;
    }
    // More than 1 means that at least two captions stand on the first line, so the break comes
    // from the width and not after each column.
    ASSERT_GT(wrappedColumn, 1);
    const auto *wrapped = pdftext::Find(words, QStringLiteral("Caption%1").arg(wrappedColumn));
    const auto *wrappedValue = pdftext::Find(words, QStringLiteral("v%1r0").arg(wrappedColumn));
    ASSERT_TRUE(wrappedValue);
    EXPECT_NEAR(wrapped->xMin, first->xMin, 2);
    EXPECT_NEAR(wrappedValue->xMin, firstValue->xMin, 2);
    EXPECT_GT(wrappedValue->yMin, firstValue->yMax);
    EXPECT_GT(nextRow->yMin, wrappedValue->yMax); // each row keeps its two lines
    EXPECT_FALSE(pdftext::Find(words, QStringLiteral("Last")));
}

// The header and footer bands must not depend on there being a row: no rows still give one page
// and not none.
TEST_F(SondrelGridReportTest, AnEmptyGridPrintsOnePageWithHeadersAndTheFooterLine)
{
    Grid({{"Time", 60}, {"Depth", 60}, {"Last", 60}}, 0);
    sondrel::TfrmGridReport report(window.get());
    report.PrintGrid(window->dxProfile, QStringLiteral("empty.VQB"));
    EXPECT_EQ(pdftext::PageCount(pdf.LastPath()), 1);
    const QString text = pdftext::LayoutText(pdf.LastPath());
    EXPECT_TRUE(text.contains(QStringLiteral("empty.VQB")));
    EXPECT_TRUE(text.contains(QStringLiteral("Depth")));
    const auto *line = report.GridRep.Item(QStringLiteral("QRShape1"));
    // Item gives null for an unknown name, so the line is checked before its position is read.
    ASSERT_TRUE(line);
    EXPECT_EQ(line->y, 8);
}

TEST_F(SondrelGridReportTest, LabelsAdvanceByTheTagOrTheWidth)
{
    Grid({{"A", 75, 60}, {"B", 33}, {"C", 10, 0}, {"Last", 10}}, 1);
    sondrel::TfrmGridReport report(window.get());
    report.PrintGrid(window->dxProfile, QStringLiteral("tags"));
    const auto &head = report.GridRep.Band(platform::TBandKind::ColumnHeader).items;
    const auto &detail = report.GridRep.Band(platform::TBandKind::Detail).items;
    ASSERT_EQ(head.size(), 3u);
    ASSERT_EQ(detail.size(), 3u);
    // The first label starts at 12. A has the tag 60, which takes precedence over its width of 75
    // and advances by 60 + 40 = 100, so B starts at 112. B has no tag and advances by its width,
    // 33 + 20 = 53, so C starts at 165.
    const int expectedX[] = {12, 12 + 60 + 40, 12 + 100 + 33 + 20};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(head[i].x, expectedX[i]) << i;
        EXPECT_EQ(head[i].y, 6);
        // The values have to stand under their captions, so both bands are held to the same
        // positions.
        EXPECT_EQ(detail[i].x, expectedX[i]) << i;
        EXPECT_TRUE(head[i].font.bold());
    }
    // QFontInfo gives the pixel size of the font really used. QFont itself answers -1 when its
    // size was set in points.
    const int fontHeight = std::abs(QFontInfo(window->dxProfile->font()).pixelSize());
    EXPECT_EQ(report.GridRep.Band(platform::TBandKind::Detail).height, fontHeight + 10);
    EXPECT_EQ(report.GridRep.Band(platform::TBandKind::ColumnHeader).height, fontHeight + 10);
    EXPECT_EQ(report.GridRep.Band(platform::TBandKind::PageHeader).height, 89);
}

} // namespace

namespace
{

// Pictures to look at: the window with a dive taken from an archive, and the printed profile grid.
TEST_F(SondrelGridReportTest, ScreenshotsOfAnImportedDiveAndItsPrintedGrid)
{
    // Descent, a long stay at 18 m, a stop at 6 m and the way up, so the chart in the picture has
    // a full profile to show.
    const QByteArray message = Message(
        QStringLiteral("Reef"), {{0, 0}, {20, 5}, {60, 18}, {900, 18}, {960, 6}, {1140, 6}, {1200, 0}});
    const QString file = InFolder(QStringLiteral("m0"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(message);
    }
    ASSERT_TRUE(
        platform::WriteZipArchive(InFolder(QStringLiteral("trip.VKB")), {{QStringLiteral("0.xml"), file}}));
    window->resize(1100, 760);
    window->show();
    ChooseDive(0);
    dialogs.AnswerOpenFile(InFolder(QStringLiteral("trip.VKB")));
    window->FileOpenClick();
    // Lets the pending layout and paint events run, so the picture shows the imported dive and not
    // the state before it.
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(QStringLiteral(QZ_TEST_OUTPUT_DIR "/sondrel_imported_dive.png")));

    // The last column is never printed, so an empty one is put at the end to keep Text on the
    // page.
    std::vector<Column> columns = {{"Time", 60},  {"Depth", 60},    {"Stop", 60},  {"Gas", 40}, {"PO2", 50},
                                   {"CNS %", 50}, {"Pressure", 70}, {"Text", 120}, {"", 10}};
    Grid(columns, 12);
    window->FilePrintClick();
    // Without a printed file there is no page to turn into a picture, so the test stops here.
    ASSERT_FALSE(pdf.LastPath().isEmpty());
    EXPECT_TRUE(pdftext::SavePagePng(pdf.LastPath(), 1,
                                     QStringLiteral(QZ_TEST_OUTPUT_DIR "/sondrel_grid_report.png"), 80));
}

} // namespace
