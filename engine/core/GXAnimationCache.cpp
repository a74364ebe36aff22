/*
 * Keeps animations alive under string names in one shared, lazily made cache; purging drops it,
 * and the next request starts with an empty one.
 */
#include "engine/core/GXAnimationCache.h"

#include "engine/base/gxMacros.h"

#include "platform/foundation/Log.h"

using platform::Ref;

namespace
{
Ref<GXAnimationCache> sharedAnimationCache_;
}

GXAnimationCache* GXAnimationCache::sharedAnimationCache()
{
    if (!sharedAnimationCache_)
        sharedAnimationCache_ = platform::make<GXAnimationCache>();
    return sharedAnimationCache_.get();
}

void GXAnimationCache::purgeSharedAnimationCache()
{
    sharedAnimationCache_.reset();
}

void GXAnimationCache::addAnimation(GXAnimation* animation, const std::string& name)
{
    // Adding under a name already in use replaces the earlier entry and releases the cache's
    // reference to it.
    animations_[name] = Ref<GXAnimation>(animation);
}

void GXAnimationCache::removeAnimationByName(const std::string& name)
{
    if (!name.empty())
        animations_.erase(name);
}

GXAnimation* GXAnimationCache::animationByName(const std::string& name) const
{
    auto it = animations_.find(name);
    // Borrowed from the cache: retain it to keep it past removal or replacement.
    return it == animations_.end() ? nullptr : it->second.get();
}

std::string GXAnimationCache::description() const
{
    return gx::describePrefix(*this) +
           platform::format(" | num of animations =  %i>", static_cast<int>(animations_.size()));
}
