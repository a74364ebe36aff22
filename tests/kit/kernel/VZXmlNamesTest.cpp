// Element names of a parsed tree: kept as long as any element of the tree, right whatever order the
// names come in (repeated runs, a run broken off part-way, prefixes of one another, many distinct
// names); and an element's character data joined exactly from the pieces the parser hands over
// (entities, character references, CDATA, line ends).

#include "kit/kernel/VZXmlDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{

// The names of the root's children, in order.
std::vector<std::string> childNames(const VZXmlDocument& doc)
{
    std::vector<std::string> names;
    for (const auto& child : doc.root()->children())
        names.push_back(child->name());
    return names;
}

TEST(VZXmlNames, EveryOrderOfNamesGivesTheNamesWritten)
{
    const std::vector<std::vector<std::string>> cases = {
        {"a", "b", "c", "a", "b", "c", "a", "b", "c"},                    // a repeated run
        {"a", "b", "c", "a", "c", "b", "a", "b", "b"},                    // the run broken
        {"item", "items", "ite", "item", "it", "items", "itemz", "item"}, // prefixes and near names
        {"x", "x", "x", "xy", "x", "xy", "xy", "y"},
        {"long_element_name_one", "long_element_name_two", "long_element_name_one", "long_element_name"},
    };
    for (const auto& names : cases)
    {
        std::string text = "<root>";
        for (const auto& n : names)
            text += "<" + n + ">" + n + "</" + n + ">";
        text += "</root>";
        auto doc = VZXmlDocument::xmlDocumentWithString(text);
        ASSERT_TRUE(doc) << text;
        EXPECT_EQ(doc->root()->name(), "root");
        EXPECT_EQ(childNames(*doc), names) << text;
        for (const auto& child : doc->root()->children())
            EXPECT_EQ(child->text(), child->name()) << text;
    }
}

TEST(VZXmlNames, ANameLastsAsLongAsAnElementOfItsTree)
{
    VZPointer<VZXmlElement> kept;
    {
        auto doc = VZXmlDocument::xmlDocumentWithString("<r><only_here><x>1</x></only_here><y/></r>");
        ASSERT_TRUE(doc);
        kept = doc->root()->children()[0]->children()[0];
    }
    // The document, the root and the parent are gone; the element and its name are not.
    EXPECT_EQ(kept->name(), "x");
    EXPECT_EQ(kept->text(), "1");
    // Released on another thread, the last element takes the tree's names with it.
    std::thread([held = std::move(kept)]() mutable { held = nullptr; }).join();

    // A copy of a parsed element has a name of its own.
    auto doc = VZXmlDocument::xmlDocumentWithString("<r><copied>t</copied></r>");
    ASSERT_TRUE(doc);
    const VZXmlElement copy = *doc->root()->children()[0];
    doc = nullptr;
    EXPECT_EQ(copy.name(), "copied");
    EXPECT_EQ(copy.text(), "t");
}

TEST(VZXmlNames, ManyDistinctNamesAreEachRight)
{
    // Tens of thousands of distinct names, each between two of one repeated name.
    constexpr int kNames = 40000;
    std::string text = "<r>";
    for (int i = 0; i < kNames; ++i)
        text += "<n" + std::to_string(i) + "/><same/>";
    text += "</r>";
    auto doc = VZXmlDocument::xmlDocumentWithString(text);
    ASSERT_TRUE(doc);
    const auto& kids = doc->root()->children();
    ASSERT_EQ(kids.size(), 2u * kNames);
    for (int i = 0; i < kNames; ++i)
    {
        ASSERT_EQ(kids[2 * i]->name(), "n" + std::to_string(i));
        ASSERT_EQ(kids[2 * i + 1]->name(), "same");
    }
}

TEST(VZXmlText, PiecesJoinExactly)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<a>x &amp; y</a>", "x & y"},
        {"<a>&lt;&gt;&amp;&apos;&quot;</a>", "<>&'\""},
        {"<a>one<![CDATA[ <two> & ]]>three</a>", "one <two> & three"},
        {"<a>&#65;&#x42;c</a>", "ABc"},
        {"<a>line\r\nnext\rlast\n</a>", "line\nnext\nlast\n"},
        {"<a>before<b>inner</b>after</a>", "beforeafter"},
        {"<a>a long text of more than fifteen characters &amp; then some more of it</a>",
         "a long text of more than fifteen characters & then some more of it"},
        {"<a><![CDATA[]]></a>", ""},
    };
    for (const auto& [xml, text] : cases)
    {
        auto doc = VZXmlDocument::xmlDocumentWithString(xml);
        ASSERT_TRUE(doc) << xml;
        EXPECT_EQ(doc->root()->text(), text) << xml;
    }
    auto nested = VZXmlDocument::xmlDocumentWithString("<a>x<b>in &amp; out</b>y</a>");
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->root()->children()[0]->text(), "in & out");
}

} // namespace
