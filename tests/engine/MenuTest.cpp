// Menus and menu items, with touches injected through the window: hit testing, the tracking of one
// touch, activation, layout, colour, and each item kind's looks.

#include "EngineTestSupport.h"

#include "engine/core/GXLabelBMFont.h"
#include "engine/core/GXScene.h"
#include "engine/core/GXSprite.h"
#include "engine/core/GXTextureCache.h"
#include "engine/menus/GXMenu.h"
#include "engine/menus/GXMenuItem.h"
#include "engine/nodes/GXLayer.h"
#include "engine/touch/GXTouchDispatcher.h"

#include "platform/foundation/Bundle.h"
#include "platform/input/TouchInput.h"
#include "platform/ui/Window.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::Ref;

namespace
{

using Events = std::vector<std::string>;

// A bare item of a given size that records what the menu sends it.
class RecordingItem : public GXMenuItem
{
public:
    // The block copies the name but keeps the events pointer, so the list must outlive the item.
    // The member pointer stays null until it is set here; items must therefore come from make()
    // before a menu can select them.
    static Ref<RecordingItem> make(const std::string& name, Events* events, CGSize size = CGSizeMake(100, 40))
    {
        auto item = platform::make<RecordingItem>();
        item->initWithBlock([events, name](GXMenuItem*) { events->push_back(name + " activated"); });
        item->name = name;
        item->events = events;
        item->setContentSize(size);
        return item;
    }
    // The base class runs first, so its own selection state is up to date when the event is
    // recorded.
    void selected() override
    {
        GXMenuItem::selected();
        events->push_back(name + " selected");
    }
    void unselected() override
    {
        GXMenuItem::unselected();
        events->push_back(name + " unselected");
    }
    std::string name;
    Events* events = nullptr;
};

// A standard-delegate layer at priority 0 that records the touches reaching it.
class UnderLayer : public GXLayer
{
public:
    // Touch is enabled before the layer runs, so it registers when its scene enters.
    static Ref<UnderLayer> make()
    {
        auto l = platform::make<UnderLayer>();
        l->init();
        l->setIsTouchEnabled(true);
        return l;
    }
    // Adds the number of touches, not of calls: two fingers arriving in one set count as two.
    void gxTouchesBegan(const GXTouchSet& touches, platform::Event*) override
    {
        began += int(touches.size());
    }
    int began = 0;
};

// A callback target that counts its calls and the senders it saw.
class Target : public GXNode
{
public:
    // The sender is kept as a bare pointer to be compared with the item; it does not keep the item
    // alive.
    void pressed(GXMenuItem* sender)
    {
        ++calls;
        lastSender = sender;
    }
    void pressedWithoutSender() { ++bareCalls; }
    int calls = 0;
    int bareCalls = 0;
    GXMenuItem* lastSender = nullptr;
};

// Builds a real window with a view, a scene and a recording layer beneath the menu. Touches are
// injected at the window, so they take the whole way through view and dispatcher before a menu
// sees them.
class MenuTest : public enginetest::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Saved before the GL check, because TearDown restores it even when SetUp returns early.
        previousBundle = platform::Bundle::mainBundle()->bundlePath();
        platform::Bundle::setMainBundlePath(bdtest::sourceDir() + "/assets");
        // On this early return the window, view, scene and input stay null, which is why TearDown
        // tests the window before using it.
        if (!bdtest::requireGL())
            return;
        window = platform::Window::windowWithFrame({0, 0, 320, 480});
        view = EAGLView::viewWithFrame(CGRectMake(0, 0, 320, 480));
        ASSERT_TRUE(view);
        window->addSubview(view.get());
        window->makeKeyAndVisible();
        GXDirector::sharedDirector()->setOpenGLView(view.get());
        scene = GXScene::node();
        under = UnderLayer::make();
        // A z-order of -1 places the layer below the menu, which run() adds at the default order.
        // A touch counted here is one the menu did not swallow.
        scene->addChild(under.get(), -1);
        // The input works through a bare pointer to the window, so it must not outlive it.
        input = std::make_unique<platform::TouchInput>(window.get());
    }
    void TearDown() override
    {
        // The input goes first because it points at the window. The director then ends while scene
        // and view still exist, and their references are dropped after that.
        input.reset();
        GXDirector::sharedDirector()->end();
        GXLabelBMFont::purgeCachedData();
        if (window)
            window->removeFromSuperview();
        scene.reset();
        under.reset();
        view.reset();
        window.reset();
        // The bundle path is shared by the process, so tests that follow would otherwise search
        // this one's assets folder.
        platform::Bundle::setMainBundlePath(previousBundle);
        EngineTest::TearDown();
    }
    // Puts the menu in the scene and runs it.
    void run(GXMenu* menu)
    {
        // One frame is drawn before the test goes on, so touches arrive at a scene that is already
        // up.
        scene->addChild(menu);
        GXDirector::sharedDirector()->runWithScene(scene.get());
        GXDirector::sharedDirector()->drawScene();
    }
    // The window point (y down) of a point in the menu's coordinates (the window's centre is (0, 0)).
    static platform::Point at(float x, float y) { return {160 + x, 240 - y}; }
    // Begins and ends at the same point. Coordinates are relative to the menu's centre with y up:
    // tap(0, 100) touches window point (160, 140). A failed ASSERT leaves this helper but not the
    // test that called it.
    void tap(float x, float y, std::int64_t finger = 1)
    {
        ASSERT_TRUE(input->begin(finger, at(x, y)));
        ASSERT_TRUE(input->end(finger, at(x, y)));
    }

    std::string previousBundle;
    Ref<platform::Window> window;
    Ref<EAGLView> view;
    Ref<GXScene> scene;
    Ref<UnderLayer> under;
    std::unique_ptr<platform::TouchInput> input;
    // Lives in the fixture, not in the test body, because the scene can keep a menu and its
    // recording items alive until TearDown.
    Events events;
};

