// A poll bringing 20 new posts to a conversation that shows 2,000: the page merges them into its
// section without repeating known posts (the last of the 20 is one it already shows), decides
// between inserting rows and reloading the table, and updates the table. The goal is 2 ms. Its
// peer, in the same run: the same merge followed by a reload of the whole table, which measures
// every row again (what inserting cost before the table measured only the inserted rows). The
// merge alone is measured too, apart from the table's own work on the inserted rows.

#include "kit/core/VZTableSectionDescription.h"
#include "kit/kernel/VZClass.h"
#include "kit/kernel/VZHostFacts.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/pages/social/VZConversationPages.h"
#include "kit/pages/social/VZSocialPages.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZKitUIScreens.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

using platform::Ref;

namespace
{

Ref<VZForumPost> post(long id)
{
    auto p = platform::make<VZForumPost>();
    p->setResourceId(std::to_string(id));
    p->setBody("message " + std::to_string(id));
    p->setDiscussionId("600");
    return p;
}

enum class Update
{
    Page,     // the page's own merge and table update
    Reloaded, // the merge, then the whole table reloaded
};

void polledMerge(benchmark::State& state, Update update)
{
    vz::HostFacts facts;
    facts.kitBundlePath = std::string(BD_SOURCE_DIR) + "/assets/VZResources_Universal.bundle";
    vz::setHostFacts(facts);
    VZImageCache::initializeCache();
    VZKitUIScreens screens;
    vz::pages::registerSocialListPages();
    VZControllerLoader::setClassNamePrefix("VZ");
    const long shown = state.range(0);
    auto page = VZConversationController::conversationWithId(std::string("600"), nullptr);
    page->tableView()->setFrame({0, 0, 320, 480});
    VZObjectList polled;
    for (long i = 0; i < 19; ++i)
        polled.push_back(post(shown + 1 + i));
    polled.push_back(post(shown)); // already shown
    for (auto _ : state)
    {
        state.PauseTiming();
        auto series = VZPaginatedSeries::paginatedSeries();
        for (long i = 1; i <= shown; ++i)
            series->addObject(post(i));
        page->setSections(
            VZTableControllerHelper::SectionList{VZTableSectionDescription::sectionWithTitle("", series)});
        page->tableView()->reloadData();
        state.ResumeTiming();
        if (update == Update::Page)
            page->_refreshDataIncrementally(polled);
        else
        {
            auto fresh = VZPaginatedSeries::paginatedSeries();
            for (const auto& o : polled)
                fresh->addObject(o);
            auto polledSection = VZTableSectionDescription::sectionWithTitle("", fresh);
            benchmark::DoNotOptimize(
                (*page->sections()).back()->addContentsOfSectionWhereUnique(*polledSection, true, true));
            page->tableView()->reloadData();
        }
        benchmark::DoNotOptimize(page->getNumCellsInTable());
    }
    state.counters["rows"] = double(page->getNumCellsInTable());
    page = nullptr;
    VZImageCache::shutdownCache();
}

void BM_PolledMerge(benchmark::State& state)
{
    polledMerge(state, Update::Page);
}

void BM_PolledMergeFullReload(benchmark::State& state)
{
    polledMerge(state, Update::Reloaded);
}

// The section merge alone: the 20 polled posts against the 2,000 shown, without the table.
void BM_SectionMergeOnly(benchmark::State& state)
{
    const long shown = state.range(0);
    auto polledSeries = VZPaginatedSeries::paginatedSeries();
    for (long i = 0; i < 19; ++i)
        polledSeries->addObject(post(shown + 1 + i));
    polledSeries->addObject(post(shown));
    auto polled = VZTableSectionDescription::sectionWithTitle("", polledSeries);
    for (auto _ : state)
    {
        state.PauseTiming();
        auto series = VZPaginatedSeries::paginatedSeries();
        for (long i = shown; i >= 1; --i)
            series->addObject(post(i));
        auto section = VZTableSectionDescription::sectionWithTitle("", series);
        state.ResumeTiming();
        benchmark::DoNotOptimize(section->addContentsOfSectionWhereUnique(*polled, true, true));
    }
}

// Keeps each run's time per iteration, to print the comparison once every run is over.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                times[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

BENCHMARK(BM_PolledMerge)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PolledMergeFullReload)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SectionMergeOnly)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto page = reporter.times.find("BM_PolledMerge/2000");
    auto peer = reporter.times.find("BM_PolledMergeFullReload/2000");
    if (page != reporter.times.end() && peer != reporter.times.end() && page->second > 0)
    {
        // The reporter's times are in the benchmarks' unit, microseconds.
        const double ms = page->second / 1000, peerMs = peer->second / 1000;
        std::printf(
            "20 polled into 2,000 rows: page %.3f ms (goal 2 ms: %s), merge then full reload %.3f ms, "
            "ratio %.1f\n",
            ms, ms < 2.0 ? "met" : "missed", peerMs, peerMs / ms);
    }
    benchmark::Shutdown();
    return 0;
}
