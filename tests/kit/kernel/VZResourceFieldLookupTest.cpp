// Field lookup by element name in a resource's field map: names alike in length and in their first
// and last characters, a map grown well past its first table, repeated names (the first field of a
// name wins) and names that are not there.

#include "kit/kernel/VZResourceMaps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct Record : platform::Object
{
    std::string last;
    void set(const std::string& v) { last = v; }
};

// The first field of that name, found by going through the fields in order.
const VZFieldDescription* firstInOrder(const VZResourceDataMap& map, const std::string& name)
{
    for (const auto& field : map)
        if (field.elementName == name)
            return &field;
    return nullptr;
}

TEST(ResourceFieldLookup, FindsTheFirstFieldOfEachNameAsTheMapGrows)
{
    // Names of one length that start and end alike, a prefix of others, the empty name and
    // repeats; 60 fields take the table through several sizes.
    std::vector<std::string> names = {"a1b", "a2b", "a3b", "ab", "a", "", "user", "user", "users", "id"};
    for (int i = 0; i < 50; ++i)
        names.push_back("f" + std::to_string(i % 25) + "x");
    VZResourceDataMap map;
    std::vector<const VZFieldDescription*> before;
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        map.addField(names[i], &Record::set);
        // Every name added so far is found at its first field after each addition.
        for (std::size_t j = 0; j <= i; ++j)
        {
            ASSERT_EQ(map.getFieldDescription(names[j]), firstInOrder(map, names[j]))
                << "'" << names[j] << "' after " << i + 1 << " fields";
            ASSERT_EQ(map.getFieldDescription(names[j].c_str()), firstInOrder(map, names[j]))
                << "'" << names[j] << "' as the parser gives it, after " << i + 1 << " fields";
        }
    }
    ASSERT_EQ(map.size(), names.size());
    EXPECT_EQ(map.getFieldDescription("user"), &*(map.begin() + 6)) << "the first of a repeated name";
    for (const char* missing : {"a4b", "a1", "b", "use", "userz", "f25x", "f1", "ID"})
    {
        EXPECT_EQ(map.getFieldDescription(missing), nullptr) << missing;
        EXPECT_EQ(map.getFieldDescription(std::string_view(missing)), nullptr) << missing;
    }
}

TEST(ResourceFieldLookup, AnEmptyMapAndACopiedMapAnswerAlike)
{
    const VZResourceDataMap empty;
    EXPECT_EQ(empty.getFieldDescription(""), nullptr);
    EXPECT_EQ(empty.getFieldDescription("score"), nullptr);

    VZResourceDataMap map;
    VZFieldDescription byHand;
    byHand.elementName = "score";
    map.addFieldDescription(byHand);
    map.addField("name", &Record::set);
    const VZResourceDataMap copy = map;
    ASSERT_NE(copy.getFieldDescription("name"), nullptr);
    EXPECT_EQ(copy.getFieldDescription("name"), &*(copy.begin() + 1)) << "the copy's own field";
    EXPECT_EQ(copy.getFieldDescription("score"), &*copy.begin());
    Record r;
    copy.getFieldDescription("name")->textSetter(r, "Ada");
    EXPECT_EQ(r.last, "Ada");
}

} // namespace
