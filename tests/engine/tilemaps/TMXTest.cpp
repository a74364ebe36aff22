// TMX maps written in the format's own layout by make_tmx_fixtures.py: every data encoding reads
// the same tiles, external tilesets carry the map's first id and find their image beside them,
// properties and objects land where they belong, layers keep quads and cell sprites consistent
// as cells change, the drawn map shows each tile's colour, and damaged maps are refused.

#include "TileMapFixture.h"

#include "engine/base/GXPointExtension.h"
#include "engine/core/GXTextureAtlas.h"
#include "engine/core/GXTextureCache.h"
#include "engine/tilemaps/GXTMXTiledMap.h"

#include "platform/foundation/Log.h"
#include "platform/gl/Frame.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <fstream>
#include <memory>

namespace
{

using platform::Ref;

const gxColor3B kColours[] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},   {255, 255, 0},
                              {255, 0, 255}, {0, 255, 255}, {255, 128, 0}, {128, 0, 255}};

class TMXTest : public tilemaptest::TileMapFixture
{
};

const std::uint32_t kGids[] = {1, 0, 3, 8, 2, 5};

TEST_F(TMXTest, EveryBase64EncodingReadsTheSameTiles)
{
    for (const char* name : {"ortho-base64.tmx", "ortho-zlib.tmx", "ortho-gzip.tmx"})
    {
        SCOPED_TRACE(name);
        auto map = GXTMXTiledMap::tiledMapWithTMXFile(file(name));
        ASSERT_TRUE(map);
        EXPECT_EQ(map->mapOrientation(), GXTMXOrientationOrtho);
        EXPECT_EQ(map->mapSize(), CGSizeMake(3, 2));
        GXTMXLayer* layer = map->layerNamed("ground");
        ASSERT_TRUE(layer);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(layer->tileGIDAt(gxp(i % 3, i / 3)), kGids[i]) << i;
        EXPECT_EQ(layer->textureAtlas()->totalQuads(), 5u);
        EXPECT_EQ(layer->minGID(), 1u);
        EXPECT_EQ(layer->maxGID(), 8u);
        EXPECT_EQ(layer->contentSizeInPixels(), CGSizeMake(96, 64));
        EXPECT_EQ(layer->positionAt(gxp(0, 0)), gxp(0, 32));
        EXPECT_EQ(layer->positionAt(gxp(2, 1)), gxp(64, 0));
        EXPECT_EQ(layer->tileset()->rectForGID(8), CGRectMake(96, 32, 32, 32));
    }
}

TEST_F(TMXTest, RectForGIDWithSpacingAndMargin)
{
    GXTMXTilesetInfo t;
    t.firstGid_ = 1;
    t.tileSize_ = CGSizeMake(32, 32);
    t.spacing_ = 2;
    t.margin_ = 1;
    t.imageSize_ = CGSizeMake(256, 256);
    EXPECT_EQ(t.rectForGID(9), CGRectMake(35, 35, 32, 32)); // 7 columns
    EXPECT_EQ(t.rectForGID(1), CGRectMake(1, 1, 32, 32));
    t.imageSize_ = CGSizeMake(0, 0); // never a division by zero columns
    EXPECT_EQ(t.rectForGID(3).origin.y, 1 + 2 * 34.f);
}

TEST_F(TMXTest, IsometricPositionsAndAutomaticVertexZ)
{
    auto map = GXTMXTiledMap::tiledMapWithTMXFile(file("iso.tmx"));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->mapOrientation(), GXTMXOrientationIso);
    GXTMXLayer* layer = map->layerNamed("ground");
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->positionAt(gxp(0, 0)), gxp(96, 96));
    EXPECT_EQ(layer->positionAt(gxp(3, 3)), gxp(96, 0));
    EXPECT_EQ(layer->textureAtlas()->totalQuads(), 16u);
}

TEST_F(TMXTest, ExternalTilesetCarriesFirstGidAndItsOwnFolder)
{
    auto map = GXTMXTiledMap::tiledMapWithTMXFile(file("external.tmx"));
    ASSERT_TRUE(map);
    GXTMXLayer* layer = map->layerNamed("ground");
    ASSERT_TRUE(layer);
    ASSERT_TRUE(layer->tileset());
    EXPECT_EQ(layer->tileset()->firstGid_, 5u);
    EXPECT_EQ(layer->tileset()->sourceImage_, file("tiles/set.png"));
    ASSERT_TRUE(layer->texture());
    EXPECT_EQ(layer->tileset()->rectForGID(5), CGRectMake(0, 0, 32, 32));
    EXPECT_EQ(layer->tileset()->rectForGID(12), CGRectMake(96, 32, 32, 32));
    // The tile property of id 2 in the tileset file is stored under 5 + 2.
    const platform::Dictionary* tile = map->propertiesForGID(7);
    ASSERT_TRUE(tile);
    EXPECT_EQ((*tile)["kind"].string(), "water");
    EXPECT_FALSE(map->propertiesForGID(2));
}

