// A scroll moves the kept pixels of the scroll view's area and draws only what it has to; every
// picture must still be exactly the one a composition from nothing makes of the same state.

#include "platform/foundation/Clock.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace
{

// Stripes that differ from one pixel row to the next, so that pixels moved over them show.
class Stripes : public View
{
public:
    int shade = 0;
    void drawRect(Rect) override
    {
        GraphicsContext* g = currentContext();
        const Rect b = bounds();
        for (int i = 0; float(i) * 0.5f < b.size.height; ++i)
        {
            g->setRGBFillColor(float((i * 37 + shade) % 100) / 100, 0.3f, float((i * 11) % 100) / 100, 1);
            g->fillRect({0, float(i) * 0.5f, b.size.width, 0.5f});
        }
    }
};

// Which of the scroll views' parts are opaque: what can hide the stripes under them.
enum class Look
{
    CellsHide,      // a clear table of opaque cells, opaque tiles
    BackgroundHide, // white scroll views, clear cells
    NothingHides,   // clear scroll views, clear cells and tiles
};

class Rows : public TableViewDataSource, public TableViewDelegate
{
public:
    bool opaqueCells = true;
    int numberOfRowsInSection(TableView&, int) override { return 1000; }
    std::optional<float> heightForRowAtIndexPath(TableView&, const IndexPath&) override { return 8; }
    Ref<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& p) override
    {
        Ref<TableViewCell> cell = t.dequeueReusableCellWithIdentifier("row");
        if (!cell)
        {
            cell = TableViewCell::cellWithStyle(TableViewCellStyle::Default, "row");
            if (!opaqueCells)
                cell->setBackgroundColor(Color::clearColor());
        }
        cell->textLabel()->setText("Row " + std::to_string(p.row));
        return cell;
    }
};

// A window of stripes with a table and a scroll view of tiles over them, side by side, and a
// translucent badge that may be put over the table.
struct Scene
{
    Ref<Window> window = Window::windowWithFrame({0, 0, 80, 160});
    Ref<Stripes> stripes = make<Stripes>();
    Ref<TableView> table = TableView::tableViewWithFrame({4, 20, 72, 60});
    Ref<ScrollView> tiles = ScrollView::scrollViewWithFrame({4, 90, 72, 60});
    Ref<View> badge = View::viewWithFrame({30, 30, 30, 10});
    Ref<View> corner = View::viewWithFrame({0, 0, 10, 10});
    Ref<View> sticker = View::viewWithFrame({20, 20, 20, 20});
    Rows rows;

    explicit Scene(Look look)
    {
        window->setScreenScale(2);
        (void)stripes->initWithFrame({0, 0, 80, 160});
        window->addSubview(stripes.get());
        rows.opaqueCells = look == Look::CellsHide;
        if (look != Look::BackgroundHide)
        {
            table->setBackgroundColor(Color::clearColor());
            tiles->setBackgroundColor(Color::clearColor());
        }
        else
            tiles->setBackgroundColor(Color::whiteColor());
        table->setDataSource(&rows);
        table->setTableDelegate(&rows);
        window->addSubview(table.get());
        tiles->setContentSize({300, 300});
        // Under the tiles until brought to the front.
        sticker->setBackgroundColor(Color::colorWithRed(1, 0, 1, 1));
        tiles->addSubview(sticker.get());
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
            {
                auto tile = Label::labelWithFrame({float(x) * 30, float(y) * 30, 30, 30});
                tile->setText(std::to_string(y * 10 + x));
                tile->setTextColor(Color::colorWithRed(0, 0, 0.4f, 1));
                tile->setBackgroundColor(look == Look::CellsHide
                                             ? Color::colorWithRed(float(x) / 10, float(y) / 10, 0.8f, 1)
                                             : Color::clearColor());
                tiles->addSubview(tile.get());
            }
        window->addSubview(tiles.get());
        corner->setBackgroundColor(Color::colorWithRed(0, 1, 0, 1));
        window->addSubview(corner.get());
        badge->setBackgroundColor(Color::colorWithRed(1, 0, 0, 0.5f));
        badge->setHidden(true);
        window->addSubview(badge.get());
        table->reloadData();
    }
    ~Scene()
    {
        table->setDataSource(nullptr);
        table->setTableDelegate(nullptr);
    }
};

