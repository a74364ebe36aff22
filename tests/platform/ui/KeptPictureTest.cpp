// The window keeps its picture and the compositor's surfaces between compositions; each picture
// must still be exactly what a composition from nothing makes.

#include "platform/foundation/Clock.h"
#include "platform/gl/GLLayer.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace
{

// Makes a tightly packed frame, 4 bytes a pixel, in one opaque colour. The serial is left to the
// caller, who sets it before presenting.
std::shared_ptr<RGBAFrame> solidFrame(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    auto f = std::make_shared<RGBAFrame>();
    f->width = w;
    f->height = h;
    f->pixels.resize(std::size_t(w) * std::size_t(h) * 4);
    for (std::size_t i = 0; i < f->pixels.size(); i += 4)
    {
        f->pixels[i] = r;
        f->pixels[i + 1] = g;
        f->pixels[i + 2] = b;
        f->pixels[i + 3] = 255;
    }
    return f;
}

// Where the first difference is, for the failure message.
std::string firstDifference(const RGBAFrame& a, const RGBAFrame& b)
{
    // Sizes are compared first because the loop below walks the size of a and reads b at the same
    // positions.
    if (a.width != b.width || a.height != b.height)
        return "sizes " + std::to_string(a.width) + "x" + std::to_string(a.height) + " and " +
               std::to_string(b.width) + "x" + std::to_string(b.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.rgba(x, y) != b.rgba(x, y))
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
    // Reached when the sizes and all pixels agree although the caller found the byte vectors
    // unequal, for instance in length.
    return "pixel storage";
}

// A small dashboard over a game: the game's GL layer fills the window, views and a label over it.
struct Scene
{
    // At the scale of 2 set below, 60 by 80 points make a picture of 120 by 160 pixels, the size
    // of gameFrame, so the game's frame needs no scaling.
    Ref<Window> window = Window::windowWithFrame({0, 0, 60, 80});
    Ref<View> game = View::viewWithFrame({0, 0, 60, 80});
    Ref<GLLayer> layer = GLLayer::layer();
    // Held here so that a step can rewrite its pixels in place and present the same object again.
    std::shared_ptr<RGBAFrame> gameFrame = solidFrame(120, 160, 20, 60, 140);
    Ref<View> panel = View::viewWithFrame({5, 10, 50, 50});
    Ref<Label> label = Label::labelWithFrame({2, 2, 46, 14});
    // In the panel's coordinates: with the panel at 5, 10 the badge starts at 35, 40 in the
    // window.
    Ref<View> badge = View::viewWithFrame({30, 30, 12, 12});
    // Lies below the panel, which ends at y 60, so it can change without touching the panel's
    // area.
    Ref<View> corner = View::viewWithFrame({0, 70, 10, 10});

    Scene()
    {
        window->setScreenScale(2);
        layer->setBounds({0, 0, 60, 80});
        layer->setContentsScale(2);
        layer->setOpaque(true);
        game->setGLLayer(layer);
        window->addSubview(game.get());
        presentGame();
        panel->setBackgroundColor(Color::colorWithWhite(0.1f, 0.8f));
        window->addSubview(panel.get());
        label->setText("Hi 1");
        label->setTextColor(Color::colorWithRed(1, 1, 1, 1));
        panel->addSubview(label.get());
        badge->setBackgroundColor(Color::colorWithRed(1, 0.8f, 0, 1));
        panel->addSubview(badge.get());
        corner->setBackgroundColor(Color::colorWithRed(0, 1, 0, 0.5f));
        window->addSubview(corner.get());
    }
    void presentGame()
    {
        // Static, so the number keeps growing across scenes. Each present gets a new serial, which
        // tells rewritten pixels from the old ones even when the frame object is the same.
        static std::uint64_t serial = 0;
        gameFrame->serial = ++serial;
        layer->present(gameFrame);
    }
};

// How much of the picture a composition drew again.
enum class Redrawn
{
    Nothing,
    // A box smaller than the picture. Its exact extent is not checked, only that it is neither
    // empty nor everything.
    Part,
    All
};

// Reads the box as left, top, right and bottom, the last two exclusive. An empty box means nothing
// was drawn, and only a box equal to the whole frame counts as all: 0, 0, 120, 160 for the scene's
// first picture.
Redrawn redrawnOf(const compositor::KeptPicture& kept, const RGBAFrame& f)
{
    const auto& r = kept.lastRedrawn();
    if (r[2] <= r[0] || r[3] <= r[1])
        return Redrawn::Nothing;
    return r[0] == 0 && r[1] == 0 && r[2] == f.width && r[3] == f.height ? Redrawn::All : Redrawn::Part;
}

// Words make a failed expectation readable where enum values would print as numbers.
const char* nameOf(Redrawn r)
{
    return r == Redrawn::Nothing ? "nothing" : r == Redrawn::Part ? "part" : "all";
}

// Takes one scene through a chain of changes and checks the picture after each. The steps build on
// one another, so their order matters: the badge removed in one step is added back in the next,
// and the clipping set on the panel stays on for the steps that follow.
TEST(KeptPicture, EveryPictureThroughASeriesOfChangesEqualsOneComposedFromNothing)
{
    ScopedVirtualClock clock;
    Scene s;
    platform::testing::UIDriver driver(*s.window);
    struct Step
    {
        const char* name;
        std::function<void(Scene&)> change;
        Redrawn redrawn; // by a composition that keeps its last picture
    };
    const std::vector<Step> steps = {
        {"first picture", [](Scene&) {}, Redrawn::All},
        {"a label's text", [](Scene& s) { s.label->setText("Hello 22"); }, Redrawn::Part},
        {"a view moved",
         [](Scene& s) {
             s.badge->setFrame({8, 36, 12, 12});
         },
         Redrawn::Part},
        {"a view moved out of its superview's bounds",
         [](Scene& s) {
             // The badge now starts 2 points below the panel's 50-point height and still shows,
             // since the panel does not clip yet. The redrawn area therefore has to follow the
             // badge and not the panel's bounds.
             s.badge->setFrame({44, 52, 12, 12});
         },
         Redrawn::Part},
        {"a view moved between pixels",
         [](Scene& s) {
             // Fractional edges cover some pixels only in part, and those must be redrawn too: x
             // is 5 + 40.3 = 45.3 points, or pixel 90.6.
             s.badge->setFrame({40.3f, 50.6f, 12.2f, 11.7f});
         },
         Redrawn::Part},
        {"a superview made half transparent", [](Scene& s) { s.panel->setAlpha(0.5f); }, Redrawn::Part},
        {"a superview that clips", [](Scene& s) { s.panel->setClipsToBounds(true); }, Redrawn::Part},
        {"a view turned", [](Scene& s) { s.badge->setTransform(AffineTransform::makeRotation(0.4f)); },
         Redrawn::Part},
        {"a view hidden", [](Scene& s) { s.corner->setHidden(true); }, Redrawn::Part},
        {"a view shown again", [](Scene& s) { s.corner->setHidden(false); }, Redrawn::Part},
        {"a view removed", [](Scene& s) { s.badge->removeFromSuperview(); }, Redrawn::Part},
        {"a view added", [](Scene& s) { s.panel->addSubview(s.badge.get()); }, Redrawn::Part},
        {"nothing changed, composed again", [](Scene& s) { s.window->setNeedsCompose(); }, Redrawn::Nothing},
        {"the same frame object presented again with new pixels",
         [](Scene& s)
         {
             // Writes the pixel's index modulo 251 into the red byte, so pixel 250 gets 250 and
             // pixel 251 gets 0. With 120 pixels to a row, neighbouring rows differ, and a shifted
             // or stale row would show.
             for (std::size_t i = 0; i < s.gameFrame->pixels.size(); i += 4)
                 s.gameFrame->pixels[i] = std::uint8_t(i / 4 % 251);
             // The object is the one presented before, so only the new serial marks its content as
             // new.
             s.presentGame();
         },
         Redrawn::All},
        {"a new frame presented",
         [](Scene& s) { s.gameFrame = solidFrame(120, 160, 200, 10, 10), s.presentGame(); }, Redrawn::All},
        {"the window resized",
         [](Scene& s) {
             // The picture becomes 100 by 180 pixels, a size the kept one does not have, so all of
             // it is drawn. The step back to the old size must do the same.
             s.window->setFrame({0, 0, 50, 90});
         },
         Redrawn::All},
        {"the window resized back",
         [](Scene& s) {
             s.window->setFrame({0, 0, 60, 80});
         },
         Redrawn::All},
    };
    // A second kept picture besides the window's own, which lets the test ask what was redrawn.
    // Both out and kept live through all the steps, because each composition updates what the last
    // one left in them.
    RGBAFrame out;
    compositor::KeptPicture kept;
    // Composes the same state three ways: through the window, through out and kept, and from
    // nothing. The last is the reference the other two must equal byte for byte. The virtual clock
    // stands still in between, so a running animation is at the same point in all three.
    auto check = [&](const char* name, Redrawn expected)
    {
        SCOPED_TRACE(name);
        const RGBAFrame& windows = s.window->composedPicture();
        compositor::composeWindow(*s.window, platform::clock().now(), out, kept);
        const RGBAFrame fresh = compositor::composeWindow(*s.window, platform::clock().now());
        ASSERT_FALSE(fresh.empty());
        for (const RGBAFrame* picture : {&windows, static_cast<const RGBAFrame*>(&out)})
        {
            ASSERT_EQ(picture->width, fresh.width);
            ASSERT_EQ(picture->height, fresh.height);
            EXPECT_TRUE(picture->pixels == fresh.pixels) << firstDifference(*picture, fresh);
        }
        // A change that was expected to redraw a part but redrew nothing gets a message of its
        // own; other cases compare the two names.
        if (expected != Redrawn::Part || redrawnOf(kept, out) != Redrawn::Nothing)
            EXPECT_STREQ(nameOf(redrawnOf(kept, out)), nameOf(expected));
        else
            ADD_FAILURE() << "a change drew nothing again";
    };
    for (const Step& step : steps)
    {
        step.change(s);
        check(step.name, step.redrawn);
    }

    // While a view moves, each picture on the way is the one a full composition makes.
    auto slide = BasicAnimation::animationWithKeyPath("position.x");
    // Only the animation carries these positions; the corner's own frame is left alone, which is
    // why the view is back at its place once the slide is over.
    slide->setFromValue(AnimationValue::number(10));
    slide->setToValue(AnimationValue::number(40));
    slide->setDuration(0.3);
    s.corner->layer()->addAnimation(slide, "slide");
    // The two steps reach 0.1 and 0.2 seconds of the 0.3 second slide; the 0.2 after the loop
    // carries it past the end.
    for (int i = 0; i < 2; ++i)
    {
        driver.advance(0.1);
        check("a view sliding", Redrawn::Part);
    }
    driver.advance(0.2);
    // The view has to be wiped from where it was last drawn and drawn at its own place, so this is
    // one more partial redraw.
    check("the slide ended, the view back at its place", Redrawn::Part);
    driver.advance(0.1);
    check("nothing moves any more", Redrawn::Nothing);

    // A transition is drawn whole while it runs and once more after it ends.
    auto t = Transition::animation();
    t->setType(TransitionType::Push);
    t->setSubtype(TransitionSubtype::FromRight);
    t->setDuration(0.2);
    // The transition sits on the panel's layer, and the label text changed next is part of the new
    // content it brings in.
    s.panel->layer()->addAnimation(t, "transition");
    s.label->setText("Pushed");
    check("a transition starting", Redrawn::All);
    driver.advance(0.1);
    check("a transition half way", Redrawn::All);
    // This makes 0.3 seconds, past the duration of 0.2. The kept picture still shows the
    // transition half way, so it is replaced whole before partial redraws start again.
    driver.advance(0.2);
    check("after the transition", Redrawn::All);
    s.label->setText("Settled");
    check("a label's text after the transition", Redrawn::Part);
}

// The window hands out a reference to its own picture, which the next composition overwrites,
// while composedFrame gives a copy. A caller that needs a picture to outlast a change must take
// the copy.
TEST(KeptPicture, APictureOfTheSameSizeIsWrittenIntoTheSameStorageAndServedUntilSomethingChanges)
{
    ScopedVirtualClock clock;
    Scene s;
    const RGBAFrame& first = s.window->composedPicture();
    // The buffer's address is kept to tell reuse from a new allocation after the next composition.
    const std::uint8_t* storage = first.pixels.data();
    const std::uint64_t composed = s.window->composeCount();

    // Nothing changed: the kept picture is served, not composed again.
    EXPECT_EQ(&s.window->composedPicture(), &first);
    EXPECT_EQ(s.window->composeCount(), composed);
    RGBAFrame copy = s.window->composedFrame();
    EXPECT_EQ(s.window->composeCount(), composed);
    EXPECT_TRUE(copy.pixels == first.pixels);

    // A change composes again into the same storage; a copy taken before keeps the old picture.
    s.badge->setBackgroundColor(Color::colorWithRed(0, 0, 1, 1));
    const RGBAFrame& second = s.window->composedPicture();
    EXPECT_EQ(s.window->composeCount(), composed + 1);
    EXPECT_EQ(second.pixels.data(), storage);
    EXPECT_FALSE(copy.pixels == second.pixels);
    // Point 36, 41 is just inside the badge, which starts at 35, 40. Its old colour had green 0.8,
    // and 0.8 * 255 = 204, which is CC.
    EXPECT_EQ(second.rgba(2 * 36, 2 * 41), 0x0000FFFFu);
    EXPECT_EQ(copy.rgba(2 * 36, 2 * 41), 0xFFCC00FFu);
}

// The picture as the compositor keeps it (what the SDL window shows) is the RGBA picture's pixels
// in 32-bit words; what it says changed since it was last asked covers every pixel that differs,
// across the RGBA compositions in between, and an RGBA picture asked for afterwards is still the
// one a composition from nothing makes.
TEST(KeptPicture, TheNativePictureMatchesTheRGBAOneAndSaysWhatChangedSinceItWasLastAsked)
{
    ScopedVirtualClock clock;
    Scene s;
    // Unpacks the native picture into a tight RGBA frame. Rows are found by the stride, since a
    // row may take more than width * 4 bytes. Red is in bits 16 to 23, green in 8 to 15 and blue
    // in 0 to 7; the top byte is not read, and alpha is written as 255.
    auto asRGBA = [](const Window::NativePicture& p)
    {
        RGBAFrame f;
        f.width = p.width;
        f.height = p.height;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
            {
                // Copied byte by byte into a word, which needs no alignment and leaves the shifts
                // below independent of the machine's byte order.
                std::uint32_t word;
                std::memcpy(&word, p.pixels + std::size_t(y) * std::size_t(p.stride) + std::size_t(x) * 4, 4);
                f.pixels.insert(f.pixels.end(),
                                {std::uint8_t(word >> 16), std::uint8_t(word >> 8), std::uint8_t(word), 255});
            }
        return f;
    };
    Window::NativePicture first = s.window->composedNativePicture();
    ASSERT_NE(first.pixels, nullptr);
    // No earlier request exists to count changes from, so the box is the whole picture.
    EXPECT_EQ(first.changed, (std::array<int, 4>{0, 0, 120, 160}));
    // Must be a copy, since later compositions may draw over the pixels that first points to.
    RGBAFrame before = asRGBA(first);
    EXPECT_TRUE(before.pixels == compositor::composeWindow(*s.window, platform::clock().now()).pixels);
    // A right edge of 0 makes the box empty. This request is also the one from which the next
    // changed box counts.
    EXPECT_EQ(s.window->composedNativePicture().changed[2], 0) << "nothing changed";

    // A change composed for an RGBA picture, then another: the native picture's changed box holds
    // both, and every differing pixel lies in it.
    s.badge->setBackgroundColor(Color::colorWithRed(0, 0, 1, 1));
    (void)s.window->composedPicture();
    s.corner->setBackgroundColor(Color::colorWithRed(1, 1, 1, 1));
    const Window::NativePicture second = s.window->composedNativePicture();
    const RGBAFrame after = asRGBA(second);
    const auto& box = second.changed;
    // The box may be larger than needed but must not miss a differing pixel: whoever updates only
    // the box would go on showing the old one.
    for (int y = 0; y < after.height; ++y)
        for (int x = 0; x < after.width; ++x)
            if (after.rgba(x, y) != before.rgba(x, y))
            {
                ASSERT_TRUE(x >= box[0] && x < box[2] && y >= box[1] && y < box[3]) << x << "," << y;
            }
    // These two points lie in the badge and in the corner. Without them the loop above would also
    // pass if neither change had been drawn.
    EXPECT_NE(after.rgba(2 * 36, 2 * 41), before.rgba(2 * 36, 2 * 41));
    EXPECT_NE(after.rgba(2 * 5, 2 * 75), before.rgba(2 * 5, 2 * 75));

    // The RGBA picture catches up with what only the native one drew.
    const RGBAFrame fresh = compositor::composeWindow(*s.window, platform::clock().now());
    EXPECT_TRUE(after.pixels == fresh.pixels);
    // The RGBA picture was last written before the corner changed. The window has composed since,
    // but only for the native picture, so those pixels still have to be carried over.
    const RGBAFrame& rgba = s.window->composedPicture();
    EXPECT_TRUE(rgba.pixels == fresh.pixels) << firstDifference(rgba, fresh);
}

TEST(KeptPicture, AnEmptyWindowGivesAnEmptyPictureAndComposesAgainWhenItHasASize)
{
    ScopedVirtualClock clock;
    Scene s;
    // Composing once first gives the window a kept picture that the empty size has to replace.
    ASSERT_FALSE(s.window->composedPicture().empty());
    // A width of zero is enough to make the picture empty, whatever the height.
    s.window->setFrame({0, 0, 0, 80});
    EXPECT_TRUE(s.window->composedPicture().empty());
    s.window->setFrame({0, 0, 60, 80});
    // The size is the old one again, but the picture must be a newly made one and not a leftover,
    // hence the comparison below.
    const RGBAFrame& again = s.window->composedPicture();
    ASSERT_EQ(again.width, 120);
    ASSERT_EQ(again.height, 160);
    EXPECT_TRUE(again.pixels == compositor::composeWindow(*s.window, platform::clock().now()).pixels);
}

} // namespace

