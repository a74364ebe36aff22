/*
 * Reads a TMX map, and the tileset files it names, into plain descriptions of tilesets, layers,
 * object groups and properties. The XML parser calls back into GXTMXMapInfo: a start element
 * appends to a list and sets parentElement_, which tells later property elements where to go, and
 * the end of a data element decodes the collected text into tile ids. An external tileset is
 * parsed by a nested run over the same object. Faults are gathered by markDamaged while reading
 * goes on, and checkTilesets compares layers with tilesets once the whole map has parsed.
 */
#include "engine/tilemaps/GXTMXXMLParser.h"

#include "engine/base/GXFileUtils.h"
#include "engine/base/GXPointExtension.h"
#include "engine/base/ZipUtils.h"
#include "engine/base/base64.h"

#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{

// The decoders below hand out their buffers through a raw pointer, and these are released with
// free, not delete[]. A unique_ptr holding null never calls this.
struct MallocFree
{
    void operator()(unsigned char* p) const { std::free(p); }
};
using MallocBuffer = std::unique_ptr<unsigned char, MallocFree>;

const std::string& attribute(const platform::Dictionary& attributes, const char* key)
{
    // Static, so that the returned reference outlives the call. A found value is returned by
    // reference too and lives as long as the attributes do.
    static const std::string empty;
    const platform::Value* v = attributes.find(key);
    return v && v->isString() ? v->string() : empty;
}

int intAttribute(const platform::Dictionary& attributes, const char* key)
{
    return attributes[key].intValue();
}

// Sizes are whole, non-negative tile or pixel counts.
float countAttribute(const platform::Dictionary& attributes, const char* key)
{
    const int v = intAttribute(attributes, key);
    return v > 0 ? static_cast<float>(v) : 0.f;
}

bool climbsOut(const std::string& path)
{
    // Compares whole path components: "../a.png" and "a/../b.png" climb out, while "a..b.png" does
    // not.
    for (const auto& part : platform::pathComponents(path))
        if (part == "..")
            return true;
    return false;
}

} // namespace

CGRect GXTMXTilesetInfo::rectForGID(std::uint32_t gid) const
{
    const auto w = static_cast<std::uint32_t>(tileSize_.width);
    const auto h = static_cast<std::uint32_t>(tileSize_.height);
    const auto imageWidth = static_cast<std::int64_t>(imageSize_.width);
    // The last column has no spacing after it, so one spacing is added back before dividing: an
    // image 256 wide with margin 1, spacing 2 and tiles of 32 has (256 - 2 + 2) / 34 = 7 columns.
    // The sum is signed and 64 bits wide, so margins larger than the image give a negative number
    // instead of wrapping.
    const std::int64_t usable = imageWidth - 2 * std::int64_t{margin_} + spacing_;
    std::uint32_t columns =
        w + spacing_ > 0 && usable > 0 ? static_cast<std::uint32_t>(usable / (w + spacing_)) : 0;
    if (columns == 0)
        columns = 1; // an image narrower than one tile still maps every id somewhere inside it
    // Tiles are numbered from the top left, row by row. With the 7 columns above, square tiles and
    // first id 1, id 10 gives n = 9, which is column 2 of row 1, at x = 1 + 2 * 34 = 69 and y = 1
    // + 34 = 35.
    const std::uint32_t n = gid - firstGid_;
    return CGRectMake(static_cast<float>(margin_ + (n % columns) * (w + spacing_)),
                      static_cast<float>(margin_ + (n / columns) * (h + spacing_)), static_cast<float>(w),
                      static_cast<float>(h));
}

platform::Ref<GXTMXMapInfo> GXTMXMapInfo::formatWithTMXFile(const std::string& file)
{
    auto info = platform::make<GXTMXMapInfo>();
    return info->initWithTMXFile(file) ? info : nullptr;
}

