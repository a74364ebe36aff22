// Typed field bindings: the converter a member's type chooses reads the element's text as the
// hand-written setters did, a written-back field gives its member as text again, and a read-only
// one has no getter.

#include "kit/services/VZFieldBinding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace
{

struct Fields
{
    std::string text;
};

class Sample : public platform::Object, public Fields
{
public:
    bool flag = false;
    int count = 0;
    std::int64_t big = 0;
    std::uint32_t counted = 0;
    double ratio = 0;
    std::optional<platform::Date> at;
};

VZResourceDataMap sampleMap()
{
    VZResourceDataMap m;
    vz::bindField<Sample>(m, "text", &Fields::text, vz::Field::writtenBack);
    vz::bindField<Sample>(m, "flag", &Sample::flag, vz::Field::writtenBack);
    vz::bindField<Sample>(m, "count", &Sample::count, vz::Field::writtenBack);
    vz::bindField<Sample>(m, "big", &Sample::big, vz::Field::writtenBack);
    vz::bindField<Sample>(m, "counted", &Sample::counted, vz::Field::writtenBack);
    vz::bindField<Sample>(m, "ratio", &Sample::ratio, vz::Field::writtenBack);
    vz::bindField<Sample>(m, "at", &Sample::at, vz::Field::writtenBack);
    vz::bindField<Sample>(m, "count_only_read", &Sample::count);
    return m;
}

TEST(FieldBinding, EachMemberTypeReadsAndWritesItsTextAsTheSettersDid)
{
    const auto map = sampleMap();
    struct Case
    {
        const char* element;
        const char* text;
        const char* writtenAs; // what the getter gives after reading `text`
    };
    const Case cases[] = {
        {"text", "a <b> & c", "a <b> & c"},
        {"text", "", ""},
        {"flag", "true", "true"},
        {"flag", "1", "true"},
        {"flag", "false", "false"},
        {"flag", "", "false"},
        {"count", "42", "42"},
        {"count", "-7", "-7"},
        {"count", "not a number", "0"},
        {"big", "9007199254740993", "9007199254740993"},
        {"counted", "4294967297", "1"}, // a 64-bit reading cut to 32 bits
        {"ratio", "0.5", "0.5"},
        {"at", "2010-05-01T00:00:00Z", "2010-05-01T00:00:00Z"},
        {"at", "yesterday", ""},
        {"at", "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.element) + " = \"" + c.text + "\"");
        auto sample = platform::make<Sample>();
        const auto* field = map.getFieldDescription(c.element);
        ASSERT_TRUE(field);
        ASSERT_TRUE(field->textSetter && field->textGetter);
        field->textSetter(*sample, c.text);
        EXPECT_EQ(field->textGetter(*sample), c.writtenAs);
    }
}

TEST(FieldBinding, AReadOnlyFieldHasNoGetterAndOtherObjectsAreLeftAlone)
{
    const auto map = sampleMap();
    const auto* readOnly = map.getFieldDescription("count_only_read");
    ASSERT_TRUE(readOnly);
    EXPECT_FALSE(readOnly->hasGetter());
    auto sample = platform::make<Sample>();
    readOnly->textSetter(*sample, "12");
    EXPECT_EQ(sample->count, 12);

    // Another class's object is not written to, and reads as nothing.
    auto other = platform::make<platform::Object>();
    map.getFieldDescription("count")->textSetter(*other, "12");
    EXPECT_EQ(map.getFieldDescription("count")->textGetter(*other), "");
}

} // namespace
