// The profile chart frame drawing an hour's dive (3,600 samples, 50 bookmarks): DrawLogs and one replot,
// for one dive and for three compared, beside one replot of a plain QCustomPlot graph of the same 3,600
// points at the same size; prints each over the plain replot. And the cursor simulation at the last
// sample of that dive (3,600 model steps), beside a plain loop of the model over the same samples.
#include "LogbookFixture.h"
#include "RatioReporter.h"
#include "Simulator.h"
#include "TfraDiveChart.h"
#include "platform/ProgramFolders.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <qcustomplot.h>

namespace
{

// Times the dive chart frame against the bare work beneath it: drawing and replotting one or three
// dives beside a plain QCustomPlot replot, and a cursor click beside a plain TSimulator loop. The
// frame benchmarks share one logbook, filled on the first call of Shared(), which comes before
// their timed loops. Each makes its own frame through Frame(), which attaches the logbook before
// anything is drawn. After the run main looks the times up by function name and prints the ratios.
constexpr int kSamples = 3600;
constexpr int kBookmarks = 50;
const QSize kChartSize(1000, 560);

// The depth swings between 10 and 30. The sine takes radians, so a full swing lasts 2 * pi * 300,
// about 1,885 samples, and the dive holds nearly two of them.
double DepthAt(int i)
{
    return 20 + 10 * std::sin(i / 300.0);
}

// The order of the members matters: folders takes its path from dir, installDialogs refers to
// dialogs, and db is created in the constructor body once these stand. Destruction runs backwards,
// so the data module goes before its folder does.
struct Logbook {
    QTemporaryDir dir;
    platform::ScopedFolders folders{platform::ProgramFolders::InFolder(dir.path(), QStringLiteral("QZ"))};
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs installDialogs{dialogs};
    std::unique_ptr<TNembo9Data> db;
    QStringList ids;
    QStringList names;

