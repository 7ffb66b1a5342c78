#pragma once

#include <benchmark/benchmark.h>

#include <map>    // for map
#include <set>    // for set
#include <string> // for string

// Console reporter that also keeps each benchmark's CPU time per iteration, in nanoseconds, so a
// program can print its goal ratios after the run. CPU time is what a shared machine disturbs
// least; when repetitions ran, the median is kept.
class BenchRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override;

    // Runs every benchmark given on the command line with five repetitions and their medians,
    // unless the caller chose the repetitions, and returns the times by benchmark name.
    static std::map<std::string, double> runWithMedians(int argc, char **argv);

    std::map<std::string, double> nsPerIteration;

private:
    std::set<std::string> m_medians;
};
