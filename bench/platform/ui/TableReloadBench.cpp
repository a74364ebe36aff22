// Reloading a phone-sized table (320 × 480) of N rows with a cell label each: every row's height
// is asked, then a screenful of cells is made (reused from the queue after the first reload). A
// few rows, every 97th, are taller, as expanded rows are. The goal is one 16.7 ms frame for 1,000
// rows.
//
// Scrolling such a table of 10,000 rows in the tablet's 640 x 480 dashboard frame at scale 2 over
// a full window: each step moves the content 3 points and composes the window's picture as the SDL
// window takes it; p50 and p99 of the steps' wall times (goal: p99 under 8 ms).

#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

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

void BM_TableScrollTablet2x(benchmark::State& state)
{
    Rows rows;
    rows.count = 10000;
    auto window = Window::windowWithFrame({0, 0, 768, 1024});
    window->setScreenScale(2);
    window->setBackgroundColor(Color::colorWithWhite(0.2f, 1));
    auto table = TableView::tableViewWithFrame({64, 272, 640, 480});
    table->setDataSource(&rows);
    table->setTableDelegate(&rows);
    window->addSubview(table.get());
    table->reloadData();
    (void)window->composedNativePicture();
    std::vector<double> steps;
    float y = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        y = y > 40000 ? 0 : y + 3;
        table->setContentOffset({0, y});
        benchmark::DoNotOptimize(window->composedNativePicture().pixels);
        steps.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(steps.begin(), steps.end());
    if (!steps.empty())
    {
        state.counters["p50 ms"] = steps[steps.size() / 2];
        state.counters["p99 ms"] = steps[std::min(steps.size() - 1, steps.size() * 99 / 100)];
    }
}

} // namespace

BENCHMARK(BM_TableScrollTablet2x)->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK(BM_TableReload)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
