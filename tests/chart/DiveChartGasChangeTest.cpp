// Gas changes on the profile chart: the dialog's controls, what its OK stores and what Cancel leaves, the
// chart's "Add gas change" with its recalculation and refresh, and the recalculation of the dive time and
// mean depth per gas that the chart answers for the log it shows.
#include "ChartSeriesFixture.h"
#include "DiveCalculators.h"
#include "TfraDiveChart.h"
#include "TfrmAddGasChange.h"
#include "datastore/LogRequestEvents.h"

#include <QApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <functional>
#include <memory>
#include <stdexcept>

namespace
{

// Records what a publisher delivers while it lives.
template <class Event> struct Recorder : Varvik::SwToolkit::IObserver<const Event &> {
    explicit Recorder(std::function<void(const Event &)> onEvent) : m_onEvent(std::move(onEvent))
    {
        Varvik::SwToolkit::getPublisher<Event>()->attach(this);
    }
    ~Recorder() { Varvik::SwToolkit::getPublisher<Event>()->detach(this); }
    void update(const Event &event) override { m_onEvent(event); }
    std::function<void(const Event &)> m_onEvent;
};

struct Sample {
    int time;
    double depth;
};

struct GasFigures {
    int seconds = 0;
    double meanDepth = 0;
};

class GasChangeTest : public ChartLogbookTest
{
protected:
    GasChangeTest()
    {
        logbook::OpenUserTree(*m_db, m_user.user);
        m_frame.SetDB(m_db.get());
        m_frame.resize(1000, 560);
        m_frame.show();
        TfraDiveChart::HoveredTime = 0;
        TfraDiveChart::HoveredDepth = 0;
        TfraDiveChart::PopupFlag = false;
    }

