/*
 * Keeps sprite frames in a table by name and fills it from property-list sheets. The file
 * overloads obtain a texture, read the sheet and end in addSpriteFramesWithDictionary, which turns
 * each entry into a frame in texture pixels. Frames can be removed by name, sheet, texture or
 * reference count. Except for removeSpriteFrames and removal through an alias, this leaves the
 * alias table alone, so an alias may outlive its frame and then finds nothing.
 */
#include "engine/core/GXSpriteFrameCache.h"

#include "engine/base/GXFileUtils.h"
#include "engine/base/gxMacros.h"
#include "engine/core/GXSprite.h"
#include "engine/core/GXTextureCache.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"

#include <cstdlib>
#include <vector>

using platform::Ref;

namespace
{
Ref<GXSpriteFrameCache> sharedSpriteFrameCache_;

// A sheet that cannot be read comes back as an empty dictionary, so the callers find no frames in
// it to add or remove.
platform::Dictionary readSheet(const std::string& plist)
{
    auto dictionary = platform::dictionaryWithContentsOfFile(GXFileUtils::fullPathFromRelativePath(plist));
    return dictionary ? std::move(*dictionary) : platform::Dictionary{};
}

// The folder part of a path, with its trailing slash ("" when there is none).
std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Replaces the extension, or appends one when the last path component has none: "a/sheet.plist"
// gives "a/sheet.png" and "a.b/sheet" gives "a.b/sheet.png". A dot that starts the component or
// ends the path does not count as an extension, so "a/.sheet" gives "a/.sheet.png".
std::string withExtension(const std::string& path, const char* extension)
{
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
                              dot + 1 < path.size() &&
                              (slash == std::string::npos ? dot > 0 : dot > slash + 1);
    return (hasExtension ? path.substr(0, dot) : path) + "." + extension;
}
} // namespace

// Made on first use. The caller gets a plain pointer and no share in ownership, so it should not
// be kept across purgeSharedSpriteFrameCache.
GXSpriteFrameCache* GXSpriteFrameCache::sharedSpriteFrameCache()
{
    if (!sharedSpriteFrameCache_)
        sharedSpriteFrameCache_ = platform::make<GXSpriteFrameCache>();
    return sharedSpriteFrameCache_.get();
}

// Drops only the cache's own reference. Frames that others still hold live on, and the next
// sharedSpriteFrameCache call starts with an empty cache.
void GXSpriteFrameCache::purgeSharedSpriteFrameCache()
{
    sharedSpriteFrameCache_.reset();
}

GXSpriteFrameCache::GXSpriteFrameCache()
{
    spriteFrames_.reserve(100);
    spriteFramesAliases_.reserve(10);
}

// Takes the texture named in the sheet's metadata, or else the sheet's own path with a png
// extension. For "ui/menu.plist", a metadata name "menu2.png" gives "ui/menu2.png"; without
// metadata it is "ui/menu.png".
void GXSpriteFrameCache::addSpriteFramesWithFile(const std::string& plist)
{
    const platform::Dictionary dictionary = readSheet(plist);
    std::string texturePath;
    const platform::Value& textureFileName = dictionary["metadata"]["textureFileName"];
    if (dictionary["metadata"].isDictionary() && textureFileName.isString())
    {
        // The name comes from the file: it must stay beside the sheet.
        if (!platform::isConfinedRelativePath(textureFileName.string()))
        {
            platform::logf("Sprite sheet %s names a texture outside its folder: %s", plist.c_str(),
                           textureFileName.string().c_str());
            return;
        }
        texturePath = folderOf(plist) + textureFileName.string();
    }
    else
        texturePath = withExtension(plist, "png");

    // The texture comes first because each frame needs it; if it cannot be loaded, the cache stays
    // as it was.
    Ref<GXTexture2D> texture = GXTextureCache::sharedTextureCache()->addImage(texturePath);
    if (texture)
        addSpriteFramesWithDictionary(dictionary, texture.get());
}

void GXSpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile)
{
    Ref<GXTexture2D> texture = GXTextureCache::sharedTextureCache()->addImage(textureFile);
    if (texture)
        addSpriteFramesWithFile(plist, texture.get());
}

void GXSpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, GXTexture2D* texture)
{
    addSpriteFramesWithDictionary(readSheet(plist), texture);
}

