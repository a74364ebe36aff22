/*
 * Exercises the kit's text entry views in a 320 by 480 window with a virtual clock. The fixture
 * answers the kit's questions about the screen as a small portrait device, and withdraws those
 * answers once the keyboard has gone. The tests that involve focus advance the driver so that
 * keyboard slides and resizes can end before anything is measured. The others set a text, size,
 * offset or inset and read the resulting geometry at once.
 */
#include "kit/ui/VZTextFields.h"
#include "kit/ui/VZUIContext.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"

#include <gtest/gtest.h>

#include <optional>

using namespace platform;

namespace
{

class KitTextFields : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vz::ui::FacadeAnswers a;
        a.isLargeScreen = [] { return false; };
        a.isInLandscapeMode = [] { return false; };
        a.dashboardBounds = [] { return Rect{0, 0, 320, 480}; };
        vz::ui::setFacadeAnswers(a);
        window = Window::windowWithFrame({0, 0, 320, 480});
        driver.emplace(*window);
    }
    void TearDown() override
    {
        // Focus is given up and the clock advanced while the facade answers are still in place, so
        // the keyboard's hiding does not run into the next test.
        if (View* r = window->firstResponder())
            r->resignFirstResponder();
        driver->advance(1);
        vz::ui::setFacadeAnswers({});
    }
    // Members are destroyed in reverse order: the driver goes before the window it refers to, and
    // the clock goes last.
    ScopedVirtualClock clock;
    Ref<Window> window;
    std::optional<platform::testing::UIDriver> driver;
};

TEST_F(KitTextFields, AFieldUpToTwoLevelsBelowAScrollViewShrinksItOnceAboveTheKeyboard)
{
    struct Case
    {
        int levels; // views between the scroll view and the field
        float height;
    };
    // 480 - 216 (keyboard) - 20 (the scroll view's top) = 244.
    for (const Case& c : std::vector<Case>{{0, 244}, {1, 244}, {2, 400}})
    {
        SCOPED_TRACE(c.levels);
        auto scroll = ScrollView::scrollViewWithFrame({0, 20, 320, 400});
        scroll->setContentSize({320, 1000});
        window->addSubview(scroll.get());
        View* parent = scroll.get();
        std::vector<Ref<View>> keep;
        for (int i = 0; i < c.levels; ++i)
        {
            keep.push_back(View::viewWithFrame({0, 0, 320, 1000}));
            parent->addSubview(keep.back().get());
            parent = keep.back().get();
        }
        // The field lies at 600 in the content, below the 400 points that the scroll view shows.
        auto field = VZDefaultTextField::fieldWithFrame({10, 600, 300, 31});
        field->setManageScrollViewOnFocus(true);
        parent->addSubview(field.get());
        ASSERT_TRUE(field->becomeFirstResponder());
        // The first step ends the keyboard's slide, the second gives the scroll view's own resize
        // time to end.
        driver->advance(Keyboard::kSlideDuration);
        driver->advance(0.3);
        EXPECT_EQ(scroll->frame().size.height, c.height);
        // A second did-show without a hide resizes nothing more.
        NotificationCenter::defaultCenter().postNotificationName(
            KeyboardDidShowNotification, nullptr,
            Dictionary{{KeyboardBoundsUserInfoKey, Array{0, 0, 320, 300}}});
        driver->advance(0.3);
        // Had the 300 point keyboard been applied, the height would be 480 - 300 - 20 = 160.
        EXPECT_EQ(scroll->frame().size.height, c.height);
        field->resignFirstResponder();
        driver->advance(Keyboard::kSlideDuration);
        driver->advance(0.3);
        // Hiding the keyboard restores the full height. With two views in between it had not
        // changed in the first place.
        EXPECT_EQ(scroll->frame().size.height, 400);
        scroll->removeFromSuperview();
    }
}