TEST_F(MenuTest, SitsAtTheWindowsCentreWithItsItemsInListOrder)
{
    auto a = RecordingItem::make("A", &events);
    auto b = RecordingItem::make("B", &events);
    auto menu = GXMenu::menuWithItems({a.get(), b.get()});
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->position(), CGPointMake(160, 240));
    EXPECT_EQ(menu->contentSize(), CGSizeMake(320, 480));
    // The z-order is the item's index in the list.
    EXPECT_EQ(a->zOrder(), 0);
    EXPECT_EQ(b->zOrder(), 1);
    // The item is 100 x 40, so (50, 20) is its own middle, and it falls on the menu's position in
    // the window.
    EXPECT_EQ(a->convertToWorldSpace(CGPointMake(50, 20)), CGPointMake(160, 240))
        << "an item at (0, 0) is centred";
    // A plain init() is refused, while an empty list passed to menuWithItems gives a valid menu.
    EXPECT_FALSE(platform::make<GXMenu>()->init());
    EXPECT_TRUE(GXMenu::menuWithItems({}));
}

TEST_F(MenuTest, ATapActivatesTheItemAndTheMenuSwallowsIt)
{
    auto a = RecordingItem::make("A", &events);
    auto menu = GXMenu::menuWithItems({a.get()});
    run(menu.get());
    tap(0, 0);
    // The item is unselected before its block runs, so a callback finds it already back in its
    // normal look.
    EXPECT_EQ(events, (Events{"A selected", "A unselected", "A activated"}));
    EXPECT_EQ(under->began, 0);
    EXPECT_EQ(menu->state(), GXMenuState::Waiting);
    // A tap beside the item is not claimed: it reaches the layer below.
    tap(0, 100);
    // The item reaches 20 points above and below the centre, so y = 100 misses it and no event is
    // added to the three.
    EXPECT_EQ(events.size(), 3u);
    EXPECT_EQ(under->began, 1);
}

