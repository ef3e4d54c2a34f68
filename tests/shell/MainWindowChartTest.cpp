// The profile chart in the main window: it fills the chart's panel, its depth button goes through the
// window, the [Chart] switches come from the INI file at the first show and go back at close, and a dive
// drawn through DrawLogs shows in the window's screenshot.
#include "ShellFixture.h"

#include "LogbookFixture.h"
#include "TfraDiveChart.h"
#include "TfrmAddGasChange.h"
#include "datastore/TNembo9Data.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace
{

// Each test prepares the database and the INI file after CreateForms and before ShowAndLogIn,
// because the window takes its settings from the INI file while it is being shown.
class MainWindowChartTest : public ShellFixture
{
protected:
    // The login handler is set before show(), since the login belongs to the first show. The waits
    // then run the event loop until FirstActivation is cleared, so a caller finds the stored
    // layout already applied. A failed ASSERT ends this helper, not the test that called it.
    void ShowAndLogIn(int userId, const QString &password)
    {
        WhenLoginShown([userId, password](TfrmLogin &dialog) { LogIn(dialog, userId, password); });
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !window->FirstActivation; }));
    }
};

TEST_F(MainWindowChartTest, TheChartSwitchesAreReadAtTheFirstShowAndWrittenAtClose)
{
    CreateForms();
    const int user = AddUser(QStringLiteral("Anna"), QStringLiteral("reef"));
    {
        // The inner block destroys this TIniFile before the window is shown, so the test holds no
        // INI object of its own while the window reads the settings.
        TIniFile ini = Ini();
        ini.WriteBool("Chart", "ShowAir", false);
        ini.WriteBool("Chart", "ShowDC", false);
        ini.WriteBool("FormSize", "State", 0);
    }
    ShowAndLogIn(user, QStringLiteral("reef"));
    TfraDiveChart *chart = window->fraDiveChart1;
    EXPECT_FALSE(chart->btnShowAir->isChecked());
    EXPECT_FALSE(chart->btnShowDC->isChecked());
    // ShowTemp was not written above, so this checks that a missing key leaves its button switched
    // on.
    EXPECT_TRUE(chart->btnShowTemp->isChecked());
    // isHidden() looks at the panel's own hidden flag, so the result does not depend on whether
    // the chart around it is visible.
    EXPECT_TRUE(chart->panDCDisplay->isHidden());
    EXPECT_EQ(chart->DataModule, window->DataModule.get());
    // Through the window's handler: the depth area goes with the button.
    chart->btnShowDepth->click();
    EXPECT_FALSE(chart->btnShowDepth->isChecked());
    // setChecked() emits no clicked signal, unlike the click() above, so the close has to take the
    // value from the button's state.
    chart->btnShowAir->setChecked(true);
    CloseAndFree();
    // Each default is the opposite of the expected value, so a key that the close did not write
    // fails the check instead of passing by its default.
    EXPECT_FALSE(Ini().ReadBool("Chart", "ShowDepth", true));
    EXPECT_TRUE(Ini().ReadBool("Chart", "ShowAir", false));
    EXPECT_FALSE(Ini().ReadBool("Chart", "ShowDC", true));
    EXPECT_TRUE(Ini().ReadBool("Chart", "ShowBookmarks", false));
}

