/*
 * Drives view controllers, a navigation controller and its bar through pushes, pops, modal pages
 * and taps, and checks what the pages hear and what the bar shows. Pages write their appearance
 * calls to a shared log, which the tests compare with the expected order. Animated changes run on
 * a virtual clock that the UI driver advances, so the moment before a slide ends can be tested
 * exactly. The later tests use a bar without a controller to check its delegate and title layout,
 * and the last one reads the composed picture.
 */
#include "platform/foundation/Clock.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/input/TouchInput.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace
{

using Calls = std::vector<std::string>;

// Records its appearance calls as "name.call".
class Page : public ViewController
{
public:
    // The title is set from m_name because name has been moved from by then. The log is a plain
    // pointer and must outlive the page; the title is also what the back button shows and what
    // taps look for.
    Page(std::string name, Calls* log) : m_name(std::move(name)), m_log(log) { setTitle(m_name); }
    void viewWillAppear(bool a) override { note("willAppear", a); }
    void viewDidAppear(bool a) override { note("didAppear", a); }
    void viewWillDisappear(bool a) override { note("willDisappear", a); }
    void viewDidDisappear(bool a) override { note("didDisappear", a); }

private:
    void note(const char* call, bool animated)
    {
        // An animated call gets the suffix "(a)", as in "B.didAppear(a)", so a wrong animated flag
        // fails a comparison just as a wrong order does.
        m_log->push_back(m_name + "." + call + (animated ? "(a)" : ""));
    }
    std::string m_name;
    Calls* m_log;
};

// Gives each test a 320 × 480 window whose navigation controller has A as its root, with B, C and
// M ready but not shown.
class Navigation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = Window::windowWithFrame({0, 0, 320, 480});
        a = make<Page>("A", &calls);
        b = make<Page>("B", &calls);
        c = make<Page>("C", &calls);
        m = make<Page>("M", &calls);
        nav = NavigationController::controllerWithRootViewController(a);
        // This already makes A appear, so the log holds two entries when a test's body starts; a
        // test that compares later calls has to clear it first.
        window->setRootViewController(nav);
        driver.emplace(*window);
    }
    // The order of these members matters, as they are destroyed from the last to the first: the
    // driver goes before the window it refers to, and the pages before the log they write to.
    ScopedVirtualClock clock;
    Calls calls;
    Ref<Window> window;
    Ref<Page> a, b, c, m;
    Ref<NavigationController> nav;
    // Optional because the driver needs a window, which does not exist until SetUp has made it.
    std::optional<platform::testing::UIDriver> driver;
};

// The body makes no call of its own; it checks what attaching the controller in SetUp has logged.
TEST_F(Navigation, AttachingToTheWindowMakesTheRootAppear)
{
    EXPECT_EQ(calls, (Calls{"A.willAppear", "A.didAppear"}));
}

enum class Op
{
    Push,
    Pop,
    PopToRoot,
    Modal,
    Dismiss
};

// One change and the calls it must send. For a change without animation all four calls belong in
// before, and after is empty.
struct Row
{
    Op op;
    bool animated;
    Calls before; // after the call, before the animation ends
    Calls after;  // the rest, once it ended
};