// The first item spans x from -50 to 50 and the second, moved by 30, from -20 to 80. A tap at 20
// lies in both and goes to the first in the list; a tap at 70 lies in the second alone.
TEST_F(MenuTest, OverlappingItemsGiveTheTouchToTheOneAddedFirst)
{
    auto first = RecordingItem::make("first", &events);
    auto second = RecordingItem::make("second", &events);
    second->setPosition(CGPointMake(30, 0));
    auto menu = GXMenu::menuWithItems({first.get(), second.get()});
    run(menu.get());
    tap(20, 0);
    EXPECT_EQ(events, (Events{"first selected", "first unselected", "first activated"}));
    events.clear();
    tap(70, 0);
    EXPECT_EQ(events, (Events{"second selected", "second unselected", "second activated"}));
}

TEST_F(MenuTest, ADragFromOneItemOntoAnotherActivatesOnlyTheLast)
{
    auto a = RecordingItem::make("A", &events);
    auto b = RecordingItem::make("B", &events);
    a->setPosition(CGPointMake(0, 60));
    b->setPosition(CGPointMake(0, -60));
    auto menu = GXMenu::menuWithItems({a.get(), b.get()});
    run(menu.get());
    ASSERT_TRUE(input->begin(1, at(0, 60)));
    // With a height of 40 the items cover y from 40 to 80 and from -80 to -40, so this point is in
    // neither and A is unselected.
    ASSERT_TRUE(input->move(1, at(10, 0))); // between the items
    ASSERT_TRUE(input->move(1, at(0, -60)));
    // Still inside B: a move within the selected item must not select it a second time.
    ASSERT_TRUE(input->move(1, at(5, -55)));
    ASSERT_TRUE(input->end(1, at(5, -55)));
    EXPECT_EQ(events, (Events{"A selected", "A unselected", "B selected", "B unselected", "B activated"}));

    // Off every item at the end: nothing is activated, and the touch stayed the menu's.
    events.clear();
    ASSERT_TRUE(input->begin(1, at(0, 60)));
    ASSERT_TRUE(input->move(1, at(0, 200)));
    // The menu claimed the touch when it began and keeps it to the end, so the layer below does
    // not see it even though it is lifted off the items.
    ASSERT_TRUE(input->end(1, at(0, 200)));
    EXPECT_EQ(events, (Events{"A selected", "A unselected"}));
    EXPECT_EQ(under->began, 0);
}

TEST_F(MenuTest, DisabledAndHiddenItemsAreNeverHit)
{
    auto a = RecordingItem::make("A", &events);
    auto b = RecordingItem::make("B", &events);
    b->setPosition(CGPointMake(0, 100));
    auto menu = GXMenu::menuWithItems({a.get(), b.get()});
    run(menu.get());
    // The two ways of being unhittable are tried together: one item is disabled but visible, the
    // other enabled but hidden.
    a->setIsEnabled(false);
    b->setVisible(false);
    tap(0, 0);
    tap(0, 100);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(under->began, 2) << "the touches passed on";
    // A disabled item is not activated even when asked directly.
    a->activate();
    EXPECT_TRUE(events.empty());
    // The item is made hittable again, so the menu's own visibility is all that can stop the next
    // tap.
    a->setIsEnabled(true);
    menu->setVisible(false);
    tap(0, 0);
    EXPECT_TRUE(events.empty()) << "a hidden menu claims nothing";
}

TEST_F(MenuTest, ASecondFingerIsNotClaimedWhileOneIsTracked)
{
    auto a = RecordingItem::make("A", &events);
    auto b = RecordingItem::make("B", &events);
    b->setPosition(CGPointMake(0, 100));
    auto menu = GXMenu::menuWithItems({a.get(), b.get()});
    run(menu.get());
    view->setMultipleTouchEnabled(true); // so that the second finger reaches the dispatcher at all
    ASSERT_TRUE(input->begin(1, at(0, 0)));
    // This finger lands on B, which would accept it if the menu were waiting. B must record
    // nothing, and the first finger's tracking must go on undisturbed.
    ASSERT_TRUE(input->begin(2, at(0, 100)));
    ASSERT_TRUE(input->end(2, at(0, 100)));
    // The first finger is lifted last, to show that the other one's end did not finish or reset
    // its touch.
    ASSERT_TRUE(input->end(1, at(0, 0)));
    EXPECT_EQ(events, (Events{"A selected", "A unselected", "A activated"}));
    EXPECT_EQ(under->began, 1) << "the second finger was not claimed: it went on to the layer";
}