TEST_F(MainWindowChartTest, ADiveDrawnThroughDrawLogsShowsInTheWindow)
{
    CreateForms();
    const int user = AddUser(QStringLiteral("Anna"), QStringLiteral("reef"));
    TNembo9Data &db = *window->DataModule;
    const int log =
        logbook::AddItem(db, ikDiveLog, QStringLiteral("Blue Hole"), db.NewUserAllDivesFolderId, user,
                         {{QStringLiteral("ICONID"), 3},
                          {QStringLiteral("STARTTIME"), 45000},
                          {QStringLiteral("I_CUSTOM4"), 20},
                          {QStringLiteral("I_CUSTOM13"), 27},
                          {QStringLiteral("I_CUSTOM14"), 22},
                          {QStringLiteral("I_CUSTOM15"), 24},
                          {QStringLiteral("B_CUSTOM1"), 1},
                          {QStringLiteral("T_CUSTOM1"), QStringLiteral("Nembo9")}});
    // The samples run from 0 to 2400 in steps of 20, which makes 2400 / 20 + 1 = 121 rows.
    for (int t = 0; t <= 2400; t += 20) {
        // The three legs meet without a jump: 30 at t = 300, then 30 - 1200 / 80 = 15 at t = 1500,
        // then 15 - 900 / 60 = 0 at t = 2400.
        const double depth = t < 300    ? t / 10.0
                             : t < 1500 ? 30 - (t - 300) / 80.0
                                        : std::max(0.0, 15 - (t - 1500) / 60.0);
        // The other curves vary as well: the temperature falls to 26 - 30 / 6 = 21 at the deepest
        // sample, D_CUSTOM2 swings between 14 and 16.5, and D_CUSTOM3 falls evenly from 210000 to
        // 90000.
        logbook::InsertRow(db, QStringLiteral("TRACKPOINTS"),
                           {{QStringLiteral("LOGID"), log},
                            {QStringLiteral("SAMPLETIME"), t},
                            {QStringLiteral("ALTITUDE"), depth},
                            {QStringLiteral("TEMPERATURE"), 26 - depth / 6},
                            {QStringLiteral("D_CUSTOM2"), 14 + (t % 120) / 40.0},
                            {QStringLiteral("D_CUSTOM3"), 210000 - t * 50.0}},
                           QStringLiteral("TRACKPOINTID"));
    }
    logbook::AddBookmark(db, log, user, 150, QStringLiteral("Turtle"), 900);
    {
        // A fixed window and panel size keeps the screenshot apart from the first start's layout,
        // which depends on the screen.
        TIniFile ini = Ini();
        ini.WriteInteger("FormSize", "State", 0);
        ini.WriteInteger("FormSize", "Width", 1200);
        ini.WriteInteger("FormSize", "Height", 800);
        ini.WriteInteger("FormSize", "PanelBottomHeight", 220);
    }
    ShowAndLogIn(user, QStringLiteral("reef"));
    TfraDiveChart *chart = window->fraDiveChart1;
    // The test drives the chart directly instead of selecting the dive in the tree, so it has to
    // set ItemType itself before it calls DrawLogs.
    chart->ItemType = ikDiveLog;
    chart->DrawLogs({QString::number(log)}, {QStringLiteral("Blue Hole")});
    chart->show();
    // The pending show and layout events must be handled before the geometry is compared and the
    // window is grabbed.
    QCoreApplication::processEvents();
    // geometry() is measured in the parent and rect() starts at 0,0, so equality means that the
    // chart starts in the panel's corner and has its full size.
    EXPECT_EQ(chart->geometry(), window->Panel1->rect());
    ASSERT_EQ(chart->DrawnDives().size(), 1u);
    // The dive counts two points more than the 121 stored samples.
    EXPECT_EQ(chart->DrawnDives().front().Dive->Count(), 121 + 2);
    const QImage shot = window->grab().toImage();
    const QString file =
        QDir(QStringLiteral(QZ_TEST_OUTPUT_DIR)).filePath(QStringLiteral("main_window_chart.png"));
    ASSERT_TRUE(shot.save(file)) << file.toStdString();
    // The depth area's fill shows inside the chart's panel.
    const double ratio = shot.devicePixelRatio();
    const QRect band = chart->ChartDiveLog->Axis(TfraDiveChart::DepthAxis).Band()->rect();
    // The probe sits at the middle of the band's width and an eighth of its height below the top,
    // then is mapped to the window because the screenshot has the window's origin.
    const QPoint inArea =
        chart->ChartDiveLog->mapTo(window.get(), QPoint(band.center().x(), band.top() + band.height() / 8));
    // The image is addressed in device pixels: with a ratio of 2, the window's point 100,50 is the
    // pixel 200,100.
    const QColor fill = shot.pixelColor(inArea * ratio);
    // Bounds are used instead of one exact colour. A white background would pass the blue check
    // but fail the red one with 255.
    EXPECT_GT(fill.blue(), 240);
    EXPECT_LT(fill.red(), 170);
}

