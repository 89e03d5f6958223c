#pragma once

// The mains of the benchmark programs: the benchmarks the arguments pick, run inside whatever
// application the main made (an unknown argument is refused).
//
// Targets: a benchmark that has one sets the counter "<figure>_target" beside "<figure>" (for
// example "p95_ms" and "p95_ms_target"). Both are printed with the run; a figure above its
// target is named on standard error and the program exits 1 after every picked benchmark ran.
// A run that could not measure what it is for fails the same way (failRun); SkipWithError alone
// stays a skip, for a run whose machine lacks what it needs (an X display, a peer).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace mivel::bench {

// The counter that holds the target of `figure`.
inline std::string targetOf(const std::string &figure)
{
    return figure + "_target";
}

// Sets the target of `figure`; the figure's own counter is set by the benchmark.
inline void setTarget(benchmark::State &state, const std::string &figure, double target)
{
    state.counters[targetOf(figure)] = target;
}

// The figures above their targets in one run, as "<benchmark>: <figure> <value> is above its
// target of <target>".
inline std::vector<std::string> missedTargets(const benchmark::BenchmarkReporter::Run &run)
{
    std::vector<std::string> missed;
    // The mean, median and deviation of repetitions repeat the same figures; a run that stopped
    // with an error has said so already.
    if (run.run_type != benchmark::BenchmarkReporter::Run::RT_Iteration || run.error_occurred)
        return missed;
    const std::string suffix = "_target";
    for (const auto &[name, target] : run.counters) {
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string figure = name.substr(0, name.size() - suffix.size());
        const auto found = run.counters.find(figure);
        if (found == run.counters.end()) {
            missed.push_back(run.benchmark_name() + ": " + figure + " was not measured (its target is "
                             + std::to_string(target.value) + ")");
        } else if (found->second.value > target.value) {
            char line[512];
            std::snprintf(line, sizeof line, "%s: %s %.3g is above its target of %.3g", run.benchmark_name().c_str(),
                          figure.c_str(), found->second.value, target.value);
            missed.push_back(line);
        }
    }
    return missed;
}

// The runs that measured nothing though they should have, each as its benchmark said why.
inline std::vector<std::string> &failedRuns()
{
    static std::vector<std::string> failed;
    return failed;
}

// Stops the run as SkipWithError does, and has the program exit 1 once every picked benchmark ran.
inline void failRun(benchmark::State &state, const std::string &why)
{
    failedRuns().push_back(why);
    state.SkipWithError(why.c_str());
}

// The display reporter the flags ask for, which also keeps the figures above their targets.
class TargetReporter : public benchmark::BenchmarkReporter
{
public:
    TargetReporter()
        : m_display(benchmark::CreateDefaultDisplayReporter()) // owned by the library
    {
    }

    bool ReportContext(const Context &context) override { return m_display->ReportContext(context); }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        m_display->ReportRuns(runs);
        for (const Run &run : runs) {
            for (std::string &line : missedTargets(run)) {
                std::fprintf(stderr, "%s\n", line.c_str());
                m_missed.push_back(std::move(line));
            }
        }
    }

    void Finalize() override { m_display->Finalize(); }

    const std::vector<std::string> &missed() const { return m_missed; }

private:
    benchmark::BenchmarkReporter *m_display;
    std::vector<std::string> m_missed;
};

inline int runBenchmarks(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.missed().empty() && failedRuns().empty())
        return 0;
    if (!failedRuns().empty()) {
        std::fprintf(stderr, "\n%zu run(s) measured nothing:\n", failedRuns().size());
        for (const std::string &line : failedRuns())
            std::fprintf(stderr, "  %s\n", line.c_str());
    }
    if (!reporter.missed().empty()) {
        std::fprintf(stderr, "\n%zu figure(s) above their targets:\n", reporter.missed().size());
        for (const std::string &line : reporter.missed())
            std::fprintf(stderr, "  %s\n", line.c_str());
    }
    return 1;
}

} // namespace mivel::bench