TEST_F(KitTextFields, FlagsMakeTheIntermediateDelegateOnlyWhenSetToYes)
{
    auto field = VZDefaultTextField::fieldWithFrame({10, 10, 300, 31});
    field->setCloseKeyboardOnReturn(false);
    // Setting NO to a flag that is already off must not create the delegate, and the getter has to
    // cope without one.
    EXPECT_EQ(field->intermediateDelegate(), nullptr);
    EXPECT_FALSE(field->closeKeyboardOnReturn());
    field->setCloseKeyboardOnReturn(true);
    ASSERT_NE(field->intermediateDelegate(), nullptr);
    EXPECT_EQ(field->delegate(), field->intermediateDelegate());
    window->addSubview(field.get());
    ASSERT_TRUE(field->becomeFirstResponder());
    // Return reaches the intermediate delegate, which gives up the field's focus.
    ASSERT_TRUE(driver->pressReturn());
    EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(KitTextFields, TheGrowingEntryStaysBetweenItsLineLimits)
{
    auto entry = VZExpandableSinglelineTextField::fieldWithFrame({0, 0, 200, 30});
    entry->minLines = 1;
    // The limits are set before awakeFromNib, in the order in which a nib would deliver them.
    entry->maxLines = 3;
    entry->awakeFromNib();
    const float line = entry->lineHeight();
    // With a line height of 0 the checks below would compare 7 with 7 and prove nothing.
    ASSERT_GT(line, 0);
    entry->setText("");
    // Empty text still takes one line. The 7 is a fixed addition that does not grow with the
    // lines.
    EXPECT_FLOAT_EQ(entry->frame().size.height, line + 7);
    entry->setText(std::string(2000, 'W'));
    EXPECT_FLOAT_EQ(entry->frame().size.height, 3 * line + 7);
    // The inner view's content size snaps to whole lines; its insets are fixed.
    entry->internalTextView()->setContentSize({200, line * 2.5f});
    // 2.5 lines become 2, so a partial line is dropped and not rounded up.
    EXPECT_FLOAT_EQ(entry->internalTextView()->contentSize().height, 2 * line);
    entry->internalTextView()->setContentInset({20, 20, 20, 20});
    EXPECT_EQ(entry->internalTextView()->contentInset(), (EdgeInsetsF{3, 0, 3, 0}));
}

TEST_F(KitTextFields, TheMultilineBorderStaysStillWhileTheTextScrolls)
{
    auto field = VZMultilineTextField::fieldWithFrame({0, 0, 200, 60});
    field->awakeFromNib();
    field->setContentOffset({0.6f, 12.7f});
    // The border follows the offset with its fraction cut off: 12.7 gives 12 and 0.6 gives 0.
    EXPECT_EQ(field->backgroundTextField()->frame().origin, (Point{0, 12}));
    field->setContentInset({9, 1, 2, 3});
    // The top inset asked for, 9, comes back as 4, while the other three are kept.
    EXPECT_EQ(field->contentInset(), (EdgeInsetsF{4, 1, 2, 3}));
}

TEST_F(KitTextFields, TheFramedTextViewKeepsItsFrameImageJustBelowIt)
{
    auto parent = View::viewWithFrame({0, 0, 320, 480});
    // This sibling makes the position count: the image belongs at index 1, directly under the text
    // view, and not at the bottom of the parent.
    auto other = View::viewWithFrame({});
    parent->addSubview(other.get());
    auto text = VZDefaultTextView::textViewWithFrame({10, 10, 200, 80});
    parent->addSubview(text.get());
    ImageView* bg = text->bgView();
    ASSERT_NE(bg, nullptr);
    // Two views were added by hand; the third is the frame image, which came along with the text
    // view.
    ASSERT_EQ(parent->subviews().size(), 3u);
    EXPECT_EQ(parent->subviews()[1].get(), bg);
    EXPECT_EQ(parent->subviews()[2].get(), text.get());
    text->setFrame({20, 30, 100, 40});
    EXPECT_EQ(bg->frame(), (Rect{20, 30, 100, 40}));
    // Removing the text view takes its image along, which leaves only the sibling.
    text->removeFromSuperview();
    EXPECT_EQ(parent->subviews().size(), 1u);
}

} // namespace
