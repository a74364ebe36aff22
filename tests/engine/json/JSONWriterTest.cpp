/*
 * Checks the JSON writer in two ways: against exact expected texts for single values, and by a
 * round trip of a larger sample. In the round trip the written text goes to a file, a Python
 * process parses it strictly and prints it again, and the project's own reader turns that output
 * back into a value. The result is compared with the sample after adjusting it for what JSON
 * cannot carry.
 */
#include "engine/json/GXJSONDeserializer.h"
#include "engine/json/GXJSONSerializer.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/Require.h"

#include "platform/foundation/Error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

namespace
{

using platform::Array;
using platform::Data;
using platform::Dictionary;
using platform::Value;

TEST(GXJSONWriter, WritesTheDocumentedForms)
{
    auto w = GXJSONSerializer::serializer();
    const std::pair<Value, std::string> cases[] = {
        {Value(), "null"},
        {Value(true), "true"},
        {Value(false), "false"},
        {Value(1), "1"},
        {Value(0.5), "0.5"},
        {Value(-3.0), "-3"},
        {Value(std::numeric_limits<double>::quiet_NaN()), "null"},
        {Value(std::numeric_limits<double>::infinity()), "null"},
        {Value(-std::numeric_limits<double>::infinity()), "null"},
        {Value("a\\b\"c/d\b\f\n\t"), "\"a\\\\b\\\"c\\/d\\b\\f\\n\\t\""},
        {Value("cr\r nul" + std::string(1, '\0') + " esc\x1B del\x7F"),
         "\"cr\\r nul\\u0000 esc\\u001B del\x7F\""},
        {Value("ls\xE2\x80\xA8ps\xE2\x80\xA9 \xC3\xA9"), "\"ls\\u2028ps\\u2029 \xC3\xA9\""},
        {Value(Data::fromString("bytes")), "\"bytes\""},
        {Value(Array{Value(1), Value(2), Value(1)}), "[1,2,1]"},
        {Value(Dictionary{{"b", Value(Array{})}, {"a", Value(Dictionary{})}}), "{\"b\":[],\"a\":{}}"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(w->serializeObject(value), text);

    try
    {
        (void)w->serializeObject(Value(platform::Date{1}));
        ADD_FAILURE() << "a date has no JSON form";
    }
    catch (const platform::Exception& e)
    {
        EXPECT_EQ(e.reason(), "Cannot serialize data of type 'NSDate'");
    }
}

// Builds a new value on each call, so the round trip can alter its expected copy. The NUL is
// appended as a separate string because a literal converted from a char pointer would end there.
Value sample()
{
    return Value(Dictionary{
        {"text", Value("quote \" slash / back \\ cr \r lf \n nul " + std::string(1, '\0') +
                       " ls \xE2\x80\xA8 emoji \xF0\x9F\x98\x80")},
        {"numbers", Value(Array{Value(0.1), Value(-1.5e300), Value(1e-300), Value(42), Value(-0.0)})},
        {"flags", Value(Array{Value(true), Value(false), Value()})},
        {"nested", Value(Dictionary{{"deep", Value(Array{Value(Dictionary{{"k", Value("v")}})})}})},
        {"nan", Value(std::nan(""))},
    });
}

// What the writer produces is JSON to an independent reader: Python's json module reads it (with
// no lenience: NaN and friends refused) and writes it back, and the text Python writes reads back
// here to the same values.
TEST(GXJSONWriter, OutputRoundTripsThroughPythonJson)
{
    if (!bdtest::requireTool("/usr/bin/python3"))
        return;
    const std::string text = GXJSONSerializer::serializer()->serializeObject(sample());
    const auto dir = std::filesystem::path(BD_BINARY_DIR) / "test-json-roundtrip";
    std::filesystem::create_directories(dir);
    const auto file = dir / "writer-output.json";
    {
        // The inner scope closes the stream, which flushes the text to disk before Python opens
        // the file.
        std::ofstream out(file, std::ios::binary);
        out << text;
    }
    const char* script = "import json,sys\n"
                         "def strict(c): raise ValueError(c)\n"
                         "v=json.loads(open(sys.argv[1],'rb').read().decode('utf-8'),parse_constant=strict)\n"
                         "assert v['nan'] is None and v['text'].endswith('\\U0001F600')\n"
                         "sys.stdout.write(json.dumps(v,ensure_ascii=True,allow_nan=False))\n";
    bdtest::ChildProcess python({"/usr/bin/python3", "-c", script, file.string()});
    ASSERT_TRUE(python.running());
    const std::string back = python.readAll();
    ASSERT_EQ(python.wait(), 0) << text;
    auto value = GXJSONDeserializer::deserializer()->deserialize(Data::fromString(back));
    ASSERT_TRUE(value) << back;

    Value expected = sample();
    expected.mutableDictionary().set("nan", Value());
    // Integers read back as doubles.
    Array numbers = expected["numbers"].array();
    // Index 3 is the integer 42 in the sample.
    numbers[3] = Value(42.0);
    expected.mutableDictionary().set("numbers", Value(numbers));
    EXPECT_EQ(*value, expected) << back;
    // And the writer's own text reads back the same.
    EXPECT_EQ(GXJSONDeserializer::deserializer()->deserialize(Data::fromString(text)), expected);
}

} // namespace