TEST_F(MenuTest, LeavingTheSceneMidTouchUnselectsAndTheMenuWorksAgainAfter)
{
    auto a = RecordingItem::make("A", &events);
    auto menu = GXMenu::menuWithItems({a.get()});
    run(menu.get());
    ASSERT_TRUE(input->begin(1, at(0, 0)));
    // The local reference keeps the menu alive outside the scene. Leaving has to unselect the item
    // and return the state to Waiting, since a menu still tracking would refuse the next touch.
    menu->removeFromParentAndCleanup(false);
    EXPECT_EQ(events, (Events{"A selected", "A unselected"}));
    EXPECT_EQ(menu->state(), GXMenuState::Waiting);
    EXPECT_EQ(menu->selectedItem(), nullptr);
    // Finger 1 is still down as far as the input is concerned. It is cancelled so that the tap
    // below can begin it anew.
    input->cancelAll();
    scene->addChild(menu.get());
    events.clear();
    tap(0, 0);
    EXPECT_EQ(events, (Events{"A selected", "A unselected", "A activated"}));
}

TEST_F(MenuTest, CallbacksReachALiveTargetAndNeverADestroyedOne)
{
    auto target = platform::make<Target>();
    // Callbacks come in two shapes, with and without the sender; each goes to its own counter.
    auto withSender = GXMenuItem::itemWithTarget(target.get(), &Target::pressed);
    auto bare = GXMenuItem::itemWithTarget(target.get(), &Target::pressedWithoutSender);
    withSender->setContentSize(CGSizeMake(100, 40));
    bare->setContentSize(CGSizeMake(100, 40));
    bare->setPosition(CGPointMake(0, 100));
    auto menu = GXMenu::menuWithItems({withSender.get(), bare.get()});
    run(menu.get());
    tap(0, 0);
    tap(0, 100);
    EXPECT_EQ(target->calls, 1);
    EXPECT_EQ(target->lastSender, withSender.get());
    EXPECT_EQ(target->bareCalls, 1);

    // The target is in no scene, and letting it go must not be blocked by the items that call it.
    // The taps and the direct activation that follow have no values to compare: the check is that
    // they do nothing instead of calling into a destroyed object.
    target.reset(); // the target goes first
    tap(0, 0);
    tap(0, 100);
    withSender->activate();

    // A null target still gives an item, and activating it has no effect.
    auto inert = GXMenuItem::itemWithTarget<Target>(nullptr, &Target::pressed);
    ASSERT_TRUE(inert);
    inert->activate();
}

// One layout: the item sizes, the call that arranges them and the expected centres, matched by
// index.
struct AlignCase
{
    const char* name;
    std::vector<CGSize> sizes;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*align)(GXMenu*);
    std::vector<CGPoint> want; // (1000, 1000) for an item left where it was
};

void PrintTo(const AlignCase& c, std::ostream* os)
{
    *os << c.name;
}

class MenuAlignTest : public MenuTest, public testing::WithParamInterface<AlignCase>
{
};

TEST_P(MenuAlignTest, PlacesItemsAsTheLayoutSays)
{
    const AlignCase& c = GetParam();
    // The references keep the items alive while the menu is built from the bare pointers.
    std::vector<Ref<RecordingItem>> items;
    std::vector<GXMenuItem*> raw;
    for (CGSize s : c.sizes)
    {
        items.push_back(RecordingItem::make("i", &events, s));
        // Parked far from any expected place, so an item that the layout leaves alone can be told
        // from one it puts at the centre.
        items.back()->setPosition(CGPointMake(1000, 1000));
        raw.push_back(items.back().get());
    }
    auto menu = GXMenu::menuWithItems(raw);
    c.align(menu.get());
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        // The tolerance is for places computed in thirds of the window's width, which have no
        // exact float value.
        EXPECT_NEAR(items[i]->position().x, c.want[i].x, 1e-4) << "item " << i;
        EXPECT_NEAR(items[i]->position().y, c.want[i].y, 1e-4) << "item " << i;
    }
}

