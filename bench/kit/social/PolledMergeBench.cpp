// A poll bringing 20 new posts to a conversation that shows 2,000: the page merges them into its
// section without repeating known posts (the last of the 20 is one it already shows), decides
// between inserting rows and reloading the table, and updates the table. The goal is 2 ms. The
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

void BM_PolledMerge(benchmark::State& state)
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
        page->_refreshDataIncrementally(polled);
        benchmark::DoNotOptimize(page->getNumCellsInTable());
    }
    state.counters["rows"] = double(page->getNumCellsInTable());
    page = nullptr;
    VZImageCache::shutdownCache();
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

BENCHMARK(BM_PolledMerge)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SectionMergeOnly)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