std::string firstDifference(const RGBAFrame& a, const RGBAFrame& b)
{
    if (a.width != b.width || a.height != b.height)
        return "sizes differ";
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.rgba(x, y) != b.rgba(x, y))
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
    return "pixel storage";
}

// How many pixels of the picture the move drew (each once, however many boxes hold it).
long long paintedPixels(const compositor::ScrollMove& move, int width, int height)
{
    std::vector<char> drawn(std::size_t(width) * std::size_t(height), 0);
    for (const auto& b : move.painted)
        for (int y = std::max(0, b[1]); y < std::min(height, b[3]); ++y)
            for (int x = std::max(0, b[0]); x < std::min(width, b[2]); ++x)
                drawn[std::size_t(y) * std::size_t(width) + std::size_t(x)] = 1;
    long long n = 0;
    for (char c : drawn)
        n += c;
    return n;
}

// The window's own picture and one kept beside it, both against a composition from nothing.
struct Pictures
{
    RGBAFrame out;
    compositor::KeptPicture kept;

    // Whether the composition moved pixels; fails the test where a picture differs.
    bool compose(Scene& s)
    {
        const RGBAFrame& windows = s.window->composedPicture();
        compositor::composeWindow(*s.window, platform::clock().now(), out, kept);
        const RGBAFrame fresh = compositor::composeWindow(*s.window, platform::clock().now());
        EXPECT_FALSE(fresh.empty());
        for (const RGBAFrame* picture : {&windows, static_cast<const RGBAFrame*>(&out)})
            EXPECT_TRUE(picture->pixels == fresh.pixels) << firstDifference(*picture, fresh);
        return kept.lastScrollMove().moved;
    }
};