// In every row the two will-calls come first and the two did-calls last, with the leaving page
// ahead of the arriving one. Animation only moves the did-calls to the end of the slide.
TEST_F(Navigation, EachChangeSendsTheAppearanceCallsInThePlatformsOrder)
{
    const std::vector<Row> rows = {
        {Op::Push, false, {"A.willDisappear", "C.willAppear", "A.didDisappear", "C.didAppear"}, {}},
        {Op::Push, true, {"A.willDisappear(a)", "C.willAppear(a)"}, {"A.didDisappear(a)", "C.didAppear(a)"}},
        {Op::Pop, false, {"C.willDisappear", "B.willAppear", "C.didDisappear", "B.didAppear"}, {}},
        {Op::Pop, true, {"C.willDisappear(a)", "B.willAppear(a)"}, {"C.didDisappear(a)", "B.didAppear(a)"}},
        // The pages between the top and the root hear nothing.
        {Op::PopToRoot, false, {"C.willDisappear", "A.willAppear", "C.didDisappear", "A.didAppear"}, {}},
        {Op::PopToRoot,
         true,
         {"C.willDisappear(a)", "A.willAppear(a)"},
         {"C.didDisappear(a)", "A.didAppear(a)"}},
        // The navigation controller forwards to its top page.
        {Op::Modal, false, {"C.willDisappear", "M.willAppear", "C.didDisappear", "M.didAppear"}, {}},
        {Op::Modal, true, {"C.willDisappear(a)", "M.willAppear(a)"}, {"C.didDisappear(a)", "M.didAppear(a)"}},
        {Op::Dismiss, false, {"M.willDisappear", "C.willAppear", "M.didDisappear", "C.didAppear"}, {}},
        {Op::Dismiss,
         true,
         {"M.willDisappear(a)", "C.willAppear(a)"},
         {"M.didDisappear(a)", "C.didAppear(a)"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << "op " << int(row.op) << " animated " << row.animated);
        // Start from A, B, C (C on top), and for a dismiss with M presented.
        nav->popToRootViewControllerAnimated(false);
        // All rows share one fixture, so the stack is rebuilt each time, without animation so that
        // no slide is still running when the tested change begins.
        nav->pushViewController(b, false);
        if (row.op != Op::Push)
            nav->pushViewController(c, false);
        if (row.op == Op::Dismiss)
            c->presentModalViewController(m, false);
        // A push starts from A alone: B is taken off again, and C was not added, since a page
        // already on the stack would be refused.
        if (row.op == Op::Push)
            nav->popToRootViewControllerAnimated(false);
        // Drops what the preparation logged, so that the comparison sees the tested change alone.
        calls.clear();
        switch (row.op)
        {
        case Op::Push:
            nav->pushViewController(c, row.animated);
            break;
        case Op::Pop:
            EXPECT_EQ(nav->popViewControllerAnimated(row.animated).get(), c.get());
            break;
        case Op::PopToRoot:
            // The removed pages come back in stack order, the lowest first: from A, B, C the
            // result is B, C.
            EXPECT_EQ(nav->popToRootViewControllerAnimated(row.animated),
                      (std::vector<Ref<ViewController>>{b, c}));
            break;
        case Op::Modal:
            c->presentModalViewController(m, row.animated);
            break;
        case Op::Dismiss:
            // The dismissal is asked of the presented page itself, not of the one that presented
            // it.
            m->dismissModalViewControllerAnimated(row.animated);
            break;
        }
        EXPECT_EQ(calls, row.before);
        calls.clear();
        const double d = (row.op == Op::Modal || row.op == Op::Dismiss)
                             ? ViewController::modalDuration()
                             : NavigationController::pushDuration();
        if (row.animated)
        {
            // Stops a hundredth of a second before the end, where the did-calls must still be
            // missing; the second step completes exactly the duration d.
            driver->advance(d - 0.01);
            EXPECT_TRUE(calls.empty()) << "did-calls before the slide ends";
            driver->advance(0.01);
        }
        // This also runs for changes without animation, where it shows that nothing more was
        // logged after the call.
        EXPECT_EQ(calls, row.after);
        if (row.op == Op::Modal)
        {
            // C presented the page, but the navigation controller that contains C holds it and
            // becomes its parent.
            EXPECT_EQ(nav->modalViewController(), m.get());
            EXPECT_EQ(m->parentViewController(), nav.get());
            EXPECT_EQ(nav->visibleViewController(), m.get());
            EXPECT_EQ(m->view()->frame(), window->bounds());
            // Takes M away again so that the next row does not begin with a modal page still on
            // screen.
            m->dismissModalViewControllerAnimated(false);
        }
        if (row.op == Op::Dismiss)
        {
            EXPECT_EQ(nav->modalViewController(), nullptr);
            EXPECT_EQ(m->view()->superview(), nullptr);
        }
    }
}

TEST_F(Navigation, TheStackAndTheBarFollowPushesAndBackTaps)
{
    nav->pushViewController(b, false);
    EXPECT_EQ(b->navigationController(), nav.get());
    EXPECT_EQ(nav->previousViewController(b.get()), a.get());
    NavigationBar* bar = nav->navigationBar();
    EXPECT_EQ(bar->frame(), (Rect{0, 0, 320, 44}));
    // The bar takes the top 44 points of the 480, which leaves the page 436 starting at y 44.
    EXPECT_EQ(b->view()->frame(), (Rect{0, 44, 320, 436}));
    ASSERT_NE(bar->titleLabel(), nullptr);
    EXPECT_EQ(bar->titleLabel()->text(), "B");
    ASSERT_NE(bar->backButton(), nullptr);
    // A title change reaches the bar.
    b->setTitle("Scores");
    EXPECT_EQ(bar->titleLabel()->text(), "Scores");
    // Back (named after the page below) pops, sliding.
    ASSERT_TRUE(driver->tap("A"));
    // The stack shrinks as soon as the button is tapped, while the slide is still under way. B's
    // view is checked to be gone once the duration has passed.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_TRUE(nav->isTransitioning());
    nav->pushViewController(c, false); // refused while sliding
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    driver->advance(NavigationController::pushDuration());
    EXPECT_FALSE(nav->isTransitioning());
    EXPECT_EQ(b->view()->superview(), nullptr);
    EXPECT_EQ(bar->backButton(), nullptr);
    // Popping the root gives nothing; pushing a page twice is refused.
    EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr);
    // A is the root and already on the stack, so the size stays at 1.
    nav->pushViewController(a, false);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(Navigation, BarButtonItemsAreTappableButtonsOfTheBar)
{
    int done = 0;
    b->navigationItem()->setRightBarButtonItem(
        BarButtonItem::itemWithSystemItem(BarButtonSystemItem::Done, [&](BarButtonItem&) { ++done; }));
    nav->pushViewController(b, false);
    // Found here by its place in the view tree and further down by its title, "Done".
    ASSERT_TRUE(driver->tap("NavigationBar/Button[1]"));
    EXPECT_EQ(done, 1);
    b->navigationItem()->rightBarButtonItem()->setEnabled(false);
    // The same item is set again after being disabled. The tap then reports failure and the
    // handler does not run, so done stays at 1.
    b->navigationItem()->setRightBarButtonItem(Ref<BarButtonItem>(b->navigationItem()->rightBarButtonItem()));
    EXPECT_FALSE(driver->tap("Done"));
    EXPECT_EQ(done, 1);
    // A left item takes the back button's place.
    b->navigationItem()->setLeftBarButtonItem(
        BarButtonItem::itemWithTitle("Close", BarButtonItemStyle::Bordered));
    EXPECT_EQ(nav->navigationBar()->backButton(), nullptr);
}

// A delegate whose answer the test can switch. It notes the titles of the items that were really
// popped, so a refused pop leaves the list empty.
struct Veto : NavigationBarDelegate
{
    bool allow = true;
    std::vector<std::string> popped;
    bool navigationBarShouldPopItem(NavigationBar&, NavigationItem&) override { return allow; }
    void navigationBarDidPopItem(NavigationBar&, NavigationItem& item) override
    {
        popped.push_back(item.title());
    }
};

TEST(NavigationBarAlone, BackPopsUnlessTheDelegateVetoes)
{
    auto window = Window::windowWithFrame({0, 0, 320, 480});
    auto bar = NavigationBar::bar(320);
    window->addSubview(bar.get());
    Veto veto;
    bar->setDelegate(&veto);
    bar->pushNavigationItem(NavigationItem::itemWithTitle("Home"), false);
    bar->pushNavigationItem(NavigationItem::itemWithTitle("Detail"), false);
    EXPECT_EQ(bar->topItem()->title(), "Detail");
    platform::testing::UIDriver driver(*window);
    veto.allow = false;
    // The tap succeeds even though the pop is refused: its result tells that the button was found
    // and pressed, not that the bar changed.
    ASSERT_TRUE(driver.tap("Home"));
    EXPECT_EQ(bar->items().size(), 2u);
    EXPECT_TRUE(veto.popped.empty());
    veto.allow = true;
    ASSERT_TRUE(driver.tap("Home"));
    EXPECT_EQ(bar->items().size(), 1u);
    EXPECT_EQ(veto.popped, (std::vector<std::string>{"Detail"}));
    // Unlike a navigation controller, which keeps its root, the bar gives up its last item too;
    // the call after it finds the bar empty and returns null.
    EXPECT_EQ(bar->popNavigationItemAnimated(false)->title(), "Home");
    EXPECT_EQ(bar->popNavigationItemAnimated(false), nullptr);
}

TEST(NavigationBarAlone, TitlesShowWholeWhereThereIsRoomAndALongBackTitleBecomesBack)
{
    // The cut the dump reports: the text does not fit the label's width, even at its smallest size.
    auto cut = [](const Label& l)
    {
        // Measured at the full font size, then scaled down to the smallest allowed: 300 points
        // wide at size 20 with a minimum of 10 counts as 150. The limit of 1 keeps a minimum above
        // the font's size from widening the text, and the half point absorbs rounding.
        float width = sizeWithFont(l.text(), *l.font()).width;
        if (l.adjustsFontSizeToFitWidth())
            width *= std::min(1.f, l.minimumFontSize() / l.font()->pointSize());
        return width > l.bounds().size.width + 0.5f;
    };
    // The same long previous title becomes "Back" on a 320-point bar but is shown whole at 768, so
    // the choice depends on the room. An empty previous title also gives "Back".
    struct Case
    {
        const char* previous;
        const char* title;
        float barWidth;
        const char* back; // what the back button shows
        bool titleCut;
    } cases[] = {
        {"Deepest Dive", "Second Player", 320, "Deepest Dive", false},
        {"Creating New Account", "Log In", 320, "Back", false},
        {"Home", "Deepest Dive", 320, "Home", false},
        {"", "Untitled back", 320, "Back", false},
        // A little too wide for the room: it shrinks rather than being cut.
        {"Brinedash", "Change Profile Picture", 320, "Brinedash", false},
        // No room left between the back button and the bar's end: the title is cut.
        {"Home", "A title far longer than any bar of a phone could ever show", 320, "Home", true},
        {"Creating New Account", "Second Player", 768, "Creating New Account", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        auto window = Window::windowWithFrame({0, 0, c.barWidth, 480});
        auto bar = NavigationBar::bar(c.barWidth);
        window->addSubview(bar.get());
        bar->pushNavigationItem(NavigationItem::itemWithTitle(c.previous), false);
        bar->pushNavigationItem(NavigationItem::itemWithTitle(c.title), false);
        // Called directly so that the frames read below are up to date without composing a
        // picture.
        bar->layoutSubviews();
        ASSERT_TRUE(bar->backButton());
        EXPECT_EQ(bar->backButton()->currentTitle(), c.back);
        EXPECT_EQ(bar->backButton()->accessibilityLabel(), c.back);
        const Rect back = bar->backButton()->frame();
        // Whichever text was chosen must fit the button at the button's own font, so the back
        // title is not cut either.
        EXPECT_LE(sizeWithFont(c.back, *bar->backButton()->font()).width, back.size.width);
        const Label& title = *bar->titleLabel();
        EXPECT_EQ(cut(title), c.titleCut);
        EXPECT_GE(title.frame().origin.x, back.origin.x + back.size.width)
            << "the title clear of the back button";
        EXPECT_LE(title.frame().origin.x + title.frame().size.width, c.barWidth);
        // A wide title is pushed right by the back button and cannot be centred, so the middle is
        // checked when more than 5 points lie between them. On a 320-point bar that middle is 160.
        if (!c.titleCut && title.frame().origin.x > back.origin.x + back.size.width + 5)
        {
            EXPECT_NEAR(title.frame().origin.x + title.frame().size.width / 2, c.barWidth / 2, 1)
                << "centred";
        }
    }
}

TEST_F(Navigation, ASnapshotOfAPushedPageShowsTheBarWithItsTitle)
{
    b->view()->setBackgroundColor(Color::whiteColor());
    nav->pushViewController(b, false);
    const std::string dump = driver->dumpTree();
    // The dump lists the stack from the root up, so A stands before the pushed B.
    EXPECT_NE(dump.find("\"navigation\":[\"A\",\"B\"]"), std::string::npos) << dump;
    RGBAFrame frame = window->composedFrame();
    // Later reads index the pixels by this width, so a frame of another size ends the test here.
    ASSERT_EQ(frame.width, 320);
    auto pixel = [&](int x, int y)
    {
        // Rows follow each other without padding, four bytes to a pixel: (5, 46) in a 320-wide
        // frame starts at byte (46 × 320 + 5) × 4 = 58900. The alpha byte is left out of the
        // result.
        const std::uint8_t* p = &frame.pixels[(std::size_t(y) * frame.width + x) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // The bar's colour down to y 43, the page's white from 44; the title's white strokes in the
    // bar's middle.
    EXPECT_NE(pixel(5, 20), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(pixel(5, 46), (std::array<int, 3>{255, 255, 255}));
    // Counts in a 60 × 24 area around the bar's middle, x 160. A red value above 200 is enough, so
    // the title's smoothed edges count as well as its full white strokes.
    int light = 0;
    for (int x = 130; x < 190; ++x)
        for (int y = 10; y < 34; ++y)
            if (pixel(x, y)[0] > 200)
                ++light;
    EXPECT_GT(light, 10) << "no title drawn";
}

} // namespace
