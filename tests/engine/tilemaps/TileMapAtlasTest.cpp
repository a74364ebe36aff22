// The TGA tile map atlas: quads column by column, texture coordinates from the tile number,
// changes to full cells only, and maps that are not 24-bit refused.

#include "TileMapFixture.h"

#include "engine/core/GXTextureAtlas.h"
#include "engine/core/GXTextureCache.h"
#include "engine/tilemaps/GXTileMapAtlas.h"

#include "platform/foundation/Error.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <cstring>
#include <memory>

namespace
{

class TileMapAtlasTest : public tilemaptest::TileMapFixture
{
};

TEST_F(TileMapAtlasTest, QuadsRunColumnByColumn)
{
    auto atlas = GXTileMapAtlas::tileMapAtlasWithTileFile(file("atlas-sheet.png"), file("map24.tga"), 16, 16);
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->contentSize(), CGSizeMake(48, 32));
    GXTextureAtlas* quads = atlas->textureAtlas();
    ASSERT_EQ(quads->totalQuads(), 3u);
    // Cells (0,0), (0,1), (2,0) in that order.
    EXPECT_EQ(quads->quads()[0].bl.vertices.x, 0.f);
    EXPECT_EQ(quads->quads()[0].bl.vertices.y, 0.f);
    EXPECT_EQ(quads->quads()[1].bl.vertices.y, 16.f);
    EXPECT_EQ(quads->quads()[2].bl.vertices.x, 32.f);
    // Tile 6 on a sheet of 4 per row: left 0.5, right 0.75, top 0.25, bottom 0.5.
    const auto& q = quads->quads()[0];
    EXPECT_FLOAT_EQ(q.tl.texCoords.u, 0.5f);
    EXPECT_FLOAT_EQ(q.tr.texCoords.u, 0.75f);
    EXPECT_FLOAT_EQ(q.tl.texCoords.v, 0.25f);
    EXPECT_FLOAT_EQ(q.bl.texCoords.v, 0.5f);
    EXPECT_EQ(atlas->tileAt({0, 0}), (gxColor3B{6, 10, 20}));

    const auto before = quads->quads()[1];
    atlas->setTile({1, 2, 3}, {1, 0}); // empty: nothing
    EXPECT_EQ(atlas->tileAt({1, 0}), (gxColor3B{0, 0, 0}));
    atlas->setTile({5, 0, 0}, {2, 0});
    EXPECT_EQ(atlas->tileAt({2, 0}).r, 5);
    EXPECT_FLOAT_EQ(quads->quads()[2].tl.texCoords.u, 0.25f);
    EXPECT_EQ(std::memcmp(&quads->quads()[1], &before, sizeof before), 0);

    atlas->releaseMap();
    EXPECT_FALSE(atlas->tgaInfo());
    atlas->setTile({1, 0, 0}, {0, 0}); // nothing to change any more
}

TEST_F(TileMapAtlasTest, OnlyTwentyFourBitMapsLoad)
{
    for (const char* name : {"map32.tga", "map8.tga", "missing.tga", "atlas-sheet.png"})
    {
        SCOPED_TRACE(name);
        try
        {
            (void)GXTileMapAtlas::tileMapAtlasWithTileFile(file("atlas-sheet.png"), file(name), 16, 16);
            ADD_FAILURE() << "loaded";
        }
        catch (const platform::Exception& e)
        {
            EXPECT_EQ(e.name(), "TileMapAtlasLoadTGA");
            EXPECT_EQ(e.reason(), "TileMapAtas cannot load TGA file");
        }
    }
}

} // namespace