TEST(ScrollMove, APictureAfterAMovedScrollIsTheOneAFullRepaintMakes)
{
    struct Case
    {
        const char* name;
        Look look;
        std::function<void(Scene&)> before; // the state of the first picture
        std::function<void(Scene&)> change;
        bool moves;
        std::array<int, 2> by{}; // the move in pixels, when it moves
    };
    auto offset = [](float y) { return [y](Scene& s) { s.table->setContentOffset({0, y}); }; };
    auto tilesAt = [](float x, float y) { return [x, y](Scene& s) { s.tiles->setContentOffset({x, y}); }; };
    auto none = [](Scene&) {};
    const std::vector<Case> cases = {
        {"down 3 points, the cells hide the stripes", Look::CellsHide, none, offset(3), true, {0, -6}},
        {"up 3 points", Look::CellsHide, offset(30), offset(27), true, {0, 6}},
        {"down a whole row: a cell goes, another comes",
         Look::CellsHide,
         offset(14),
         offset(34),
         true,
         {0, -40}},
        {"down 3 points, the table's white background hides",
         Look::BackgroundHide,
         none,
         offset(3),
         true,
         {0, -6}},
        {"nothing hides the stripes", Look::NothingHides, none, offset(3), false},
        {"a step larger than the view", Look::CellsHide, none, offset(200), false},
        {"a step as large as the view", Look::CellsHide, none, offset(60), false},
        {"half a point: one pixel at scale 2", Look::CellsHide, none, offset(0.5f), true, {0, -1}},
        {"a quarter point: half a pixel", Look::CellsHide, none, offset(0.25f), false},
        {"from a quarter point by a point, under opaque cells between pixels", Look::CellsHide, offset(0.25f),
         offset(1.25f), false},
        {"from a quarter point by a point, over the table's background",
         Look::BackgroundHide,
         offset(0.25f),
         offset(1.25f),
         true,
         {0, -2}},
        {"a translucent view over the table",
         Look::CellsHide,
         [](Scene& s) { s.badge->setHidden(false); },
         offset(3),
         true,
         {0, -6}},
        {"a translucent view over the table that moves too",
         Look::CellsHide,
         [](Scene& s) { s.badge->setHidden(false); },
         [](Scene& s)
         {
             s.table->setContentOffset({0, 3});
             s.badge->setFrame({20, 36, 30, 10});
         },
         true,
         {0, -6}},
        {"a cell's text changes as the table scrolls",
         Look::CellsHide,
         none,
         [](Scene& s)
         {
             s.table->setContentOffset({0, 3});
             s.table->cellForRowAtIndexPath({0, 1})->textLabel()->setText("Changed");
         },
         true,
         {0, -6}},
        {"a cell's background changes as the table scrolls",
         Look::CellsHide,
         none,
         [](Scene& s)
         {
             s.table->setContentOffset({0, 5});
             s.table->cellForRowAtIndexPath({0, 0})->setBackgroundColor(Color::colorWithRed(1, 1, 0, 1));
         },
         true,
         {0, -10}},
        {"a view elsewhere changes as the table scrolls",
         Look::CellsHide,
         none,
         [](Scene& s)
         {
             s.table->setContentOffset({0, 3});
             s.corner->setBackgroundColor(Color::colorWithRed(0, 0, 1, 1));
         },
         true,
         {0, -6}},
        {"the stripes under the table change as it scrolls", Look::CellsHide, none,
         [](Scene& s)
         {
             s.table->setContentOffset({0, 3});
             s.stripes->shade = 50;
             s.stripes->setNeedsDisplay();
         },
         false},
        {"sideways", Look::CellsHide, none, tilesAt(2, 0), true, {-4, 0}},
        {"back and up", Look::CellsHide, tilesAt(40, 40), tilesAt(37, 35), true, {6, 10}},
        {"a view of the content brought to the front as it scrolls",
         Look::CellsHide,
         none,
         [](Scene& s)
         {
             s.tiles->setContentOffset({0, 3});
             s.tiles->bringSubviewToFront(s.sticker.get());
         },
         true,
         {0, -6}},
        {"sideways over the scroll view's white background",
         Look::BackgroundHide,
         none,
         tilesAt(1.5f, 0),
         true,
         {-3, 0}},
        {"both scroll views at once", Look::CellsHide, none,
         [](Scene& s)
         {
             s.table->setContentOffset({0, 3});
             s.tiles->setContentOffset({0, 3});
         },
         false},
        {"in a view that clips half a pixel into the table's edge", Look::CellsHide,
         [](Scene& s)
         {
             auto frame = View::viewWithFrame({4.25f, 20.25f, 71.5f, 59.5f});
             frame->setClipsToBounds(true);
             s.window->insertSubviewAbove(frame.get(), s.stripes.get());
             s.table->setFrame({-0.25f, -0.25f, 72, 60});
             frame->addSubview(s.table.get());
         },
         offset(3), false},
        {"content hidden by an opaque view that a view of the content clips between pixels",
         Look::NothingHides,
         [](Scene& s)
         {
             auto left = View::viewWithFrame({0, 0, 10, 300});
             left->setBackgroundColor(Color::colorWithRed(0, 0.5f, 0, 1));
             s.tiles->addSubview(left.get());
             auto frame = View::viewWithFrame({10.25f, 0, 100, 300});
             frame->setClipsToBounds(true);
             auto inside = View::viewWithFrame({-0.25f, 0, 200, 300});
             inside->setBackgroundColor(Color::colorWithRed(0, 0, 0.5f, 1));
             frame->addSubview(inside.get());
             s.tiles->addSubview(frame.get());
         },
         tilesAt(0, 3), false},
        {"a half transparent table", Look::CellsHide, [](Scene& s) { s.table->setAlpha(0.5f); }, offset(3),
         false},
        {"a turned table", Look::CellsHide,
         [](Scene& s) { s.table->setTransform(AffineTransform::makeRotation(0.1f)); }, offset(3), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedVirtualClock clock;
        Scene s(c.look);
        Pictures p;
        c.before(s);
        (void)p.compose(s);
        c.change(s);
        const bool moved = p.compose(s);
        const compositor::ScrollMove& move = p.kept.lastScrollMove();
        std::string painted;
        for (const auto& b : move.painted)
            painted += " [" + std::to_string(b[0]) + "," + std::to_string(b[1]) + "," + std::to_string(b[2]) +
                       "," + std::to_string(b[3]) + "]";
        EXPECT_EQ(moved, c.moves) << "drawn:" << painted;
        if (!c.moves || !move.moved)
            continue;
        EXPECT_EQ(move.dx, c.by[0]);
        EXPECT_EQ(move.dy, c.by[1]);
        const auto& a = move.area;
        const long long area = (long long)(a[2] - a[0]) * (a[3] - a[1]);
        EXPECT_LT(paintedPixels(move, 160, 320), area) << "drew as much as the whole area";
    }
}

// Scrolling far down and back, across many cells made, reused and given new rows: each step moves
// the kept pixels, draws little beside the newly shown strip, and gives the full repaint's picture.
TEST(ScrollMove, AScrollAcrossManyRowsMovesEveryStepAndDrawsLittleMoreThanTheShownStrip)
{
    for (Look look : {Look::CellsHide, Look::BackgroundHide})
    {
        SCOPED_TRACE(look == Look::CellsHide ? "cells hide" : "background hides");
        ScopedVirtualClock clock;
        Scene s(look);
        s.badge->setHidden(false);
        Pictures p;
        (void)p.compose(s);
        float y = 0;
        for (int step = 0; step < 120; ++step)
        {
            SCOPED_TRACE(step);
            y += step < 80 ? 1.5f : -2.5f;
            s.table->setContentOffset({0, y});
            EXPECT_TRUE(p.compose(s));
            const compositor::ScrollMove& move = p.kept.lastScrollMove();
            const auto& a = move.area;
            const long long area = (long long)(a[2] - a[0]) * (a[3] - a[1]);
            // The strip, the cell that comes in, the badge over the table and where its pixels went.
            EXPECT_LT(paintedPixels(move, 160, 320) * 2, area);
            if (HasFailure())
                return;
        }
    }
}

// Nothing in the planned move comes from outside the picture: the painted boxes lie in it and the
// moved area is the scroll view's visible pixels.
TEST(ScrollMove, TheMoveStaysInThePictureWhenTheScrollViewReachesItsEdge)
{
    ScopedVirtualClock clock;
    Scene s(Look::CellsHide);
    s.table->setFrame({0, 100, 80, 60}); // along the window's bottom and sides
    s.tiles->setHidden(true);
    s.table->reloadData();
    Pictures p;
    (void)p.compose(s);
    for (float y : {3.f, 9.f, 4.f})
    {
        s.table->setContentOffset({0, y});
        EXPECT_TRUE(p.compose(s));
        const compositor::ScrollMove& move = p.kept.lastScrollMove();
        EXPECT_EQ(move.area, (std::array<int, 4>{0, 200, 160, 320}));
        for (const auto& b : move.painted)
        {
            EXPECT_GE(b[0], 0);
            EXPECT_GE(b[1], 0);
            EXPECT_LE(b[2], 160);
            EXPECT_LE(b[3], 320);
        }
    }
}

} // namespace