namespace
{

// A GL frame's alpha counts only when its layer is not opaque; the same frame shown by a layer
// that turns opaque (or back) is drawn the new way.
TEST(KeptPicture, AGLFramesAlphaCountsOnlyWhenItsLayerIsNotOpaque)
{
    ScopedVirtualClock clock;
    auto window = Window::windowWithFrame({0, 0, 10, 10});
    window->setBackgroundColor(Color::colorWithRed(1, 0, 0, 1));
    auto view = View::viewWithFrame({0, 0, 10, 10});
    auto layer = GLLayer::layer();
    layer->setBounds({0, 0, 10, 10});
    view->setGLLayer(layer);
    window->addSubview(view.get());
    auto frame = solidFrame(10, 10, 0, 255, 0);
    for (std::size_t i = 3; i < frame->pixels.size(); i += 4)
        frame->pixels[i] = 128; // half transparent green, straight alpha
    frame->serial = 1;
    // Presented once for all cases, so only the layer's opaque flag changes between them.
    layer->present(frame);
    struct Case
    {
        bool opaque;
        std::uint32_t red, green;
    };
    // An opaque layer ignores the 128 and shows full green. Otherwise green gives 255 * 128 / 255
    // = 128 and the red background keeps the remaining 127. The third case repeats the first, so
    // the flag is seen changing in both directions.
    for (const Case& c : {Case{true, 0, 255}, Case{false, 127, 128}, Case{true, 0, 255}})
    {
        SCOPED_TRACE(c.opaque ? "opaque" : "not opaque");
        layer->setOpaque(c.opaque);
        // Asks for a composition outright, so the test does not depend on setOpaque doing so.
        window->setNeedsCompose();
        const RGBAFrame& f = window->composedPicture();
        const std::uint8_t* p = f.pixel(5, 5);
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p[0], c.red, 1);
        EXPECT_NEAR(p[1], c.green, 1);
        EXPECT_EQ(p[2], 0);
        // The window's own picture stays opaque even where the layer's frame is not.
        EXPECT_EQ(p[3], 255);
        EXPECT_TRUE(f.pixels == compositor::composeWindow(*window, platform::clock().now()).pixels);
    }
}

} // namespace