TEST_F(TMXTest, PropertiesObjectsAndInvisibleLayers)
{
    auto map = GXTMXTiledMap::tiledMapWithTMXFile(file("objects.tmx"));
    ASSERT_TRUE(map);
    ASSERT_TRUE(map->propertyNamed("music"));
    EXPECT_EQ(map->propertyNamed("music")->string(), "waves.ogg");
    EXPECT_FALSE(map->propertyNamed("nothing"));

    GXTMXLayer* back = map->layerNamed("back");
    GXTMXLayer* front = map->layerNamed("front");
    ASSERT_TRUE(back && front);
    EXPECT_FALSE(map->layerNamed("hidden"));
    EXPECT_EQ(back->tag(), 0);
    EXPECT_EQ(front->tag(), 1); // the invisible layer takes no number
    EXPECT_EQ(front->zOrder(), 1);

    GXTMXObjectGroup* spawns = map->objectGroupNamed("spawns");
    ASSERT_TRUE(spawns);
    EXPECT_EQ(map->groupNamed("spawns"), spawns);
    EXPECT_FALSE(map->objectGroupNamed("none"));
    EXPECT_EQ(spawns->positionOffset(), gxp(32, 0));
    EXPECT_EQ(spawns->propertyNamed("team")->string(), "red");
    ASSERT_EQ(spawns->objects().size(), 2u);
    const platform::Dictionary* start = spawns->objectNamed("start");
    ASSERT_TRUE(start);
    EXPECT_EQ((*start)["type"].string(), "player");
    EXPECT_EQ((*start)["x"].intValue(), 42);
    EXPECT_EQ((*start)["y"].intValue(), 64 - 20 - 16);
    EXPECT_EQ((*start)["width"].string(), "32"); // width and height stay strings
    EXPECT_EQ((*start)["lives"].string(), "3");
    // A property after the closing object tag is ignored.
    EXPECT_FALSE(spawns->objectNamed("exit")->contains("stray"));
    EXPECT_FALSE(spawns->objectNamed("exit")->contains("type"));
    EXPECT_TRUE(map->objectGroupNamed("empty"));
}

TEST_F(TMXTest, ChangingCellsKeepsQuadsAndSpritesConsistent)
{
    auto map = GXTMXTiledMap::tiledMapWithTMXFile(file("ortho-zlib.tmx"));
    ASSERT_TRUE(map);
    GXTMXLayer* layer = map->layerNamed("ground");
    GXTextureAtlas* atlas = layer->textureAtlas();
    auto check = [&]
    {
        std::vector<std::uint32_t> cells;
        for (std::uint32_t z = 0; z < 6; ++z)
            if (layer->tileGIDAt(gxp(z % 3, z / 3)) != 0)
                cells.push_back(z);
        EXPECT_EQ(layer->atlasIndexArray(), cells);
        EXPECT_EQ(atlas->totalQuads(), cells.size());
        // Each quad sits where its cell is.
        for (std::size_t i = 0; i < cells.size(); ++i)
        {
            const CGPoint at = layer->positionAt(gxp(cells[i] % 3, cells[i] / 3));
            EXPECT_EQ(atlas->quads()[i].bl.vertices.x, at.x) << i;
            EXPECT_EQ(atlas->quads()[i].bl.vertices.y, at.y) << i;
        }
    };
    check();
    // Held here: removing the tile below lets the layer drop it.
    Ref<GXSprite> last(layer->tileAt(gxp(2, 1))); // cell 5, quad 4
    ASSERT_TRUE(last);
    EXPECT_EQ(layer->tileAt(gxp(2, 1)), last.get());
    EXPECT_EQ(last->atlasIndex(), 4u);
    EXPECT_EQ(last->tag(), 5);
    EXPECT_FALSE(layer->tileAt(gxp(1, 0)));

    layer->setTileGID(4, gxp(1, 0)); // the empty cell between two occupied ones
    EXPECT_EQ(layer->atlasIndexArray()[1], 1u);
    EXPECT_EQ(last->atlasIndex(), 5u);
    check();
    layer->setTileGID(6, gxp(2, 1)); // a cell with a sprite: only its rectangle changes
    EXPECT_EQ(last->textureRect().origin.x, 32.f);
    EXPECT_EQ(layer->tileGIDAt(gxp(2, 1)), 6u);
    layer->setTileGID(7, gxp(0, 0)); // a cell without a sprite: its quad is rewritten
    EXPECT_EQ(layer->tileGIDAt(gxp(0, 0)), 7u);
    check();
    layer->removeTileAt(gxp(1, 0));
    EXPECT_EQ(last->atlasIndex(), 4u);
    check();
    layer->removeTileAt(gxp(2, 1)); // through the sprite
    EXPECT_EQ(last->parent(), nullptr);
    EXPECT_EQ(layer->tileGIDAt(gxp(2, 1)), 0u);
    check();
    layer->setTileGID(0, gxp(0, 0));
    check();
    const auto children = layer->children() ? layer->children()->count() : 0;
    layer->addChild(GXSprite::node().get(), 0, 0);
    EXPECT_EQ(layer->children() ? layer->children()->count() : 0, children);
}