// Returns true even for a file that cannot be read or parsed; callers learn of trouble from
// isDamaged().
bool GXTMXMapInfo::initWithTMXFile(const std::string& file)
{
    filename_ = file;
    const std::string path = GXFileUtils::fullPathFromRelativePath(file);
    auto data = platform::Data::contentsOfFile(path);
    if (!data)
    {
        markDamaged("the map file cannot be read");
        return true; // a missing file leaves an empty description
    }
    // The bottom of the folder stack is the map's own folder, against which resolve() completes
    // relative paths. It has a meaning only during parsing and is cleared afterwards.
    folders_ = {platform::stringByDeletingLastPathComponent(path)};
    // The cross-check runs only after a complete parse, as a map cut short could lack tilesets
    // that its layers use.
    if (parseData(*data))
        checkTilesets();
    folders_.clear();
    return true;
}

// Reads a map already in memory; the folder stands in for the file's own when relative paths are
// resolved.
bool GXTMXMapInfo::initWithTMXData(const platform::Data& data, const std::string& folder)
{
    folders_ = {folder};
    if (parseData(data))
        checkTilesets();
    folders_.clear();
    return true;
}

bool GXTMXMapInfo::parseXMLFile(const std::string& name)
{
    // The "-hd" rules apply to a tileset file as to the map itself.
    const std::string file = GXFileUtils::fullPathFromRelativePath(name);
    auto data = platform::Data::contentsOfFile(file);
    if (!data)
    {
        markDamaged("cannot read " + platform::lastPathComponent(file));
        return false;
    }
    // While the tileset file is parsed, its folder is on top, so the image it names is looked for
    // beside it. The pop returns to the map's folder for the elements that follow. checkTilesets
    // is left to the outer call, which knows the layers too.
    folders_.push_back(platform::stringByDeletingLastPathComponent(file));
    const bool ok = parseData(*data);
    folders_.pop_back();
    return ok;
}

bool GXTMXMapInfo::parseData(const platform::Data& data)
{
    auto parser = platform::XMLParser::parserWithData(data);
    if (!parser)
        return false;
    parser->setDelegate(this);
    parser->setShouldProcessNamespaces(false);
    parser->setShouldReportNamespacePrefixes(false);
    // External entities stay unresolved, so the XML cannot pull in other files through them;
    // tileset files come in through parseXMLFile instead.
    parser->setShouldResolveExternalEntities(false);
    // What was read before a parse error stays, but the map counts as damaged.
    const bool ok = parser->parse();
    if (!ok)
        markDamaged("the XML does not parse to its end");
    // A parse that stops inside a data element would leave half-collected text behind, so the
    // collecting state is reset here.
    storingCharacters_ = false;
    currentString_.clear();
    return ok;
}

void GXTMXMapInfo::markDamaged(const std::string& reason)
{
    // A repeated reason is recorded once. The test looks for a substring, so a reason contained in
    // a longer one already there is dropped as well.
    if (damage_.find(reason) != std::string::npos)
        return;
    // Reasons are joined in the order found, as in "first; second".
    damage_ += damage_.empty() ? reason : "; " + reason;
}

void GXTMXMapInfo::sayDamaged(const std::string& reason)
{
    // The log line comes out each time, even when markDamaged already holds the reason.
    platform::logf("TMX: %s", reason.c_str());
    markDamaged(reason);
}

// How many tiles the tileset's image holds, when its size is known (0 when not).
std::uint32_t GXTMXTilesetInfo::tileCount() const
{
    const auto w = static_cast<std::int64_t>(tileSize_.width),
               h = static_cast<std::int64_t>(tileSize_.height);
    if (w <= 0 || h <= 0 || imageSize_.width <= 0 || imageSize_.height <= 0)
        return 0;
    // The same sum as in rectForGID, done for both directions; a strip too narrow for a whole tile
    // counts for nothing. An image of 256 by 128 with margin 1, spacing 2 and tiles of 32 holds 7
    // columns and (128 - 2 + 2) / 34 = 3 rows, so 21 tiles.
    const std::int64_t columns =
        (static_cast<std::int64_t>(imageSize_.width) - 2 * std::int64_t{margin_} + spacing_) / (w + spacing_);
    const std::int64_t rows =
        (static_cast<std::int64_t>(imageSize_.height) - 2 * std::int64_t{margin_} + spacing_) /
        (h + spacing_);
    return columns > 0 && rows > 0
               ? static_cast<std::uint32_t>(std::min<std::int64_t>(columns * rows, UINT32_MAX))
               : 0;
}

