// A resource declared in one line: its class record, element name, discovered notification and
// fields come from the declaration, and one that describes no fields or notification has none.

#include "kit/services/VZResourceDeclaration.h"
#include "kit/services/VZFieldBinding.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// The class passes itself and its class name to the base template, which looks up the static
// members below by their names. Renaming one of them would cut it off from the base.
class DeclaredProbe : public vz::ResourceDeclaration<DeclaredProbe, "VZDeclaredProbe">
{
public:
    static constexpr const char* kResourceName = "declared_probe";
    static constexpr const char* kDiscoveredNotification = "declared_probe_discovered";
    // Fills the map with one entry per field, tying an element name to a member of the class.
    static void describeFields(VZResourceDataMap& m)
    {
        vz::bindField<DeclaredProbe>(m, "label", &DeclaredProbe::label);
        vz::bindField<DeclaredProbe>(m, "count", &DeclaredProbe::count);
    }
    std::string label;
    int count = 0;
};

// Declares the element name alone, to show what a class gets when it leaves out the notification
// and the fields.
class PlainProbe : public vz::ResourceDeclaration<PlainProbe, "VZPlainProbe">
{
public:
    static constexpr const char* kResourceName = "plain_probe";
};

TEST(ResourceDeclaration, TheDeclarationGivesTheRecordNameNotificationAndFields)
{
    const VZClass* record = DeclaredProbe::resourceClassRecord();
    ASSERT_TRUE(record);
    // A second call gives the same record, so records can be compared by address.
    EXPECT_EQ(record, DeclaredProbe::resourceClassRecord());
    EXPECT_EQ(record->name(), "VZDeclaredProbe");
    EXPECT_TRUE(record->isSubclassOf(VZResource::resourceClass()));

    auto probe = platform::make<DeclaredProbe>();
    // Everything is read through the base type, as code that knows only VZResource would read it.
    const VZResource& resource = *probe;
    EXPECT_EQ(resource.getResourceName(), "declared_probe");
    EXPECT_EQ(resource.getResourceDiscoveredNotification(), "declared_probe_discovered");
    const auto& map = resource.getDataMap();
    // The second object is a temporary that is gone after this line; the map belongs to the class,
    // so its address stays good.
    EXPECT_EQ(&map, &platform::make<DeclaredProbe>()->getDataMap()) << "built once for the class";
    ASSERT_EQ(map.size(), 2u);
    map.getFieldDescription("label")->textSetter(*probe, "x");
    // The setter takes the text of an element and converts it to the member's type: "3" becomes
    // the integer 3.
    map.getFieldDescription("count")->textSetter(*probe, "3");
    EXPECT_EQ(probe->label, "x");
    EXPECT_EQ(probe->count, 3);
}

TEST(ResourceDeclaration, WithoutFieldsOrNotificationItHasTheResourceDefaults)
{
    auto probe = platform::make<PlainProbe>();
    const VZResource& resource = *probe;
    EXPECT_EQ(resource.getResourceName(), "plain_probe");
    EXPECT_EQ(resource.getResourceDiscoveredNotification(), "");
    // Compared with the base class's own map and not with a fixed number, so the case still holds
    // if VZResource gains a field.
    EXPECT_EQ(resource.getDataMap().size(), platform::make<VZResource>()->getDataMap().size());
    EXPECT_EQ(PlainProbe::resourceClassRecord()->name(), "VZPlainProbe");
}

} // namespace
