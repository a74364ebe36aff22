// Scrolling a kit table page of 10,000 players at tablet size and scale 2, as the dashboard shows a
// leaderboard: the page's table (the kit's table controller, its cells with the kit's default
// backgrounds, odd and even, an icon and a bold name each) in the dashboard's 640 x 420 content
// frame over the kit's patterned gradient, over the paused game's last frame in the tablet window. Each step
// moves the content 3 points and composes the window's picture as the SDL window takes it (the kept picture,
// in Cairo's layout). The program prints the steps' p50 and p99 wall times and the ratio of the 16.7 ms frame
// to the p99 (above 1: within a frame); the goal is a p99 under 8 ms.

#include "kit/core/VZUser.h"
#include "kit/kernel/VZClass.h"
#include "kit/kernel/VZHostFacts.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZDrawnViews.h"
#include "kit/ui/VZTableCellHelper.h"
#include "kit/ui/VZTableControllerHelper.h"

#include "platform/foundation/Clock.h"
#include "platform/gl/GLLayer.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using platform::Ref;

namespace
{

constexpr double kFrameMs = 1000.0 / 60;

class Page : public VZTableControllerHelper
{
public:
    std::string getCellControllerNameFromSection(const VZObjectList&, std::size_t) override
    {
        return "Player";
    }
    Ref<platform::Object> getResourceFromSection(const VZObjectList& objects, std::size_t row) override
    {
        return row < objects.size() ? objects[row] : Ref<platform::Object>();
    }
};

// A leaderboard row: the board's icon and the player's name in bold, 60 points high.
class PlayerCell : public VZTableCellHelper
{
public:
    void initVZTableCellHelper(const std::string& name) override
    {
        VZTableCellHelper::initVZTableCellHelper(name);
        platform::Rect f = frame();
        f.size.height = 60;
        setFrame(f);
        const float w = bounds().size.width;
        m_icon = platform::make<platform::ImageView>();
        (void)m_icon->initWithFrame({8, 7, 30, 30});
        m_icon->setImage(VZImageLoader::loadImage("VZLeaderboardIcon.png"));
        contentView()->addSubview(m_icon.get());
        m_name = platform::Label::labelWithFrame({46, 12, w - 70, 20});
        m_name->setFont(platform::Font::boldSystemFontOfSize(16));
        m_name->setBackgroundColor(platform::Color::clearColor());
        contentView()->addSubview(m_name.get());
    }
    void onResourceChanged(const Ref<platform::Object>& resource) override
    {
        if (auto user = platform::ref_cast<VZUser>(resource))
            m_name->setText(user->name());
    }
    [[nodiscard]] bool hasConstantHeight() const override { return true; }

private:
    Ref<platform::ImageView> m_icon;
    Ref<platform::Label> m_name;
};

struct Figures
{
    double p50 = 0, p99 = 0;
    int moved = 0;           // steps that moved the kept pixels
    bool sameAsFull = false; // the last picture is the one a composition from nothing makes
};

Figures scroll(int steps, bool ticker, const std::string& snapshot)
{
    vz::HostFacts facts;
    facts.kitBundlePath = std::string(BD_SOURCE_DIR) + "/assets/VZResources_Universal.bundle";
    vz::setHostFacts(facts);
    VZImageCache::initializeCache();
    vz::ClassRegistry::shared().define<PlayerCell>("VZPlayerCell");
    VZControllerLoader::setClassNamePrefix("VZ");

    auto window = platform::Window::windowWithFrame({0, 0, 768, 1024});
    window->setScreenScale(2);
    window->setBackgroundColor(platform::Color::colorWithRed(0.05f, 0.16f, 0.27f, 1));
    // The paused game under the dashboard: its last frame stays.
    auto game = platform::View::viewWithFrame({0, 0, 768, 1024});
    auto layer = platform::GLLayer::layer();
    layer->setBounds({0, 0, 768, 1024});
    layer->setContentsScale(2);
    layer->setOpaque(true);
    game->setGLLayer(layer);
    window->addSubview(game.get());
    auto frame = std::make_shared<platform::RGBAFrame>();
    frame->width = 1536;
    frame->height = 2048;
    frame->pixels.resize(std::size_t(frame->width) * std::size_t(frame->height) * 4);
    for (std::size_t i = 0; i < frame->pixels.size(); i += 4)
    {
        frame->pixels[i] = std::uint8_t(i / 4 % 256);
        frame->pixels[i + 1] = 60;
        frame->pixels[i + 2] = std::uint8_t(i / 4 / 1536 % 256);
        frame->pixels[i + 3] = 255;
    }
    frame->serial = 1;
    layer->present(frame);
    auto backdrop = VZPatternedGradientView::defaultView({64, 275, 640, 420});
    window->addSubview(backdrop.get());

    // The dashboard's ticker: a line of text that slides along a strip over the content frame.
    auto strip = platform::View::viewWithFrame({64, 251, 640, 24});
    strip->setClipsToBounds(true);
    strip->setBackgroundColor(platform::Color::colorWithWhite(0.1f, 1));
    auto line = platform::Label::labelWithFrame({640, 0, 300, 24});
    line->setText("Second Player beat your score");
    line->setTextColor(platform::Color::whiteColor());
    line->setBackgroundColor(platform::Color::clearColor());
    strip->addSubview(line.get());
    window->addSubview(strip.get());

    auto page = platform::make<Page>();
    (void)page->view();
    platform::TableView* table = page->tableView();
    table->setFrame({70, 327, 628, 368});
    window->addSubview(page->view());
    auto series = VZPaginatedSeries::paginatedSeries();
    for (int i = 0; i < 10000; ++i)
    {
        auto u = platform::make<VZUser>();
        u->setResourceId(std::to_string(i + 1));
        u->setName("Player " + std::to_string(i));
        series->addObject(u);
    }
    page->setSections(
        VZTableControllerHelper::SectionList{VZTableSectionDescription::sectionWithTitle("", series)});
    table->reloadData();
    // The window's picture as the SDL window takes it (kept between steps, in Cairo's layout).
    platform::compositor::KeptPicture kept;
    platform::compositor::composeWindow(*window, platform::clock().now(), kept);

    Figures f;
    std::vector<double> times;
    times.reserve(std::size_t(steps));
    const float end = table->contentSize().height - table->bounds().size.height;
    float y = 0;
    for (int i = 0; i < steps; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        y = y + 3 > end ? 0 : y + 3;
        table->setContentOffset({0, y});
        if (ticker)
        {
            platform::Rect r = line->frame();
            r.origin.x = r.origin.x < -300 ? 640 : r.origin.x - 1;
            line->setFrame(r);
        }
        platform::compositor::composeWindow(*window, platform::clock().now(), kept);
        const auto stop = std::chrono::steady_clock::now();
        if (kept.lastScrollMove().moved)
            ++f.moved;
        times.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    }
    // The last picture against one composed from nothing.
    const platform::RGBAFrame fresh = platform::compositor::composeWindow(*window, platform::clock().now());
    f.sameAsFull = fresh.width == kept.width() && fresh.height == kept.height();
    for (int py = 0; f.sameAsFull && py < fresh.height; ++py)
        for (int px = 0; px < fresh.width; ++px)
        {
            std::uint32_t word;
            std::memcpy(
                &word, kept.pixels() + std::size_t(py) * std::size_t(kept.stride()) + std::size_t(px) * 4, 4);
            const std::uint32_t rgba = (word & 0xFFFFFFu) << 8 | 0xFF;
            if (rgba != fresh.rgba(px, py))
            {
                f.sameAsFull = false;
                break;
            }
        }
    if (!snapshot.empty() && !window->writeScreenshot(snapshot))
        std::fprintf(stderr, "cannot write %s\n", snapshot.c_str());
    page->view()->removeFromSuperview();
    VZImageCache::shutdownCache();
    std::sort(times.begin(), times.end());
    if (!times.empty())
    {
        f.p50 = times[times.size() / 2];
        f.p99 = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    }
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    // --steps N: how many steps; --snapshot FILE: the last picture, to see what was scrolled.
    int steps = 1200;
    std::string snapshot;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--steps")
            steps = std::max(1, std::atoi(argv[i + 1]));
        else if (std::string(argv[i]) == "--snapshot")
            snapshot = argv[i + 1];
    std::printf("kit table, 10,000 rows, tablet x2, %d steps of 3 points\n", steps);
    for (bool ticker : {false, true})
    {
        const Figures f = scroll(steps, ticker, ticker ? snapshot : std::string());
        std::printf("%s\n", ticker ? "with the ticker sliding a point a step" : "the table alone");
        std::printf("  ours:  p50 %.2f ms, p99 %.2f ms a step (%d of the steps moved kept pixels)\n", f.p50,
                    f.p99, f.moved);
        std::printf("  the last picture %s a full repaint of the same state\n",
                    f.sameAsFull ? "equals" : "DIFFERS FROM");
        std::printf("  bound: %.1f ms (one frame); goal p99 under 8 ms\n", kFrameMs);
        std::printf("  ratio (frame / our p99): %.2fx\n", f.p99 > 0 ? kFrameMs / f.p99 : 0.0);
    }
    return 0;
}