// Unequal heights (30, 40, 20) and widths (50, 50, 60) make a mix-up between items, rows or
// columns visible in the results.
const CGSize kThree[] = {{50, 30}, {50, 40}, {60, 20}};

// Rows and columns are centred on the menu. Three items 40 high with gaps of 5 take 130, so the
// first centre is at 65 - 20 = 45 and the others follow 45 apart. Widths 10 and 30 take 40 without
// padding: they start at -20 and their centres are -15 and 5. With the default gap of 5 they take
// 45, start at -22.5 and give -17.5 and 7.5.
INSTANTIATE_TEST_SUITE_P(
    Layouts, MenuAlignTest,
    testing::Values(
        AlignCase{"Vertically",
                  {{80, 40}, {80, 40}, {80, 40}},
                  [](GXMenu* m) { m->alignItemsVertically(); },
                  {{0, 45}, {0, 0}, {0, -45}}},
        AlignCase{"HorizontallyNoPadding",
                  {{10, 5}, {30, 5}},
                  [](GXMenu* m) { m->alignItemsHorizontallyWithPadding(0); },
                  {{-15, 0}, {5, 0}}},
        AlignCase{"Horizontally",
                  {{10, 5}, {30, 5}},
                  [](GXMenu* m) { m->alignItemsHorizontally(); },
                  {{-17.5f, 0}, {7.5f, 0}}},
        AlignCase{"InColumns21",
                  {kThree[0], kThree[1], kThree[2]},
                  [](GXMenu* m) {
                      // The counts are items per row. The rows are 40 and 20 high, 65 with the
                      // gap; half of that, cut to 32, is the top. Each item hangs from its row's
                      // top: 32 - 15 = 17 and 32 - 20 = 12, then 32 - 45 - 10 = -23 in the second
                      // row.
                      m->alignItemsInColumns({2, 1});
                  },
                  {{320.f / 3 - 160, 17}, {320.f / 3 * 2 + 10 - 160, 12}, {0, -23}}},
        AlignCase{"InColumnsMoreCountsThanItems",
                  {kThree[0], kThree[1], kThree[2]},
                  [](GXMenu* m) {
                      // Three columns are 320 / 4 = 80 apart plus a gap of 10: -80, 10, 100. The
                      // row is 40 high with its top at 20, giving 5, 0 and 10. The items run out
                      // in the first row, so the second count has no effect.
                      m->alignItemsInColumns({3, 3});
                  },
                  {{-80, 5}, {10, 0}, {100, 10}}},
        AlignCase{"InColumnsStopsAtTheLastCount",
                  {kThree[0], kThree[1], kThree[2]},
                  [](GXMenu* m) { m->alignItemsInColumns({1}); },
                  {{0, 0}, {1000, 1000}, {1000, 1000}}},
        AlignCase{"InRows21",
                  {kThree[0], kThree[1], kThree[2]},
                  [](GXMenu* m) {
                      // Here the counts are items per column. The first column holds heights 30
                      // and 40 plus a gap of 5, 75 in all, so it starts at 37.5; the next item
                      // sits 30 + 10 lower, at -2.5. The second column holds one item 20 high and
                      // starts at 10.
                      m->alignItemsInRows({2, 1});
                  },
                  {{-35, 37.5f}, {-35, -2.5f}, {25, 10}}},
        AlignCase{"InRowsStopsAtAnUnfinishedColumn",
                  {kThree[0], kThree[1], kThree[2]},
                  [](GXMenu* m) {
                      // The second column expects two items and gets one. An unfinished column is
                      // not placed, so the third item stays parked while the first column is
                      // centred at x = 0.
                      m->alignItemsInRows({2, 2});
                  },
                  {{0, 37.5f}, {0, -2.5f}, {1000, 1000}}},
        AlignCase{"InRowsNoCounts", {kThree[0]}, [](GXMenu* m) { m->alignItemsInRows({}); }, {{1000, 1000}}}),
    [](const testing::TestParamInfo<AlignCase>& i) { return std::string(i.param.name); });

