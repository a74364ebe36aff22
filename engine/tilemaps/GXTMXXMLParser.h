#pragma once
// Reads a TMX tile map (and the external tilesets it names) into plain descriptions: tilesets,
// layers with their decoded tile ids, object groups and property dictionaries.
//
// Outside files are treated as untrusted: an external tileset is followed one level deep only,
// its path and every image path must be relative and stay below the folder of the file naming
// it, layer data must hold width × height ids, and declared sizes are bounded. A map that breaks
// one of these is marked damaged (isDamaged) with a reason, and the tiled map refuses it; so is one
// it could not draw as written: a tileset without its image or with tiles of size zero, a tile id
// that no tileset holds, a layer whose data is in an encoding that is not read. Each of those is
// also said in one line.

#include "engine/base/GXTypes.h"
#include "engine/tilemaps/GXTMXObjectGroup.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/foundation/XMLParser.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum
{
    TMXLayerAttribNone = 1 << 0,
    TMXLayerAttribBase64 = 1 << 1,
    TMXLayerAttribGzip = 1 << 2,
    TMXLayerAttribZlib = 1 << 3,
};

enum
{
    TMXPropertyNone,
    TMXPropertyMap,
    TMXPropertyLayer,
    TMXPropertyObjectGroup,
    TMXPropertyObject,
    TMXPropertyTile,
};

enum
{
    GXTMXOrientationOrtho = 0,
    GXTMXOrientationHex = 1,
    GXTMXOrientationIso = 2,
};

class GXTMXTilesetInfo : public platform::Object
{
public:
    std::string name_;
    std::uint32_t firstGid_ = 0;
    CGSize tileSize_{};
    std::uint32_t spacing_ = 0;
    std::uint32_t margin_ = 0;
    std::string sourceImage_;
    CGSize imageSize_{};

    // The tile's rectangle in the tileset image, in pixels.
    [[nodiscard]] CGRect rectForGID(std::uint32_t gid) const;
    // How many tiles the image holds, when its size is known; 0 when it is not.
    [[nodiscard]] std::uint32_t tileCount() const;
};

class GXTMXLayerInfo : public platform::Object
{
public:
    std::string name_;
    CGSize layerSize_{};
    // width × height ids, row by row from the top; empty when the layer has no tile data.
    std::vector<std::uint32_t> tiles_;
    bool visible_ = true;
    std::uint8_t opacity_ = 255;
    bool ownTiles_ = true;
    std::uint32_t minGID_ = 100000;
    std::uint32_t maxGID_ = 0;
    platform::Dictionary properties_;
    CGPoint offset_{};

    [[nodiscard]] std::size_t cellCount() const
    {
        return static_cast<std::size_t>(layerSize_.width) * static_cast<std::size_t>(layerSize_.height);
    }
};

class GXTMXMapInfo : public platform::Object, public platform::XMLParserDelegate
{
public:
    // Cells a map or layer may declare (a 4096 × 4096 map).
    static constexpr std::size_t kMaxCells = std::size_t{4096} * 4096;

    [[nodiscard]] static platform::Ref<GXTMXMapInfo> formatWithTMXFile(const std::string& file);
    [[nodiscard]] bool initWithTMXFile(const std::string& file);
    // The map's bytes; relative paths inside it are resolved against `folder`.
    [[nodiscard]] bool initWithTMXData(const platform::Data& data, const std::string& folder);

    // Reads one XML file (the map, or an external tileset) into the receiver.
    bool parseXMLFile(const std::string& file);

    [[nodiscard]] const std::string& filename() const { return filename_; }
    [[nodiscard]] int orientation() const { return orientation_; }
    [[nodiscard]] CGSize mapSize() const { return mapSize_; }
    [[nodiscard]] CGSize tileSize() const { return tileSize_; }
    [[nodiscard]] const std::vector<platform::Ref<GXTMXLayerInfo>>& layers() const { return layers_; }
    [[nodiscard]] const std::vector<platform::Ref<GXTMXTilesetInfo>>& tilesets() const { return tilesets_; }
    [[nodiscard]] const std::vector<platform::Ref<GXTMXObjectGroup>>& objectGroups() const
    {
        return objectGroups_;
    }
    [[nodiscard]] const platform::Dictionary& properties() const { return properties_; }
    // Global id (as a decimal string key) to that tile's properties.
    [[nodiscard]] const platform::Dictionary& tileProperties() const { return tileProperties_; }

    [[nodiscard]] bool isDamaged() const { return !damage_.empty(); }
    [[nodiscard]] const std::string& damage() const { return damage_; }

    void parserDidStartElement(platform::XMLParser& parser, const std::string& name, const std::string& ns,
                               const std::string& qname, const platform::Dictionary& attributes) override;
    void parserDidEndElement(platform::XMLParser& parser, const std::string& name, const std::string& ns,
                             const std::string& qname) override;
    void parserFoundCharacters(platform::XMLParser& parser, const std::string& characters) override;
    void parserParseErrorOccurred(platform::XMLParser&, const platform::Error&) override {}

private:
    bool parseData(const platform::Data& data);
    // Adds a reason to damage() (each reason once, in the order found).
    void markDamaged(const std::string& reason);
    // The same, said in one line of the log.
    void sayDamaged(const std::string& reason);
    void checkTilesets();
    [[nodiscard]] bool hasTile(std::uint32_t gid) const;
    // `relative` joined to the current file's folder; empty (and the map damaged) when it is
    // absolute or climbs out with "..".
    std::string resolve(const std::string& relative);
    void endData();

    std::string currentString_;
    bool storingCharacters_ = false;
    bool inData_ = false; // inside a layer's <data>
    int layerAttribs_ = TMXLayerAttribNone;
    int parentElement_ = TMXPropertyNone;
    std::uint32_t parentGID_ = 0;
    std::string filename_;
    int orientation_ = GXTMXOrientationOrtho;
    CGSize mapSize_{};
    CGSize tileSize_{};
    std::vector<platform::Ref<GXTMXLayerInfo>> layers_;
    std::vector<platform::Ref<GXTMXTilesetInfo>> tilesets_;
    std::vector<platform::Ref<GXTMXObjectGroup>> objectGroups_;
    platform::Dictionary properties_;
    platform::Dictionary tileProperties_;

    std::vector<std::string> folders_; // folder of each file being read, innermost last
    std::string damage_;
    std::optional<std::uint32_t> externalFirstGid_; // while an external tileset is read
};
