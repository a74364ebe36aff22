/*
 * Runs the registered benchmarks through a console reporter that also notes each good run's CPU
 * time by name, then looks up both names of every pair in those notes. The times are kept in
 * microseconds, so cases with different time units compare directly. A pair's names must match the
 * reported ones exactly, or the pair is left out.
 */
#include "bench/support/PeerRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <unistd.h>

namespace bdbench
{
namespace
{

class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    RecordingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The adjusted time is per iteration in the run's own unit: 2 ms becomes 2 / 1000 * 1e6 =
        // 2000 us. Aggregates and failed runs are skipped, and a repeated name keeps its last
        // time.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.error_occurred == false)
                m_microseconds[run.benchmark_name()] =
                    run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e6;
        ConsoleReporter::ReportRuns(runs);
    }

    const std::map<std::string, double>& microseconds() const { return m_microseconds; }

private:
    std::map<std::string, double> m_microseconds;
};

} // namespace

int runWithPeerRatios(int argc, char** argv, const std::vector<PeerPair>& pairs)
{
    // Takes the library's own flags out of argv first, so whatever is left counts as unrecognized.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto& times = reporter.microseconds();
    std::printf("\n%-48s %12s %12s %8s\n", "ours vs peer (CPU per iteration)", "ours", "peer", "ratio");
    for (const PeerPair& pair : pairs)
    {
        auto ours = times.find(pair.ours), peer = times.find(pair.peer);
        if (ours == times.end() || peer == times.end() || ours->second <= 0)
            continue; // filtered out of this run
        std::printf("%-48s %10.2fus %10.2fus %7.2fx\n", pair.ours.c_str(), ours->second, peer->second,
                    peer->second / ours->second);
    }
    return 0;
}

} // namespace bdbench