// Expects all rectangles in pixels of the given texture. A format outside 0 to 3 or a missing
// frames dictionary returns before anything changes, while a single entry that is not a dictionary
// is skipped and the rest still load.
void GXSpriteFrameCache::addSpriteFramesWithDictionary(const platform::Dictionary& dictionary,
                                                       GXTexture2D* texture)
{
    const platform::Value& metadata = dictionary["metadata"];
    // A sheet without metadata is read as format 0, the layout with one number per key.
    const int format = metadata.isDictionary() ? metadata["format"].intValue() : 0;
    if (format < 0 || format > 3)
        return;
    const platform::Value& frames = dictionary["frames"];
    if (!frames.isDictionary())
        return;

    for (const auto& [name, entry] : frames.dictionary())
    {
        if (!entry.isDictionary())
            continue;
        CGRect rect{};
        CGPoint offset{};
        CGSize originalSize{};
        bool rotated = false;
        switch (format)
        {
        case 0:
            rect = CGRectMake(entry["x"].floatValue(), entry["y"].floatValue(), entry["width"].floatValue(),
                              entry["height"].floatValue());
            offset = CGPointMake(entry["offsetX"].floatValue(), entry["offsetY"].floatValue());
            // Made non-negative in a wider type: the smallest int has no positive twin.
            originalSize = CGSizeMake(static_cast<float>(std::llabs(entry["originalWidth"].intValue())),
                                      static_cast<float>(std::llabs(entry["originalHeight"].intValue())));
            break;
        case 1:
        case 2:
            rect = platform::rectFromString(entry["frame"].stringValue());
            offset = platform::pointFromString(entry["offset"].stringValue());
            originalSize = platform::sizeFromString(entry["sourceSize"].stringValue());
            // Formats 1 and 2 share their keys; a "rotated" key in a format 1 sheet is ignored.
            rotated = format == 2 && entry["rotated"].boolValue();
            break;
        case 3:
        {
            const CGSize spriteSize = platform::sizeFromString(entry["spriteSize"].stringValue());
            offset = platform::pointFromString(entry["spriteOffset"].stringValue());
            originalSize = platform::sizeFromString(entry["spriteSourceSize"].stringValue());
            const CGRect textureRect = platform::rectFromString(entry["textureRect"].stringValue());
            rotated = entry["textureRotated"].boolValue();
            // The size comes from spriteSize, and textureRect supplies only the position. With
            // textureRect {{10,20},{30,40}} and spriteSize {40,30}, the frame gets origin 10,20
            // and size 40 by 30.
            rect = CGRect{textureRect.origin, spriteSize};
            // Each alias maps to the frame's name, not to the frame object, so it follows a later
            // replacement of that frame. An alias already in the table is pointed at the new name.
            const platform::Value& aliases = entry["aliases"];
            if (aliases.isArray())
                for (const platform::Value& alias : aliases.array())
                    if (alias.isString())
                        spriteFramesAliases_[alias.string()] = name;
            break;
        }
        }
        // A name already in the table gets the new frame. Whoever holds a reference to the old
        // frame keeps the old one.
        spriteFrames_[name] = GXSpriteFrame::frameWithTexture(texture, rect, rotated, offset, originalSize);
    }
}

// The frame must not be null: removeUnusedSpriteFrames and removeSpriteFramesFromTexture read
// through each stored entry. An existing frame of that name is replaced.
void GXSpriteFrameCache::addSpriteFrame(GXSpriteFrame* frame, const std::string& name)
{
    spriteFrames_[name] = Ref<GXSpriteFrame>(frame);
}

// A real frame name wins over an alias of the same spelling, and an alias is followed for one step
// only. The returned pointer is not retained for the caller, who needs a reference of their own to
// keep the frame past its removal.
GXSpriteFrame* GXSpriteFrameCache::spriteFrameByName(const std::string& name) const
{
    if (auto it = spriteFrames_.find(name); it != spriteFrames_.end())
        return it->second.get();
    if (auto alias = spriteFramesAliases_.find(name); alias != spriteFramesAliases_.end())
        if (auto it = spriteFrames_.find(alias->second); it != spriteFrames_.end())
            return it->second.get();
    return nullptr;
}

// An unknown name is passed on as a null frame, so spriteWithSpriteFrame decides what comes back.
Ref<GXSprite> GXSpriteFrameCache::createSpriteWithFrameName(const std::string& name) const
{
    auto it = spriteFrames_.find(name);
    return GXSprite::spriteWithSpriteFrame(it == spriteFrames_.end() ? nullptr : it->second.get());
}

void GXSpriteFrameCache::removeSpriteFrames()
{
    spriteFrames_.clear();
    spriteFramesAliases_.clear();
}

void GXSpriteFrameCache::removeUnusedSpriteFrames()
{
    // A count of 1 is the table's own reference. A frame still referenced elsewhere, for instance
    // through a caller's Ref, has a higher count and stays.
    std::erase_if(spriteFrames_, [](const auto& entry) { return entry.second->retainCount() == 1; });
}

// Given an alias, removes the frame it stands for along with the alias itself. Other aliases of
// that frame stay in the table and no longer find it.
void GXSpriteFrameCache::removeSpriteFrameByName(const std::string& name)
{
    if (name.empty())
        return;
    if (auto alias = spriteFramesAliases_.find(name); alias != spriteFramesAliases_.end())
    {
        spriteFrames_.erase(alias->second);
        spriteFramesAliases_.erase(alias);
    }
    else
        spriteFrames_.erase(name);
}

void GXSpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist)
{
    removeSpriteFramesFromDictionary(readSheet(plist));
}

// Goes by the names alone: a frame stored under a name from this sheet is removed even if it came
// from another source.
void GXSpriteFrameCache::removeSpriteFramesFromDictionary(const platform::Dictionary& dictionary)
{
    const platform::Value& frames = dictionary["frames"];
    if (!frames.isDictionary())
        return;
    for (const auto& entry : frames.dictionary())
        spriteFrames_.erase(entry.first);
}

// Compares texture objects by address, so a second texture object loaded from the same image does
// not match.
void GXSpriteFrameCache::removeSpriteFramesFromTexture(GXTexture2D* texture)
{
    std::erase_if(spriteFrames_, [texture](const auto& entry) { return entry.second->texture() == texture; });
}

std::string GXSpriteFrameCache::description() const
{
    return gx::describePrefix(*this) +
           platform::format(" | num of sprite frames =  %i>", static_cast<int>(spriteFrames_.size()));
}