    Logbook()
    {
        db = std::make_unique<TNembo9Data>();
        const logbook::UserTree user = logbook::AddUserWithTree(*db, QStringLiteral("Anna"));
        db->BeginTransaction();
        for (int dive = 0; dive < 3; ++dive) {
            const QString name = QStringLiteral("Hour %1").arg(dive + 1);
            const int log = logbook::AddDiveLog(*db, user, name, dive + 1, 45000.0 + dive, {},
                                                {{QStringLiteral("T_CUSTOM1"), QStringLiteral("Nembo9")},
                                                 {QStringLiteral("I_CUSTOM4"), 1},
                                                 {QStringLiteral("DISTANCE"), kSamples + 1},
                                                 {QStringLiteral("B_CUSTOM1"), 1}});
            // Each dive lies one unit deeper than the one before, so the three curves do not
            // coincide. D_CUSTOM3 falls by 40 a sample, from 200,000 to 56,040 at the last.
            for (int i = 0; i < kSamples; ++i)
                logbook::InsertRow(*db, QStringLiteral("TRACKPOINTS"),
                                   {{QStringLiteral("LOGID"), log},
                                    {QStringLiteral("SAMPLETIME"), i + 1},
                                    {QStringLiteral("ALTITUDE"), DepthAt(i) + dive},
                                    {QStringLiteral("TEMPERATURE"), 14.5},
                                    {QStringLiteral("D_CUSTOM2"), 14.5},
                                    {QStringLiteral("D_CUSTOM3"), 200000.0 - i * 40}},
                                   QStringLiteral("TRACKPOINTID"));
            for (int b = 0; b < kBookmarks; ++b)
                logbook::AddBookmark(*db, log, user.user, 120 + b % 10, QStringLiteral("mark"), b * 70);
            ids << QString::number(log);
            names << name;
        }
        db->CommitTransaction();
        logbook::OpenUserTree(*db, user.user);
    }
};

// The first call comes from a benchmark body, after main has made the QApplication; an object at
// namespace scope would be built before main.
Logbook &Shared()
{
    static Logbook book;
    return book;
}

std::unique_ptr<TfraDiveChart> Frame()
{
    auto frame = std::make_unique<TfraDiveChart>();
    frame->SetDB(Shared().db.get());
    // The frame becomes 1200 by 609, while the plain plot gets kChartSize itself. The two charts
    // match in size as long as the rest of the frame takes up exactly 200 by 49.
    frame->resize(kChartSize + QSize(200, 49));
    return frame;
}

void DrawLogs(benchmark::State &state, int count)
{
    std::unique_ptr<TfraDiveChart> frame = Frame();
    const QStringList ids = Shared().ids.mid(0, count);
    const QStringList names = Shared().names.mid(0, count);
    for (auto _ : state) {
        frame->DrawLogs(ids, names);
        benchmark::DoNotOptimize(frame->ChartDiveLog->SeriesCount());
    }
}

void Replot(benchmark::State &state, int count)
{
    std::unique_ptr<TfraDiveChart> frame = Frame();
    frame->DrawLogs(Shared().ids.mid(0, count), Shared().names.mid(0, count));
    for (auto _ : state)
        frame->ChartDiveLog->replot();
}

void DrawLogsOne(benchmark::State &state)
{
    DrawLogs(state, 1);
}
void DrawLogsThree(benchmark::State &state)
{
    DrawLogs(state, 3);
}
void ReplotOne(benchmark::State &state)
{
    Replot(state, 1);
}
void ReplotThree(benchmark::State &state)
{
    Replot(state, 3);
}

void PlainReplot(benchmark::State &state)
{
    QCustomPlot plot;
    plot.resize(kChartSize);
    QVector<double> keys, values;
    for (int i = 0; i < kSamples; ++i) {
        keys.push_back(i + 1);
        values.push_back(DepthAt(i));
    }
    QCPGraph *graph = plot.addGraph();
    // The last argument says the keys are already sorted, which holds for i + 1, so QCustomPlot
    // skips its own sort.
    graph->setData(keys, values, true);
    // With a brush the graph also fills the area under its curve, so the baseline pays for more
    // than a line.
    graph->setBrush(QColor(153, 153, 255));
    plot.yAxis->setRangeReversed(true);
    plot.rescaleAxes();
    for (auto _ : state)
        plot.replot();
}

void On1ClickAtTheLastSample(benchmark::State &state)
{
    std::unique_ptr<TfraDiveChart> frame = Frame();
    frame->DrawLogs(Shared().ids.mid(0, 1), Shared().names.mid(0, 1));
    // front() needs a drawn dive, so DrawLogs has to run first.
    platform::ChartSeries *depth = frame->DrawnDives().front().Dive;
    // The last sample: the point after it closes the profile at the surface.
    const int last = depth->Count() - 2;
    for (auto _ : state) {
        frame->On1Click(depth, last);
        benchmark::DoNotOptimize(frame->Sample.NoDecoTime);
    }
}

void ModelLoop(benchmark::State &state)
{
    std::vector<double> depths;
    // Turns metres into feet for the model: a depth of 20 becomes about 65.6.
    for (int i = 0; i < kSamples; ++i)
        depths.push_back(DepthAt(i) * 3.2808398950131);
    TSimulator model;
    const int type = TSimulator::ModelTypeFromName("Nembo9");
    for (auto _ : state) {
        // The model object is reused, so both init calls belong inside the loop; without them a
        // pass would start from the state the last one left.
        model.SimInit(type);
        SimulatorSample sample;
        sample.ModelType = type;
        model.InitTissues(sample);
        sample.Interval = 1;
        double pressure = 0;
        for (double d : depths) {
            sample.Depth = d;
            model.ProcessSample(sample);
            pressure = model.SimulatePressure(d);
        }
        benchmark::DoNotOptimize(pressure);
    }
}

// A benchmark is registered under its function's name, and main looks up the same names as
// strings, so both have to be renamed together.
BENCHMARK(On1ClickAtTheLastSample)->Unit(benchmark::kMillisecond);
BENCHMARK(ModelLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawLogsOne)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawLogsThree)->Unit(benchmark::kMillisecond);
BENCHMARK(ReplotOne)->Unit(benchmark::kMillisecond);
BENCHMARK(ReplotThree)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainReplot)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is built, so the variable has to be set
    // before that. A value already in the environment is kept.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *name : {"DrawLogsOne", "DrawLogsThree", "ReplotOne", "ReplotThree"})
        if (const auto ratio = reporter.Ratio(name, "PlainReplot"))
            std::printf("%s over one plain QCustomPlot replot of the same points: %.2f\n", name, *ratio);
    if (const auto ratio = reporter.Ratio("On1ClickAtTheLastSample", "ModelLoop"))
        std::printf("On1Click at the last of 3,600 samples over the plain model loop: %.2f\n", *ratio);
    benchmark::Shutdown();
    return 0;
}
