/*
 * Checks the property list reader and writer against each other and against two outside
 * implementations, plistutil and Python's plistlib. For the peer tests one sample value is written
 * to a temporary folder, converted to the other form by the tool, read back and compared with a
 * fresh sample, once for each format. Other tests read lists made by plistutil, or feed in damaged
 * files and unwritable values and expect no result. A test that needs an outside tool ends early
 * without it.
 */
#include "platform/foundation/PropertyList.h"

#include "platform/foundation/DateFormatter.h"
#include "tests/support/Require.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace platform
{
// Test names and failure reports show the form, not its bytes (found by argument lookup, so it lives
// beside the enumeration).
static void PrintTo(PropertyListFormat f, std::ostream* os)
{
    *os << (f == PropertyListFormat::XML ? "XML" : "Binary");
}
} // namespace platform

using namespace platform;

namespace
{

// Every kind a property list holds, with the edge values that break careless writers.
Value sample()
{
    // The keys are not in alphabetical order, so a writer or reader that sorts them fails the key
    // order check on this dictionary.
    Dictionary nested{{"z-last-inserted-first", 1}, {"a", Array{}}, {"empty", Dictionary{}}};
    // The zero byte would cut the data short if it were handled as a C string, and '<' and '&'
    // would break the XML if they were written raw.
    const std::uint8_t bytes[] = {0, 1, 2, 0xFF, 0x80, '<', '&'};
    return Dictionary{
        {"text", "plain"},
        {"markup", "a<b>&\"c\" 'd' ]]>"},
        {"unicode", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E"},
        {"emptyText", ""},
        {"zero", 0},
        {"negative", -5},
        {"big", std::int64_t{1} << 40},
        {"min", std::numeric_limits<std::int64_t>::min() + 1},
        {"real", 0.1},
        {"tiny", 1e-300},
        {"negativeReal", -2.5},
        {"yes", true},
        {"no", false},
        {"data", Data(bytes, sizeof bytes)},
        {"emptyData", Data()},
        {"date", Date{1288960496}},
        {"oldDate", Date{-86400.0 * 365}},
        {"list", Array{1, "two", 3.5, Array{true}, Dictionary{{"k", "v"}}}},
        {"nested", nested},
    };
}

// Gives the command's exit status, or -1 if it did not exit normally, for instance when a signal
// ended it. The shell gets the text as it stands, so paths in it must hold no spaces or shell
// characters.
int run(const std::string& command)
{
    const int rc = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

class PropertyListPeerTest : public ::testing::TestWithParam<PropertyListFormat>
{
protected:
    bdtest::TempDir dir;
};

// We write; plistutil reads our file and converts it to the other form; we read that back.
TEST_P(PropertyListPeerTest, PlistutilReadsWhatWeWrite)
{
    if (!bdtest::requireTool("plistutil"))
        return;
    const std::string ours = dir.file("ours.plist");
    const std::string theirs = dir.file("theirs.plist");
    ASSERT_TRUE(writePropertyList(sample(), ours, GetParam()));
    // No output format is named, so plistutil picks the one opposite to its input: XML in gives
    // binary out. The format check below relies on that.
    ASSERT_EQ(run("plistutil -i " + ours + " -o " + theirs), 0);
    PropertyListFormat format{};
    const auto back = propertyListFromFile(theirs, &format);
    ASSERT_TRUE(back.has_value());
    EXPECT_NE(format, GetParam()) << "plistutil converts to the other form";
    EXPECT_EQ(*back, sample());
    // Key order survives the trip.
    EXPECT_EQ(back->dictionary().keys(), sample().dictionary().keys());
    EXPECT_EQ((*back)["nested"].dictionary().keys(), sample()["nested"].dictionary().keys());
}

// An independent implementation (Python's plistlib) reads our file and writes it in the other form.
TEST_P(PropertyListPeerTest, PythonPlistlibReadsWhatWeWrite)
{
    if (!bdtest::requireTool("/usr/bin/python3"))
        return;
    const std::string ours = dir.file("ours.plist");
    const std::string theirs = dir.file("theirs.plist");
    ASSERT_TRUE(writePropertyList(sample(), ours, GetParam()));
    const char* fmt = GetParam() == PropertyListFormat::XML ? "FMT_BINARY" : "FMT_XML";
    // The script is passed inside double quotes, so its own strings use single quotes. With -c,
    // argv[1] and argv[2] are the two paths that follow it, input then output.
    const std::string script = std::string("import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                                           "plistlib.dump(d, open(sys.argv[2],'wb'), fmt=plistlib.") +
                               fmt + ", sort_keys=False)";
    ASSERT_EQ(run("/usr/bin/python3 -c \"" + script + "\" " + ours + " " + theirs), 0);
    const auto back = propertyListFromFile(theirs);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, sample());
}

// Runs each peer test once per format; the lambda makes the format the suffix of the test name, as
// in Forms/PropertyListPeerTest.PlistutilReadsWhatWeWrite/XML.
INSTANTIATE_TEST_SUITE_P(Forms, PropertyListPeerTest,
                         ::testing::Values(PropertyListFormat::XML, PropertyListFormat::Binary),
                         [](const auto& info)
                         { return info.param == PropertyListFormat::XML ? "XML" : "Binary"; });

// Lists made by the peer tool (binary from XML text, and XML from that binary) read back.
TEST(PropertyListTest, ReadsListsWrittenByPlistutil)
{
    if (!bdtest::requireTool("plistutil"))
        return;
    bdtest::TempDir dir;
    const std::string source = dir.file("source.xml");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // plistutil opens the file.
    std::ofstream(source) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>frames</key>
	<dict>
		<key>hero.png</key>
		<dict>
			<key>frame</key><string>{{2,4},{30,40}}</string>
			<key>rotated</key><true/>
			<key>offset</key><real>-1.5</real>
		</dict>
	</dict>
	<key>metadata</key>
	<dict>
		<key>format</key><integer>2</integer>
		<key>size</key><string>{256,128}</string>
		<key>when</key><date>2010-11-05T12:34:56Z</date>
		<key>blob</key><data>AAEC/w==</data>
	</dict>
	<key>names</key><array><string>a</string><string>b</string></array>
</dict>
</plist>
)";
    const std::string binary = dir.file("made.bplist");
    const std::string xml = dir.file("made.xml");
    ASSERT_EQ(run("plistutil -i " + source + " -o " + binary + " -f bin"), 0);
    ASSERT_EQ(run("plistutil -i " + binary + " -o " + xml + " -f xml"), 0);

    const std::uint8_t blob[] = {0, 1, 2, 0xFF};
    // The frame and size entries stay plain strings, since a property list has no kind for
    // rectangles or sizes. The date 2010-11-05T12:34:56Z is 1288960496 seconds after the start of
    // 1970.
    const Value expected = Dictionary{
        {"frames",
         Dictionary{
             {"hero.png", Dictionary{{"frame", "{{2,4},{30,40}}"}, {"rotated", true}, {"offset", -1.5}}}}},
        {"metadata", Dictionary{{"format", 2},
                                {"size", "{256,128}"},
                                {"when", Date{1288960496}},
                                {"blob", Data(blob, sizeof blob)}}},
        {"names", Array{"a", "b"}},
    };
    for (const std::string& path : {binary, xml})
    {
        PropertyListFormat format{};
        const auto v = propertyListFromFile(path, &format);
        ASSERT_TRUE(v.has_value()) << path;
        EXPECT_EQ(format, path == binary ? PropertyListFormat::Binary : PropertyListFormat::XML);
        EXPECT_EQ(*v, expected) << path;
        // The readings callers use, whatever the stored kind.
        EXPECT_EQ((*v)["metadata"]["format"].intValue(), 2);
        EXPECT_FLOAT_EQ((*v)["frames"]["hero.png"]["offset"].floatValue(), -1.5f);
        EXPECT_TRUE((*v)["frames"]["hero.png"]["rotated"].boolValue());
    }
    EXPECT_TRUE(dictionaryWithContentsOfFile(binary).has_value());
    EXPECT_FALSE(arrayWithContentsOfFile(binary).has_value()) << "a dictionary is not an array";
}

TEST(PropertyListTest, BadFilesGiveNothing)
{
    bdtest::TempDir dir;
    auto write = [&](const std::string& name, const std::string& bytes)
    {
        std::ofstream(dir.file(name), std::ios::binary) << bytes;
        return dir.file(name);
    };
    const auto good = dataFromPropertyList(sample(), PropertyListFormat::Binary);
    ASSERT_TRUE(good.has_value());
    const std::string bin = good->toString();
    // The truncated binary keeps only its first half and so loses the trailer at its end. The one
    // with bad offsets keeps its length, but its last 32 bytes, the whole trailer, become 0xFF.
    const std::string cases[] = {
        dir.file("missing.plist"),
        dir.path(), // a folder
        write("empty.plist", ""),
        write("text.plist", "just some text"),
        write("html.plist", "<html><body>not a list</body></html>"),
        write("truncated-xml.plist",
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><integer>1"),
        write("truncated-bin.plist", bin.substr(0, bin.size() / 2)),
        write("header-only.plist", "bplist00"),
        write("bad-offsets.plist", bin.substr(0, bin.size() - 32) + std::string(32, '\xFF')),
        write(
            "deep.plist", "<plist version=\"1.0\">" +
                              []
                              {
                                  // 100000 arrays are opened and none is closed, so the list is
                                  // both very deep and cut short. It must be refused without
                                  // exhausting the stack.
                                  std::string s;
                                  for (int i = 0; i < 100000; ++i)
                                      s += "<array>";
                                  return s;
                              }()),
    };
    for (const std::string& path : cases)
    {
        EXPECT_FALSE(dictionaryWithContentsOfFile(path).has_value()) << path;
        EXPECT_FALSE(arrayWithContentsOfFile(path).has_value()) << path;
    }
    // Top-level kinds are checked.
    ASSERT_TRUE(writeToFile(Array{1, 2}, dir.file("array.plist")));
    EXPECT_FALSE(dictionaryWithContentsOfFile(dir.file("array.plist")).has_value());
    EXPECT_EQ(arrayWithContentsOfFile(dir.file("array.plist")), (Array{1, 2}));
}

TEST(PropertyListTest, WhatCannotBeWrittenFailsAndWritesNothing)
{
    bdtest::TempDir dir;
    // Three cases hold a null value, alone or in a container, and two hold a NUL, in a string and
    // in a key. The explicit lengths keep the text after the NUL: 3 + 1 + 6 = 10 for the first,
    // where a plain literal would stop at 3.
    const Value cannot[] = {
        Value(),
        Dictionary{{"a", 1}, {"null", Value()}},
        Array{"fine", Value()},
        Value(std::string("nul\0inside", 10)),
        Dictionary{{std::string("k\0ey", 4), 1}},
        Date{1e300},
    };
    for (const Value& v : cannot)
    {
        // The name is the same in each round, so a file left behind by one refused value would
        // also fail the rounds after it.
        const std::string path = dir.file("out.plist");
        EXPECT_FALSE(dataFromPropertyList(v, PropertyListFormat::XML).has_value());
        EXPECT_FALSE(dataFromPropertyList(v, PropertyListFormat::Binary).has_value());
        EXPECT_FALSE(writePropertyList(v, path));
        struct stat st
        {
        };
        EXPECT_NE(::stat(path.c_str(), &st), 0) << "nothing written";
    }
}

TEST(PropertyListTest, BinaryKeepsSubsecondDatesAndXmlKeepsSeconds)
{
    // A quarter of a second is exact in a double, so the binary form can be held to the full
    // value.
    const Value v = Array{Date{1288960496.25}};
    const auto bin = propertyListFromData(*dataFromPropertyList(v, PropertyListFormat::Binary));
    ASSERT_TRUE(bin.has_value());
    EXPECT_DOUBLE_EQ((*bin)[0].date().secondsSince1970, 1288960496.25);
    const auto xml = propertyListFromData(*dataFromPropertyList(v, PropertyListFormat::XML));
    ASSERT_TRUE(xml.has_value());
    // Whole seconds may be reached by cutting or by rounding: 1288960496 is 0.25 away and
    // 1288960497 is 0.75 away, both within 1.0.
    EXPECT_NEAR((*xml)[0].date().secondsSince1970, 1288960496.25, 1.0);
}

} // namespace