TEST_F(TMXTest, DrawnMapShowsEachTileColour)
{
    for (const char* name : {"ortho-base64.tmx", "external.tmx"})
    {
        SCOPED_TRACE(name);
        auto map = GXTMXTiledMap::tiledMapWithTMXFile(file(name));
        ASSERT_TRUE(map);
        auto scene = GXScene::node();
        scene->addChild(map.get());
        auto frame = enginetest::drawnFrame(view_.get(), scene.get());
        platform::writePNG(frame, std::string(BD_BINARY_DIR) + "/tilemap-" + name + ".png");
        GXDirector::sharedDirector()->end();
        view_ = enginetest::attachHeadlessView(320, 480);
        ASSERT_TRUE(platform::GLContext::setCurrentContext(view_->context()));
        GXTMXLayer* layer = map->layerNamed("ground");
        const std::uint32_t first = layer->tileset()->firstGid_;
        long off = 0;
        for (int z = 0; z < 6; ++z)
        {
            const std::uint32_t gid = layer->tileGIDAt(gxp(z % 3, z / 3));
            const CGPoint at = layer->positionAt(gxp(z % 3, z / 3));
            // Every pixel of the cell but a one-pixel rim.
            for (int dy = 1; dy < 31; ++dy)
                for (int dx = 1; dx < 31; ++dx)
                {
                    const auto p =
                        enginetest::pixelAt(frame, static_cast<int>(at.x) + dx, static_cast<int>(at.y) + dy);
                    const gxColor3B want = gid ? kColours[gid - first] : gxColor3B{0, 0, 0};
                    off += std::abs(p.r - want.r) + std::abs(p.g - want.g) + std::abs(p.b - want.b) > 24;
                }
        }
        EXPECT_LT(off, 6 * 30 * 30 / 100) << "more than 1% of the cell pixels differ";
    }
}

