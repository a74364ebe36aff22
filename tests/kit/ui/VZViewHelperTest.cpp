/*
 * Checks helpers that search view trees, chain return keys and measure content, then the kit's
 * page and navigation controllers. The helper tests build small trees by hand and need no window.
 * The controller test loads a page and reads its scroll view first, and only then puts the page
 * into a navigation controller on a window, where the bar, the close button and the title label
 * can be examined.
 */
#include "kit/ui/VZViewHelper.h"
#include "kit/ui/VZUIContext.h"
#include "kit/ui/VZViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace platform;

namespace
{

TEST(VZViewHelper, SearchesGoDepthFirstAndUpwards)
{
    auto root = View::viewWithFrame({0, 0, 100, 100});
    auto a = View::viewWithFrame({});
    auto a1 = View::viewWithFrame({});
    auto b = ScrollView::scrollViewWithFrame({});
    // Two views share tag 7. The deeper one hangs under the first child, so a depth-first search
    // finds it, while a search level by level would return the scroll view.
    a1->setTag(7);
    b->setTag(7);
    root->addSubview(a.get());
    a->addSubview(a1.get());
    root->addSubview(b.get());
    EXPECT_EQ(VZViewHelper::findViewByTag(root.get(), 7), a1.get());
    EXPECT_EQ(VZViewHelper::findViewByTag(root.get(), 8), nullptr);
    EXPECT_EQ(VZViewHelper::findFirstScrollView(root.get()), b.get());
    // The upward search looks at ancestors only; the scroll view in the neighbouring branch does
    // not count.
    EXPECT_EQ(VZViewHelper::findSuperviewOfType<ScrollView>(a1.get()), nullptr);
    // The search starts with the view itself, so a scroll view is its own answer.
    EXPECT_EQ(VZViewHelper::findSuperviewOfType<ScrollView>(b.get()), b.get());
}

TEST(VZViewHelper, ReturnKeysFollowTheTagsUntilOneIsMissing)
{
    struct Case
    {
        std::vector<bool> fields; // tag i+1: a text field (true) or a button
        std::vector<ReturnKeyType> keys;
    };
    // A field gets Next when a view with the following tag exists, even if that view is a button.
    // In the first case tag 3 is a button, so field 2 gets Next and no field gets Send.
    const std::vector<Case> cases = {
        {{true, true, false}, {ReturnKeyType::Next, ReturnKeyType::Next}},
        {{true, true}, {ReturnKeyType::Next, ReturnKeyType::Send}},
        {{true}, {ReturnKeyType::Send}},
    };
    for (const Case& c : cases)
    {
        auto root = View::viewWithFrame({});
        // Holds the text fields in tag order and skips the buttons, so keys lines up with the
        // expected list.
        std::vector<Ref<TextField>> fields;
        for (std::size_t i = 0; i < c.fields.size(); ++i)
        {
            Ref<View> v;
            if (c.fields[i])
            {
                fields.push_back(TextField::textFieldWithFrame({}));
                v = fields.back();
            }
            else
                v = Button::buttonWithType(ButtonType::Custom);
            v->setTag(int(i) + 1);
            root->addSubview(v.get());
        }
        VZViewHelper::setReturnKeyForAllTextFields(ReturnKeyType::Send, root.get());
        std::vector<ReturnKeyType> keys;
        for (auto& f : fields)
            keys.push_back(f->returnKeyType());
        EXPECT_EQ(keys, c.keys);
    }
}

TEST(VZViewHelper, TightSizeAndTheFontThatFits)
{
    auto root = View::viewWithFrame({0, 0, 10, 10});
    // Without subviews the tight size is zero; the root's own 10 by 10 does not count.
    EXPECT_EQ(VZViewHelper::sizeThatFitsTight(root.get()), (Size{0, 0}));
    EXPECT_EQ(VZViewHelper::sizeThatFitsTight(nullptr), (Size{0, 0}));
    auto a = View::viewWithFrame({10, 20, 30, 40});
    auto b = View::viewWithFrame({50, 5, 10, 10});
    root->addSubview(a.get());
    root->addSubview(b.get());
    // The far edges decide, and each comes from a different child: width 50 + 10 from b, height 20
    // + 40 from a.
    EXPECT_EQ(VZViewHelper::sizeThatFitsTight(root.get()), (Size{60, 60}));

    Ref<Font> font = Font::systemFontOfSize(14);
    const std::string never(400, 'W');
    // The text fits at no size between 20 and 12, so the smallest size is returned and not null.
    EXPECT_EQ(VZViewHelper::getFontToFitStringInSize(never, {50, 10}, *font, 20, 12)->pointSize(), 12);
    EXPECT_EQ(VZViewHelper::getFontToFitStringInSize("Hi", {300, 100}, *font, 20, 12)->pointSize(), 20);
    // A largest size below the smallest one, or sizes of zero, give no font at all.
    EXPECT_FALSE(VZViewHelper::getFontToFitStringInSize("Hi", {300, 100}, *font, 10, 12));
    EXPECT_FALSE(VZViewHelper::getFontToFitStringInSize("Hi", {300, 100}, *font, 0, 0));
}

TEST(VZViewController, TheFirstScrollViewGetsItsTightSizeAndTheNavigationItsColours)
{
    struct Page : VZViewController
    {
        void loadView() override
        {
            auto v = View::viewWithFrame({0, 0, 320, 416});
            auto scroll = ScrollView::scrollViewWithFrame({0, 0, 320, 416});
            scroll->addSubview(View::viewWithFrame({0, 0, 300, 500}).get());
            v->addSubview(scroll.get());
            setView(v);
        }
    };
    auto page = make<Page>();
    page->setTitle("Friends");
    // Asking for the view is what runs loadView, so the scroll view exists from here on.
    auto* scroll = dynamic_cast<ScrollView*>(page->view()->subviews()[0].get());
    ASSERT_NE(scroll, nullptr);
    // The content is 300 by 500, and the controller adds 10 to the height only.
    EXPECT_EQ(scroll->contentSize(), (Size{300, 510}));
    EXPECT_EQ(page->getLoadingScreenText(), "Downloading");

    auto nav = VZNavigationController::controllerWithRootViewController(page);
    auto window = Window::windowWithFrame({0, 0, 320, 480});
    window->setRootViewController(nav);
    EXPECT_EQ(nav->navigationBar()->barStyle(), BarStyle::Black);
    int closed = 0;
    // The action captures closed by reference and runs when sendAction is called below, not when
    // the button is added.
    VZNavigationController::addCloseButtonToViewController(page.get(), [&](BarButtonItem&) { ++closed; });
    ASSERT_NE(page->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_EQ(page->navigationItem()->rightBarButtonItem()->title(), "Cancel");
    page->navigationItem()->rightBarButtonItem()->sendAction();
    EXPECT_EQ(closed, 1);
    VZNavigationController::addTitleLabelToViewController(page.get());
    ASSERT_NE(page->navigationItem()->titleView(), nullptr);
    EXPECT_LE(page->navigationItem()->titleView()->frame().size.width, 250);
    // The page is the visible one, so its title view already sits in the navigation bar.
    EXPECT_EQ(page->navigationItem()->titleView()->superview(), nav->navigationBar());
}

} // namespace
