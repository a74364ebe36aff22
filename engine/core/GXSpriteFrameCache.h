#pragma once
// The process-wide dictionary of sprite frames by name, with aliases (alias → frame name). It
// fills itself from sprite-sheet property lists of formats 0 to 3:
//   0: "x", "y", "width", "height", "offsetX", "offsetY", "originalWidth", "originalHeight"
//   1: "frame" {{x,y},{w,h}}, "offset" {x,y}, "sourceSize" {w,h}
//   2: as 1, with "rotated"
//   3: "spriteSize", "spriteOffset", "spriteSourceSize", "textureRect" (origin only),
//      "textureRotated", "aliases"
// All numbers are pixels of the texture. Entries of any other format are skipped.
// A texture file named by the sheet's metadata is found beside the sheet; a name that is absolute
// or climbs out with ".." is refused (the sheet then adds no frames).

#include "engine/core/GXSpriteFrame.h"
#include "engine/core/GXTexture2D.h"

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <string>
#include <unordered_map>

class GXSprite;

class GXSpriteFrameCache : public platform::Object
{
public:
    static GXSpriteFrameCache* sharedSpriteFrameCache();
    static void purgeSharedSpriteFrameCache();

    GXSpriteFrameCache();

    void addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    void addSpriteFramesWithFile(const std::string& plist, GXTexture2D* texture);
    void addSpriteFramesWithDictionary(const platform::Dictionary& dictionary, GXTexture2D* texture);
    void addSpriteFrame(GXSpriteFrame* frame, const std::string& name);

    // The frame of that name, or of the frame name an alias of that name stands for; else nothing.
    [[nodiscard]] GXSpriteFrame* spriteFrameByName(const std::string& name) const;
    // A sprite showing the frame stored under the name (aliases are not consulted).
    [[nodiscard]] platform::Ref<GXSprite> createSpriteWithFrameName(const std::string& name) const;

    void removeSpriteFrames();
    // Removes the frames that only the cache holds.
    void removeUnusedSpriteFrames();
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromDictionary(const platform::Dictionary& dictionary);
    void removeSpriteFramesFromTexture(GXTexture2D* texture);

    [[nodiscard]] std::size_t frameCount() const { return spriteFrames_.size(); }

    // "<GXSpriteFrameCache = %08X | num of sprite frames =  %i>"
    [[nodiscard]] std::string description() const;

private:
    std::unordered_map<std::string, platform::Ref<GXSpriteFrame>> spriteFrames_;
    std::unordered_map<std::string, std::string> spriteFramesAliases_;
};