    // A nitrox dive (gas mode 1) with a cylinder row per mix and a gas-change bookmark per change.
    int AddNitroxDive(const std::vector<Sample> &samples, const std::vector<int> &mixes,
                      const std::vector<std::pair<int, int>> &changes)
    {
        ++m_number;
        int last = 0;
        for (const Sample &s : samples)
            last = std::max(last, s.time);
        const int log = logbook::AddDiveLog(*m_db, m_user, QStringLiteral("Nitrox %1").arg(m_number),
                                            m_number, 45000.0 + m_number, {},
                                            {{QStringLiteral("T_CUSTOM1"), QStringLiteral("Nembo9")},
                                             {QStringLiteral("I_CUSTOM1"), 1},
                                             {QStringLiteral("I_CUSTOM4"), 20},
                                             {QStringLiteral("I_CUSTOM8"), mixes.front()},
                                             {QStringLiteral("DISTANCE"), last}});
        for (const Sample &s : samples)
            logbook::InsertRow(*m_db, QStringLiteral("TRACKPOINTS"),
                               {{QStringLiteral("LOGID"), log},
                                {QStringLiteral("SAMPLETIME"), s.time},
                                {QStringLiteral("ALTITUDE"), s.depth},
                                {QStringLiteral("TEMPERATURE"), 20},
                                {QStringLiteral("D_CUSTOM2"), 14},
                                {QStringLiteral("D_CUSTOM3"), 200000 - s.time * 20.0}},
                               QStringLiteral("TRACKPOINTID"));
        for (int mix : mixes)
            EXPECT_GT(logbook::InsertRow(*m_db, QStringLiteral("GasChanges"),
                                         {{QStringLiteral("UserId"), m_user.user},
                                          {QStringLiteral("LogID"), log},
                                          {QStringLiteral("Oxygenmix"), mix},
                                          {QStringLiteral("Divetime"), 0},
                                          {QStringLiteral("AvgDepth"), 0}}),
                      -1);
        for (const auto &[time, mix] : changes)
            logbook::InsertRow(*m_db, QStringLiteral("Bookmarks"),
                               {{QStringLiteral("LogId"), log},
                                {QStringLiteral("USERID"), m_user.user},
                                {QStringLiteral("TYPE"), 135},
                                {QStringLiteral("NAME"), QStringLiteral("Gas change %1%").arg(mix)},
                                {QStringLiteral("Sampletime"), time},
                                {QStringLiteral("OXYGENMIX"), mix},
                                {QStringLiteral("ALTITUDE"), 6}});
        return log;
    }
    // 50 minutes: 30 m until the change at 1800 s, 6 m afterwards, a sample every 20 s.
    static std::vector<Sample> TwoLevelDive(double deep = 30, double shallow = 6)
    {
        std::vector<Sample> samples;
        for (int t = 0; t <= 3000; t += 20)
            samples.push_back({t, t == 0 || t == 3000 ? 0.0 : t < 1800 ? deep : shallow});
        return samples;
    }
    void Draw(const std::vector<int> &logs)
    {
        QStringList ids, names;
        for (int log : logs) {
            ids << QString::number(log);
            names << logbook::ItemValue(*m_db, log, QStringLiteral("NAME")).toString();
        }
        m_frame.DrawLogs(ids, names);
        m_frame.ChartDiveLog->replot();
    }
    // One column of the first row a query gives; invalid without rows.
    QVariant Read(const QString &sql, const QVariantList &params, const QString &column)
    {
        if (m_db->RefreshDataSet2(m_db->QuerySlot, sql, params) < 1)
            return {};
        m_db->FirstDataSetRecord(m_db->QuerySlot);
        return m_db->ReadField(m_db->QuerySlot, column);
    }
    GasFigures Stored(int log, int mix)
    {
        const QString sql = QStringLiteral("SELECT * FROM GasChanges WHERE LogID = ? AND Oxygenmix = ?");
        return {Read(sql, {log, mix}, QStringLiteral("Divetime")).toInt(),
                Read(sql, {log, mix}, QStringLiteral("AvgDepth")).toDouble()};
    }
    // What a calculator of its own gives for the drawn depth series of the log and the changes.
    GasFigures Expected(int log, int mix, const std::vector<std::pair<int, int>> &changes)
    {
        const TfraDiveChart::DrawnDive *drawn = m_frame.FindDrawnDive(log);
        EXPECT_NE(drawn, nullptr);
        CylinderInfoCalcData data;
        for (const auto &[time, o2] : changes)
            data.gasChanges.push_back({o2, time});
        for (int k = 0; drawn && k < drawn->Dive->Count(); ++k) {
            data.depths.push_back(drawn->Dive->YValue(k));
            data.times.push_back(static_cast<int>(std::trunc(drawn->Dive->XValue(k))));
        }
        CylinderInfoCalculator calculator;
        calculator.SetData(data);
        GasFigures figures;
        calculator.GetMixInfo(mix, figures.seconds, figures.meanDepth);
        return figures;
    }
    static void Publish(int logId)
    {
        RecalculateCylinderInfos payload{logId};
        RecalculateCylinderInfosPublisherLock();
        RecalculateCylinderInfosPublisher()->update(RecalculateCylinderInfosEvent(payload));
    }
    // Runs the answer on the gas-change dialog once it is shown modally.
    void WhenShown(std::function<void(TfrmAddGasChange &)> answer)
    {
        auto poll = std::make_shared<std::function<void()>>();
        std::weak_ptr<std::function<void()>> self = poll;
        *poll = [answer, self, this] {
            if (auto *dialog = qobject_cast<TfrmAddGasChange *>(QApplication::activeModalWidget())) {
                m_shown = true;
                answer(*dialog);
            } else if (auto next = self.lock()) {
                QTimer::singleShot(5, &m_frame, [next] { (*next)(); });
            }
        };
        m_poll = poll;
        QTimer::singleShot(0, &m_frame, [poll] { (*poll)(); });
    }
    int GasChangeBookmarks(int log)
    {
        return logbook::CountRows(*m_db, QStringLiteral("Bookmarks"),
                                  QStringLiteral("LogId = ? AND TYPE = 135"), {log});
    }

