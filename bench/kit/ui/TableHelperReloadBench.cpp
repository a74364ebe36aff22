// Reloading a kit table page (320 × 480) of N items in one section, every 97th item expanded into
// its action row: the page maps each row through the section model, measures it with the cached
// measuring cell of its name (given each row's resource; a cell kind of constant height, the second
// case, once per name), then makes a screenful of cells.
// The goal is one 16.7 ms frame for 10,000 rows, in time linear in the rows. The peer is the platform
// table alone, reloading the same rows from a data source that only counts them and makes plain cells:
// the program prints both figures and their ratio (the platform's time over the page's).

#include "kit/core/VZUser.h"
#include "kit/kernel/VZClass.h"
#include "kit/kernel/VZHostFacts.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZTableCellHelper.h"
#include "kit/ui/VZTableControllerHelper.h"

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include "bench/support/PeerRatio.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using platform::Ref;

namespace
{

class Page : public VZTableControllerHelper
{
public:
    std::string getCellControllerNameFromSection(const VZObjectList&, std::size_t) override { return "Item"; }
    Ref<platform::Object> getResourceFromSection(const VZObjectList& objects, std::size_t row) override
    {
        return row < objects.size() ? objects[row] : Ref<platform::Object>();
    }
    std::optional<std::string> actionCellClassName() override { return "Action"; }
};

// The item cell as most of the kit's pages have theirs: of one height whatever its resource, so
// measured once per cell name.
class ConstantHeightCell : public VZTableCellHelper
{
public:
    [[nodiscard]] bool hasConstantHeight() const override { return true; }
};

// range(0) items; range(1) 1 when the item cells declare a constant height.
void BM_TableHelperReload(benchmark::State& state)
{
    // The kit's pictures from the committed art, through the image cache, as the host has them.
    vz::HostFacts facts;
    facts.kitBundlePath = std::string(BD_SOURCE_DIR) + "/assets/VZResources_Universal.bundle";
    vz::setHostFacts(facts);
    VZImageCache::initializeCache();
    if (state.range(1) != 0)
        vz::ClassRegistry::shared().define<ConstantHeightCell>("VZItemCell");
    else
        vz::ClassRegistry::shared().define<VZTableCellHelper>("VZItemCell");
    vz::ClassRegistry::shared().define<VZTableCellHelperActionCell>("VZActionCell");
    VZControllerLoader::setClassNamePrefix("VZ");
    auto page = platform::make<Page>();
    (void)page->view();
    page->tableView()->setFrame({0, 0, 320, 480});
    auto series = VZPaginatedSeries::paginatedSeries();
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i)
    {
        auto u = platform::make<VZUser>();
        u->setResourceId(std::to_string(i + 1));
        u->setName("Player " + std::to_string(i));
        series->addObject(u);
    }
    auto section = VZTableSectionDescription::sectionWithTitle("", series);
    for (int i = 5; i < n; i += 97)
        section->expandedViews[std::size_t(i)] = true;
    page->setSections(VZTableControllerHelper::SectionList{section});
    for (auto _ : state)
    {
        page->tableView()->reloadData();
        benchmark::DoNotOptimize(page->tableView()->contentSize());
    }
    state.counters["rows"] = double(page->tableView()->numberOfRowsInSection(0));
    VZImageCache::shutdownCache();
}

// The peer: the same number of rows as the kit's page shows (every 97th item expanded), from a data
// source that counts them, answers every height and makes a plain cell per shown row.
class PlainRows : public platform::TableViewDataSource, public platform::TableViewDelegate
{
public:
    int rows = 0;
    int numberOfRowsInSection(platform::TableView&, int) override { return rows; }
    Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                       const platform::IndexPath&) override
    {
        if (auto cell = table.dequeueReusableCellWithIdentifier("Plain"))
            return cell;
        return platform::TableViewCell::cellWithStyle(platform::TableViewCellStyle::Default, "Plain");
    }
    std::optional<float> heightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&) override
    {
        return 44.f;
    }
};

void BM_PlatformTableReload(benchmark::State& state)
{
    auto table = platform::TableView::tableViewWithFrame({0, 0, 320, 480});
    PlainRows rows;
    const int n = int(state.range(0));
    rows.rows = n + (n > 5 ? (n - 5 + 96) / 97 : 0);
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    for (auto _ : state)
    {
        table->reloadData();
        benchmark::DoNotOptimize(table->contentSize());
    }
    state.counters["rows"] = double(rows.rows);
    table->setDataSource(nullptr);
    table->setDelegate(nullptr);
}

} // namespace

BENCHMARK(BM_TableHelperReload)->ArgsProduct({{100, 1000, 10000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlatformTableReload)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    std::vector<bdbench::PeerPair> pairs;
    for (const char* constant : {"0", "1"})
        for (const char* n : {"100", "1000", "10000"})
            pairs.push_back({std::string("BM_TableHelperReload/") + n + "/" + constant,
                             std::string("BM_PlatformTableReload/") + n});
    return bdbench::runWithPeerRatios(argc, argv, pairs);
}
