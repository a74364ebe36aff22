// The window keeps its picture and the compositor's surfaces between compositions; each picture
// must still be exactly what a composition from nothing makes.

#include "platform/foundation/Clock.h"
#include "platform/gl/GLLayer.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace
{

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
    if (a.width != b.width || a.height != b.height)
        return "sizes " + std::to_string(a.width) + "x" + std::to_string(a.height) + " and " +
               std::to_string(b.width) + "x" + std::to_string(b.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.rgba(x, y) != b.rgba(x, y))
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
    return "pixel storage";
}

// A small dashboard over a game: the game's GL layer fills the window, views and a label over it.
struct Scene
{
    Ref<Window> window = Window::windowWithFrame({0, 0, 60, 80});
    Ref<View> game = View::viewWithFrame({0, 0, 60, 80});
    Ref<GLLayer> layer = GLLayer::layer();
    std::shared_ptr<RGBAFrame> gameFrame = solidFrame(120, 160, 20, 60, 140);
    Ref<View> panel = View::viewWithFrame({5, 10, 50, 50});
    Ref<Label> label = Label::labelWithFrame({2, 2, 46, 14});
    Ref<View> badge = View::viewWithFrame({30, 30, 12, 12});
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
        static std::uint64_t serial = 0;
        gameFrame->serial = ++serial;
        layer->present(gameFrame);
    }
};

TEST(KeptPicture, EveryPictureThroughASeriesOfChangesEqualsOneComposedFromNothing)
{
    Scene s;
    struct Step
    {
        const char* name;
        std::function<void(Scene&)> change;
    };
    const std::vector<Step> steps = {
        {"first picture", [](Scene&) {}},
        {"a label's text", [](Scene& s) { s.label->setText("Hello 22"); }},
        {"a view moved",
         [](Scene& s) {
             s.badge->setFrame({8, 36, 12, 12});
         }},
        {"a view moved out of its superview's bounds",
         [](Scene& s) {
             s.badge->setFrame({44, 52, 12, 12});
         }},
        {"a view half transparent", [](Scene& s) { s.panel->setAlpha(0.5f); }},
        {"a view hidden", [](Scene& s) { s.corner->setHidden(true); }},
        {"a view shown again", [](Scene& s) { s.corner->setHidden(false); }},
        {"a view removed", [](Scene& s) { s.badge->removeFromSuperview(); }},
        {"the same frame object presented again with new pixels",
         [](Scene& s)
         {
             for (std::size_t i = 0; i < s.gameFrame->pixels.size(); i += 4)
                 s.gameFrame->pixels[i] = std::uint8_t(i / 4 % 251);
             s.presentGame();
         }},
        {"a new frame presented",
         [](Scene& s) { s.gameFrame = solidFrame(120, 160, 200, 10, 10), s.presentGame(); }},
        {"nothing changed, composed again", [](Scene& s) { s.window->setNeedsCompose(); }},
        {"the window resized",
         [](Scene& s) {
             s.window->setFrame({0, 0, 50, 90});
         }},
        {"the window resized back",
         [](Scene& s) {
             s.window->setFrame({0, 0, 60, 80});
         }},
        {"a view added",
         [](Scene& s) {
             s.window->addSubview(View::viewWithFrame({1, 1, 3, 3}).get());
         }},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.change(s);
        const RGBAFrame& kept = s.window->composedPicture();
        const RGBAFrame fresh = compositor::composeWindow(*s.window, platform::clock().now());
        ASSERT_FALSE(fresh.empty());
        ASSERT_EQ(kept.width, fresh.width);
        ASSERT_EQ(kept.height, fresh.height);
        EXPECT_TRUE(kept.pixels == fresh.pixels) << firstDifference(kept, fresh);
    }
}

TEST(KeptPicture, APictureOfTheSameSizeIsWrittenIntoTheSameStorageAndServedUntilSomethingChanges)
{
    Scene s;
    const RGBAFrame& first = s.window->composedPicture();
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
    EXPECT_EQ(second.rgba(2 * 36, 2 * 41), 0x0000FFFFu);
    EXPECT_EQ(copy.rgba(2 * 36, 2 * 41), 0xFFCC00FFu);
}

TEST(KeptPicture, AnEmptyWindowGivesAnEmptyPictureAndComposesAgainWhenItHasASize)
{
    Scene s;
    ASSERT_FALSE(s.window->composedPicture().empty());
    s.window->setFrame({0, 0, 0, 80});
    EXPECT_TRUE(s.window->composedPicture().empty());
    s.window->setFrame({0, 0, 60, 80});
    const RGBAFrame& again = s.window->composedPicture();
    ASSERT_EQ(again.width, 120);
    ASSERT_EQ(again.height, 160);
    EXPECT_TRUE(again.pixels == compositor::composeWindow(*s.window, platform::clock().now()).pixels);
}

} // namespace