    TfraDiveChart m_frame;
    std::shared_ptr<std::function<void()>> m_poll;
    bool m_shown = false;
};

// ------------------------------------------------------------------ the dialog

TEST_F(GasChangeTest, TheDialogHoldsAWholePercentageFrom21To99StartingAt21)
{
    TfrmAddGasChange dialog(&m_frame, {7, 600, 18.5});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add gas change"));
    EXPECT_EQ(dialog.size(), QSize(170, 96));
    EXPECT_EQ(dialog.Label3->text(), QStringLiteral("Oxygen %"));
    EXPECT_EQ(dialog.edtOxygen->value(), 21);
    EXPECT_TRUE(dialog.btnOk->isDefault());
    EXPECT_EQ(dialog.btnOk->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog.btnCancel->text(), QStringLiteral("Cancel"));
    const struct {
        int typed;
        int kept;
    } values[] = {{0, 21}, {20, 21}, {21, 21}, {32, 32}, {99, 99}, {100, 99}, {250, 99}};
    for (const auto &v : values) {
        dialog.edtOxygen->setValue(v.typed);
        EXPECT_EQ(dialog.edtOxygen->value(), v.kept) << v.typed;
    }
    // Every control inside the client area, none cut by its edge.
    for (QWidget *w :
         std::initializer_list<QWidget *>{dialog.Label3, dialog.edtOxygen, dialog.btnOk, dialog.btnCancel})
        EXPECT_TRUE(QRect(QPoint(0, 0), dialog.size()).contains(w->geometry()))
            << w->objectName().toStdString();
}

TEST_F(GasChangeTest, OkStoresOneGasChangeBookmarkAtTheClickedPointWithTheDepthInMetres)
{
    struct Case {
        const char *name;
        int depthUnit;
        double hoveredDepth; // as the chart shows it
        int oxygen;          // 0: the initial value
        const char *storedName;
        double storedDepth;
    };
    const Case cases[] = {
        {"metres, initial value", 0, 18.5, 0, "Gas change 21%", 18.5},
        {"feet arrive in metres", 1, 60, 50, "Gas change 50%", 60 * 0.3048},
    };
    for (const Case &c : cases) {
        m_db->DepthUnit = static_cast<std::uint8_t>(c.depthUnit);
        const int log = AddNitroxDive(TwoLevelDive(), {21, 50}, {});
        Draw({log});
        TfraDiveChart::HoveredTime = 1800;
        TfraDiveChart::HoveredDepth = c.hoveredDepth;
        TfraDiveChart::PopupFlag = true;
        std::vector<bool> refreshes;
        Recorder<RefreshViewEvent> refreshObserver(
            [&](const RefreshViewEvent &e) { refreshes.push_back(e.value.Refresh); });
        std::vector<int> stored;
        Recorder<AddBookmarkEvent> bookmarkObserver(
            [&](const AddBookmarkEvent &e) { stored.push_back(e.value.type); });
        m_shown = false;
        WhenShown([&](TfrmAddGasChange &dialog) {
            EXPECT_EQ(dialog.ClickedPoint().LogId, log) << c.name;
            EXPECT_EQ(dialog.ClickedPoint().SampleTime, 1800) << c.name;
            if (c.oxygen > 0)
                dialog.edtOxygen->setValue(c.oxygen);
            dialog.btnOk->click();
        });
        m_frame.mnuAddgaschangeClick();
        EXPECT_TRUE(m_shown) << c.name;
        EXPECT_EQ(stored, std::vector<int>{135}) << c.name;
        ASSERT_EQ(GasChangeBookmarks(log), 1) << c.name;
        const auto value = [&](const char *column) {
            return Read(QStringLiteral("SELECT * FROM Bookmarks WHERE LogId = ?"), {log},
                        QLatin1String(column));
        };
        EXPECT_EQ(value("NAME").toString(), QLatin1String(c.storedName)) << c.name;
        EXPECT_EQ(value("Sampletime").toInt(), 1800) << c.name;
        EXPECT_NEAR(value("ALTITUDE").toDouble(), c.storedDepth, 1e-9) << c.name;
        EXPECT_EQ(value("OXYGENMIX").toInt(), c.oxygen > 0 ? c.oxygen : 21) << c.name;
        EXPECT_EQ(value("USERID").toInt(), m_user.user) << c.name;
        // The recalculation ran before the main window was asked to refresh; the hovered point is done.
        EXPECT_EQ(refreshes, std::vector<bool>{true}) << c.name;
        EXPECT_GT(Stored(log, 21).seconds, 0) << c.name;
        EXPECT_EQ(TfraDiveChart::HoveredTime, 0) << c.name;
        EXPECT_EQ(TfraDiveChart::HoveredDepth, 0) << c.name;
        EXPECT_FALSE(TfraDiveChart::PopupFlag) << c.name;
    }
}

TEST_F(GasChangeTest, CancelOrClosingStoresAndPublishesNothingAndLeavesTheChartAsItWas)
{
    const int log = AddNitroxDive(TwoLevelDive(), {21, 50}, {{1800, 50}});
    Draw({log});
    const TfraDiveChart::DrawnDive &drawn = m_frame.DrawnDives().front();
    const auto snapshot = [&] {
        std::vector<double> values;
        for (const platform::ChartSeries *s :
             std::initializer_list<const platform::ChartSeries *>{drawn.Dive, drawn.Bookmarks(), drawn.Air()})
            for (int i = 0; i < s->Count(); ++i)
                values.insert(values.end(), {s->XValue(i), s->YValue(i)});
        return values;
    };
    const std::vector<double> before = snapshot();
    const std::function<void(TfrmAddGasChange &)> endings[] = {
        [](TfrmAddGasChange &d) { d.btnCancel->click(); },
        [](TfrmAddGasChange &d) { d.close(); },
        [](TfrmAddGasChange &d) { d.reject(); },
    };
    for (const auto &ending : endings) {
        int published = 0;
        Recorder<RefreshViewEvent> refresh([&](const RefreshViewEvent &) { ++published; });
        Recorder<RecalculateCylinderInfosEvent> recalculate(
            [&](const RecalculateCylinderInfosEvent &) { ++published; });
        Recorder<AddBookmarkEvent> bookmark([&](const AddBookmarkEvent &) { ++published; });
        TfraDiveChart::HoveredTime = 900;
        TfraDiveChart::HoveredDepth = 30;
        TfraDiveChart::PopupFlag = true;
        m_shown = false;
        WhenShown([&](TfrmAddGasChange &d) {
            d.edtOxygen->setValue(80);
            ending(d);
        });
        m_frame.mnuAddgaschangeClick();
        EXPECT_TRUE(m_shown);
        EXPECT_EQ(published, 0);
        EXPECT_EQ(GasChangeBookmarks(log), 1);
        EXPECT_EQ(Stored(log, 21).seconds, 0);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(TfraDiveChart::HoveredTime, 0);
        EXPECT_FALSE(TfraDiveChart::PopupFlag);
    }
}

TEST_F(GasChangeTest, AFailedStoreIsShownAndLeavesTheDialogOpenWithItsValue)
{
    const int log = AddNitroxDive(TwoLevelDive(), {21, 50}, {});
    Draw({log});
    TfraDiveChart::HoveredTime = 1800;
    TfraDiveChart::HoveredDepth = 6;
    // Attached last, so the publisher asks it first: the data module never sees the bookmark.
    Recorder<AddBookmarkEvent> failing(
        [](const AddBookmarkEvent &) { throw std::runtime_error("disk full"); });
    int refreshes = 0;
    Recorder<RefreshViewEvent> refresh([&](const RefreshViewEvent &) { ++refreshes; });
    bool stayedOpen = false;
    WhenShown([&](TfrmAddGasChange &d) {
        d.edtOxygen->setValue(40);
        d.btnOk->click();
        stayedOpen = d.isVisible() && d.result() != QDialog::Accepted && d.edtOxygen->value() == 40;
        d.reject();
    });
    m_frame.mnuAddgaschangeClick();
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(m_dialogs.Messages().size(), 1);
    EXPECT_TRUE(m_dialogs.Messages().front().contains(QStringLiteral("disk full")));
    EXPECT_EQ(GasChangeBookmarks(log), 0);
    EXPECT_EQ(refreshes, 0);
}

// ------------------------------------------------------------------ the recalculation

TEST_F(GasChangeTest, TheShownDiveGetsOneUpdatePerCylinderWithTheCalculatorsFigures)
{
    const std::vector<std::pair<int, int>> changes{{1800, 50}};
    const int other = AddNitroxDive(TwoLevelDive(), {21, 50}, changes);
    const int log = AddNitroxDive(TwoLevelDive(), {21, 50}, changes);
    Draw({log});
    // For a dive that is not shown: nothing.
    Publish(other);
    for (int mix : {21, 50}) {
        EXPECT_EQ(Stored(other, mix).seconds, 0) << mix;
        EXPECT_EQ(Stored(log, mix).seconds, 0) << mix;
    }
    // Published from outside the chart, as the log details page does: done when publishing returns.
    Publish(log);
    for (int mix : {21, 50}) {
        const GasFigures expected = Expected(log, mix, changes);
        const GasFigures stored = Stored(log, mix);
        EXPECT_EQ(stored.seconds, expected.seconds) << mix;
        EXPECT_NEAR(stored.meanDepth, expected.meanDepth, 1e-9) << mix;
        EXPECT_EQ(Stored(other, mix).seconds, 0) << mix;
    }
    // The figures themselves: 30 m on air until the change, 6 m on the 50 % mix after it.
    EXPECT_NEAR(Stored(log, 21).meanDepth, 30, 1e-9);
    EXPECT_NEAR(Stored(log, 50).meanDepth, 6, 1e-9);
    EXPECT_NEAR(Stored(log, 21).seconds, 1800, 40);
    EXPECT_NEAR(Stored(log, 50).seconds, 1200, 40);
}

TEST_F(GasChangeTest, ADiveShownInFeetIsCalculatedInFeetAndStoredInMetres)
{
    // A sample at 1 m is below the calculator's shallow limit of 1.2 in metres, but not in feet (3.3 ft).
    std::vector<Sample> samples = TwoLevelDive();
    for (Sample &s : samples)
        if (s.time >= 2400 && s.time < 3000)
            s.depth = 1.0;
    const std::vector<std::pair<int, int>> changes{{1800, 50}};
    const int log = AddNitroxDive(samples, {21, 50}, changes);
    m_db->DepthUnit = 1;
    Draw({log});
    Publish(log);
    const GasFigures inFeet = Expected(log, 50, changes);
    const GasFigures stored = Stored(log, 50);
    EXPECT_EQ(stored.seconds, inFeet.seconds);
    EXPECT_NEAR(stored.meanDepth, inFeet.meanDepth * 0.3048, 1e-9);
    // The shared calculator was handed the feet of the drawn series.
    int seconds = 0;
    double mean = 0;
    SharedCylinderInfoCalculator()->GetMixInfo(50, seconds, mean);
    EXPECT_NEAR(mean, inFeet.meanDepth, 1e-9);
    // In metres the 1 m samples would not count: the time on the 50 % mix is the longer one in feet.
    EXPECT_NEAR(stored.seconds, 1200, 40);
    EXPECT_NEAR(stored.meanDepth, (30 * 6 + 30 * 1.0) / 60.0, 0.2);
}

TEST_F(GasChangeTest, WithTwoLogsDrawnTheLastOneDrawnStoresItsOwnFigures)
{
    const std::vector<std::pair<int, int>> changes{{1800, 50}};
    const int first = AddNitroxDive(TwoLevelDive(40, 9), {21, 50}, changes);
    const int last = AddNitroxDive(TwoLevelDive(20, 5), {21, 50}, changes);
    Draw({first, last});
    ASSERT_EQ(m_frame.CurrentLogId, last);
    Publish(last);
    EXPECT_NEAR(Stored(last, 21).meanDepth, 20, 1e-9);
    EXPECT_NEAR(Stored(last, 50).meanDepth, 5, 1e-9);
    for (int mix : {21, 50}) {
        EXPECT_EQ(Stored(last, mix).seconds, Expected(last, mix, changes).seconds) << mix;
        EXPECT_EQ(Stored(first, mix).seconds, 0) << mix;
    }
    // The first log is not the one the chart answers for.
    Publish(first);
    EXPECT_EQ(Stored(first, 21).seconds, 0);
}

} // namespace
