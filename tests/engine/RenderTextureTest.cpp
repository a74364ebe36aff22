// The render texture: sizes at content scale 1 and 2, drawing between begin and end, read-backs with
// the top row first, GL clear colour kept, and saves that pngcheck accepts, with bad names refused.

#include "EngineTestSupport.h"

#include "engine/effects/GXRenderTexture.h"
#include "engine/nodes/GXLayer.h"

#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

using platform::Ref;

namespace
{

constexpr const char* kPngcheck = "/usr/bin/pngcheck";

// Gives each test a 480 x 320 view and a temporary directory of its own, so that saves can be
// inspected and counted.
class RenderTextureTest : public enginetest::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (!bdtest::requireGL())
            return;
        // Has to come before a test saves: the documents folder that saveBuffer writes to is then
        // found under the temporary directory.
        platform::FileLocations::setDataDirectory(dir.path() + "/data");
        view = enginetest::attachHeadlessView(480, 320);
        ASSERT_TRUE(view);
    }
    // Fills the bottom half red and the top half blue (in points of a 480x320 picture).
    static void paint(GXRenderTexture* rt)
    {
        // Clears the whole texture to blue, then the red layer covers the lower 160 points from
        // the origin up. A texture no taller than 160 points therefore comes out red all over.
        rt->beginWithClear(0, 0, 1, 1);
        auto bottom = GXLayerColor::layerWithColor(gxColor4B{255, 0, 0, 255}, 480, 160);
        bottom->visit();
        rt->end();
    }
    // Counts regular files at any depth. A folder that does not exist counts as 0, because the
    // directory iterator would throw on it.
    static std::size_t filesIn(const std::string& folder)
    {
        std::size_t n = 0;
        if (std::filesystem::exists(folder))
            for (auto it = std::filesystem::recursive_directory_iterator(folder);
                 it != std::filesystem::recursive_directory_iterator(); ++it)
                n += it->is_regular_file() ? 1 : 0;
        return n;
    }
    bdtest::TempDir dir;
    Ref<EAGLView> view;
};

// The size is given in points, multiplied by the content scale, and the texture is then padded to
// powers of two. The content size keeps the unpadded pixels.
TEST_F(RenderTextureTest, SizesFollowTheContentScale)
{
    struct Case
    {
        float scale;
        int w, h;
        unsigned potW, potH;
        CGSize content;
    };
    // 100 pixels are padded to 128. At scale 2, 480 x 320 becomes 960 x 640 pixels, and both sides
    // are padded to 1024.
    for (const Case& c : {Case{1, 100, 100, 128, 128, {100, 100}}, Case{2, 480, 320, 1024, 1024, {960, 640}}})
    {
        __gxContentScaleFactor = c.scale;
        auto rt = GXRenderTexture::renderTextureWithWidth(c.w, c.h);
        ASSERT_TRUE(rt);
        EXPECT_EQ(rt->texture()->pixelsWide(), c.potW);
        EXPECT_EQ(rt->texture()->pixelsHigh(), c.potH);
        EXPECT_EQ(rt->texture()->contentSizeInPixels(), c.content);
        // GL stores the rendered picture bottom row first, so the sprite that shows it is turned
        // upside down.
        EXPECT_EQ(rt->sprite()->scaleY(), -1.f);
        EXPECT_EQ(rt->sprite()->parent(), rt.get());
    }
    // A size of zero yields no object.
    EXPECT_FALSE(GXRenderTexture::renderTextureWithWidth(0, 10));
}

