// Reloading a phone-sized table (320 × 480) of N rows with a cell label each: every row's height
// is asked, then a screenful of cells is made (reused from the queue after the first reload). A
// few rows, every 97th, are taller, as expanded rows are. The goal is one 16.7 ms frame for 1,000
// rows.

#include "platform/ui/TableView.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace platform;

namespace
{

struct Rows : TableViewDataSource, TableViewDelegate
{
    int count = 0;
    int numberOfRowsInSection(TableView&, int) override { return count; }
    std::optional<float> heightForRowAtIndexPath(TableView&, const IndexPath& p) override
    {
        return p.row % 97 == 5 ? 88.0f : 44.0f;
    }
    Ref<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& p) override
    {
        Ref<TableViewCell> cell = t.dequeueReusableCellWithIdentifier("row");
        if (!cell)
            cell = TableViewCell::cellWithStyle(TableViewCellStyle::Default, "row");
        cell->textLabel()->setText("Player " + std::to_string(p.row));
        return cell;
    }
};

void BM_TableReload(benchmark::State& state)
{
    Rows rows;
    rows.count = int(state.range(0));
    auto table = TableView::tableViewWithFrame({0, 0, 320, 480});
    table->setDataSource(&rows);
    table->setTableDelegate(&rows);
    for (auto _ : state)
    {
        table->reloadData();
        benchmark::DoNotOptimize(table->contentSize());
    }
    state.counters["rows"] = double(rows.count);
}

} // namespace

BENCHMARK(BM_TableReload)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
