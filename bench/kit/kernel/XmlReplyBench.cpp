// Parsing a 1 MB XML reply into resources (document, scope stack, name map, field maps) next to raw
// expat on the same bytes. Both report bytes per second.

#include "bench/support/PeerRatio.h"
#include "kit/kernel/VZResourceMaps.h"
#include "kit/kernel/VZXmlDocument.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

struct Score : platform::Object
{
    std::string resourceId, leaderboardId, displayText, userName;
    long long score = 0;
    void setResourceId(const std::string& v) { resourceId = v; }
    void setLeaderboardId(const std::string& v) { leaderboardId = v; }
    void setScore(const std::string& v) { score = std::stoll(v); }
    void setDisplayText(const std::string& v) { displayText = v; }
    void setUserName(const std::string& v) { userName = v; }
};

const VZResourceDataMap& scoreMap()
{
    static const auto map = []
    {
        auto m = platform::make<VZResourceDataMap>();
        m->addField("leaderboard_id", &Score::setLeaderboardId);
        m->addField("score", &Score::setScore);
        m->addField("display_text", &Score::setDisplayText);
        m->addField("user_name", &Score::setUserName);
        return m;
    }();
    return *map;
}

// A plain reply of high scores, about 1 MB.
const std::string& reply()
{
    static const std::string text = []
    {
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources>\n<pagination_header>"
                        "<current_page>1</current_page><total_pages>1</total_pages></pagination_header>\n";
        for (int i = 0; s.size() < 1024 * 1024; ++i)
            s += "<high_score><id>" + std::to_string(100000 + i) +
                 "</id><leaderboard_id>42</leaderboard_id><score>" + std::to_string(9000000000LL - i) +
                 "</score><display_text>" + std::to_string(i) +
                 " points &amp; more</display_text><user_name>Player " + std::to_string(i % 977) +
                 "</user_name><unknown_field>skipped</unknown_field></high_score>\n";
        s += "</resources>\n";
        return s;
    }();
    return text;
}

void BM_ReplyIntoResources(benchmark::State& state)
{
    const std::string& bytes = reply();
    const VZClass cls("Score", typeid(Score),
                      [] { return platform::Ref<platform::Object>(platform::make<Score>()); });
    VZResourceNameMap names;
    names.addResource("high_score", &cls);
    std::size_t resources = 0;
    for (auto _ : state)
    {
        auto doc = VZXmlDocument::xmlDocumentWithData(std::string_view(bytes));
        std::vector<platform::Ref<platform::Object>> series;
        doc->pushNextScope("resources");
        while (auto element = doc->readNextElement())
        {
            const VZClass* type = names.getTypeNamed(element->name());
            if (!type)
                continue;
            auto object = type->make();
            std::string id;
            if (element->getValueWithName("id", id, true))
                static_cast<Score&>(*object).setResourceId(id);
            while (auto child = element->dequeueNextUnreadChild())
                if (const VZFieldDescription* field = scoreMap().getFieldDescription(child->name()))
                    field->textSetter(*object, child->text());
            series.push_back(std::move(object));
        }
        doc->popScope();
        resources = series.size();
        benchmark::DoNotOptimize(series.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["resources"] = static_cast<double>(resources);
}
BENCHMARK(BM_ReplyIntoResources)->Unit(benchmark::kMillisecond);

void BM_RawExpat(benchmark::State& state)
{
    const std::string& bytes = reply();
    std::size_t elements = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(elements = vz::countXmlElements(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["elements"] = static_cast<double>(elements);
}
BENCHMARK(BM_RawExpat)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bdbench::runWithPeerRatios(argc, argv, {{"BM_ReplyIntoResources", "BM_RawExpat"}});
}
