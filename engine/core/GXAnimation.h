/*
 * Holds the data of a frame animation and nothing that advances time or draws. The shorter
 * factories and initialisers supply an empty name, no frames or a delay of 0 and pass on to a full
 * form. After that, frames can be appended singly or replaced as a whole.
 */
#pragma once
// A named list of sprite frames played with one delay between frames.

#include "engine/core/GXSpriteFrame.h"
#include "engine/core/GXTexture2D.h"

#include "platform/foundation/Object.h"

#include <string>
#include <vector>

class GXAnimation : public platform::Object
{
public:
    using Frames = std::vector<platform::Ref<GXSpriteFrame>>;

    static platform::Ref<GXAnimation> animation();
    static platform::Ref<GXAnimation> animationWithFrames(const Frames& frames);
    static platform::Ref<GXAnimation> animationWithFrames(const Frames& frames, float delay);
    static platform::Ref<GXAnimation> animationWithName(const std::string& name);
    static platform::Ref<GXAnimation> animationWithName(const std::string& name, float delay);
    static platform::Ref<GXAnimation> animationWithName(const std::string& name, const Frames& frames);
    static platform::Ref<GXAnimation> animationWithName(const std::string& name, float delay,
                                                        const Frames& frames);

    // Goes through the full initialiser, so it also resets an animation that already has content.
    bool init() { return initWithFrames({}, 0.f); }
    bool initWithFrames(const Frames& frames) { return initWithFrames(frames, 0.f); }
    bool initWithFrames(const Frames& frames, float delay);
    bool initWithName(const std::string& name) { return initWithName(name, 0.f, {}); }
    bool initWithName(const std::string& name, float delay) { return initWithName(name, delay, {}); }
    bool initWithName(const std::string& name, const Frames& frames)
    {
        return initWithName(name, 0.f, frames);
    }
    bool initWithName(const std::string& name, float delay, const Frames& frames);

    void addFrame(GXSpriteFrame* frame);
    // A frame of the texture's rectangle, in points.
    void addFrameWithTexture(GXTexture2D* texture, const CGRect& rect);
    // A frame of the whole image; nothing when the image cannot be loaded.
    void addFrameWithFilename(const std::string& filename);

    [[nodiscard]] const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    [[nodiscard]] float delay() const { return delay_; }
    void setDelay(float delay) { delay_ = delay; }
    // Refers to the live list: addFrame() and its variants may reallocate it, so do not append
    // while iterating over it.
    [[nodiscard]] const Frames& frames() const { return frames_; }
    // Replaces the whole list; the frames themselves are shared with the caller, not duplicated.
    void setFrames(const Frames& frames) { frames_ = frames; }

    // "<GXAnimation = %08X | frames=%d, delay:%f>"
    [[nodiscard]] std::string description() const;

private:
    // Independent of the key in GXAnimationCache, which files an animation under the name passed
    // to addAnimation().
    std::string name_;
    // Stored as given, without a range check.
    float delay_ = 0.f;
    Frames frames_;
};
