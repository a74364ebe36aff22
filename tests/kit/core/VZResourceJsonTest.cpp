// Resources in JSON: the {"resource": {"id": ...}} form decodes to VZResource objects (registered
// when the program loads), ids of every kind of value, names that are not the resource form, the
// coder's nesting bound, and encoding read back by the decoder.

#include "ResourceTestTypes.h"

#include "kit/core/VZResource.h"
#include "kit/core/VZServerException.h"
#include "kit/kernel/VZJsonCoder.h"
#include "kit/kernel/VZValueObject.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{

using platform::Ref;

struct DecodeCase
{
    const char* json;
    bool isResource;
    std::optional<std::string> id;
};

TEST(VZResourceJson, DecodesTheResourceFormAndOnlyIt)
{
    // No registration call here: VZResource registers itself when the program loads.
    const DecodeCase cases[] = {
        {R"({"resource":{"id":"17"}})", true, "17"},
        {R"({"resource":{"id":""}})", true, ""},
        {R"({"resource":{"id":"a \"q\" \u00e9"}})", true, "a \"q\" \xc3\xa9"},
        {R"({"resource":{"id":42}})", true, "42"},
        {R"({"resource":{"id":-9007199254740993}})", true, "-9007199254740993"},
        {R"({"resource":{"id":"7","name":"x","nested":{"resource":{"id":"8"}}}})", true, "7"},
        // Missing or unusable ids leave the id unset; the object is still a resource.
        {R"({"resource":{}})", true, std::nullopt},
        {R"({"resource":{"id":null}})", true, std::nullopt},
        {R"({"resource":{"id":true}})", true, std::nullopt},
        {R"({"resource":{"id":1.5}})", true, std::nullopt},
        {R"({"resource":{"id":["1"]}})", true, std::nullopt},
        {R"({"resource":{"id":{"id":"1"}}})", true, std::nullopt},
        // Not the resource form: plain values.
        {R"({"resources":{"id":"1"}})", false, std::nullopt},
        {R"({"Resource":{"id":"1"}})", false, std::nullopt},
        {R"({"resource":"1"})", false, std::nullopt},
        {R"({"resource":["1"]})", false, std::nullopt},
        {R"({"resource":{"id":"1"},"other":1})", false, std::nullopt},
        {R"([{"resource":{"id":"1"}}])", false, std::nullopt},
    };
    for (const DecodeCase& c : cases)
    {
        SCOPED_TRACE(c.json);
        std::string error;
        auto decoded = VZJsonCoder::decodeJson(c.json, &error);
        ASSERT_TRUE(decoded) << error;
        auto resource = platform::ref_cast<VZResource>(decoded);
        EXPECT_EQ(static_cast<bool>(resource), c.isResource);
        if (!c.isResource)
        {
            EXPECT_TRUE(platform::ref_cast<vz::ValueObject>(decoded));
            continue;
        }
        if (!resource)
            continue;
        EXPECT_EQ(resource->hasResourceId(), c.id.has_value());
        EXPECT_EQ(resource->resourceId(), c.id.value_or(std::string()));
    }
}

TEST(VZResourceJson, EncodingIsReadBackToAnEqualResource)
{
    struct EncodeCase
    {
        std::optional<std::string> id;
        const char* json;
    };
    const EncodeCase cases[] = {
        {"17", R"({"resource":{"id":"17"}})"},
        {"", R"({"resource":{"id":""}})"},
        {"say \"hi\" \\ \n", R"({"resource":{"id":"say \"hi\" \\ \n"}})"},
        {std::nullopt, R"({"resource":{"id":null}})"},
    };
    for (const EncodeCase& c : cases)
    {
        SCOPED_TRACE(c.json);
        auto original = platform::make<VZResource>();
        ASSERT_TRUE(original->initWithId(c.id));
        auto text = VZJsonCoder::encodeObject(Ref<platform::Object>(original));
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, c.json);
        auto back = platform::ref_cast<VZResource>(VZJsonCoder::decodeJson(*text));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->hasResourceId(), c.id.has_value());
        EXPECT_EQ(back->resourceId(), c.id.value_or(std::string()));
    }

    // A subclass writes the same form (its id only), and reads back as a resource.
    auto score = platform::make<kittest::TestScore>();
    score->setResourceId("5");
    auto text = VZJsonCoder::encodeObject(Ref<platform::Object>(score));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, R"({"resource":{"id":"5"}})");
    auto back = platform::ref_cast<VZResource>(VZJsonCoder::decodeJson(*text));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->resourceId(), "5");
}

TEST(VZResourceJson, TheCodersNestingBoundHoldsForResources)
{
    // The resource form's two levels count towards the limit like any others.
    auto nested = [](int arrays)
    {
        return R"({"resource":{"id":"1","deep":)" + std::string(static_cast<std::size_t>(arrays), '[') +
               std::string(static_cast<std::size_t>(arrays), ']') + "}}";
    };
    const int atLimit = VZJsonCoder::kMaxDepth - 2;
    auto ok = platform::ref_cast<VZResource>(VZJsonCoder::decodeJson(nested(atLimit)));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->resourceId(), "1");

    std::string error;
    EXPECT_FALSE(VZJsonCoder::decodeJson(nested(atLimit + 1), &error));
    EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
}

TEST(VZResourceJson, RegisteringAgainRestoresDecodingAfterTheCoderWasCleared)
{
    VZJsonCoder::unregisterAll();
    EXPECT_FALSE(platform::ref_cast<VZResource>(VZJsonCoder::decodeJson(R"({"resource":{"id":"1"}})")));
    VZResource::registerForJsonCoding();
    VZResource::registerForJsonCoding();
    auto again = platform::ref_cast<VZResource>(VZJsonCoder::decodeJson(R"({"resource":{"id":"1"}})"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->resourceId(), "1");
    VZServerException::registerForJsonCoding();
}

} // namespace