// What a drawn map needs of what was read: each tileset's image is there and its tiles have a
// size, and every tile id of a layer is one of a tileset's. Each fault is said in one line.
void GXTMXMapInfo::checkTilesets()
{
    // A map without layers draws no tiles, so there a missing tile size is no fault.
    if (!layers_.empty() && (tileSize_.width <= 0 || tileSize_.height <= 0))
        sayDamaged("the map's tiles have a size of zero");
    for (const auto& tileset : tilesets_)
    {
        if (tileset->tileSize_.width <= 0 || tileset->tileSize_.height <= 0)
            sayDamaged("tileset \"" + tileset->name_ + "\" has tiles of size zero");
        if (tileset->sourceImage_.empty())
            sayDamaged("tileset \"" + tileset->name_ + "\" has no image");
        else if (!platform::FileManager::defaultManager().fileExistsAtPath(
                     GXFileUtils::fullPathFromRelativePath(tileset->sourceImage_)))
            sayDamaged("tileset \"" + tileset->name_ + "\" has its image missing (" +
                       platform::lastPathComponent(tileset->sourceImage_) + ")");
    }
    // Hidden layers are checked as well, although the tiled map does not build them.
    for (const auto& layer : layers_)
    {
        for (std::uint32_t gid : layer->tiles_)
        {
            if (gid == 0 || hasTile(gid))
                continue;
            sayDamaged("layer \"" + layer->name_ + "\" has tile id " + std::to_string(gid) +
                       ", which no tileset holds");
            // One unknown id per layer is enough; a missing tileset would otherwise log a line for
            // each of its cells.
            break;
        }
    }
}

// Whether a tileset holds the id: the last tileset whose first id is not above it, within its
// image's tiles when the image's size is known.
bool GXTMXMapInfo::hasTile(std::uint32_t gid) const
{
    const GXTMXTilesetInfo* holder = nullptr;
    // The order of the tilesets in the file does not matter, because the highest first id not
    // above the gid wins, and the later tileset wins a tie.
    for (const auto& tileset : tilesets_)
        if (tileset->firstGid_ <= gid && (!holder || tileset->firstGid_ >= holder->firstGid_))
            holder = tileset.get();
    if (!holder)
        return false;
    // With first ids 1 and 101 and 50 tiles in the second tileset, id 120 is number 19 there and
    // is held, while id 160 is number 59 and is not. An unknown count of 0 lets the id pass.
    const std::uint32_t count = holder->tileCount();
    return count == 0 || gid - holder->firstGid_ < count;
}

std::string GXTMXMapInfo::resolve(const std::string& relative)
{
    // Only paths that stay below the naming file's folder are taken. A refused one comes back as
    // an empty string, which callers treat as no path, and marks the map as damaged.
    if (relative.empty() || platform::isAbsolutePath(relative) || climbsOut(relative))
    {
        markDamaged("refused path \"" + relative + "\"");
        return {};
    }
    // An empty folder leaves the path as it is; otherwise "maps" and "tiles.png" give
    // "maps/tiles.png".
    const std::string folder = folders_.empty() ? std::string() : folders_.back();
    return folder.empty() ? relative : platform::stringByAppendingPathComponent(folder, relative);
}

