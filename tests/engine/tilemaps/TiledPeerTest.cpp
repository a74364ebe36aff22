// Maps saved by the map editor itself (its command line re-saves the test maps) load here, and
// drawn headless they come close to the editor's own rasteriser's picture of the same map.

#include "TileMapFixture.h"

#include "engine/base/GXPointExtension.h"
#include "engine/core/GXTextureCache.h"
#include "engine/tilemaps/GXTMXTiledMap.h"

#include "platform/gl/Frame.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/PNGReader.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace
{

// Each map is exported by the editor to a new file, and from then on that file is the only input:
// the rasteriser turns it into a reference picture and the engine loads and draws it. The two
// pictures are then compared pixel by pixel under one limit on the share of far-off pixels and one
// on the mean difference. Both programs must exit with 0 before the engine's loader is tried.
class TiledPeerTest : public tilemaptest::TileMapFixture
{
protected:
    TiledPeerTest() : TileMapFixture({"tiled", "tmxrasterizer"}) {}

    // Runs one of the editor's programs headless; its exit status.
    static int runQt(std::vector<std::string> argv)
    {
        argv[0] = bdtest::findTool(argv[0]);
        const std::string runtime = dir_->path() + "/xdg-runtime";
        std::filesystem::create_directories(runtime);
        // Qt expects its runtime folder to be open to its owner alone, so the mode is set outright
        // instead of being left to the umask.
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        bdtest::ChildProcess p(
            argv, bdtest::ChildProcess::Output::Pipe,
            {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime, "HOME=" + dir_->path()});
        (void)p.readAll();
        // The output is read to its end before this, since a program that fills the pipe would
        // block and never exit.
        return p.wait();
    }
};

TEST_F(TiledPeerTest, EditorSavedMapsDrawCloseToTheEditorsPicture)
{
    // Object groups are data for the game, not drawn: the rasteriser leaves them out too.
    const std::pair<const char*, std::vector<std::string>> maps[] = {{"ortho-zlib", {}},
                                                                     {"ortho-base64", {}},
                                                                     {"external", {}},
                                                                     {"iso", {}},
                                                                     {"objects", {"spawns", "empty"}}};
    for (const auto& [name, hidden] : maps)
    {
        SCOPED_TRACE(name);
        const std::string saved = file(std::string("saved-") + name + ".tmx");
        ASSERT_EQ(runQt({"tiled", "--export-map", file(std::string(name) + ".tmx"), saved}), 0);
        const std::string reference = file(std::string("reference-") + name + ".png");
        std::vector<std::string> rasterise{"tmxrasterizer", "--no-smoothing"};
        // Each name needs its own option, ahead of the two file names: "objects" gives
        // --hide-layer spawns --hide-layer empty.
        for (const std::string& layer : hidden)
            rasterise.insert(rasterise.end(), {"--hide-layer", layer});
        rasterise.insert(rasterise.end(), {saved, reference});
        ASSERT_EQ(runQt(rasterise), 0);
        const platform::RGBAFrame want = bdtest::readPNG(reference);
        platform::writePNG(want, std::string(BD_BINARY_DIR) + "/tiled-reference-" + name + ".png");
        ASSERT_GT(want.width, 0);

        auto map = GXTMXTiledMap::tiledMapWithTMXFile(saved);
        ASSERT_TRUE(map) << "the editor's own file loads";
        auto scene = GXScene::node();
        scene->addChild(map.get());
        const platform::RGBAFrame got = enginetest::drawnFrame(view_.get(), scene.get());
        platform::writePNG(got, std::string(BD_BINARY_DIR) + "/tiled-peer-" + name + ".png");
        GXDirector::sharedDirector()->end();
        // The director has just been ended, so the next map needs a new view with its context
        // current before it loads textures.
        view_ = enginetest::attachHeadlessView(320, 480);
        ASSERT_TRUE(platform::GLContext::setCurrentContext(view_->context()));

        // The map sits at the bottom-left of the frame; the reference has its top row first.
        ASSERT_EQ(static_cast<float>(want.width), map->contentSize().width);
        ASSERT_EQ(static_cast<float>(want.height), map->contentSize().height);
        long off = 0;
        double total = 0;
        for (int y = 0; y < want.height; ++y)
            for (int x = 0; x < want.width; ++x)
            {
                const std::uint8_t* w = want.pixel(x, y);
                // Rows are flipped here: with a height of 64, reference row 0 is compared with
                // frame row 63.
                const auto g = enginetest::pixelAt(got, x, want.height - 1 - y);
                int d = 0;
                // The reference colour is scaled by its alpha, as if laid over black: 200 at alpha
                // 128 counts as 100. The worst of the three channels is kept.
                for (int c = 0; c < 3; ++c)
                    d = std::max(d, std::abs(w[c] * w[3] / 255 - (&g.r)[c]));
                total += d;
                off += d > 40;
            }
        const double pixels = double(want.width) * want.height;
        EXPECT_LT(double(off) / pixels, 0.02) << "pixels far from the editor's picture";
        // A slight shift in colour over the whole picture stays under the 40 that counts as far
        // off, but it raises this mean.
        EXPECT_LT(total / pixels, 4.0) << "mean difference per pixel";
    }
}

} // namespace