TEST_F(MainWindowChartTest, TheGasChangeDialogStandsCentredOverTheWindowAndItsOkStoresTheChange)
{
    CreateForms();
    const int user = AddUser(QStringLiteral("Anna"), QStringLiteral("reef"));
    TNembo9Data &db = *window->DataModule;
    const int folder =
        logbook::AddItem(db, 3, QStringLiteral("My dives"), user, user, {{QStringLiteral("ICONID"), 2}});
    const int log = logbook::AddItem(db, ikDiveLog, QStringLiteral("Wreck on nitrox"), folder, user,
                                     {{QStringLiteral("ICONID"), 3},
                                      {QStringLiteral("STARTTIME"), 45000},
                                      {QStringLiteral("I_CUSTOM1"), 1},
                                      {QStringLiteral("I_CUSTOM4"), 20},
                                      {QStringLiteral("I_CUSTOM8"), 21},
                                      {QStringLiteral("DISTANCE"), 2400},
                                      {QStringLiteral("T_CUSTOM1"), QStringLiteral("Nembo9")}});
    // The depth is 28 before t = 1500 and 6 from there until the last sample, so the hovered time
    // and depth set below agree with the stored profile.
    for (int t = 0; t <= 2400; t += 20)
        logbook::InsertRow(db, QStringLiteral("TRACKPOINTS"),
                           {{QStringLiteral("LOGID"), log},
                            {QStringLiteral("SAMPLETIME"), t},
                            {QStringLiteral("ALTITUDE"), t == 0 || t == 2400 ? 0.0
                                                         : t < 1500          ? 28.0
                                                                             : 6.0},
                            {QStringLiteral("TEMPERATURE"), 24},
                            {QStringLiteral("D_CUSTOM2"), 15},
                            {QStringLiteral("D_CUSTOM3"), 210000 - t * 50.0}},
                           QStringLiteral("TRACKPOINTID"));
    // Both gas rows start with Divetime 0, so the count of rows with Divetime > 0 at the end can
    // reach 2 only through the stored change.
    for (int mix : {21, 50})
        logbook::InsertRow(db, QStringLiteral("GasChanges"),
                           {{QStringLiteral("UserId"), user},
                            {QStringLiteral("LogID"), log},
                            {QStringLiteral("Oxygenmix"), mix},
                            {QStringLiteral("Divetime"), 0},
                            {QStringLiteral("AvgDepth"), 0}});
    {
        TIniFile ini = Ini();
        ini.WriteInteger("FormSize", "State", 0);
        ini.WriteInteger("FormSize", "Width", 1200);
        ini.WriteInteger("FormSize", "Height", 800);
        ini.WriteInteger("FormSize", "PanelBottomHeight", 220);
    }
    ShowAndLogIn(user, QStringLiteral("reef"));
    TfraDiveChart *chart = window->fraDiveChart1;
    chart->ItemType = ikDiveLog;
    chart->DrawLogs({QString::number(log)}, {QStringLiteral("Wreck on nitrox")});
    chart->show();
    QCoreApplication::processEvents();
    // The diver rests the mouse on the profile at 25:00 and picks "Add gas change".
    TfraDiveChart::HoveredTime = 1500;
    // The hovered time and depth are static members, so the test can set them without moving a
    // mouse; 1500 seconds are the 25:00 of the dive.
    TfraDiveChart::HoveredDepth = 6;
    chart->PopupMenuChartPopup();
    ASSERT_TRUE(chart->mnuAddgaschange->isVisible());
    bool shown = false;
    // The poll schedules itself again, so it is kept on the heap. It holds itself by a weak
    // pointer, because a shared one would form a cycle and never be freed; each waiting timer
    // carries a shared copy.
    auto poll = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> self = poll;
    *poll = [&, self] {
        // The cast gives null while no modal widget is open or another kind is, and the poll then
        // tries again after 5 ms.
        auto *dialog = qobject_cast<TfrmAddGasChange *>(QApplication::activeModalWidget());
        if (!dialog) {
            if (auto next = self.lock())
                QTimer::singleShot(5, window.get(), [next] { (*next)(); });
            return;
        }
        shown = true;
        const QPoint windowCentre = window->frameGeometry().center();
        const QPoint dialogCentre = dialog->frameGeometry().center();
        // The tolerance is the sum of both offsets: 2 across and 2 down passes, 3 and 2 does not.
        EXPECT_LE((windowCentre - dialogCentre).manhattanLength(), 4);
        dialog->edtOxygen->setValue(50);
        // The dialog painted over the window where it stands.
        QImage shot = window->grab().toImage();
        {
            // grab() renders the window alone, so the separate dialog is painted in at its offset
            // from the window. The block ends the painter before the image is saved.
            QPainter painter(&shot);
            painter.drawPixmap(dialog->geometry().topLeft() - window->geometry().topLeft(), dialog->grab());
        }
        const QString file =
            QDir(QStringLiteral(QZ_TEST_OUTPUT_DIR)).filePath(QStringLiteral("main_window_gas_change.png"));
        EXPECT_TRUE(shot.save(file)) << file.toStdString();
        // The click comes last because it ends the dialog, and with it the modal loop that
        // trigger() below is waiting in.
        dialog->btnOk->click();
    };
    // The poll is queued before trigger(), which does not return while the modal dialog is open;
    // the dialog's own event loop runs the timer.
    QTimer::singleShot(0, window.get(), [poll] { (*poll)(); });
    chart->mnuAddgaschange->trigger();
    // Without this check the expectations inside the poll could be skipped unnoticed if the dialog
    // never appeared.
    EXPECT_TRUE(shown);
    EXPECT_EQ(logbook::CountRows(
                  db, QStringLiteral("Bookmarks"),
                  QStringLiteral("LogId = ? AND TYPE = 135 AND OXYGENMIX = 50 AND Sampletime = 1500"), {log}),
              1);
    EXPECT_EQ(logbook::CountRows(db, QStringLiteral("GasChanges"),
                                 QStringLiteral("LogID = ? AND Divetime > 0"), {log}),
              2);
    // A static value outlives the window, so the hovered time has to be back at 0 once the change
    // is stored.
    EXPECT_EQ(TfraDiveChart::HoveredTime, 0);
}

} // namespace
