// Damaged outside data never crashes the readers: each reader is fed many deterministic mutations
// (bit flips, truncations, spliced bytes) of a valid input and must answer or refuse cleanly.

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/XMLParser.h"

#include <gtest/gtest.h>

#include <random>

using namespace platform;

namespace
{

// Applies one to four random edits to a copy of the input. All choices come from the caller's
// generator, and mt19937 gives the same sequence for the same seed on every platform, so a failing
// round can be repeated.
std::string mutate(const std::string& s, std::mt19937& rng)
{
    std::string out = s;
    const int edits = 1 + static_cast<int>(rng() % 4);
    // A cut at position 0 empties the string, and the loop must then stop because the next
    // position would be taken modulo zero.
    for (int e = 0; e < edits && !out.empty(); ++e)
    {
        const std::size_t at = rng() % out.size();
        switch (rng() % 4)
        {
        case 0:
            out[at] = static_cast<char>(out[at] ^ (1 << (rng() % 8)));
            break;
        case 1:
            out.resize(at);
            break;
        case 2:
            out.insert(at, 1, static_cast<char>(rng() % 256));
            break;
        // The random byte can equal the old one, so a mutated string is sometimes identical to the
        // input.
        default:
            out[at] = static_cast<char>(rng() % 256);
            break;
        }
    }
    return out;
}

constexpr int kRounds = 3000;

TEST(OutsideDataTest, PropertyListReadersRefuseDamageCleanly)
{
    // Mixes nested dictionaries, an array, integers, a real, a date, raw data and non-ASCII text,
    // so that the edits can hit the encoding of each kind.
    const Value v =
        Dictionary{{"frames", Dictionary{{"a.png", Dictionary{{"frame", "{{0,0},{8,8}}"}, {"r", true}}}}},
                   {"n", Array{1, -2, 3.5, Date{1e9}, Data::fromString("xyz")}},
                   {"s", "caf\xC3\xA9"}};
    for (PropertyListFormat format : {PropertyListFormat::XML, PropertyListFormat::Binary})
    {
        const std::string good = dataFromPropertyList(v, format)->toString();
        std::mt19937 rng(format == PropertyListFormat::XML ? 1 : 2);
        int read = 0;
        for (int i = 0; i < kRounds; ++i)
            read += propertyListFromData(Data::fromString(mutate(good, rng))).has_value();
        // Some edits are harmless, for instance a changed letter inside a string, so accepted
        // input is no failure. At least one round has to be refused, though.
        EXPECT_LT(read, kRounds);
    }
}

class Sink : public XMLParserDelegate
{
public:
    int events = 0;
    void parserDidStartElement(XMLParser&, const std::string&, const std::string&, const std::string&,
                               const Dictionary&) override
    {
        ++events;
    }
    void parserFoundCharacters(XMLParser&, const std::string&) override { ++events; }
    // A reported error must carry a nonzero code, however the input was damaged.
    void parserParseErrorOccurred(XMLParser&, const Error& e) override { EXPECT_NE(e.code, 0); }
};

TEST(OutsideDataTest, XMLParserReportsDamageAsErrors)
{
    const std::string good = "<?xml version=\"1.0\"?><map w=\"10\"><tileset firstgid=\"1\" source=\"a.tsx\"/>"
                             "<layer name=\"L\"><data encoding=\"base64\">AAAA&amp;</data></layer></map>";
    std::mt19937 rng(3);
    for (int i = 0; i < kRounds; ++i)
    {
        // Declared before the parser, so the delegate is destroyed after the parser that was given
        // its address.
        Sink sink;
        Ref<XMLParser> p = XMLParser::parserWithData(Data::fromString(mutate(good, rng)));
        p->setDelegate(&sink);
        const bool ok = p->parse();
        // The return value and the stored error must agree: success means no error, and failure
        // always leaves one to read.
        EXPECT_EQ(ok, !p->parserError().has_value());
    }
}

TEST(OutsideDataTest, TextReadersTakeAnyBytes)
{
    const DateFormatter http("ccc',' dd LLL yyyy HH:mm:ss ZZ");
    // The last sample holds a two-byte and a four-byte UTF-8 sequence, so edits can split either
    // one. The four-byte character needs two UTF-16 units.
    const std::string samples[] = {"Fri, 05 Nov 2010 12:34:56 +0000", "{{1,2},{3,4}}", "a%20b%C3%A9",
                                   "caf\xC3\xA9 \xF0\x9D\x84\x9E"};
    std::mt19937 rng(4);
    for (int i = 0; i < kRounds; ++i)
    {
        // Each sample goes through all the readers, not just the one it was written for. Most
        // results are thrown away, because returning at all is what is being tested.
        for (const std::string& s : samples)
        {
            const std::string m = mutate(s, rng);
            (void)http.dateFromString(m);
            (void)rectFromString(m);
            (void)removingPercentEscapes(m);
            (void)formDecode(m);
            (void)addingPercentEscapes(m);
            (void)substringWithRange(m, {rng() % 8, rng() % 8});
            (void)compareNumeric(m, s);
            (void)lastPathComponent(m);
            (void)stringByDeletingPathExtension(m);
            // The length is often not a multiple of 2 or 4, so the wide encodings also meet an
            // incomplete last unit.
            for (Encoding e : {Encoding::UTF8, Encoding::UTF16, Encoding::UTF32LittleEndian, Encoding::ASCII})
                (void)stringFromBytes(m.data(), m.size(), e);
            // Counting and converting must treat malformed bytes alike, or offsets based on the
            // count would not fit the converted text.
            EXPECT_EQ(utf16Length(m), toUTF16(m).size());
        }
    }
}

} // namespace
