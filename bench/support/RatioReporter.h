// Console reporter for benchmark programs that print how two of their benchmarks compare: it keeps each
// benchmark's real time per iteration, by benchmark function name, beside the usual console output. With
// repetitions (which a shared, busy machine needs for a steady figure) the median of the repetitions
// counts.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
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
        for (const Run &run : runs) {
            const std::string &name = run.run_name.function_name;
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_times[name].push_back(run.GetAdjustedRealTime());
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_medians[name] = run.GetAdjustedRealTime();
        }
    }

    // The time of the numerator benchmark over that of the denominator; none when either did not run
    // (a filter left it out) or the denominator took no measurable time.
    std::optional<double> Ratio(const std::string &numerator, const std::string &denominator) const
    {
        const std::optional<double> top = Time(numerator);
        const std::optional<double> bottom = Time(denominator);
        if (!top || !bottom || *bottom <= 0)
            return std::nullopt;
        return *top / *bottom;
    }

private:
    std::optional<double> Time(const std::string &name) const
    {
        if (const auto median = m_medians.find(name); median != m_medians.end())
            return median->second;
        const auto runs = m_times.find(name);
        if (runs == m_times.end() || runs->second.empty())
            return std::nullopt;
        std::vector<double> times = runs->second;
        std::sort(times.begin(), times.end());
        const size_t middle = times.size() / 2;
        return times.size() % 2 == 1 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
    }

    std::map<std::string, std::vector<double>> m_times;
    std::map<std::string, double> m_medians;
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