TEST_F(MenuTest, AlignmentsUseTheItemsScaleAndAnEmptyMenuAlignsNothing)
{
    auto a = RecordingItem::make("A", &events, CGSizeMake(10, 40));
    auto b = RecordingItem::make("B", &events, CGSizeMake(10, 40));
    // Scaled by 2, this item counts as 80 high. Together with the 40 of the other that is 120, so
    // the centres are 60 - 40 = 20 and 60 - 80 - 20 = -40.
    a->setScale(2);
    auto menu = GXMenu::menuWithItems({a.get(), b.get()});
    menu->alignItemsVerticallyWithPadding(0);
    EXPECT_EQ(a->position(), CGPointMake(0, 20));
    EXPECT_EQ(b->position(), CGPointMake(0, -40));
    auto empty = GXMenu::menuWithItems({});
    // An empty menu has no positions to compare; the calls just have to return.
    empty->alignItemsVertically();
    empty->alignItemsInColumns({2});
    empty->alignItemsInRows({2});
}

// --- item kinds ---

Ref<GXLabelBMFont> bitmapTextLabel(const std::string& text)
{
    return GXLabelBMFont::labelWithString(text, "menu-font.fnt");
}

TEST_F(MenuTest, ALabelItemZoomsWhilePressedAndComesBackToItsScale)
{
    auto label = bitmapTextLabel("Play");
    ASSERT_TRUE(label);
    auto item =
        GXMenuItemLabel::itemWithLabel(label.get(), [this](GXMenuItem*) { events.push_back("play"); });
    ASSERT_TRUE(item);
    EXPECT_EQ(item->contentSize(), label->contentSize());
    // With its anchor at (0, 0) the label fills the item from the lower-left corner, so the two
    // sizes cover the same area.
    EXPECT_EQ(label->anchorPoint(), CGPointMake(0, 0));
    auto menu = GXMenu::menuWithItems({item.get()});
    run(menu.get());
    // Set before the press, so 1.5 rather than 1 is the scale the item has to return to.
    item->setScale(1.5f);
    ASSERT_TRUE(input->begin(1, at(0, 0)));
    GXScheduler::sharedScheduler()->tick(0.05f);
    GXScheduler::sharedScheduler()->tick(0.05f);
    EXPECT_GT(item->scale(), 1.5f) << "zooming";
    ASSERT_TRUE(input->end(1, at(0, 0)));
    // Releasing does not let the zoom back play out: the scale is compared right after the touch
    // ends, with no tick in between.
    EXPECT_EQ(item->scale(), 1.5f) << "activation stops the zoom and restores the scale";
    EXPECT_EQ(events, (Events{"play"}));
    EXPECT_EQ(item->numberOfRunningActions(), 0);

    // Pressed again while the zoom back runs: the intermediate scale is the new base.
    item->selected();
    // The zero tick starts the new action without moving it, and the next 0.1 s carry it to its
    // end: 1.5 x 1.2 = 1.8.
    GXScheduler::sharedScheduler()->tick(0.f);
    GXScheduler::sharedScheduler()->tick(0.1f);
    EXPECT_FLOAT_EQ(item->scale(), 1.8f);
    item->unselected();
    GXScheduler::sharedScheduler()->tick(0.f);
    // Half of the 0.1 s zoom back, so the scale is somewhere between 1.8 and 1.5. It is read from
    // the item instead of being written here as a number.
    GXScheduler::sharedScheduler()->tick(0.05f);
    const float between = item->scale();
    item->selected();
    GXScheduler::sharedScheduler()->tick(0.f);
    GXScheduler::sharedScheduler()->tick(0.1f);
    EXPECT_FLOAT_EQ(item->scale(), between * 1.2f);
}

