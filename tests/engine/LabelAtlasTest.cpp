// The character-map label: characters to atlas quads, string changes, refusals, glyphs drawn
// headless, and the director's frame-rate counter showing the measured rate.

#include "SpriteTestSupport.h"

#include "engine/core/GXLabelAtlas.h"
#include "engine/core/GXScene.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"

#include <gtest/gtest.h>

#include <string>

using platform::Ref;

namespace
{

using LabelAtlasTest = spritetest::SpriteFixture;

// Cell k of digits.png (ten 16 × 24 cells in a row; the texture is 256 × 32).
void expectCell(const gxV3F_C4B_T2F_Quad& q, int column, int row, int position)
{
    const float left = 16.f * static_cast<float>(column) / 256.f, right = left + 16.f / 256.f;
    const float top = 24.f * static_cast<float>(row) / 32.f, bottom = top + 24.f / 32.f;
    EXPECT_FLOAT_EQ(q.tl.texCoords.u, left);
    EXPECT_FLOAT_EQ(q.tl.texCoords.v, top);
    EXPECT_FLOAT_EQ(q.br.texCoords.u, right);
    EXPECT_FLOAT_EQ(q.br.texCoords.v, bottom);
    EXPECT_FLOAT_EQ(q.bl.texCoords.u, left);
    EXPECT_FLOAT_EQ(q.bl.texCoords.v, bottom);
    EXPECT_FLOAT_EQ(q.tr.texCoords.u, right);
    EXPECT_FLOAT_EQ(q.tr.texCoords.v, top);
    const float x = 16.f * static_cast<float>(position);
    EXPECT_FLOAT_EQ(q.bl.vertices.x, x);
    EXPECT_FLOAT_EQ(q.bl.vertices.y, 0);
    EXPECT_FLOAT_EQ(q.tr.vertices.x, x + 16);
    EXPECT_FLOAT_EQ(q.tr.vertices.y, 24);
}

TEST_F(LabelAtlasTest, CharactersPickTheirCellsFromTheStartCharacter)
{
    Ref<GXLabelAtlas> label = GXLabelAtlas::labelWithString("407", "digits.png", 16, 24, '0');
    ASSERT_TRUE(label);
    EXPECT_EQ(label->itemsPerRow(), 10);
    EXPECT_EQ(label->string(), "407");
    EXPECT_EQ(label->contentSizeInPixels(), CGSizeMake(48, 24));
    GXTextureAtlas* atlas = label->textureAtlas();
    ASSERT_EQ(atlas->totalQuads(), 3u);
    {
        SCOPED_TRACE("4");
        expectCell(atlas->quads()[0], 4, 0, 0);
    }
    {
        SCOPED_TRACE("0");
        expectCell(atlas->quads()[1], 0, 0, 1);
    }
    {
        SCOPED_TRACE("7");
        expectCell(atlas->quads()[2], 7, 0, 2);
    }

    // Below the start character the cell number wraps: '/' is cell 255, column 5 of row 25.
    label->setString("/");
    SCOPED_TRACE("/");
    expectCell(atlas->quads()[0], 5, 25, 0);
}

TEST_F(LabelAtlasTest, ShorterAndEmptyStringsKeepTheQuadsButDrawOnlyTheirLength)
{
    Ref<GXLabelAtlas> label = GXLabelAtlas::labelAtlasWithString("123456", "digits.png", 16, 24, '0');
    ASSERT_TRUE(label);
    label->setString("9");
    EXPECT_EQ(label->textureAtlas()->totalQuads(), 6u);
    EXPECT_EQ(label->contentSizeInPixels(), CGSizeMake(16, 24));
    label->setString("");
    EXPECT_EQ(label->contentSizeInPixels(), CGSizeMake(0, 24));
    gx::resetDrawCallCount();
    label->draw();
    EXPECT_EQ(gx::drawCallCount(), 0u);
    label->setString("12");
    label->draw();
    EXPECT_EQ(gx::drawCallCount(), 1u);

    // Growing past the quads held resizes the atlas to the new length.
    label->setString("1234567890");
    EXPECT_EQ(label->textureAtlas()->capacity(), 10u);
    EXPECT_EQ(label->textureAtlas()->totalQuads(), 10u);
    // A string longer than 16-bit indices can draw is refused; the label keeps its text.
    label->setString(std::string(kGXTextureAtlasMaxCapacity + 1, '1'));
    EXPECT_EQ(label->string(), "1234567890");
}

TEST_F(LabelAtlasTest, MapsWithoutAWholeCellAreRefused)
{
    EXPECT_FALSE(GXLabelAtlas::labelWithString("1", "digits.png", 200, 24, '0'));
    EXPECT_FALSE(GXLabelAtlas::labelWithString("1", "digits.png", 16, 40, '0'));
    EXPECT_FALSE(GXLabelAtlas::labelWithString("1", "missing.png", 16, 24, '0'));
}

// Drawn with the frame-rate counter's own character map from the application's assets.
class LabelAtlasDrawTest : public spritetest::SpriteFixture
{
protected:
    std::string bundleDir() const override { return spritetest::assetsDir(); }

