/*
 * Checks the event-style XML parser by its exact sequence of callbacks. A recording delegate turns
 * each callback into a line of text, and a test compares the whole list, so a missing, extra or
 * misplaced event shows. Several tests go through one helper that parses a string; a hook on
 * element starts lets others abort or run a second parse in the middle of the first.
 */
#include "platform/foundation/XMLParser.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

using namespace platform;

namespace
{

// Records every event as one line of text.
class Recorder : public XMLParserDelegate
{
public:
    std::vector<std::string> events;
    // Runs after the start event is recorded, so whatever it does to the parser shows up behind
    // that event. Empty means no hook.
    std::function<void(XMLParser&, const std::string&, const Dictionary&)> onStart;

    void parserDidStartDocument(XMLParser&) override { events.push_back("begin"); }
    void parserDidEndDocument(XMLParser&) override { events.push_back("finish"); }
    void parserDidStartElement(XMLParser& p, const std::string& name, const std::string& ns,
                               const std::string& qname, const Dictionary& attributes) override
    {
        std::string e = "<" + name;
        // Dictionary keeps insertion order, so attributes appear in document order.
        for (const auto& [k, v] : attributes)
            e += " " + k + "=" + v.string();
        events.push_back(e + ">");
        // Prefixes are not resolved: for ns:x the name keeps its prefix and equals the qualified
        // name, and the namespace stays empty.
        EXPECT_EQ(ns, "");
        EXPECT_EQ(qname, name);
        if (onStart)
            onStart(p, name, attributes);
    }
    void parserDidEndElement(XMLParser&, const std::string& name, const std::string&,
                             const std::string&) override
    {
        events.push_back("</" + name + ">");
    }
    void parserFoundCharacters(XMLParser&, const std::string& text) override
    {
        events.push_back("'" + text + "'");
    }
    void parserParseErrorOccurred(XMLParser&, const Error& error) override
    {
        events.push_back("error " + std::to_string(error.code) + " line " +
                         error.userInfo[kXMLParserErrorLineNumberKey].stringValue());
    }
};

std::vector<std::string> parse(const std::string& xml, bool* ok = nullptr)
{
    Recorder r;
    Ref<XMLParser> p = XMLParser::parserWithData(Data::fromString(xml));
    p->setDelegate(&r);
    const bool result = p->parse();
    if (ok)
        *ok = result;
    // The return value and the stored error must agree, whatever the input.
    EXPECT_EQ(result, !p->parserError().has_value());
    return r.events;
}

using Events = std::vector<std::string>;

TEST(XMLParserTest, DeliversEventsInOrderWithAttributesAndJoinedCharacters)
{
    bool ok = false;
    // The two references in attribute b are decoded, and attributes keep the order z, b, a. Plain
    // text, an entity and a CDATA section in a row arrive as one text event. The tile closed in
    // place still gives both a start and an end.
    const Events events =
        parse("<?xml version=\"1.0\"?>\n"
              "<map z=\"1\" b=\"&amp;&#x41;\" a=''><tile gid=\"3\"/>a &amp; b<![CDATA[<c>]]>"
              "<ns:x xmlns:ns=\"urn:n\"/></map>",
              &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(events, (Events{"begin", "<map z=1 b=&A a=>", "<tile gid=3>", "</tile>", "'a & b<c>'",
                              "<ns:x xmlns:ns=urn:n>", "</ns:x>", "</map>", "finish"}));
}

struct MalformedCase
{
    const char* xml;
    Events expected;
    friend void PrintTo(const MalformedCase& c, std::ostream* os)
    {
        *os << testing::PrintToString(std::string(c.xml));
    }
};

class XMLParserErrorTest : public ::testing::TestWithParam<MalformedCase>
{
};

// A malformed document: the events before the fault, then the error, then nothing.
TEST_P(XMLParserErrorTest, ReportsTheErrorAfterTheEventsBeforeIt)
{
    // Starts as true so that a false afterwards must come from the parse.
    bool ok = true;
    EXPECT_EQ(parse(GetParam().xml, &ok), GetParam().expected);
    EXPECT_FALSE(ok);
}

INSTANTIATE_TEST_SUITE_P(
    Table, XMLParserErrorTest,
    ::testing::Values(
        MalformedCase{"<a><b>text</b>\n<c>\n</a>",
                      {"begin", "<a>", "<b>", "'text'", "</b>", "'\n'", "<c>", "'\n'", "error 76 line 3"}},
        MalformedCase{"<a>one<b>", {"begin", "<a>", "'one'", "<b>", "error 5 line 1"}},
        MalformedCase{"", {"begin", "error 4 line 1"}},
        MalformedCase{"<a x='1' x='2'/>", {"begin", "error 42 line 1"}},
        MalformedCase{"<a>&nosuch;</a>", {"begin", "<a>", "error 26 line 1"}},
        MalformedCase{"<a/><b/>", {"begin", "<a>", "</a>", "error 5 line 1"}},
        MalformedCase{"<a>\x01</a>", {"begin", "<a>", "error 9 line 1"}},
        MalformedCase{"<a>caf\xC3</a>", {"begin", "<a>", "'caf'", "error 9 line 1"}},
        // Entity declarations are refused before anything is expanded: no billion laughs, no file reads.
        MalformedCase{"<!DOCTYPE a [<!ENTITY x \"xx\"><!ENTITY y \"&x;&x;&x;\">]><a>&y;</a>",
                      {"begin", "error 104 line 1"}},
        MalformedCase{"<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>",
                      {"begin", "error 104 line 1"}}));

TEST(XMLParserTest, NeverLoadsAnExternalDocumentType)
{
    bool ok = false;
    // The document type is accepted as a declaration, unlike the entity declarations above, but
    // the file it names is not loaded.
    EXPECT_EQ(parse("<!DOCTYPE a SYSTEM \"file:///etc/passwd\"><a>ok</a>", &ok),
              (Events{"begin", "<a>", "'ok'", "</a>", "finish"}));
    EXPECT_TRUE(ok);
}

TEST(XMLParserTest, HonoursTheDeclaredEncoding)
{
    // Byte E9 is one character in ISO-8859-1; text and attributes are handed over as UTF-8, where
    // it takes the two bytes C3 A9.
    EXPECT_EQ(parse("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a v=\"\xE9\">caf\xE9</a>"),
              (Events{"begin", "<a v=\xC3\xA9>", "'caf\xC3\xA9'", "</a>", "finish"}));
}

TEST(XMLParserTest, AbortFromACallbackStopsEverything)
{
    Recorder r;
    Ref<XMLParser> p = XMLParser::parserWithData(Data::fromString("<a>x<stop>y</stop><after/>z</a>"));
    r.onStart = [](XMLParser& parser, const std::string& name, const Dictionary&)
    {
        // The abort is reported through the error callback as well. The y, the end tags and the
        // rest of the document produce no event after it.
        if (name == "stop")
            parser.abortParsing();
    };
    p->setDelegate(&r);
    EXPECT_FALSE(p->parse());
    EXPECT_EQ(r.events, (Events{"begin", "<a>", "'x'", "<stop>", "error 512 line 1"}));
    ASSERT_TRUE(p->parserError().has_value());
    EXPECT_EQ(p->parserError()->domain, kXMLParserErrorDomain);
    EXPECT_FALSE(p->parse()) << "a parser parses once";
}

// A tile map that names an external tile set: the start-element callback parses that file to the
// end, then the outer parse goes on where it was.
TEST(XMLParserTest, ASecondParseRunsInsideAStartElementCallback)
{
    bdtest::TempDir dir;
    std::ofstream(dir.file("set.tsx")) << "<tileset name=\"inner\"><image source=\"a.png\"/></tileset>";
    std::ofstream(dir.file("broken.tsx")) << "<tileset><oops></tileset>";
    const std::string map = "<map><tileset source=\"set.tsx\"/><tileset source=\"broken.tsx\"/>"
                            "<tileset source=\"missing.tsx\"/><layer/></map>";

    Recorder outer;
    Events inner;
    // set.tsx parses to its end, broken.tsx stops with an error and missing.tsx gives no parser at
    // all. None of that may reach the outer parse, which has its own delegate and error state and
    // still ends with finish.
    outer.onStart = [&](XMLParser& parser, const std::string& name, const Dictionary& attributes)
    {
        if (name != "tileset")
            return;
        Ref<XMLParser> nested = XMLParser::parserWithContentsOfFile(dir.file(attributes["source"].string()));
        if (!nested)
        {
            inner.push_back("cannot read " + attributes["source"].string());
            return;
        }
        Recorder r;
        nested->setDelegate(&r);
        nested->parse();
        inner.insert(inner.end(), r.events.begin(), r.events.end());
        EXPECT_EQ(parser.lineNumber(), 1);
    };
    Ref<XMLParser> p = XMLParser::parserWithData(Data::fromString(map));
    p->setDelegate(&outer);
    EXPECT_TRUE(p->parse());
    EXPECT_EQ(outer.events,
              (Events{"begin", "<map>", "<tileset source=set.tsx>", "</tileset>",
                      "<tileset source=broken.tsx>", "</tileset>", "<tileset source=missing.tsx>",
                      "</tileset>", "<layer>", "</layer>", "</map>", "finish"}));
    EXPECT_EQ(inner, (Events{"begin", "<tileset name=inner>", "<image source=a.png>", "</image>",
                             "</tileset>", "finish", "begin", "<tileset>", "<oops>", "error 76 line 1",
                             "cannot read missing.tsx"}));
}

TEST(XMLParserTest, ReadsFromAPathOrAFileURL)
{
    bdtest::TempDir dir;
    std::ofstream(dir.file("a b.xml")) << "<a>1</a>";
    // The space in the name matters: the URL form has to turn %20 back into it to find the same
    // file.
    for (const std::string& where : {dir.file("a b.xml"), "file://" + dir.path() + "/a%20b.xml"})
    {
        Ref<XMLParser> p = make<XMLParser>();
        ASSERT_TRUE(p->initWithContentsOfURL(where)) << where;
        Recorder r;
        p->setDelegate(&r);
        EXPECT_TRUE(p->parse());
        EXPECT_EQ(r.events, (Events{"begin", "<a>", "'1'", "</a>", "finish"}));
    }
    EXPECT_FALSE(XMLParser::parserWithContentsOfFile(dir.file("none.xml")));
    EXPECT_FALSE(make<XMLParser>()->initWithContentsOfFile(dir.path())) << "a folder is not a document";
}

} // namespace
