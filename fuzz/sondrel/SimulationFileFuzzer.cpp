// Fuzz target: the simulation file's reader over bytes from the fuzzer, then the plan built from what it
// read with the file's conversions (each out-of-range or non-numeric value a conversion error), run,
// written and read again: the written text must read whole, with one S element per plan point.
#include "datastore/helpers/FixString.h"
#include "datastore/helpers/ZyloMath.h"
#include "platform/ClassLibraryErrors.h"
#include "platform/ScriptedDialogs.h"
#include "simulator/SimulationFile.h"
#include "simulator/TSimulation.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{

// Each point runs the whole plan once, as the window's load does; beyond this many the run time says
// nothing new about the reader.
constexpr int kMostPoints = 40;

void ReadInto(const std::vector<sondrel::SimulationFileElement> &elements, sondrel::TSimulation &plan)
{
    int points = 0;
    for (const sondrel::SimulationFileElement &e : elements) {
        try {
            if (e.tag == QLatin1String("H")) {
                plan.SetMaxDepth(MakeDouble(e.Attribute(QStringLiteral("maxdepth")), false));
                plan.SetDiveTime(sondrel::WholeInRange(e.Attribute(QStringLiteral("divetime")), 0,
                                                       sondrel::TSimulation::MaxDiveTime,
                                                       QStringLiteral("time")));
                plan.SetSacRate(MakeDouble(e.Attribute(QStringLiteral("sacrate")), false));
                plan.SetDeepStop(sondrel::WholeInRange(e.Attribute(QStringLiteral("deepstop")), 0, 2,
                                                       QStringLiteral("deep stop")));
            } else if (e.tag == QLatin1String("S") && points < kMostPoints) {
                const bool listed = sondrel::TextToBoolean(e.Attribute(QStringLiteral("h")));
                const double depth = MakeDouble(e.Attribute(QStringLiteral("d")), false);
                plan.AddPlanPoint(sondrel::PlanTime(e.Attribute(QStringLiteral("t"))), depth, listed,
                                  QString());
                ++points;
            } else if (e.tag == QLatin1String("C")) {
                sondrel::cylinder c;
                c.o2 = sondrel::WholeInRange(e.Attribute(QStringLiteral("o2")), 0, 100, QStringLiteral("O2"));
                c.size = sondrel::WholeInRange(e.Attribute(QStringLiteral("size")), 0, 999,
                                               QStringLiteral("size"));
                c.pressure = sondrel::WholeInRange(e.Attribute(QStringLiteral("pressure")), 0, 10000,
                                                   QStringLiteral("pressure"));
                c.po2 = MakeDouble(e.Attribute(QStringLiteral("po2")), false);
                c.name = e.Attribute(QStringLiteral("name"));
                plan.AddCylinder(c);
            } else if (e.tag == QLatin1String("G")) {
                plan.AddGasChange(
                    sondrel::PlanTime(e.Attribute(QStringLiteral("t"))),
                    sondrel::WholeInRange(e.Attribute(QStringLiteral("o2")), 0, 100, QStringLiteral("O2")),
                    MakeDouble(e.Attribute(QStringLiteral("po2")), false));
            }
        } catch (const EConvertError &) {
            // The window stops its load here; the fuzzer goes on with the next element.
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    SetLanguageCatalogue(std::make_shared<const TStringCatalogue>(SimulatorEnglishCatalogue()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The messages of the run (the ascent check's) go to a script, not a screen.
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs scoped(dialogs);
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QString problem;
    const auto elements = sondrel::ReadSimulationFile(bytes, &problem);
    if (!elements) {
        if (problem.isEmpty())
            std::abort(); // a refused text must say why
        return 0;
    }
    sondrel::TSimulation plan;
    ReadInto(*elements, plan);
    plan.Simulate(sondrel::TSimulation::Step);
    const auto again = sondrel::ReadSimulationFile(sondrel::SimulationFileText(plan));
    if (!again)
        std::abort(); // the program's own text must read whole
    std::size_t points = 0;
    for (const sondrel::SimulationFileElement &e : *again)
        points += e.tag == QLatin1String("S");
    if (points != plan.plan.size())
        std::abort(); // a point lost or gained on the way through the file
    return 0;
}