namespace
{

// What the SDL window copies after a moved scroll: the changed box it is told holds every pixel
// that differs from the picture it showed.
TEST(ScrollMove, TheNativePicturesChangedBoxHoldsEveryPixelTheMoveChanged)
{
    ScopedVirtualClock clock;
    Scene s(Look::CellsHide);
    s.badge->setHidden(false);
    auto copy = [](const Window::NativePicture& p)
    {
        std::vector<std::uint32_t> words(std::size_t(p.width) * std::size_t(p.height));
        for (int y = 0; y < p.height; ++y)
            std::memcpy(words.data() + std::size_t(y) * std::size_t(p.width),
                        p.pixels + std::size_t(y) * std::size_t(p.stride), std::size_t(p.width) * 4);
        return words;
    };
    std::vector<std::uint32_t> shown = copy(s.window->composedNativePicture());
    for (float y : {3.f, 7.5f, 30.f, 29.f})
    {
        SCOPED_TRACE(y);
        s.table->setContentOffset({0, y});
        const Window::NativePicture p = s.window->composedNativePicture();
        const std::vector<std::uint32_t> now = copy(p);
        bool differs = false;
        for (int py = 0; py < p.height; ++py)
            for (int px = 0; px < p.width; ++px)
                if (now[std::size_t(py) * std::size_t(p.width) + std::size_t(px)] !=
                    shown[std::size_t(py) * std::size_t(p.width) + std::size_t(px)])
                {
                    differs = true;
                    ASSERT_TRUE(px >= p.changed[0] && px < p.changed[2] && py >= p.changed[1] &&
                                py < p.changed[3])
                        << px << "," << py;
                }
        EXPECT_TRUE(differs);
        // The changed box is the table's area (and the pixel around it that a cell's box takes in
        // for smoothing), not the whole picture.
        EXPECT_GE(p.changed[0], 7);
        EXPECT_GE(p.changed[1], 39);
        EXPECT_LE(p.changed[2], 153);
        EXPECT_LE(p.changed[3], 161);
        shown = now;
    }
}

} // namespace