TEST_F(MenuTest, ADisabledLabelItemIsGreyAndIgnoresSelection)
{
    auto item = GXMenuItemLabel::itemWithLabel(bitmapTextLabel("Options").get());
    ASSERT_TRUE(item);
    item->setColor({10, 20, 30});
    item->setIsEnabled(false);
    EXPECT_EQ(item->color(), (gxColor3B{126, 126, 126}));
    // Disabling twice must not save the grey as the colour to return to; if it did, enabling would
    // leave the item grey.
    item->setIsEnabled(false);
    item->setIsEnabled(true);
    EXPECT_EQ(item->color(), (gxColor3B{10, 20, 30}));
    // Enabling an enabled item must not restore anything either.
    item->setIsEnabled(true);
    EXPECT_EQ(item->color(), (gxColor3B{10, 20, 30}));
    item->setIsEnabled(false);
    // A disabled label item takes no selection, so neither the flag nor a zoom action may appear.
    item->selected();
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(item->numberOfRunningActions(), 0);

    // A node that does not show a string is no label.
    EXPECT_FALSE(GXMenuItemLabel::itemWithLabel(GXSprite::spriteWithFile("sprites.png").get()));
    item->setString("Options and more");
    // A new string changes the label's size, and the item has to take it over, or its touch area
    // would still fit the old text.
    EXPECT_EQ(item->contentSize(), item->label()->contentSize());
}

TEST_F(MenuTest, SpriteItemsShowTheLookOfTheirState)
{
    auto normal = GXSprite::spriteWithFile("sprites.png");
    auto selected = GXSprite::spriteWithFile("sprites.png");
    auto disabled = GXSprite::spriteWithFile("sprites.png");
    // All three sprites belong to the item from the start, and changing state switches which of
    // them is visible.
    auto item = GXMenuItemSprite::itemFromNormalSprite(normal.get(), selected.get(), disabled.get());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->contentSize(), normal->contentSize());
    EXPECT_TRUE(normal->visible());
    EXPECT_FALSE(selected->visible());
    EXPECT_FALSE(disabled->visible());
    item->selected();
    EXPECT_FALSE(normal->visible());
    EXPECT_TRUE(selected->visible());
    item->unselected();
    EXPECT_TRUE(normal->visible());
    EXPECT_FALSE(selected->visible());
    item->setIsEnabled(false);
    EXPECT_FALSE(normal->visible());
    EXPECT_TRUE(disabled->visible());
    item->setColor({1, 2, 3});
    item->setOpacity(9);
    // The hidden looks are coloured too, so a later change of state does not bring back an old
    // colour or opacity.
    for (GXSprite* s : {normal.get(), selected.get(), disabled.get()})
    {
        EXPECT_EQ(s->color(), (gxColor3B{1, 2, 3}));
        EXPECT_EQ(s->opacity(), 9);
    }

    // Without a selected or a disabled look the normal one stays.
    auto plain = GXMenuItemImage::itemFromNormalImage("sprites.png", "");
    ASSERT_TRUE(plain);
    // A bare pointer, good for as long as the item holds the image.
    GXNode* shown = plain->normalImage();
    plain->selected();
    EXPECT_TRUE(shown->visible());
    plain->setIsEnabled(false);
    EXPECT_TRUE(shown->visible());
    // The normal image is the one an item cannot do without: if it fails to load there is no item,
    // although the selected one exists.
    EXPECT_FALSE(GXMenuItemImage::itemFromNormalImage("missing.png", "sprites.png"));
}

