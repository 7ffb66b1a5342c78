#include "BenchRatioReporter.h"

#include <algorithm> // for min
#include <cstring>   // for strstr
#include <vector>  // for vector

void BenchRatioReporter::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &run : runs) {
        const std::string name = run.run_name.str();
        const double ns = run.GetAdjustedCPUTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
            nsPerIteration[name] = ns;
        else if (run.run_type == Run::RT_Iteration && !m_medians.count(name))
            nsPerIteration[name] = ns;
        if (run.run_type == Run::RT_Aggregate)
            m_medians.insert(name);
    }
    ConsoleReporter::ReportRuns(runs);
}

std::map<std::string, double> BenchRatioReporter::runWithMedians(int argc, char **argv)
{
    // The ratios must hold on a machine that other work shares: medians of five by default.
    static char repetitions[] = "--benchmark_repetitions=5";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    bool chosen = false;
    for (int i = 1; i < argc; ++i)
        chosen = chosen || std::strstr(argv[i], "--benchmark_repetitions") == argv[i];
    // The program name first, then our defaults, so that the caller's own flags win.
    std::vector<char *> args(argv, argv + std::min(argc, 1));
    if (!chosen) {
        args.push_back(repetitions);
        args.push_back(aggregates);
    }
    args.insert(args.end(), argv + std::min(argc, 1), argv + argc);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    BenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.nsPerIteration;
}