// A map that cannot be drawn as written says why in one line and in its damage(), and is refused:
// a layer in an encoding that is not read, a missing tileset image, tiles of size zero, tile ids
// that no tileset holds.
TEST_F(TMXTest, AMapThatCannotBeDrawnAsWrittenSaysWhyAndIsRefused)
{
    const struct
    {
        const char* name;
        const char* why;
    } cases[] = {
        {"ortho-csv.tmx", "layer \"ground\" has its tiles in \"csv\" encoding"},
        {"xml-data.tmx", "layer \"l\" has its tiles in XML elements"},
        {"missing-image.tmx", "tileset \"sheet\" has its image missing (nowhere.png)"},
        {"zero-tile-width.tmx", "tileset \"sheet\" has tiles of size zero"},
        {"gid-past-the-sheet.tmx", "layer \"l\" has tile id 9, which no tileset holds"},
        {"gid-below-the-first.tmx", "layer \"l\" has tile id 3, which no tileset holds"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        platform::LogCapture log;
        auto info = GXTMXMapInfo::formatWithTMXFile(file(c.name));
        ASSERT_TRUE(info);
        EXPECT_NE(info->damage().find(c.why), std::string::npos) << info->damage();
        int saying = 0;
        for (const auto& line : log.lines())
            saying += line.find(c.why) != std::string::npos;
        EXPECT_EQ(saying, 1);
        EXPECT_FALSE(GXTMXTiledMap::tiledMapWithTMXFile(file(c.name)));
    }
    // A layer's tiles in XML form make no tileset tile-property entries.
    auto xml = GXTMXMapInfo::formatWithTMXFile(file("xml-data.tmx"));
    ASSERT_TRUE(xml);
    EXPECT_TRUE(xml->tileProperties().empty());
    // The maps that are drawn have no damage to tell.
    for (const char* name : {"ortho-base64.tmx", "external.tmx", "objects.tmx", "iso.tmx"})
    {
        auto sound = GXTMXMapInfo::formatWithTMXFile(file(name));
        ASSERT_TRUE(sound);
        EXPECT_EQ(sound->damage(), "") << name;
    }
}

TEST_F(TMXTest, DamagedMapsAreRefused)
{
    for (const char* name : {"huge.tmx", "absolute-image.tmx", "escaping-image.tmx", "escaping-tileset.tmx",
                             "nested-tileset.tmx", "truncated.tmx", "missing.tmx"})
    {
        SCOPED_TRACE(name);
        platform::LogCapture log;
        EXPECT_FALSE(GXTMXTiledMap::tiledMapWithTMXFile(file(name)));
        EXPECT_TRUE(log.contains("refused")) << name;
    }
    // Elements before their parents are ignored; the rest of the map reads.
    auto orphans = GXTMXTiledMap::tiledMapWithTMXFile(file("orphans.tmx"));
    ASSERT_TRUE(orphans);
    EXPECT_EQ(orphans->layerNamed("l")->tileGIDAt(gxp(0, 0)), 1u);
}

// A layer whose data is shorter than its cells or does not decode is left empty, never read past its
// data; the map loads, and one line names the layer.
TEST_F(TMXTest, ALayerWhoseDataIsShortOrUndecodableIsEmpty)
{
    for (const char* name : {"short.tmx", "bad-base64.tmx", "bad-zlib.tmx"})
    {
        SCOPED_TRACE(name);
        platform::LogCapture log;
        auto map = GXTMXTiledMap::tiledMapWithTMXFile(file(name));
        ASSERT_TRUE(map);
        GXTMXLayer* layer = map->layerNamed("l");
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->textureAtlas()->totalQuads(), 0u);
        EXPECT_EQ(layer->tileGIDAt(gxp(0, 0)), 0u);
        int lines = 0;
        for (const auto& line : log.lines())
            lines += line.find("layer \"l\"") != std::string::npos && line.find("empty") != std::string::npos;
        EXPECT_EQ(lines, 1);
    }
}

// At content scale 2 an external tileset file is looked for as its "-hd" twin first, as the map is.
TEST_F(TMXTest, AnExternalTilesetHasItsHighResolutionTwinAtScaleTwo)
{
    {
        std::ofstream hd(file("tiles/set-hd.tsx"));
        hd << "<?xml version=\"1.0\"?>\n<tileset name=\"external-hd\" tilewidth=\"64\" tileheight=\"64\">"
              "<image source=\"set.png\" width=\"128\" height=\"64\"/></tileset>\n";
    }
    const float scale = __gxContentScaleFactor;
    for (float s : {1.f, 2.f})
    {
        SCOPED_TRACE(s);
        __gxContentScaleFactor = s;
        auto info = GXTMXMapInfo::formatWithTMXFile(file("external.tmx"));
        ASSERT_TRUE(info);
        ASSERT_EQ(info->tilesets().size(), 1u);
        EXPECT_EQ(info->tilesets()[0]->name_, s == 2.f ? "external-hd" : "external");
    }
    __gxContentScaleFactor = scale;
}

TEST_F(TMXTest, BytesInReaderNeverReadsPastItsInput)
{
    const std::string doc =
        "<map width=\"2\" height=\"1\" tilewidth=\"8\" tileheight=\"8\"><tileset firstgid=\"1\" name=\"s\" "
        "tilewidth=\"8\" tileheight=\"8\"><image source=\"sheet.png\" width=\"128\" height=\"64\"/></tileset>"
        "<layer name=\"a\" "
        "width=\"2\" height=\"1\"><data encoding=\"base64\">AQAAAAIAAAA=</data></layer></map>";
    for (std::size_t n = 0; n <= doc.size(); ++n)
    {
        std::vector<std::uint8_t> exact(doc.begin(), doc.begin() + static_cast<long>(n));
        auto info = platform::make<GXTMXMapInfo>();
        ASSERT_TRUE(info->initWithTMXData(platform::Data(exact.data(), exact.size()), dir_->path()));
        if (n == doc.size())
        {
            EXPECT_FALSE(info->isDamaged()) << info->damage();
            ASSERT_EQ(info->layers().size(), 1u);
            EXPECT_EQ(info->layers()[0]->tiles_, (std::vector<std::uint32_t>{1, 2}));
        }
        else
            EXPECT_TRUE(info->isDamaged() || info->layers().empty() || info->layers()[0]->tiles_.empty());
    }
}

} // namespace
