// Parsing a 1 MB XML reply into resources next to raw expat on the same bytes: the reply reader
// (straight from the parser's events, name map, field maps), and for comparison the same resources
// read through the document (tree, scope stack). All report bytes per second.

#include "bench/support/PeerRatio.h"
#include "kit/kernel/VZResourceMaps.h"
#include "kit/kernel/VZXmlDocument.h"
#include "kit/kernel/VZXmlReplyReader.h"

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

namespace
{

// Times three passes over one generated reply and reports bytes per second for each: events from
// the reply reader, a walk through the document tree, and a plain element count. reply() builds
// the text once, scoreNames() maps an element name to the class that makes a Score, and scoreMap()
// maps child names to its setters. Both resource passes use these same two maps and end with a
// list of objects, so they differ in how the elements reach them.
struct Score : platform::Object
{
    std::string resourceId, leaderboardId, displayText, userName;
    long long score = 0;
    void setResourceId(const std::string& v) { resourceId = v; }
    void setLeaderboardId(const std::string& v) { leaderboardId = v; }
    // stoll throws on text that is not a number or is out of range. The generated scores start at
    // 9000000000, which does not fit in 32 bits.
    void setScore(const std::string& v) { score = std::stoll(v); }
    void setDisplayText(const std::string& v) { displayText = v; }
    void setUserName(const std::string& v) { userName = v; }
};

const VZResourceDataMap& scoreMap()
{
    // There is no entry for id, which both resource passes set by a separate call, nor for
    // unknown_field, whose text therefore reaches no setter.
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
        // The size is tested before each record, so the records pass 1 MiB by less than one
        // record. For i = 977 the id is 100977, the score 8999999023 and the user Player 0 again.
        // The &amp; gives the parser an entity to decode in every record.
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

// Fills the bench's scores from the reply reader's events and keeps them in a list.
class ScoreReader final : public VZXmlReplyReader::Handler
{
public:
    explicit ScoreReader(const VZResourceNameMap& names) : m_names(names) {}

    bool readsRoot(std::string_view name) override { return name == "resources"; }
    VZXmlReplyReader::Part partNamed(std::string_view name, const VZClass*& cls) override
    {
        // A name missing from the map gives a null class, and the null is what selects Skip.
        cls = m_names.getTypeNamed(name);
        return cls ? VZXmlReplyReader::Part::Resource : VZXmlReplyReader::Part::Skip;
    }
    platform::Ref<platform::Object> make(const VZClass& cls) override { return cls.make(); }
    const VZResourceDataMap& fieldsOf(platform::Object&) override { return scoreMap(); }
    void setId(platform::Object& object, std::string id) override
    {
        // The cast holds only while scoreNames() registers no class but Score; a second resource
        // class would need a check here and its own map in fieldsOf.
        static_cast<Score&>(object).setResourceId(id);
    }
    void resource(platform::Ref<platform::Object> object) override { series.push_back(std::move(object)); }
    void element(VZPointer<VZXmlElement>) override {}

    std::vector<platform::Ref<platform::Object>> series;

private:
    // Held by reference, so the map must outlive the reader; scoreNames() returns a static that
    // does.
    const VZResourceNameMap& m_names;
};

// The reply's one resource class, by its element's name.
const VZResourceNameMap& scoreNames()
{
    // The name map is given this object's address, so it has to be static as well and not a local
    // of the lambda below.
    static const VZClass cls("Score", typeid(Score),
                             [] { return platform::Ref<platform::Object>(platform::make<Score>()); });
    static const VZResourceNameMap names = []
    {
        VZResourceNameMap m;
        m.addResource("high_score", &cls);
        return m;
    }();
    return names;
}

void BM_ReplyIntoResources(benchmark::State& state)
{
    const std::string& bytes = reply();
    const VZResourceNameMap& names = scoreNames();
    std::size_t resources = 0;
    for (auto _ : state)
    {
        // A new reader for each iteration starts with an empty list; freeing the previous
        // iteration's objects is part of the measured time.
        ScoreReader reader(names);
        if (VZXmlReplyReader::read(bytes, names, reader) != VZXmlReplyReader::Result::Read)
        {
            state.SkipWithError("the reply was not read");
            break;
        }
        resources = reader.series.size();
        benchmark::DoNotOptimize(reader.series.data());
    }
    // Total bytes over all iterations: at 10 ms for each pass over 1 MiB, this comes out as about
    // 100 MiB per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["resources"] = static_cast<double>(resources);
}
BENCHMARK(BM_ReplyIntoResources)->Unit(benchmark::kMillisecond);

void BM_ReplyThroughDocument(benchmark::State& state)
{
    const std::string& bytes = reply();
    const VZResourceNameMap& names = scoreNames();
    std::size_t resources = 0;
    for (auto _ : state)
    {
        auto doc = VZXmlDocument::xmlDocumentWithData(std::string_view(bytes));
        std::vector<platform::Ref<platform::Object>> series;
        // Enters the root so that readNextElement yields its children; popScope after the loop is
        // the matching call.
        doc->pushNextScope("resources");
        while (auto element = doc->readNextElement())
        {
            const VZClass* type = names.getTypeNamed(element->name());
            // Passes over elements that are not resources, such as pagination_header.
            if (!type)
                continue;
            auto object = type->make();
            std::string id;
            // The id is fetched by name because scoreMap() has no field for it, so the child loop
            // below would drop it.
            if (element->getValueWithName("id", id, true))
                static_cast<Score&>(*object).setResourceId(id);
            // Runs until no unread child is left; a child without a field description is consumed
            // and ignored.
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
BENCHMARK(BM_ReplyThroughDocument)->Unit(benchmark::kMillisecond);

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
    // Each pair names the measured benchmark first and its peer second. The strings must match the
    // registered function names, so renaming a benchmark means changing them here too.
    return bdbench::runWithPeerRatios(
        argc, argv, {{"BM_ReplyIntoResources", "BM_RawExpat"}, {"BM_ReplyThroughDocument", "BM_RawExpat"}});
}
