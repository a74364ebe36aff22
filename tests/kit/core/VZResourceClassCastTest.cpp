// Making the resource of a reply element by class: the object a class makes is taken as a resource
// only when it is one, however many resource and other classes were made before it on the thread,
// and a subclass of a resource fills its fields like any other.

#include "kit/core/VZResource.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace
{

class Labelled : public VZResource
{
public:
    const VZResourceDataMap& getDataMap() const override
    {
        static const VZResourceDataMap map = []
        {
            VZResourceDataMap m;
            m.addField("label", &Labelled::setLabel);
            return m;
        }();
        return map;
    }
    void setLabel(const std::string& v) { label = v; }
    std::string label;
};

template <int N> class Kind : public Labelled
{
};

class SubKind : public Kind<0>
{
};

// An object that is no resource.
struct Plain : platform::Object
{
};

template <class T> VZClass classOf(const char* name)
{
    return VZClass(name, typeid(T), [] { return platform::Ref<platform::Object>(platform::make<T>()); });
}

TEST(ResourceClassCast, EachMadeObjectIsAResourceOnlyWhenItIsOne)
{
    const std::vector<std::pair<VZClass, bool>> classes = {
        {classOf<Kind<0>>("K0"), true},  {classOf<Plain>("Plain"), false},
        {classOf<Kind<1>>("K1"), true},  {classOf<Kind<2>>("K2"), true},
        {classOf<Kind<3>>("K3"), true},  {classOf<Kind<4>>("K4"), true},
        {classOf<SubKind>("Sub"), true}, {VZClass("None", typeid(void), nullptr), false}};
    const VZResourceNameMap names;
    // Three rounds: the first meets every class afresh, the later ones after the others.
    for (int round = 0; round < 3; ++round)
        for (const auto& [cls, isResource] : classes)
        {
            auto doc =
                VZXmlDocument::xmlDocumentWithString("<r><id>7</id><label>L" + cls.name() + "</label></r>");
            ASSERT_TRUE(doc);
            auto resource = VZResource::buildIdentifiedResource(*doc->root(), &cls, names);
            ASSERT_EQ(static_cast<bool>(resource), isResource) << cls.name() << " in round " << round;
            if (!resource)
                continue;
            const VZResource& made = *resource;
            EXPECT_EQ(std::type_index(typeid(made)), cls.type()) << cls.name();
            EXPECT_EQ(resource->resourceId(), "7") << cls.name();
            auto* labelled = dynamic_cast<Labelled*>(resource.get());
            ASSERT_NE(labelled, nullptr);
            EXPECT_EQ(labelled->label, "L" + cls.name()) << "its fields filled";
        }
}

} // namespace
