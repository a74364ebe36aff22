/*
 * Checks three parts of the kernel: setting properties by name through registered classes, the
 * ordered maps from resource names to types and setters, and a repeating timer that does not
 * retain its target. The first two tests register the same C++ types under different names in one
 * shared registry, so the names must stay distinct. Property and field setters are observed
 * through plain members of small test objects. The timer test drives a virtual clock and the
 * current run loop by hand.
 */
#include "kit/kernel/VZClass.h"
#include "kit/kernel/VZResourceMaps.h"
#include "kit/kernel/VZTimerHeartbeat.h"

#include "platform/foundation/Clock.h"

#include <gtest/gtest.h>

namespace
{

struct Control : platform::Object
{
    bool hidden = false;
    bool enabled = true;
    void setHidden(bool v) { hidden = v; }
    void setEnabled(bool v) { enabled = v; }
};
struct Switch : Control
{
    bool on = false;
    std::string label;
    platform::Ref<Switch> child;
    VZObjectList list;
    void setOn(bool v) { on = v; }
    void setLabel(const std::string& v) { label = v; }
    void setChild(platform::Ref<Switch> v) { child = std::move(v); }
    void setList(const VZObjectList& v) { list = v; }
};
struct LabelledSwitch : Switch
{
};

// With one value, trySet offers it to the first key and then to the second; with two values, each
// key has its own. The result tells whether either key was answered.
TEST(TrySet, FirstKeyWhenAnsweredElseTheSecond)
{
    auto& registry = vz::ClassRegistry::shared();
    VZClass* control = registry.define<Control>("TestControl");
    control->addProperty("hidden", &Control::setHidden);
    control->addProperty("enabled", &Control::setEnabled);
    // Passing control as the parent is what lets a Switch answer "hidden" and "enabled", which are
    // registered on the parent alone.
    VZClass* sw = registry.define<Switch>("TestSwitch", control);
    sw->addProperty("on", &Switch::setOn);

    Switch s;
    EXPECT_TRUE(trySet(s, "on", "enabled", platform::Value(true)));
    EXPECT_TRUE(s.on);
    EXPECT_TRUE(s.enabled);
    Control c;
    // Control has no "on" property, so false goes to "enabled" and changes it from its initial
    // true.
    EXPECT_TRUE(trySet(c, "on", "enabled", platform::Value(false))) << "falls back to the second key";
    EXPECT_FALSE(c.enabled);
    // The first key is answered, so the second pair is not applied: hidden becomes true while
    // enabled keeps true instead of taking false.
    EXPECT_TRUE(trySet(s, "hidden", platform::Value(true), "enabled", platform::Value(false))) << "inherited";
    EXPECT_TRUE(s.hidden);
    EXPECT_TRUE(s.enabled);
    EXPECT_TRUE(trySet(c, "missing", platform::Value(true), "hidden", platform::Value("YES")));
    EXPECT_TRUE(c.hidden) << "text read as the platform reads booleans";
    EXPECT_FALSE(trySet(c, "missing", "other", platform::Value(true)));
    // A plain Object has no class defined here, so neither key finds a setter and the call reports
    // false.
    platform::Object unregistered;
    EXPECT_FALSE(trySet(unregistered, "on", "hidden", platform::Value(true)));

    EXPECT_EQ(registry.named("TestSwitch"), sw);
    EXPECT_TRUE(sw->isSubclassOf(control));
    EXPECT_FALSE(control->isSubclassOf(sw));
    // make() returns a general object; the cast shows that the instance created is really a
    // Switch.
    EXPECT_TRUE(platform::ref_cast<Switch>(sw->make()));
}

TEST(ResourceMaps, OrderedLookups)
{
    auto& registry = vz::ClassRegistry::shared();
    const VZClass* a = registry.define<Control>("MapA");
    const VZClass* b = registry.define<Switch>("MapB");
    VZResourceNameMap names;
    EXPECT_EQ(names.getTypeNamed("x"), nullptr);
    names.addResource("x", a);
    names.addResource("y", b);
    names.addResource("x", b);
    EXPECT_EQ(names.getTypeNamed("x"), a) << "the first pair wins";
    EXPECT_EQ(names.getTypeNamed("y"), b);

    VZResourceDataMap map;
    map.addField("hidden", &Switch::setLabel);
    map.addNestedResourceField("child", &Switch::setChild, b);
    map.addNestedResourceArrayField("list", &Switch::setList);
    // Adding a name again appends another entry instead of replacing the first, so iteration
    // yields four names in insertion order.
    map.addField("hidden", &Switch::setLabel);
    std::vector<std::string> order;
    for (const auto& f : map)
        order.push_back(f.elementName);
    EXPECT_EQ(order, (std::vector<std::string>{"hidden", "child", "list", "hidden"}));
    ASSERT_NE(map.getFieldDescription("child"), nullptr);
    EXPECT_TRUE(map.getFieldDescription("child")->isNested());
    EXPECT_TRUE(map.getFieldDescription("list")->isArray);
    // The map was given just a setter for this field, hence no getter.
    EXPECT_FALSE(map.getFieldDescription("hidden")->hasGetter());
    EXPECT_EQ(map.getFieldDescription("none"), nullptr);
    // The setters reach the object; a nested value of another kind arrives empty.
    Switch s;
    map.getFieldDescription("hidden")->textSetter(s, "text");
    EXPECT_EQ(s.label, "text");
    auto child = platform::make<Switch>();
    map.getFieldDescription("child")->objectSetter(s, child);
    EXPECT_EQ(s.child.get(), child.get());
    // A Control is not a Switch, so the setter receives an empty reference, which replaces the
    // child stored just before.
    map.getFieldDescription("child")->objectSetter(s, platform::make<Control>());
    EXPECT_FALSE(s.child);
    // The same object listed twice counts twice; the list does not merge duplicates.
    map.getFieldDescription("list")->arraySetter(s, VZObjectList{child, child});
    EXPECT_EQ(s.list.size(), 2u);
    // An object of a subclass takes the fields too; an object of another class is left alone.
    LabelledSwitch sub;
    map.getFieldDescription("hidden")->textSetter(sub, "sub");
    map.getFieldDescription("child")->objectSetter(sub, child);
    map.getFieldDescription("list")->arraySetter(sub, VZObjectList{child});
    EXPECT_EQ(sub.label, "sub");
    EXPECT_EQ(sub.child.get(), child.get());
    EXPECT_EQ(sub.list.size(), 1u);
    Control other;
    // The count is taken after s and sub have stored their references, so the check below compares
    // against this figure rather than a fixed number.
    const int held = child->retainCount();
    map.getFieldDescription("hidden")->textSetter(other, "ignored");
    map.getFieldDescription("child")->objectSetter(other, child);
    map.getFieldDescription("list")->arraySetter(other, VZObjectList{child});
    EXPECT_FALSE(other.hidden);
    EXPECT_EQ(child->retainCount(), held) << "nothing kept by an object the fields are not of";
}

struct Beat : platform::Object
{
    int ticks = 0;
    void tick() { ++ticks; }
};

TEST(VZTimerHeartbeatTest, RepeatsWithoutRetainingTheTarget)
{
    // Time moves only when the test advances this clock, so the intervals cost no real waiting.
    platform::ScopedVirtualClock clock;
    auto beat = platform::make<Beat>();
    // The timer takes a raw pointer. The count of 1 that follows is the local reference alone, so
    // the test must keep beat alive while the timer runs.
    auto timer = VZTimerHeartbeat::scheduledTimerWithInterval(2.0, beat.get(), &Beat::tick);
    EXPECT_EQ(beat->retainCount(), 1);
    auto& loop = platform::RunLoop::current();
    for (int i = 0; i < 3; ++i)
    {
        // Each step covers exactly one interval and is followed by a run loop pass that delivers
        // the tick: three steps of 2.0 give ticks == 3.
        clock->advance(2.0);
        loop.runMode(platform::kDefaultRunLoopMode, 0);
    }
    EXPECT_EQ(beat->ticks, 3);
    // After invalidation another full interval passes and the loop runs again, yet the count stays
    // at 3.
    timer->invalidate();
    clock->advance(2.0);
    loop.runMode(platform::kDefaultRunLoopMode, 0);
    EXPECT_EQ(beat->ticks, 3);
}

} // namespace
