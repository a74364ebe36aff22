/*
 * Holds counted references to animations in a hash map. The director purges the shared instance
 * when it ends, so a raw pointer taken from it needs a reference of its own to outlast that.
 */
#pragma once
// The process-wide dictionary of animations by name.

#include "engine/core/GXAnimation.h"

#include "platform/foundation/Object.h"

#include <string>
#include <unordered_map>

class GXAnimationCache : public platform::Object
{
public:
    static GXAnimationCache* sharedAnimationCache();
    static void purgeSharedAnimationCache();

    // Room for twenty names up front avoids rehashing while the first ones are added.
    GXAnimationCache() { animations_.reserve(20); }

    void addAnimation(GXAnimation* animation, const std::string& name);
    void removeAnimationByName(const std::string& name);
    [[nodiscard]] GXAnimation* animationByName(const std::string& name) const;

    // "<GXAnimationCache = %08X | num of animations =  %i>"
    [[nodiscard]] std::string description() const;

private:
    std::unordered_map<std::string, platform::Ref<GXAnimation>> animations_;
};