TEST_F(MenuTest, AToggleAdvancesBeforeItsCallbackAndWraps)
{
    std::vector<std::uint32_t> seen;
    auto on = GXMenuItemLabel::itemWithLabel(bitmapTextLabel("On").get());
    auto off = GXMenuItemLabel::itemWithLabel(bitmapTextLabel("Off").get());
    auto maybe = GXMenuItemLabel::itemWithLabel(bitmapTextLabel("Maybe").get());
    // The callback reads the index from its sender, so the recorded values show whether the toggle
    // had advanced before calling.
    auto toggle = GXMenuItemToggle::itemWithItems(
        {on, off, maybe}, [&seen](GXMenuItem* sender)
        { seen.push_back(static_cast<GXMenuItemToggle*>(sender)->selectedIndex()); });
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->selectedIndex(), 0u);
    // The sub-item shown is the toggle's child and carries this tag; the toggle takes its size, so
    // the touch area follows the choice.
    EXPECT_EQ(toggle->getChildByTag(kGXCurrentItemTag), on.get());
    EXPECT_EQ(toggle->contentSize(), on->contentSize());
    auto menu = GXMenu::menuWithItems({toggle.get()});
    run(menu.get());
    for (int i = 0; i < 3; ++i)
        tap(0, 0);
    // Three taps on three sub-items: 0 to 1, 1 to 2, then 2 back to 0. Had the callback come
    // before the step, this would read 0, 1, 2.
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 2, 0}));
    EXPECT_EQ(toggle->selectedItem(), on.get());
    // Each step must remove the previous sub-item as it adds the next, or they would pile up on
    // screen.
    EXPECT_EQ(toggle->children()->count(), 1u);

    toggle->setIsEnabled(false);
    // Disabling reaches the sub-items that are not shown as well, so the toggle stays consistent
    // when another one is chosen.
    EXPECT_FALSE(off->isEnabled());
    toggle->activate();
    EXPECT_EQ(seen.size(), 3u);
    toggle->setSelectedIndex(7);
    EXPECT_EQ(toggle->selectedIndex(), 0u) << "an index past the sub-items is ignored";
    EXPECT_FALSE(GXMenuItemToggle::itemWithItems({}));
}

TEST_F(MenuTest, FontItemsTakeTheirLabelFromTheInstalledMaker)
{
    // The maker is a setting shared by all font items. Without one no label can be made, and the
    // item comes back null.
    GXMenuItemFont::setLabelMaker({});
    EXPECT_FALSE(GXMenuItemFont::itemFromString("Play"));
    std::vector<float> sizes;
    std::vector<std::string> names;
    GXMenuItemFont::setLabelMaker(
        [&](const std::string& text, const std::string& font, float size)
        {
            sizes.push_back(size);
            names.push_back(font);
            return Ref<GXNode>(bitmapTextLabel(text));
        });
    EXPECT_EQ(GXMenuItemFont::fontSize(), 32);
    EXPECT_EQ(GXMenuItemFont::fontName(), "Marker Felt");
    auto first = GXMenuItemFont::itemFromString("Play");
    // Size and name apply to items made afterwards. The first keeps 32 and "Marker Felt", as the
    // recorded lists show.
    GXMenuItemFont::setFontSize(20);
    GXMenuItemFont::setFontName("DejaVuSans");
    auto second = GXMenuItemFont::itemFromString("Quit", [this](GXMenuItem*) { events.push_back("quit"); });
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(sizes, (std::vector<float>{32, 20}));
    EXPECT_EQ(names, (std::vector<std::string>{"Marker Felt", "DejaVuSans"}));
    second->activate();
    EXPECT_EQ(events, (Events{"quit"}));
    // Size and name are shared like the maker and are put back, because the checks above depend on
    // finding the defaults.
    GXMenuItemFont::setFontSize(32);
    GXMenuItemFont::setFontName("Marker Felt");
    // The maker refers to the local vectors, so it has to be removed before they go out of scope.
    GXMenuItemFont::setLabelMaker({});
}

TEST_F(MenuTest, TheMenuPassesColourAndOpacityToItsItems)
{
    auto a = GXMenuItemLabel::itemWithLabel(bitmapTextLabel("A").get());
    auto b = GXMenuItemImage::itemFromNormalImage("sprites.png", "");
    auto menu = GXMenu::menuWithItems({a.get(), b.get()});
    // The menu is not running here: colour and opacity reach the items in the setters themselves,
    // with no frame drawn.
    menu->setColor({5, 6, 7});
    menu->setOpacity(77);
    EXPECT_EQ(menu->color(), (gxColor3B{5, 6, 7}));
    EXPECT_EQ(a->color(), (gxColor3B{5, 6, 7}));
    EXPECT_EQ(b->color(), (gxColor3B{5, 6, 7}));
    EXPECT_EQ(a->opacity(), 77);
    EXPECT_EQ(b->opacity(), 77);
}

} // namespace
