// Console reporter for benchmark programs that print how two of their benchmarks compare: it keeps each
// benchmark's mean real time per iteration, by benchmark function name, beside the usual console output.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_times[run.run_name.function_name] = run.GetAdjustedRealTime();
    }

    // The time of the numerator benchmark over that of the denominator; none when either did not run
    // (a filter left it out) or the denominator took no measurable time.
    std::optional<double> Ratio(const std::string &numerator, const std::string &denominator) const
    {
        const auto top = m_times.find(numerator);
        const auto bottom = m_times.find(denominator);
        if (top == m_times.end() || bottom == m_times.end() || bottom->second <= 0)
            return std::nullopt;
        return top->second / bottom->second;
    }

private:
    std::map<std::string, double> m_times;
};

// The whole main of a benchmark program that compares two of its benchmarks: runs the benchmarks the
// command line selects, then prints "<label>: <ratio>" of the numerator's time over the denominator's.
inline int RunBenchmarksAndPrintRatio(int argc, char **argv, const std::string &numerator,
                                      const std::string &denominator, const char *label)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const auto ratio = reporter.Ratio(numerator, denominator))
        std::printf("%s: %.2f\n", label, *ratio);
    benchmark::Shutdown();
    return 0;
}