TEST_F(RenderTextureTest, RawDataStartsWithTheTopRowAndTheClearColourIsKept)
{
    auto rt = GXRenderTexture::renderTextureWithWidth(480, 320);
    ASSERT_TRUE(rt);
    // Differs from the colours that paint and clear use, so a clear colour left behind by either
    // would show below.
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    paint(rt.get());
    GLfloat after[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, after);
    // paint clears with green 0, so 0.5 here means that the earlier value was put back.
    EXPECT_FLOAT_EQ(after[1], 0.5f);
    rt->clear(0, 1, 0, 1);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, after);
    EXPECT_FLOAT_EQ(after[2], 0.75f);

    // Painted again, because clear has just replaced the whole picture with green.
    paint(rt.get());
    std::optional<platform::Data> raw = rt->getUIImageAsDataFromBuffer(kGXImageFormatRawData);
    ASSERT_TRUE(raw);
    // Rows are packed without padding: 480 * 320 * 4 = 614400 bytes.
    ASSERT_EQ(raw->length(), std::size_t(480) * 320 * 4);
    const std::uint8_t* top = raw->bytes();
    // Row 319 is the last one and starts at byte 612480. GL reads the bottom row first, so the
    // read-back has to reverse the rows for this to be the bottom.
    const std::uint8_t* bottom = raw->bytes() + std::size_t(319) * 480 * 4;
    EXPECT_EQ(top[2], 255) << "the top row is blue";
    EXPECT_EQ(top[0], 0);
    EXPECT_EQ(bottom[0], 255) << "the bottom row is red";
    EXPECT_EQ(bottom[2], 0);

    auto image = rt->getUIImageFromBuffer();
    ASSERT_TRUE(image);
}

// An independent program judges the file, so a mistake shared by the engine's own writer and
// reader would not go unnoticed.
TEST_F(RenderTextureTest, SavedPNGPassesPngcheckAtBothScales)
{
    if (!bdtest::requireTool(kPngcheck))
        return;
    for (float scale : {1.f, 2.f})
    {
        __gxContentScaleFactor = scale;
        auto rt = GXRenderTexture::renderTextureWithWidth(120, 80);
        ASSERT_TRUE(rt);
        paint(rt.get());
        const std::string name = scale == 1 ? "shot.png" : "shot-hd.png";
        ASSERT_TRUE(rt->saveBuffer(name, kGXImageFormatPNG));
        const std::string path = platform::FileLocations::documentsDirectory() + "/" + name;
        bdtest::ChildProcess check({kPngcheck, path});
        ASSERT_TRUE(check.running());
        // The output is drained before waiting: a child blocked on a full pipe would never exit.
        const std::string out = check.readAll();
        EXPECT_EQ(check.wait(), 0) << out;
        // The file holds pixels, not points, so 120 x 80 at scale 2 must be reported as 240x160.
        const std::string size = scale == 1 ? "(120x80," : "(240x160,";
        EXPECT_NE(out.find("OK:"), std::string::npos) << out;
        EXPECT_NE(out.find(size), std::string::npos) << out;
    }
}

TEST_F(RenderTextureTest, SaveWithoutFormatWritesJPEG)
{
    auto rt = GXRenderTexture::renderTextureWithWidth(32, 32);
    ASSERT_TRUE(rt);
    paint(rt.get());
    ASSERT_TRUE(rt->saveBuffer("shot.jpg"));
    auto data = platform::Data::contentsOfFile(platform::FileLocations::documentsDirectory() + "/shot.jpg");
    ASSERT_TRUE(data);
    ASSERT_GT(data->length(), 2u);
    // A JPEG stream begins with the bytes FF D8.
    EXPECT_EQ(data->bytes()[0], 0xFF);
    EXPECT_EQ(data->bytes()[1], 0xD8);
}

// A save name that would leave the documents folder is refused and nothing is written anywhere.
TEST_F(RenderTextureTest, BadSaveNamesAreRefused)
{
    auto rt = GXRenderTexture::renderTextureWithWidth(16, 16);
    ASSERT_TRUE(rt);
    // An absolute path inside the temporary directory but outside the documents folder, so a
    // wrongly accepted save would be counted below.
    const std::string outside = dir.file("outside.png");
    platform::LogCapture log;
    // An empty name, an absolute path, paths that climb out directly or after entering a folder,
    // and names that end in a directory and not in a file.
    for (const std::string& name :
         {std::string(""), outside, std::string("../outside.png"), std::string("a/../../outside.png"),
          std::string(".."), std::string("dir/")})
    {
        EXPECT_FALSE(rt->saveBuffer(name, kGXImageFormatPNG)) << "'" << name << "'";
        EXPECT_FALSE(GXRenderTexture::savePath(name)) << "'" << name << "'";
    }
    EXPECT_TRUE(log.contains("refusing to save outside the documents folder"));
    // Counts the whole temporary directory, not just the documents folder, so it also finds a file
    // written one level too high.
    EXPECT_EQ(filesIn(dir.path()), 0u);
    EXPECT_TRUE(GXRenderTexture::savePath("shots..png")) << "dots inside a name are fine";
}

} // namespace