// Elements arrive in document order, so the back of each list is the element being read, and the
// attributes of outer elements are known before those of inner ones.
void GXTMXMapInfo::parserDidStartElement(platform::XMLParser&, const std::string& name, const std::string&,
                                         const std::string&, const platform::Dictionary& a)
{
    if (name == "map")
    {
        // An orientation not listed here leaves orientation_ as it was.
        const std::string& orientation = attribute(a, "orientation");
        if (orientation == "orthogonal")
            orientation_ = GXTMXOrientationOrtho;
        else if (orientation == "isometric")
            orientation_ = GXTMXOrientationIso;
        else if (orientation == "hexagonal")
            orientation_ = GXTMXOrientationHex;
        mapSize_ = CGSizeMake(countAttribute(a, "width"), countAttribute(a, "height"));
        tileSize_ = CGSizeMake(countAttribute(a, "tilewidth"), countAttribute(a, "tileheight"));
        // Multiplied as std::size_t rather than int, so that two large sizes do not overflow
        // before the comparison.
        if (static_cast<std::size_t>(mapSize_.width) * static_cast<std::size_t>(mapSize_.height) > kMaxCells)
            markDamaged("the map declares more cells than allowed");
        parentElement_ = TMXPropertyMap;
    }
    else if (name == "tileset" && a.contains("source"))
    {
        // One level of external tileset: a tileset file naming another one is not followed.
        if (folders_.size() > 1)
        {
            markDamaged("an external tileset names another tileset file");
            return;
        }
        const std::string path = resolve(attribute(a, "source"));
        if (path.empty())
            return;
        // The referencing element's first id belongs to the map, not to the tileset file.
        externalFirstGid_ = static_cast<std::uint32_t>(intAttribute(a, "firstgid"));
        // The nested parse comes back into this method, and the tileset element it meets takes its
        // first id from externalFirstGid_. The reset keeps that id from reaching later inline
        // tilesets. A failure needs no handling here, since parseXMLFile has marked it.
        parseXMLFile(path);
        externalFirstGid_.reset();
    }
    else if (name == "tileset")
    {
        auto tileset = platform::make<GXTMXTilesetInfo>();
        tileset->name_ = attribute(a, "name");
        tileset->firstGid_ =
            externalFirstGid_ ? *externalFirstGid_ : static_cast<std::uint32_t>(intAttribute(a, "firstgid"));
        tileset->spacing_ = static_cast<std::uint32_t>(countAttribute(a, "spacing"));
        tileset->margin_ = static_cast<std::uint32_t>(countAttribute(a, "margin"));
        tileset->tileSize_ = CGSizeMake(countAttribute(a, "tilewidth"), countAttribute(a, "tileheight"));
        tilesets_.push_back(tileset);
    }
    else if (name == "tile")
    {
        // A layer's tile in XML form is no tileset's tile.
        if (tilesets_.empty() || inData_)
            return;
        // Tile ids in a tileset count from its first id: id 4 in a tileset starting at 101 is 105.
        // The empty dictionary is stored at once, so property elements have a place to go.
        parentGID_ = tilesets_.back()->firstGid_ + static_cast<std::uint32_t>(intAttribute(a, "id"));
        tileProperties_.set(std::to_string(parentGID_), platform::Value(platform::Dictionary()));
        parentElement_ = TMXPropertyTile;
    }
    else if (name == "layer")
    {
        auto layer = platform::make<GXTMXLayerInfo>();
        layer->name_ = attribute(a, "name");
        layer->layerSize_ = CGSizeMake(countAttribute(a, "width"), countAttribute(a, "height"));
        if (layer->cellCount() > kMaxCells)
        {
            markDamaged("layer \"" + layer->name_ + "\" declares more cells than allowed");
            // With a size of zero the layer needs no tile data, so endData allocates nothing for
            // it.
            layer->layerSize_ = CGSizeMake(0, 0);
        }
        // A layer without the attribute is visible; only "0" hides it.
        layer->visible_ = attribute(a, "visible") != "0";
        // Clamped before scaling so that the result fits a byte: 0.5 becomes 127, and 3 becomes
        // 255.
        if (a.contains("opacity"))
            layer->opacity_ =
                static_cast<std::uint8_t>(255 * std::clamp(a["opacity"].floatValue(), 0.f, 1.f));
        // Kept in tiles here; GXTMXLayer turns it into pixels according to the orientation.
        layer->offset_ =
            gxp(static_cast<float>(intAttribute(a, "x")), static_cast<float>(intAttribute(a, "y")));
        layers_.push_back(layer);
        parentElement_ = TMXPropertyLayer;
    }
    else if (name == "objectgroup")
    {
        auto group = platform::make<GXTMXObjectGroup>();
        group->setGroupName(attribute(a, "name"));
        // Unlike a layer's offset, this one is turned into pixels at once, which needs the tile
        // size from the map element.
        group->setPositionOffset(gxp(static_cast<float>(intAttribute(a, "x")) * tileSize_.width,
                                     static_cast<float>(intAttribute(a, "y")) * tileSize_.height));
        objectGroups_.push_back(group);
        parentElement_ = TMXPropertyObjectGroup;
    }
    else if (name == "image")
    {
        if (tilesets_.empty())
            return;
        // Resolved against the file that names the image: the map, or the external tileset.
        tilesets_.back()->sourceImage_ = resolve(attribute(a, "source"));
        // The size the file gives (the texture's own replaces it once drawn) bounds the tile ids.
        tilesets_.back()->imageSize_ = CGSizeMake(countAttribute(a, "width"), countAttribute(a, "height"));
    }
    else if (name == "data")
    {
        layerAttribs_ = TMXLayerAttribNone;
        // Set before the encoding is looked at, so that the tile elements of an XML-encoded layer
        // are not taken for tileset tiles.
        inData_ = true;
        if (attribute(a, "encoding") != "base64")
        {
            // Only base64 data is read: a layer in another encoding cannot be drawn, and says so.
            if (!layers_.empty())
            {
                const std::string& encoding = attribute(a, "encoding");
                sayDamaged(
                    "layer \"" + layers_.back()->name_ + "\" has its tiles in " +
                    (encoding.empty() ? std::string("XML elements") : "\"" + encoding + "\" encoding") +
                    "; only base64 layer data is read");
            }
            return;
        }
        layerAttribs_ = TMXLayerAttribBase64;
        // From here on, character data is collected until the data element ends.
        storingCharacters_ = true;
        currentString_.clear();
        const std::string& compression = attribute(a, "compression");
        if (compression == "gzip")
            layerAttribs_ |= TMXLayerAttribGzip;
        else if (compression == "zlib")
            layerAttribs_ |= TMXLayerAttribZlib;
    }
    else if (name == "object")
    {
        if (objectGroups_.empty())
            return;
        GXTMXObjectGroup& group = *objectGroups_.back();
        platform::Dictionary object;
        if (a.contains("name"))
            object.set("name", attribute(a, "name"));
        if (a.contains("type"))
            object.set("type", attribute(a, "type"));
        const CGPoint offset = group.positionOffset();
        // In 64 bits: sizes and offsets from the file may be as large as an int each.
        object.set("x",
                   platform::Value(std::int64_t{intAttribute(a, "x")} + static_cast<std::int64_t>(offset.x)));
        const auto mapHeight =
            static_cast<std::int64_t>(mapSize_.height) * static_cast<std::int64_t>(tileSize_.height);
        // The file measures y downwards to the object's top edge, and the stored y runs upwards
        // from the map's bottom to its lower edge. In a map 10 tiles of 32 high, an object at y 64
        // with height 32 and no offset gets 320 - 64 - 32 = 224.
        const std::int64_t y = mapHeight -
                               (std::int64_t{intAttribute(a, "y")} + static_cast<std::int64_t>(offset.y)) -
                               intAttribute(a, "height");
        object.set("y", platform::Value(y));
        if (a.contains("width"))
            object.set("width", attribute(a, "width"));
        if (a.contains("height"))
            object.set("height", attribute(a, "height"));
        // Stored when its element starts, so that the property elements inside it can be added to
        // the last object of the group.
        group.objects().push_back(std::move(object));
        parentElement_ = TMXPropertyObject;
    }
    else if (name == "property")
    {
        const std::string key = attribute(a, "name");
        platform::Value value(attribute(a, "value"));
        // The property goes to the element opened last; outside a known one it is dropped.
        switch (parentElement_)
        {
        case TMXPropertyMap:
            properties_.set(key, value);
            break;
        case TMXPropertyLayer:
            if (!layers_.empty())
                layers_.back()->properties_.set(key, value);
            break;
        case TMXPropertyObjectGroup:
            if (!objectGroups_.empty())
                objectGroups_.back()->properties().set(key, value);
            break;
        case TMXPropertyObject:
            if (!objectGroups_.empty() && !objectGroups_.back()->objects().empty())
                objectGroups_.back()->objects().back().set(key, value);
            break;
        case TMXPropertyTile:
            if (platform::Value* tile = tileProperties_.find(std::to_string(parentGID_)))
                tile->mutableDictionary().set(key, value);
            break;
        default:
            break;
        }
    }
}

