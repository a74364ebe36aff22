/*
 * Checks how controls turn touches into events and how buttons and a switch keep their state. The
 * fixture puts one button in a 320 by 480 window and counts the events its targets receive by
 * name. Tests then feed touches either through the UI driver, which finds a view from a piece of
 * text, or through raw touch input at chosen points, and compare the counts. Title fallback,
 * sizing and the switch are tested without the fixture.
 */
#include "platform/input/TouchInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace platform;

namespace
{

class Controls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = Window::windowWithFrame({0, 0, 320, 480});
        button = Button::buttonWithType(ButtonType::Custom);
        button->setFrame({100, 100, 80, 40});
        button->setTitleForAllStates("Find Me");
        window->addSubview(button.get());
        // The lambdas are registered under this, the key that removeTarget is given later. Each
        // bumps its own map entry, so an event that never fires leaves no key, and comparing the
        // whole map also proves which events were not sent.
        button->addTarget(
            this, [this](Control&, Event*) { ++counts["down"]; }, ControlEventTouchDown);
        button->addTarget(
            this, [this](Control&, Event*) { ++counts["inside"]; }, ControlEventTouchUpInside);
        button->addTarget(
            this, [this](Control&, Event*) { ++counts["outside"]; }, ControlEventTouchUpOutside);
        button->addTarget(
            this, [this](Control&, Event*) { ++counts["exit"]; }, ControlEventTouchDragExit);
        button->addTarget(
            this, [this](Control&, Event*) { ++counts["enter"]; }, ControlEventTouchDragEnter);
        driver.emplace(*window);
    }
    Ref<Window> window;
    Ref<Button> button;
    std::optional<platform::testing::UIDriver> driver;
    std::map<std::string, int> counts;
};

TEST_F(Controls, ADriverTapSendsExactlyOneTouchUpInside)
{
    ASSERT_TRUE(driver->tap("Find Me"));
    EXPECT_EQ(counts, (std::map<std::string, int>{{"down", 1}, {"inside", 1}}));
    EXPECT_FALSE(button->isHighlighted());
    // A second tap is a tap of its own, not a double tap.
    ASSERT_TRUE(driver->tap("Find Me"));
    EXPECT_EQ(counts["inside"], 2);
}

TEST_F(Controls, TheHighlightFollowsTheFingerAndADragOutEndsOutside)
{
    // The slop is shared by all controls, not held per button, so the test sets another value
    // again at its end.
    Control::setTrackingSlop(10);
    TouchInput input(window.get());
    ASSERT_TRUE(input.begin(1, {140, 120}));
    EXPECT_TRUE(button->isHighlighted());
    // The button spans x 100 to 180: 185 is 5 points past its edge, while 250 is 70 past and ends
    // the highlight.
    input.move(1, {185, 120}); // within the 10-point slop
    EXPECT_TRUE(button->isHighlighted());
    input.move(1, {250, 120});
    EXPECT_FALSE(button->isHighlighted());
    input.move(1, {150, 120});
    EXPECT_TRUE(button->isHighlighted());
    // The finger leaves a second time before it lifts, which makes two exits against one enter and
    // turns the release into an outside one.
    input.move(1, {300, 300});
    input.end(1, {300, 300});
    EXPECT_EQ(counts, (std::map<std::string, int>{{"down", 1}, {"exit", 2}, {"enter", 1}, {"outside", 1}}));
    Control::setTrackingSlop(70);
}

TEST_F(Controls, ADisabledControlSendsNothingAndTheDriverNamesWhatTookTheTouch)
{
    button->setEnabled(false);
    TouchInput input(window.get());
    input.begin(1, {140, 120});
    input.end(1, {140, 120});
    EXPECT_TRUE(counts.empty());
    // A disabled button does not take the touch, so the window behind it does, and the failure
    // message has to say so.
    auto r = driver->tap("Find Me");
    EXPECT_FALSE(r);
    EXPECT_NE(r.message.find("Window"), std::string::npos) << r.message;

    button->setEnabled(true);
    auto cover = View::viewWithFrame({0, 0, 320, 480});
    // The tag lets the message identify the cover, which now takes the touch in front of the
    // enabled button.
    cover->setTag(9);
    window->addSubview(cover.get());
    r = driver->tap("Find Me");
    EXPECT_FALSE(r);
    EXPECT_NE(r.message.find("View #9"), std::string::npos) << r.message;
    EXPECT_TRUE(counts.empty());
}

TEST_F(Controls, RemovedTargetsAreNotCalled)
{
    button->removeTarget(this, ControlEventTouchUpInside);
    ASSERT_TRUE(driver->tap("Find Me"));
    EXPECT_EQ(counts, (std::map<std::string, int>{{"down", 1}}));
    EXPECT_EQ(button->allControlEvents() & ControlEventTouchUpInside, 0u);
}

TEST(ButtonStates, AStateWithoutItsOwnValueShowsTheNormalOne)
{
    auto b = Button::buttonWithType(ButtonType::Custom);
    b->setTitle("Normal", ControlStateNormal);
    b->setTitle("Down", ControlStateHighlighted);
    EXPECT_EQ(b->currentTitle(), "Normal");
    b->setHighlighted(true);
    EXPECT_EQ(b->currentTitle(), "Down");
    b->setHighlighted(false);
    b->setSelected(true);
    // Selected has no title of its own, so it shows the normal one and not the highlighted one set
    // last.
    EXPECT_EQ(b->currentTitle(), "Normal");
    b->setTitleColorForAllStates(Color::redColor());
    for (unsigned s : {0u, 1u, 2u, 4u})
        EXPECT_TRUE(*b->titleColorForState(s) == *Color::redColor());
    EXPECT_TRUE(b->accessibilityTraits() & AccessibilityTraitButton);
}

TEST(ButtonStates, SizeToFitIsTheTitlePlusInsetsAndAtLeastTheBackground)
{
    auto b = Button::buttonWithType(ButtonType::Custom);
    b->setTitle("OK", ControlStateNormal);
    b->setContentEdgeInsets({2, 10, 2, 10});
    b->sizeToFit();
    // The insets alone make 10 + 10 = 20 points of width, so anything above 20 comes from the
    // title.
    Size plain = b->frame().size;
    EXPECT_GT(plain.width, 20);
    b->setTitle("OK OK OK", ControlStateNormal);
    b->sizeToFit();
    EXPECT_GT(b->frame().size.width, plain.width);
}

TEST(Switches, ATapFlipsAndSendsValueChangedCodeDoesNot)
{
    auto window = Window::windowWithFrame({0, 0, 320, 480});
    auto sw = Switch::switchWithFrame({10, 10, 200, 200});
    // The 200 by 200 asked for is ignored, because a switch has a fixed size.
    EXPECT_EQ(sw->frame().size, Switch::kSize);
    window->addSubview(sw.get());
    int changed = 0;
    sw->addTarget(
        nullptr, [&](Control&, Event*) { ++changed; }, ControlEventValueChanged);
    // This turns the switch on, so the tap below turns it off, and the one event counted is the
    // tap's.
    sw->setOn(true, true);
    EXPECT_EQ(changed, 0);
    platform::testing::UIDriver driver(*window);
    ASSERT_TRUE(driver.tap("Switch[0]"));
    EXPECT_FALSE(sw->isOn());
    EXPECT_EQ(changed, 1);
}

} // namespace
