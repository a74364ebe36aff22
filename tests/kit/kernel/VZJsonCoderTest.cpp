#include "kit/kernel/VZJsonCoder.h"

#include "KernelTestSupport.h"

#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace
{

using platform::Array;
using platform::Dictionary;
using platform::Value;

TEST(VZJsonCoder, PlainValuesRoundTrip)
{
    const Value cases[] = {
        Value(),
        Value(true),
        Value(false),
        Value(0),
        Value(-9007199254740993LL),
        Value(0.1),
        Value(-1.5e300),
        Value(2.0),
        Value(""),
        Value("quote \" backslash \\ slash / tab \t nul " + std::string(1, '\0') +
              " \xE2\x82\xAC \xF0\x9F\x98\x80"),
        Value(Array{Value(1), Value("a"), Value(Array{}), Value(Dictionary{})}),
        Value(Dictionary{{"z", Value(1)},
                         {"a", Value(Dictionary{{"inner", Value(Array{Value(), Value(false)})}})}}),
    };
    for (const Value& v : cases)
    {
        auto text = VZJsonCoder::encodeObject(v);
        ASSERT_TRUE(text);
        auto back = VZJsonCoder::decodeJsonValue(*text);
        ASSERT_TRUE(back) << *text;
        EXPECT_EQ(*back, v) << *text;
        // Encoding again gives the same text (key order kept).
        EXPECT_EQ(VZJsonCoder::encodeObject(*back), text);
    }
    EXPECT_EQ(VZJsonCoder::encodeObject(Value(Dictionary{{"b", Value(1)}, {"a", Value(2)}})),
              "{\"b\":1,\"a\":2}");
}

TEST(VZJsonCoder, RefusesWhatHasNoJsonForm)
{
    platform::LogCapture log;
    EXPECT_FALSE(VZJsonCoder::encodeObject(Value(platform::Data::fromString("x"))));
    EXPECT_FALSE(VZJsonCoder::encodeObject(Value(std::nan(""))));
    EXPECT_FALSE(VZJsonCoder::encodeObject(Value(std::string("\xFF"))));
    EXPECT_FALSE(VZJsonCoder::encodeObject(platform::make<platform::Object>()));
    EXPECT_TRUE(log.contains("VZJsonCoder: cannot encode"));
}

std::string unhex(const std::string& hex)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// The y_ and n_ cases of an independent JSON parsing test suite.
TEST(VZJsonCoder, AcceptsAndRefusesTheTestSuiteCases)
{
    std::ifstream in(kerneltest::fixture("json-test-suite.tsv"));
    ASSERT_TRUE(in);
    std::string line;
    int accepted = 0, refused = 0;
    platform::LogCapture quiet;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        auto tab = line.find('\t');
        std::string name = line.substr(0, tab);
        std::string input = unhex(line.substr(tab + 1));
        auto value = VZJsonCoder::decodeJsonValue(input);
        if (name[0] == 'y')
        {
            EXPECT_TRUE(value) << name << ": " << input.substr(0, 80);
            ++accepted;
        }
        else if (name[0] == 'n')
        {
            EXPECT_FALSE(value) << name << ": " << input.substr(0, 80);
            ++refused;
        }
    }
    EXPECT_GT(accepted, 90);
    EXPECT_GT(refused, 180);
}

TEST(VZJsonCoder, RefusesDeepNestingAndExtraInput)
{
    std::string error;
    platform::LogCapture log;
    std::string deep(VZJsonCoder::kMaxDepth + 1, '[');
    deep += std::string(VZJsonCoder::kMaxDepth + 1, ']');
    EXPECT_FALSE(VZJsonCoder::decodeJsonValue(deep, &error));
    EXPECT_NE(error.find("nested deeper than"), std::string::npos) << error;

    std::string atLimit(VZJsonCoder::kMaxDepth, '[');
    atLimit += std::string(VZJsonCoder::kMaxDepth, ']');
    EXPECT_TRUE(VZJsonCoder::decodeJsonValue(atLimit));

    const char* bad[] = {"", " ", "{} {}", "[1,]", "{\"a\":1,}", "// c\n1", "nul", "[1] x"};
    for (const char* text : bad)
    {
        error.clear();
        EXPECT_FALSE(VZJsonCoder::decodeJson(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    std::string many = "[";
    for (std::size_t i = 0; i < VZJsonCoder::kMaxValues; ++i)
        many += "0,";
    many += "0]";
    EXPECT_FALSE(VZJsonCoder::decodeJsonValue(many, &error));
    EXPECT_NE(error.find("more than 1000000 values"), std::string::npos) << error;

    std::string big(VZJsonCoder::kMaxBytes + 1, ' ');
    EXPECT_FALSE(VZJsonCoder::decodeJsonValue(big, &error));
    EXPECT_NE(error.find("exceeds the limit"), std::string::npos);
}

// A class that codes itself in the class-name form.
class ServerException : public platform::Object, public VZJsonCodable
{
public:
    std::string className, message;
    platform::Ref<ServerException> cause;
    void setClassName(const std::string& v) { className = v; }
    void setMessage(std::string v) { message = std::move(v); }
    void setCause(platform::Ref<ServerException> v) { cause = std::move(v); }
    std::string classNameForJsonCoding() const override { return "exception"; }
    void encodeWithJsonCoder(VZJsonCoder& coder) const override
    {
        coder.encodeObject(Value(className), "class");
        coder.encodeObject(Value(message), "message");
        if (cause)
            coder.encodeObject(platform::Ref<platform::Object>(cause), "cause");
    }
};

TEST(VZJsonCoder, RegisteredClassesByClassNameKey)
{
    const VZClass* cls = vz::ClassRegistry::shared().define<ServerException>("VZServerException");
    VZJsonValueMap values{{"class", VZJsonObjectValue::valueWithSelector(&ServerException::setClassName)},
                          {"message", VZJsonObjectValue::valueWithSelector(&ServerException::setMessage)},
                          {"cause", VZJsonObjectValue::valueWithSelector(&ServerException::setCause)}};
    VZJsonCoder::registerClass(cls, "exception", values);

    auto decoded =
        VZJsonCoder::decodeJson(R"({"exception":{"class":"StaleObjectError","message":"gone","extra":5,)"
                                R"("cause":{"exception":{"class":"SSLFailure","message":"m2"}}}})");
    auto e = platform::ref_cast<ServerException>(decoded);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->className, "StaleObjectError");
    EXPECT_EQ(e->message, "gone");
    ASSERT_TRUE(e->cause);
    EXPECT_EQ(e->cause->className, "SSLFailure");

    // Encoding writes the class name holding the fields, and decodes back to an equal object.
    auto text = VZJsonCoder::encodeObject(platform::Ref<platform::Object>(e));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, R"({"exception":{"class":"StaleObjectError","message":"gone",)"
                     R"("cause":{"exception":{"class":"SSLFailure","message":"m2"}}}})");

    // Plain JSON (and unregistered names) stay plain values, both through decodeJson and decodeJsonValue.
    auto plain = platform::ref_cast<vz::ValueObject>(VZJsonCoder::decodeJson(R"({"other":{"a":1}})"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->value()["other"]["a"].intValue(), 1);
    auto asValue = VZJsonCoder::decodeJsonValue(R"({"exception":{"class":"X"}})");
    ASSERT_TRUE(asValue);
    EXPECT_EQ((*asValue)["exception"]["class"].stringValue(), "X");
    // A registered name with a non-object body is not an instance.
    EXPECT_TRUE(platform::ref_cast<vz::ValueObject>(VZJsonCoder::decodeJson(R"({"exception":3})")));
}

} // namespace
