// A 1 MB reply of several resource kinds (scores with a nested user, users, a paging header) read
// into a paginated series by the kit's reader (straight from the parser's events), next to the same
// series read through the document and the two steps that is made of (building the document,
// filling resources from it), and raw expat on the same bytes. All report bytes per second.

#include "bench/support/PeerRatio.h"
#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VZResource.h"
#include "kit/core/VZUser.h"
#include "kit/kernel/VZXmlDocument.h"
#include "platform/foundation/NumericText.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

// Filled by the readers through getDataMap(): each mapped child element's text goes to the setter
// named there, and the nested user arrives as a finished object. The setters take text, so any
// conversion happens inside them.
class Score : public VZResource
{
public:
    static const VZClass* record()
    {
        // The function-local static registers the class on the first call and hands back the same
        // record afterwards, so names() can be called by several benchmarks without defining
        // BenchScore again.
        static const VZClass* cls =
            vz::ClassRegistry::shared().define<Score>("BenchScore", VZResource::resourceClass());
        return cls;
    }
    std::string getResourceName() const override { return "high_score"; }
    const VZResourceDataMap& getDataMap() const override
    {
        // Built once by the lambda and returned by reference, so the cost of filling the map isn't
        // repeated for every score read.
        static const VZResourceDataMap map = []
        {
            VZResourceDataMap m;
            m.addField("leaderboard_id", &Score::setLeaderboardId);
            m.addField("score", &Score::setScore);
            m.addField("display_text", &Score::setDisplayText);
            // The extra class record tells the reader what to create for the nested element; the
            // other fields need only a setter.
            m.addNestedResourceField("user", &Score::setUser, VZUser::resourceClassRecord());
            return m;
        }();
        return map;
    }
    void setLeaderboardId(const std::string& v) { leaderboardId = v; }
    // Read as the kit's high score reads its score.
    void setScore(const std::string& v) { score = platform::integerValue(v); }
    void setDisplayText(const std::string& v) { displayText = v; }
    void setUser(platform::Ref<VZUser> u) { user = std::move(u); }

    std::string leaderboardId, displayText;
    // Must be wider than 32 bits: the generated scores start at 9000000000, while an unsigned
    // 32-bit integer ends at 4294967295.
    long long score = 0;
    platform::Ref<VZUser> user;
};

const std::string& reply()
{
    // Generated on the first call and shared by all the benchmarks, which call reply() before
    // their timed loops, so building the text is never measured.
    static const std::string text = []
    {
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources>\n<pagination_header>"
                        "<current_page>1</current_page><total_pages>9</total_pages></pagination_header>\n";
        // The size is tested only between records, so the text ends slightly above 1048576 bytes,
        // with the last record whole.
        for (int i = 0; s.size() < 1024 * 1024; ++i)
        {
            // For i = 0 this gives id 100000, score 9000000000 and user id 0; user ids repeat from
            // i = 977 on. The &amp; makes the parser decode an entity, and unknown_field has no
            // entry in Score's map, so skipping is measured too.
            s += "<high_score><id>" + std::to_string(100000 + i) +
                 "</id><leaderboard_id>42</leaderboard_id><score>" + std::to_string(9000000000LL - i) +
                 "</score><display_text>" + std::to_string(i) +
                 " points &amp; more</display_text><user><id>" + std::to_string(i % 977) +
                 "</id><name>Player</name><online>true</online></user><unknown_field>skipped</unknown_field>"
                 "</high_score>\n";
            // Top-level users follow records 0, 4, 8 and so on, which mixes two resource kinds in
            // one series.
            if (i % 4 == 0)
                s += "<user><id>" + std::to_string(i) + "</id><name>Friend " + std::to_string(i) +
                     "</name><last_played_game_name>Brinedash</last_played_game_name></user>\n";
        }
        s += "</resources>\n";
        return s;
    }();
    return text;
}

// Maps top-level element names to the class to create. The user entry serves the standalone users;
// those inside a score are typed by Score's own data map.
VZResourceNameMap names()
{
    VZResourceNameMap map;
    map.addResource("high_score", Score::record());
    map.addResource("user", VZUser::resourceClassRecord());
    return map;
}

void BM_ReplyIntoSeries(benchmark::State& state)
{
    const std::string& bytes = reply();
    const VZResourceNameMap map = names();
    std::size_t count = 0;
    for (auto _ : state)
    {
        auto series = VZResource::resourcesFromXmlData(bytes, map);
        if (!series)
        {
            // SkipWithError doesn't leave the loop by itself, hence the break, which also keeps
            // the null series from being used below.
            state.SkipWithError("the reply was not read");
            break;
        }
        count = series->count();
        benchmark::DoNotOptimize(series.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["resources"] = static_cast<double>(count);
}
BENCHMARK(BM_ReplyIntoSeries)->Unit(benchmark::kMillisecond);

void BM_ReplyIntoSeriesThroughDocument(benchmark::State& state)
{
    const std::string& bytes = reply();
    const VZResourceNameMap map = names();
    std::size_t count = 0;
    for (auto _ : state)
    {
        // Both handles go out of scope inside the timed iteration, so releasing the document and
        // the series counts here as well.
        auto doc = VZXmlDocument::xmlDocumentWithData(std::string_view(bytes));
        auto series = VZResource::resourcesFromXml(*doc, map);
        count = series->count();
        benchmark::DoNotOptimize(series.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["resources"] = static_cast<double>(count);
}
BENCHMARK(BM_ReplyIntoSeriesThroughDocument)->Unit(benchmark::kMillisecond);

void BM_DocumentOnly(benchmark::State& state)
{
    const std::string& bytes = reply();
    for (auto _ : state)
    {
        auto doc = VZXmlDocument::xmlDocumentWithData(std::string_view(bytes));
        benchmark::DoNotOptimize(doc.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DocumentOnly)->Unit(benchmark::kMillisecond);

void BM_ResourcesFromBuiltDocument(benchmark::State& state)
{
    const std::string& bytes = reply();
    const VZResourceNameMap map = names();
    for (auto _ : state)
    {
        // Building the document is kept off the clock, leaving only the filling step to be timed.
        state.PauseTiming();
        auto doc = VZXmlDocument::xmlDocumentWithData(std::string_view(bytes));
        state.ResumeTiming();
        auto series = VZResource::resourcesFromXml(*doc, map);
        benchmark::DoNotOptimize(series.get());
        state.PauseTiming();
        // Dropped by hand while the clock is stopped; left to the end of the scope, the releases
        // would be timed. BM_DocumentOnly does time its release, so the two steps needn't add up
        // exactly to the combined case.
        doc = nullptr;
        series = nullptr;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ResourcesFromBuiltDocument)->Unit(benchmark::kMillisecond);

void BM_RawExpat(benchmark::State& state)
{
    const std::string& bytes = reply();
    std::size_t elements = 0;
    // Counting elements builds no document or resources, which makes this the baseline for the
    // ratios.
    for (auto _ : state)
        benchmark::DoNotOptimize(elements = vz::countXmlElements(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["elements"] = static_cast<double>(elements);
}
BENCHMARK(BM_RawExpat)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The strings must match the registered function names. BM_ResourcesFromBuiltDocument is in no
    // pair, so it's reported without a ratio.
    return bdbench::runWithPeerRatios(argc, argv,
                                      {{"BM_ReplyIntoSeries", "BM_RawExpat"},
                                       {"BM_ReplyIntoSeriesThroughDocument", "BM_RawExpat"},
                                       {"BM_DocumentOnly", "BM_RawExpat"}});
}
