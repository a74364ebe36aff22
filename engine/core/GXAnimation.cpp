/*
 * Builds animations and fills their frame lists. The factories funnel into the two full
 * initialisers, which overwrite name, delay and frames together, so initialising an object again
 * leaves nothing of its earlier state. Frames can be appended later from a ready sprite frame, a
 * texture rectangle or an image file.
 */
#include "engine/core/GXAnimation.h"

#include "engine/base/gxMacros.h"
#include "engine/core/GXTextureCache.h"

#include "platform/foundation/Log.h"

using platform::Ref;

Ref<GXAnimation> GXAnimation::animation()
{
    auto animation = platform::make<GXAnimation>();
    animation->init();
    return animation;
}

Ref<GXAnimation> GXAnimation::animationWithFrames(const Frames& frames)
{
    return animationWithFrames(frames, 0.f);
}

Ref<GXAnimation> GXAnimation::animationWithFrames(const Frames& frames, float delay)
{
    auto animation = platform::make<GXAnimation>();
    animation->initWithFrames(frames, delay);
    return animation;
}

Ref<GXAnimation> GXAnimation::animationWithName(const std::string& name)
{
    return animationWithName(name, 0.f, {});
}

Ref<GXAnimation> GXAnimation::animationWithName(const std::string& name, float delay)
{
    return animationWithName(name, delay, {});
}

Ref<GXAnimation> GXAnimation::animationWithName(const std::string& name, const Frames& frames)
{
    return animationWithName(name, 0.f, frames);
}

Ref<GXAnimation> GXAnimation::animationWithName(const std::string& name, float delay, const Frames& frames)
{
    auto animation = platform::make<GXAnimation>();
    animation->initWithName(name, delay, frames);
    return animation;
}

bool GXAnimation::initWithFrames(const Frames& frames, float delay)
{
    // An animation made from frames alone has an empty name until setName() is called.
    name_.clear();
    delay_ = delay;
    // Copies the list but not the frames: the caller and the animation share the same sprite
    // frames.
    frames_ = frames;
    return true;
}

bool GXAnimation::initWithName(const std::string& name, float delay, const Frames& frames)
{
    name_ = name;
    delay_ = delay;
    frames_ = frames;
    return true;
}

// Nil is ignored, while a frame added twice is kept twice.
void GXAnimation::addFrame(GXSpriteFrame* frame)
{
    if (frame)
        frames_.emplace_back(frame);
}

void GXAnimation::addFrameWithTexture(GXTexture2D* texture, const CGRect& rect)
{
    frames_.push_back(GXSpriteFrame::frameWithTexture(texture, rect));
}

void GXAnimation::addFrameWithFilename(const std::string& filename)
{
    Ref<GXTexture2D> texture = GXTextureCache::sharedTextureCache()->addImage(filename);
    if (!texture)
        return;
    // The rectangle starts at 0, 0 and spans the texture's content size, so it covers the whole
    // image.
    const CGSize size = texture->contentSize();
    frames_.push_back(
        GXSpriteFrame::frameWithTexture(texture.get(), CGRectMake(0, 0, size.width, size.height)));
}

std::string GXAnimation::description() const
{
    // The prefix leaves the bracket open and this part closes it: 3 frames with a delay of 0.5 end
    // in " | frames=3, delay:0.500000>". The count is cast because %d expects an int, not a
    // size_t.
    return gx::describePrefix(*this) + platform::format(" | frames=%d, delay:%f>",
                                                        static_cast<int>(frames_.size()),
                                                        static_cast<double>(delay_));
}