    static bool lit(const platform::RGBAFrame& f, int x, int y) { return at(f, x, y).r > 128; }

    platform::ScopedVirtualClock clock;
};

TEST_F(LabelAtlasDrawTest, DrawnLabelShowsTheGlyphsOfItsCharacters)
{
    auto scene = GXScene::node();
    // fps_images.png holds '.', '/', '0' ... '9' as seven-segment glyphs in 16 × 24 cells.
    Ref<GXLabelAtlas> eight = GXLabelAtlas::labelWithString("8", "fps_images.png", 16, 24, '.');
    Ref<GXLabelAtlas> one = GXLabelAtlas::labelWithString("1", "fps_images.png", 16, 24, '.');
    ASSERT_TRUE(eight && one);
    eight->setPosition(CGPointMake(100, 100));
    eight->setColor(gxc3(255, 0, 0)); // drawn in one colour: the glyph's white becomes red
    one->setPosition(CGPointMake(200, 100));
    scene->addChild(eight.get());
    scene->addChild(one.get());
    const platform::RGBAFrame f = frameOf(scene.get());
    // The middle bar (12 pixels up from the cell's bottom) is lit in '8' and not in '1'; the upper
    // right bar is lit in both; the space between the labels stays dark.
    EXPECT_TRUE(lit(f, 108, 112));
    EXPECT_LT(at(f, 108, 112).g, 40);
    EXPECT_FALSE(lit(f, 208, 112));
    EXPECT_TRUE(lit(f, 112, 117));
    EXPECT_TRUE(lit(f, 212, 117));
    EXPECT_FALSE(lit(f, 150, 112));
}

TEST_F(LabelAtlasDrawTest, FrameRateCounterShowsTheMeasuredRate)
{
    GXDirector* director = GXDirector::sharedDirector();
    director->setDisplayFPS(true);
    auto scene = GXScene::node();
    director->runWithScene(scene.get());
    director->setNextDeltaTimeZero(true);
    director->drawScene();
    platform::RGBAFrame f = view->layer()->lastPresentedFrame();
    // "00.0": the first cell's top bar is lit.
    EXPECT_TRUE(lit(f, 8, 21));
    // Five frames 30 ms apart: 5 frames in 0.12 s, "41.7".
    for (int i = 0; i < 4; ++i)
    {
        clock->advance(0.03);
        director->drawScene();
    }
    f = view->layer()->lastPresentedFrame();
    EXPECT_FALSE(lit(f, 8, 21));     // '4' has no top bar
    EXPECT_TRUE(lit(f, 4, 17));      // but its upper left one
    EXPECT_TRUE(lit(f, 8, 12));      // and the middle one
    EXPECT_FALSE(lit(f, 24, 12));    // '1' has no middle bar
    EXPECT_TRUE(lit(f, 48 + 8, 21)); // the fourth character, '7', has the top bar
}

TEST_F(LabelAtlasDrawTest, FrameRateCounterKeepsItsSizeInPointsAtScaleTwo)
{
    const platform::DeviceProfile saved = platform::Device::profile();
    platform::Device::setProfile(platform::DeviceProfile::phone(2));
    auto* director = static_cast<GXDirectorIOS*>(GXDirector::sharedDirector());
    const bool retina = director->enableRetinaDisplay(true);
    platform::Device::setProfile(saved);
    ASSERT_TRUE(retina);
    view->layoutIfNeeded();
    director->setDisplayFPS(true);
    auto scene = GXScene::node();
    director->runWithScene(scene.get());
    director->setNextDeltaTimeZero(true);
    director->drawScene();
    const platform::RGBAFrame f = view->layer()->lastPresentedFrame();
    ASSERT_EQ(f.width, 640);
    // "00.0" in cells of 16 by 24 points, 32 by 48 pixels: the top bar of the first '0' and of the
    // last one, three cells on.
    EXPECT_TRUE(lit(f, 16, 42));
    EXPECT_TRUE(lit(f, 3 * 32 + 16, 42));
    EXPECT_FALSE(lit(f, 4 * 32 + 16, 42)); // nothing past the fourth cell
}

} // namespace