// Turns the collected text into the last layer's tile ids in up to three steps: base64 decoding,
// inflating when the data is compressed, and joining bytes into ids.
void GXTMXMapInfo::endData()
{
    storingCharacters_ = false;
    std::string text;
    // The swap takes the text and leaves the member empty for the next layer.
    text.swap(currentString_);
    if (layers_.empty())
        return;
    GXTMXLayerInfo& layer = *layers_.back();
    unsigned char* raw = nullptr;
    const unsigned length = base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                                         static_cast<unsigned>(text.size()), &raw);
    // Owned from here on, so each early return below frees it. Both buffers live to the end of the
    // method, as "bytes" points into one or the other.
    MallocBuffer decoded(raw);
    const unsigned char* bytes = decoded.get();
    std::size_t size = length;
    MallocBuffer inflated;
    if (bytes && (layerAttribs_ & (TMXLayerAttribGzip | TMXLayerAttribZlib)))
    {
        unsigned char* out = nullptr;
        size = gxInflateMemory(bytes, length, &out); // bounded by the engine's inflate limit
        inflated.reset(out);
        bytes = inflated.get();
    }
    // A layer whose data does not decode, or is shorter than its cells, is left without tiles (never
    // read past its data); the rest of the map reads.
    const std::size_t needed = layer.cellCount() * 4;
    if (!bytes || size == 0)
    {
        // A layer without cells needs no data, so its empty data element is not worth a log line.
        if (needed > 0)
            platform::logf("TMX: layer \"%s\" has tile data that does not decode; the layer is empty",
                           layer.name_.c_str());
        return;
    }
    if (size < needed)
    {
        platform::logf("TMX: layer \"%s\" has %zu bytes of tile data for %zu cells; the layer is empty",
                       layer.name_.c_str(), size, layer.cellCount());
        return;
    }
    layer.tiles_.resize(layer.cellCount());
    for (std::size_t i = 0; i < layer.tiles_.size(); ++i)
    {
        // Ids are stored with the lowest byte first: the bytes 5, 1, 0, 0 give 5 + 1 * 256 = 261.
        // Joining them by shifts works whatever the machine's byte order and the buffer's
        // alignment.
        const unsigned char* p = bytes + i * 4;
        layer.tiles_[i] = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                          std::uint32_t{p[3]} << 24;
    }
}

void GXTMXMapInfo::parserDidEndElement(platform::XMLParser&, const std::string& name, const std::string&,
                                       const std::string&)
{
    // Cleared for any encoding, whereas decoding below runs only when base64 text was collected.
    if (name == "data")
        inData_ = false;
    if (name == "data" && (layerAttribs_ & TMXLayerAttribBase64))
    {
        endData();
        layerAttribs_ = TMXLayerAttribNone;
    }
    else if (name == "map" || name == "layer" || name == "objectgroup" || name == "object")
        parentElement_ = TMXPropertyNone;
}

void GXTMXMapInfo::parserFoundCharacters(platform::XMLParser&, const std::string& characters)
{
    // The parser may deliver one text in several pieces, so they are appended; text outside a
    // base64 data element is ignored.
    if (storingCharacters_)
        currentString_ += characters;
}
