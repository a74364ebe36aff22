/*
 * Checks how views nest, place themselves, lay out, take hits and pass touches on, and how windows
 * treat a root view controller and the key window. Each test builds its own small tree and holds
 * it through Refs, while tree queries are compared as raw pointers. A counting subclass makes
 * layout and window callbacks visible as numbers. Hit testing is driven by a table: one fixed tree
 * is built per case, the case alters it, and the tag of the view hit is turned into a name to
 * compare.
 */
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace
{

// Both overrides only count, so a test can tell how often a callback ran and not just that it ran.
struct CountingView : View
{
    int layouts = 0;
    int windowMoves = 0;
    void layoutSubviews() override { ++layouts; }
    void didMoveToWindow() override { ++windowMoves; }
};

Ref<View> viewAt(float x, float y, float w, float h)
{
    return View::viewWithFrame({{x, y}, {w, h}});
}

// Index 0 is the back and the last element the front. The pointers are borrowed, so the result is
// good only while the views live.
std::vector<View*> order(const View& v)
{
    std::vector<View*> out;
    for (auto& s : v.subviews())
        out.push_back(s.get());
    return out;
}

TEST(ViewTree, AddInsertReorderAndRemoveKeepTheBackToFrontOrder)
{
    auto root = viewAt(0, 0, 100, 100);
    auto a = View::view(), b = View::view(), c = View::view(), d = View::view();
    root->addSubview(a.get());
    root->addSubview(b.get());
    // Index 0 is the back, so c goes behind a and b although it was added last.
    root->insertSubview(c.get(), 0);
    EXPECT_EQ(order(*root), (std::vector<View*>{c.get(), a.get(), b.get()}));
    root->bringSubviewToFront(c.get());
    EXPECT_EQ(order(*root), (std::vector<View*>{a.get(), b.get(), c.get()}));
    root->sendSubviewToBack(b.get());
    EXPECT_EQ(order(*root), (std::vector<View*>{b.get(), a.get(), c.get()}));
    root->insertSubviewAbove(d.get(), b.get());
    EXPECT_EQ(order(*root), (std::vector<View*>{b.get(), d.get(), a.get(), c.get()}));
    root->insertSubviewBelow(c.get(), b.get());
    EXPECT_EQ(order(*root), (std::vector<View*>{c.get(), b.get(), d.get(), a.get()}));
    // c is taken out before the index is applied: [c, b, d, a] becomes [b, d, a], and index 2 then
    // gives [b, d, c, a]. Counting c itself would have put it between b and d.
    root->insertSubview(c.get(), 2); // among the others: after b and d
    EXPECT_EQ(order(*root), (std::vector<View*>{b.get(), d.get(), c.get(), a.get()}));
    root->addSubview(b.get()); // re-adding brings to the front
    EXPECT_EQ(order(*root), (std::vector<View*>{d.get(), c.get(), a.get(), b.get()}));
    d->removeFromSuperview();
    EXPECT_EQ(d->superview(), nullptr);
    EXPECT_EQ(order(*root), (std::vector<View*>{c.get(), a.get(), b.get()}));
    // Only the test's own Ref is left, so the parent gave up its reference on removal.
    EXPECT_EQ(d->retainCount(), 1);
}

TEST(ViewTree, AViewMovesBetweenParentsAndCyclesAreRefused)
{
    auto p1 = View::view(), p2 = View::view(), child = View::view(), grandchild = View::view();
    p1->addSubview(child.get());
    child->addSubview(grandchild.get());
    // No explicit removal comes first: adding to p2 must detach child from p1 and carry grandchild
    // along with it.
    p2->addSubview(child.get());
    EXPECT_TRUE(p1->subviews().empty());
    EXPECT_EQ(child->superview(), p2.get());
    EXPECT_TRUE(grandchild->isDescendantOfView(p2.get()));

    // Accepting either of the next two calls would close a loop in the parent chain, so the tree
    // has to stay as it was.
    grandchild->addSubview(p2.get()); // p2 is an ancestor
    child->addSubview(child.get());
    EXPECT_EQ(p2->superview(), nullptr);
    EXPECT_TRUE(child->subviews().size() == 1 && child->subviews()[0] == grandchild);
    p1->addSubview(nullptr);
    EXPECT_TRUE(p1->subviews().empty());
}

TEST(ViewTree, ViewsLearnWhenTheyEnterAndLeaveAWindow)
{
    auto window = Window::windowWithFrame({{0, 0}, {320, 480}});
    auto parent = make<CountingView>();
    auto child = make<CountingView>();
    parent->addSubview(child.get());
    EXPECT_EQ(child->window(), nullptr);
    window->addSubview(parent.get());
    EXPECT_EQ(child->window(), window.get());
    // One move, not two: joining the parent while it had no window did not count. The child is
    // told as well, though only its parent was added.
    EXPECT_EQ(parent->windowMoves, 1);
    EXPECT_EQ(child->windowMoves, 1);
    parent->removeFromSuperview();
    EXPECT_EQ(child->window(), nullptr);
    EXPECT_EQ(child->windowMoves, 2);
}

TEST(ViewGeometry, FrameBoundsAndCenterAgree)
{
    auto v = viewAt(10, 20, 100, 50);
    EXPECT_EQ(v->frame(), (Rect{{10, 20}, {100, 50}}));
    EXPECT_EQ(v->bounds(), (Rect{{0, 0}, {100, 50}}));
    // The center is in the superview's coordinates: 10 + 100/2 = 60 and 20 + 50/2 = 45.
    EXPECT_EQ(v->center(), (Point{60, 45}));
    v->setCenter({0, 0});
    EXPECT_EQ(v->frame(), (Rect{{-50, -25}, {100, 50}}));
    // A new bounds size keeps the center at (0, 0), so the frame's origin becomes -20/2 and -10/2.
    // The bounds origin (5, 5) shifts the content, not the frame.
    v->setBounds({{5, 5}, {20, 10}});
    EXPECT_EQ(v->frame(), (Rect{{-10, -5}, {20, 10}}));
}

TEST(ViewGeometry, PointsConvertThroughNestedFramesAndBoundsOrigins)
{
    auto window = Window::windowWithFrame({{0, 0}, {320, 480}});
    auto outer = viewAt(10, 20, 200, 200);
    auto inner = viewAt(30, 40, 50, 50);
    outer->setBounds({{5, 5}, {200, 200}}); // scrolled by (5, 5)
    window->addSubview(outer.get());
    outer->addSubview(inner.get());
    // A null view stands for the window. By x the sum is 1 + 30 - 5 + 10 = 36, by y 2 + 40 - 5 +
    // 20 = 57; outer's bounds origin is subtracted on the way out.
    Point inWindow = inner->convertPointToView({1, 2}, nullptr);
    EXPECT_EQ(inWindow, (Point{10 + 30 - 5 + 1, 20 + 40 - 5 + 2}));
    EXPECT_EQ(inner->convertPointFromView(inWindow, nullptr), (Point{1, 2}));
    // Outer's bounds origin plays no part here, because inner's frame is already given in outer's
    // own coordinates.
    EXPECT_EQ(inner->convertPointToView({0, 0}, outer.get()), (Point{30, 40}));
    EXPECT_EQ(outer->convertPointFromView({0, 0}, inner.get()), (Point{30, 40}));
}

TEST(ViewLayout, ASizeOrScaleChangeLaysTheViewOutOnceAMoveDoesNot)
{
    auto v = make<CountingView>();
    v->initWithFrame({{0, 0}, {10, 10}});
    v->layoutIfNeeded();
    EXPECT_EQ(v->layouts, 1);
    v->layoutIfNeeded();
    EXPECT_EQ(v->layouts, 1);
    v->setFrame({{5, 5}, {10, 10}});
    v->layoutIfNeeded();
    EXPECT_EQ(v->layouts, 1);
    // Two size changes before one layout pass cost a single layout, so the count goes from 1 to 2.
    v->setFrame({{5, 5}, {20, 10}});
    v->setFrame({{5, 5}, {30, 10}});
    v->layoutIfNeeded();
    EXPECT_EQ(v->layouts, 2);
    v->setContentScaleFactor(2);
    v->layoutIfNeeded();
    EXPECT_EQ(v->layouts, 3);
    // An unchanged scale asks for no layout, and zero or negative scales are ignored, leaving 2 in
    // force.
    v->setContentScaleFactor(2);
    v->setContentScaleFactor(0);
    v->setContentScaleFactor(-1);
    v->layoutIfNeeded();
    EXPECT_EQ(v->layouts, 3);
    EXPECT_EQ(v->contentScaleFactor(), 2);

    auto parent = View::view();
    auto child = make<CountingView>();
    parent->addSubview(child.get());
    // Layout runs down the tree: the child is laid out though only its parent was asked.
    parent->layoutIfNeeded();
    EXPECT_EQ(child->layouts, 1);
}

// ---- hit testing ----

struct HitCase
{
    // Also serves as the test's name, so it must be unique and made of letters, digits or
    // underscores.
    std::string name;
    // In root's coordinates.
    Point point;
    const char* expected; // tag name of the view hit, or "" for none
    // Runs once the tree is built and before the hit test.
    std::function<void(View& back, View& front, View& frontChild)> setUp;
};

// Test names and failure reports show the case's name, not its bytes.
void PrintTo(const HitCase& c, std::ostream* os)
{
    *os << c.name;
}

class HitTest : public testing::TestWithParam<HitCase>
{
};

// In root's coordinates the child covers (60,60)-(80,80), as its frame is relative to front's
// origin at (50, 50).
TEST_P(HitTest, FindsTheTopmostViewThatTakesTouches)
{
    // back: (0,0)-(100,100); front overlaps it at (50,50)-(150,150); frontChild at (10,10) in front.
    auto root = viewAt(0, 0, 200, 200);
    auto back = viewAt(0, 0, 100, 100);
    auto front = viewAt(50, 50, 100, 100);
    auto frontChild = viewAt(10, 10, 20, 20);
    root->addSubview(back.get());
    root->addSubview(front.get());
    front->addSubview(frontChild.get());
    back->setTag(1);
    front->setTag(2);
    frontChild->setTag(3);
    root->setTag(9);
    GetParam().setUp(*back, *front, *frontChild);
    View* hit = root->hitTest(GetParam().point, nullptr);
    // Indexed by tag, so a tag given above must be below 10 and have its name at that position: 3
    // gives "child", 9 gives "root".
    const char* names[] = {"", "back", "front", "child", "", "", "", "", "", "root"};
    std::string got = hit ? names[hit->tag()] : "";
    EXPECT_EQ(got, GetParam().expected);
}

const auto none = [](View&, View&, View&) {};

INSTANTIATE_TEST_SUITE_P(
    Cases, HitTest,
    testing::Values(
        HitCase{"OnlyBack", {20, 20}, "back", none},
        HitCase{"OverlapGoesToTheFront", {95, 95}, "front", none},
        HitCase{"ChildOfTheFront", {65, 65}, "child", none}, HitCase{"Empty", {180, 20}, "root", none},
        HitCase{"Outside", {250, 20}, "", none},
        HitCase{"HiddenFrontLetsTheBackTakeIt",
                {75, 75},
                "back",
                [](View&, View& f, View&) { f.setHidden(true); }},
        HitCase{
            "HiddenFrontHidesItsChild", {65, 65}, "back", [](View&, View& f, View&) { f.setHidden(true); }},
        HitCase{"TransparentFront", {75, 75}, "back", [](View&, View& f, View&) { f.setAlpha(0); }},
        HitCase{"FrontWithoutInteraction",
                {65, 65},
                "back",
                [](View&, View& f, View&) { f.setUserInteractionEnabled(false); }},
        HitCase{"ChildWithoutInteraction",
                {65, 65},
                "front",
                [](View&, View&, View& c) { c.setUserInteractionEnabled(false); }},
        HitCase{"ChildOutsideItsParentIsNotHit",
                {160, 160},
                "root",
                [](View&, View&, View& c) {
                    // In root's coordinates the child now covers (155,155)-(165,165). The point
                    // (160, 160) is inside it but past front's edge at 150, so the search never
                    // goes down into front.
                    c.setFrame({{105, 105}, {10, 10}});
                }},
        HitCase{"EdgesAreHalfOpen", {150, 150}, "root", none}),
    [](const testing::TestParamInfo<HitCase>& i) { return i.param.name; });

// The child is a plain View without a handler of its own, so the touch has to climb to the parent,
// which counts it.
TEST(ViewTouches, UnhandledTouchesPassToTheSuperview)
{
    struct Catcher : View
    {
        int began = 0;
        void touchesBegan(const TouchSet& t, Event*) override { began += int(t.size()); }
    };
    auto parent = make<Catcher>();
    auto child = View::view();
    parent->addSubview(child.get());
    Touch touch(1, nullptr, {0, 0}, 0, 1);
    child->touchesBegan({&touch}, nullptr);
    EXPECT_EQ(parent->began, 1);
}

TEST(ViewController, MakesItsViewOnFirstUseAndTheWindowShowsItFullScreen)
{
    auto window = Window::windowWithFrame({{0, 0}, {320, 480}});
    auto controller = ViewController::controller();
    // Creating the controller must not build its view; setting it as the window's root does.
    EXPECT_FALSE(controller->isViewLoaded());
    window->setRootViewController(controller);
    ASSERT_TRUE(controller->isViewLoaded());
    EXPECT_EQ(controller->view()->superview(), window.get());
    EXPECT_EQ(controller->view()->frame(), window->bounds());
    // An empty reference takes the old view out of the window. The test still holds the
    // controller, so its view can be asked afterwards.
    window->setRootViewController({});
    EXPECT_EQ(controller->view()->superview(), nullptr);
}

TEST(Window, KeyWindowIsTheLastMadeKeyAndForgottenWhenGone)
{
    {
        // Both windows are released at the end of this inner scope, which lets the last check see
        // that no pointer to a dead window is kept.
        auto a = Window::windowWithFrame({{0, 0}, {10, 10}});
        auto b = Window::windowWithFrame({{0, 0}, {10, 10}});
        a->makeKeyAndVisible();
        EXPECT_EQ(Window::keyWindow(), a.get());
        b->makeKeyAndVisible();
        EXPECT_TRUE(b->isKeyWindow());
        EXPECT_FALSE(a->isKeyWindow());
    }
    EXPECT_EQ(Window::keyWindow(), nullptr);
}

} // namespace
