// Property lists that would take the reading library down (deep nesting, NUL inside binary
// strings, sharing that multiplies into a huge tree, oversize files) are refused before it sees them.

#include "platform/foundation/PropertyListGuard.h"
#include "platform/foundation/PropertyList.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

using namespace platform;

namespace
{

std::string fixture(const std::string& name)
{
    std::ifstream in(bdtest::sourceDir() + "/tests/fixtures/bad-input/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void putBigEndian(std::string& out, std::uint64_t v, unsigned size)
{
    for (unsigned i = size; i-- > 0;)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A binary list of the given objects (each its encoded bytes, references 4 bytes wide), object 0
// at the top.
std::string binaryList(const std::vector<std::string>& objects)
{
    std::string out = "bplist00";
    std::vector<std::uint64_t> offsets;
    for (const auto& o : objects)
    {
        offsets.push_back(out.size());
        out += o;
    }
    const std::uint64_t table = out.size();
    for (auto o : offsets)
        putBigEndian(out, o, 4);
    out += std::string(6, '\0');
    out += '\x04'; // offset size
    out += '\x04'; // reference size
    putBigEndian(out, objects.size(), 8);
    putBigEndian(out, 0, 8);
    putBigEndian(out, table, 8);
    return out;
}

std::string arrayOf(std::initializer_list<std::uint32_t> refs)
{
    std::string o(1, static_cast<char>(0xA0 | refs.size()));
    for (auto r : refs)
        putBigEndian(o, r, 4);
    return o;
}

// Arrays nested depth deep, each holding the next; the innermost is empty.
std::string nestedBinary(std::uint32_t depth)
{
    std::vector<std::string> objects;
    for (std::uint32_t i = 0; i + 1 < depth; ++i)
        objects.push_back(arrayOf({i + 1}));
    objects.push_back(arrayOf({}));
    return binaryList(objects);
}

std::string nestedXML(int depth)
{
    std::string s = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < depth; ++i)
        s += "<array>";
    for (int i = 0; i < depth; ++i)
        s += "</array>";
    return s + "</plist>";
}

std::optional<Value> read(const std::string& bytes)
{
    return propertyListFromData(Data::fromString(bytes));
}

TEST(PropertyListGuardTest, BinaryStringWithNulIsRefused)
{
    EXPECT_FALSE(read(fixture("plist-binary-utf16-key-with-nul.bplist")).has_value());
    // The same NUL in an ASCII string, a UTF-16 value and a UTF-16 key.
    const std::string ascii = "\x51"
                              "a\0"
                              "b";
    const std::string utf16Value = std::string("\x61\x00\x00", 3);
    EXPECT_FALSE(read(binaryList({arrayOf({1}), std::string("\x53"
                                                            "a\0b",
                                                            4)}))
                     .has_value());
    EXPECT_FALSE(read(binaryList({arrayOf({1}), utf16Value})).has_value());
    EXPECT_FALSE(read(binaryList({std::string("\xD1\x00\x00\x00\x01\x00\x00\x00\x02", 9),
                                  std::string("\x62\x00\x61\x00\x00", 5), std::string("\x10\x01", 2)}))
                     .has_value());
    // Without the NUL, the same shapes read.
    EXPECT_EQ(read(binaryList({arrayOf({1}), std::string("\x53"
                                                         "abc",
                                                         4)})),
              Value(Array{"abc"}));
    EXPECT_EQ(read(binaryList({std::string("\xD1\x00\x00\x00\x01\x00\x00\x00\x02", 9),
                               std::string("\x61\x00\x61", 3), std::string("\x10\x01", 2)})),
              Value(Dictionary{{"a", 1}}));
}

TEST(PropertyListGuardTest, DeepNestingIsRefusedBeforeParsing)
{
    EXPECT_FALSE(read(nestedXML(200000)).has_value());
    EXPECT_FALSE(read(nestedBinary(100000)).has_value());
    // Nesting within the limit still reads, in both forms.
    for (const auto& bytes : {nestedXML(400), nestedBinary(400)})
    {
        auto v = read(bytes);
        ASSERT_TRUE(v.has_value());
        int depth = 0;
        for (const Value* p = &*v; p->isArray() && p->count() == 1; p = &(*p)[std::size_t{0}])
            ++depth;
        EXPECT_EQ(depth, 399);
    }
    // Markup that is not an element opening does not count as nesting.
    std::string quiet = "<?xml version=\"1.0\"?><!DOCTYPE plist><plist version=\"1.0\"><array>";
    for (int i = 0; i < 2000; ++i)
        quiet += "<!-- <array> --><array/>";
    const auto flat = read(quiet + "</array></plist>");
    ASSERT_TRUE(flat.has_value());
    EXPECT_EQ(flat->count(), 2000u);
    std::string marked = "<!DOCTYPE plist [<!ENTITY x \"<a>\">]><a x=\"<b>\">";
    for (int i = 0; i < 100; ++i)
        marked += "<![CDATA[<b>]]><?pi <b>?><b/>";
    EXPECT_TRUE(plist_guard::checkXML(marked.data(), marked.size(), 2).ok());
    EXPECT_FALSE(plist_guard::checkXML("<a><b><c>", 9, 2).ok());
}

TEST(PropertyListGuardTest, CyclesAndSharingThatExplodeAreRefused)
{
    // An array that holds itself.
    EXPECT_FALSE(read(binaryList({arrayOf({0})})).has_value());
    EXPECT_FALSE(read(binaryList({arrayOf({1}), arrayOf({0})})).has_value());
    // 60 levels of an array holding the next one twice: 2^60 values once copied out.
    std::vector<std::string> objects;
    for (std::uint32_t i = 0; i < 60; ++i)
        objects.push_back(arrayOf({i + 1, i + 1}));
    objects.push_back(std::string("\x10\x01", 2));
    EXPECT_FALSE(read(binaryList(objects)).has_value());
    // Modest sharing is what writers make of repeated strings, and reads.
    objects.assign({arrayOf({1, 1, 1}), std::string("\x53"
                                                    "abc",
                                                    4)});
    EXPECT_EQ(read(binaryList(objects)), Value(Array{"abc", "abc", "abc"}));
}

TEST(PropertyListGuardTest, DamagedBinaryTablesAreRefused)
{
    const std::string good = binaryList({arrayOf({1}), std::string("\x10\x07", 2)});
    ASSERT_EQ(read(good), Value(Array{7}));
    auto patched = [&](std::size_t fromEnd, std::string bytes)
    {
        std::string s = good;
        s.replace(s.size() - fromEnd, bytes.size(), bytes);
        return s;
    };
    const std::string cases[] = {
        patched(26, std::string("\x00", 1)),                             // offset size 0
        patched(25, std::string("\x09", 1)),                             // reference size 9
        patched(24, std::string("\x00\x00\x00\x00\x00\x00\x00\x00", 8)), // no objects
        patched(24, std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8)), // objects past the file
        patched(16, std::string("\x00\x00\x00\x00\x00\x00\x00\x05", 8)), // top past the table
        patched(8, std::string("\x00\x00\x00\x00\x00\x00\x00\x01", 8)),  // table inside the header
        patched(40, std::string("\x00\x00\x00\xFF", 4)),                 // an object past its area
        patched(44, std::string("\x00\x00\x00\x03", 4)),                 // object 0 at a bad place
    };
    for (const auto& s : cases)
        EXPECT_FALSE(read(s).has_value());
}

TEST(PropertyListGuardTest, SizeCapIsASetting)
{
    const std::string list = nestedXML(3);
    const auto before = propertyListLimits();
    setPropertyListLimits({list.size() - 1});
    EXPECT_FALSE(read(list).has_value());
    setPropertyListLimits({list.size()});
    EXPECT_TRUE(read(list).has_value());
    setPropertyListLimits(before);
    EXPECT_EQ(PropertyListLimits{}.maxBytes, std::size_t{32} << 20);
}

} // namespace
