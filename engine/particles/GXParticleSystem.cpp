/*
 * Runs the life of a particle system: reading its settings, building a fixed pool, and emitting,
 * moving and retiring particles on each update. The file loaders feed one another until
 * initWithDictionary(), which builds the pool first and then overwrites the defaults. Live
 * particles are kept packed at the front of the pool, and addParticle() and the retire step in
 * update() both rely on that. Settings are in points and degrees, while the particles themselves
 * are simulated in pixels and radians, with initParticle() converting between them.
 */
#include "engine/particles/GXParticleSystem.h"

#include "engine/base/GXFileUtils.h"
#include "engine/base/GXPointExtension.h"
#include "engine/base/ZipUtils.h"
#include "engine/base/base64.h"
#include "engine/base/gxMacros.h"
#include "engine/core/GXTextureCache.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

namespace
{

// A random number in [-1, 1] from the platform's generator, which the engine never seeds.
float randomMinus1To1()
{
    // random() yields 0 to 2^31 - 1, so multiplying by 2^-30 gives 0 to 2, and subtracting 1
    // centres it: 2^30 becomes 0.
    return static_cast<float>(::random()) * (1.0f / 1073741824.0f) - 1.0f;
}

// The variance is the half-width of the range: base 60 with variance 20 gives 40 to 80.
float withVariance(float base, float variance)
{
    return base + variance * randomMinus1To1();
}

float clamp01(float v)
{
    return std::clamp(v, 0.f, 1.f);
}

constexpr float kDegreesToRadians = 0.017453292f;

// The decoders hand back raw buffers through an out-pointer, and these are released with free()
// rather than delete.
struct MallocFree
{
    void operator()(unsigned char* p) const { std::free(p); }
};
using MallocBuffer = std::unique_ptr<unsigned char, MallocFree>;

} // namespace

// The fraction is cut off, not rounded, so 0.5 gives 127. Clamping comes before the cast because
// converting an out-of-range float to a byte is undefined.
std::uint8_t gx::particleColorByte(float component)
{
    if (!(component > 0)) // NaN too
        return 0;
    return static_cast<std::uint8_t>(std::min(component, 1.f) * 255.f);
}

GXParticleSystem::~GXParticleSystem() = default;

platform::Ref<GXParticleSystem> GXParticleSystem::particleWithFile(const std::string& file)
{
    // The base draws nothing; a file-made system of the base class is still a working emitter.
    auto system = platform::make<GXParticleSystem>();
    return system->initWithFile(file) ? system : nullptr;
}

bool GXParticleSystem::initWithFile(const std::string& file)
{
    const std::string path = GXFileUtils::fullPathFromRelativePath(file);
    // A missing file reads as a dictionary without keys.
    auto data = platform::Data::contentsOfFile(path);
    return initWithFileData(data ? *data : platform::Data());
}

bool GXParticleSystem::initWithFileData(const platform::Data& data)
{
    auto plist = platform::propertyListFromData(data);
    if (plist && plist->isDictionary())
        return initWithDictionary(plist->dictionary());
    // Bytes that are not a property list with a dictionary at its root are handled like an empty
    // dictionary instead of being reported as a failure.
    return initWithDictionary(platform::Dictionary());
}

bool GXParticleSystem::initWithDictionary(const platform::Dictionary& d)
{
    // The value is checked as 64 bits before it is narrowed: 4294967396 would otherwise wrap to
    // 100 and pass.
    const std::int64_t maxParticles = d["maxParticles"].integerValue();
    if (maxParticles < 0 || maxParticles > kMaxFileParticles)
    {
        platform::logf("Particle system: maxParticles %lld is out of range",
                       static_cast<long long>(maxParticles));
        return false;
    }
    // This has to come before the fields below are read, since it resets the blend function and
    // the emitter mode.
    if (!initWithTotalParticles(static_cast<unsigned>(maxParticles)))
        return false;
    auto f = [&](const char* key) { return d[key].floatValue(); };
    angle_ = f("angle");
    angleVar_ = f("angleVariance");
    duration_ = f("duration");
    blendFunc_.src = static_cast<std::uint32_t>(d["blendFuncSource"].intValue());
    blendFunc_.dst = static_cast<std::uint32_t>(d["blendFuncDestination"].intValue());
    startColor_ = {f("startColorRed"), f("startColorGreen"), f("startColorBlue"), f("startColorAlpha")};
    startColorVar_ = {f("startColorVarianceRed"), f("startColorVarianceGreen"), f("startColorVarianceBlue"),
                      f("startColorVarianceAlpha")};
    endColor_ = {f("finishColorRed"), f("finishColorGreen"), f("finishColorBlue"), f("finishColorAlpha")};
    endColorVar_ = {f("finishColorVarianceRed"), f("finishColorVarianceGreen"), f("finishColorVarianceBlue"),
                    f("finishColorVarianceAlpha")};
    startSize_ = f("startParticleSize");
    startSizeVar_ = f("startParticleSizeVariance");
    endSize_ = f("finishParticleSize");
    endSizeVar_ = f("finishParticleSizeVariance");
    // The file's source position moves the node itself; sourcePosition_ is left alone, so
    // particles start around the node's origin.
    setPosition(gxp(f("sourcePositionx"), f("sourcePositiony")));
    posVar_ = gxp(f("sourcePositionVariancex"), f("sourcePositionVariancey"));
    emitterMode_ = d["emitterType"].intValue();
    if (emitterMode_ == kGXParticleModeGravity)
    {
        mode_.A.gravity = gxp(f("gravityx"), f("gravityy"));
        mode_.A.speed = f("speed");
        mode_.A.speedVar = f("speedVariance");
        mode_.A.radialAccel = f("radialAcceleration");
        mode_.A.radialAccelVar = f("radialAccelVariance");
        mode_.A.tangentialAccel = f("tangentialAcceleration");
        mode_.A.tangentialAccelVar = f("tangentialAccelVariance");
    }
    else if (emitterMode_ == kGXParticleModeRadius)
    {
        // The file names the radii by size, and the larger one is the start: particles begin at
        // maxRadius and move towards minRadius.
        mode_.B.startRadius = f("maxRadius");
        mode_.B.startRadiusVar = f("maxRadiusVariance");
        mode_.B.endRadius = f("minRadius");
        mode_.B.endRadiusVar = 0;
        mode_.B.rotatePerSecond = f("rotatePerSecond");
        mode_.B.rotatePerSecondVar = f("rotatePerSecondVariance");
    }
    life_ = f("particleLifespan");
    lifeVar_ = f("particleLifespanVariance");
    // At this rate new particles replace the expiring ones: 100 particles with a life of 2 seconds
    // give 50 a second, which keeps about 100 alive.
    emissionRate_ = static_cast<float>(totalParticles_) / life_;
    // Comes last because setTexture() looks at the blend function read above and may change its
    // source factor.
    loadTexture(d);
    return true;
}

// Tries the named file first and turns to the embedded image only when that gives no texture. The
// embedded data is base64 text around compressed bytes, which in turn hold an image file. Nothing
// is returned, so a missing texture does not make the initialiser fail.
void GXParticleSystem::loadTexture(const platform::Dictionary& d)
{
    const std::string file = d["textureFileName"].stringValue();
    platform::Ref<GXTexture2D> texture;
    if (!file.empty())
        texture = GXTextureCache::sharedTextureCache()->addImage(file);
    if (texture)
    {
        setTexture(texture.get());
        return;
    }
    const platform::Value* embedded = d.find("textureImageData");
    if (!embedded)
        return;
    // Any failure on the way (base64, inflate, image) leaves the system without a texture.
    const std::string& text = embedded->string();
    unsigned char* raw = nullptr;
    const unsigned decodedLength = base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                                                static_cast<unsigned>(text.size()), &raw);
    // Ownership is taken straight after the call so that each later return frees the buffer. The
    // raw pointer starts as null, so a decoder that stores nothing leaves nothing to free.
    MallocBuffer decoded(raw);
    unsigned char* inflatedRaw = nullptr;
    const unsigned inflatedLength =
        decoded && decodedLength > 0 ? gxInflateMemory(decoded.get(), decodedLength, &inflatedRaw) : 0;
    MallocBuffer inflated(inflatedRaw);
    platform::Ref<platform::Image> image;
    if (inflated && inflatedLength > 0)
        image = platform::Image::decode(platform::Data(inflated.get(), inflatedLength));
    if (image)
        texture = GXTextureCache::sharedTextureCache()->addCGImage(image, file);
    if (!texture)
    {
        platform::log(
            "Particle system: the embedded texture could not be decoded; drawing without a texture");
        return;
    }
    setTexture(texture.get());
}

// Builds the pool at its full size, so that emission never allocates. Running out of memory is
// reported as false and not as an exception. The settings made here are defaults that callers
// change afterwards.
bool GXParticleSystem::initWithTotalParticles(unsigned count)
{
    if (!GXNode::init())
        return false;
    try
    {
        particles_.assign(count, sGXParticle{});
    }
    catch (const std::bad_alloc&)
    {
        platform::log("Particle system: not enough memory");
        return false;
    }
    totalParticles_ = count;
    active_ = true;
    blendFunc_ = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    positionType_ = kGXPositionTypeFree;
    emitterMode_ = kGXParticleModeGravity;
    autoRemoveOnFinish_ = false;
    scheduleUpdateWithPriority(1);
    return true;
}

// addParticle() indexes the pool with no check beyond isFull(), so the limit must not exceed the
// pool's size. With a pool of 100, asking for 40 gives 40 and asking for 250 gives 100.
void GXParticleSystem::setTotalParticles(unsigned n)
{
    // Only the number changes, never the array nor the live particles.
    totalParticles_ = std::min<unsigned>(n, static_cast<unsigned>(particles_.size()));
}

// Live particles fill slots 0 to particleCount_ - 1, so the next free slot is the one at the
// count. The count goes up only once the slot is filled in.
bool GXParticleSystem::addParticle()
{
    if (isFull())
        return false;
    initParticle(&particles_[particleCount_]);
    ++particleCount_;
    return true;
}

// Draws each setting at random within its variance and writes it to the slot, turning end values
// into changes per second so that update() only has to add. Lengths are multiplied by the content
// scale on the way in. Slots are reused, so a field not written here still holds the previous
// particle's value.
void GXParticleSystem::initParticle(sGXParticle* p)
{
    const float s = GX_CONTENT_SCALE_FACTOR();
    p->timeToLive = std::max(0.f, withVariance(life_, lifeVar_));
    // A life of 0 gives no change over it (rather than a division by zero); the particle is
    // retired on its first update.
    const float t = p->timeToLive;
    auto perSecond = [t](float change) { return t > 0 ? change / t : 0.f; };
    p->pos.x = withVariance(sourcePosition_.x, posVar_.x) * s;
    p->pos.y = withVariance(sourcePosition_.y, posVar_.y) * s;

    gxColor4F start;
    start.r = clamp01(withVariance(startColor_.r, startColorVar_.r));
    start.g = clamp01(withVariance(startColor_.g, startColorVar_.g));
    start.b = clamp01(withVariance(startColor_.b, startColorVar_.b));
    start.a = clamp01(withVariance(startColor_.a, startColorVar_.a));
    gxColor4F end;
    end.r = clamp01(withVariance(endColor_.r, endColorVar_.r));
    end.g = clamp01(withVariance(endColor_.g, endColorVar_.g));
    end.b = clamp01(withVariance(endColor_.b, endColorVar_.b));
    end.a = clamp01(withVariance(endColor_.a, endColorVar_.a));
    p->color = start;
    // Both ends were clamped first, so the colour stays in range during the particle's life. Red
    // going from 0.76 to 0 over 4 seconds changes by -0.19 a second.
    p->deltaColor = {perSecond(end.r - start.r), perSecond(end.g - start.g), perSecond(end.b - start.b),
                     perSecond(end.a - start.a)};

    p->size = std::max(0.f, withVariance(startSize_, startSizeVar_)) * s;
    if (endSize_ == kGXParticleStartSizeEqualToEndSize)
        p->deltaSize = 0;
    else
        p->deltaSize = perSecond(std::max(0.f, withVariance(endSize_, endSizeVar_)) * s - p->size);

    p->rotation = withVariance(startSpin_, startSpinVar_);
    p->deltaRotation = perSecond(withVariance(endSpin_, endSpinVar_) - p->rotation);

    // Remembers where the emitter was at birth, so that update() can work out how far it has moved
    // since. Grouped particles need no such anchor, and startPos stays unwritten for them.
    if (positionType_ == kGXPositionTypeFree)
        p->startPos = gxpMult(convertToWorldSpace(CGPointZero), s);
    else if (positionType_ == kGXPositionTypeRelative)
        p->startPos = gxpMult(position(), s);

    const float a = withVariance(angle_, angleVar_) * kDegreesToRadians;
    if (emitterMode_ == kGXParticleModeGravity)
    {
        const float v = withVariance(mode_.A.speed, mode_.A.speedVar) * s;
        // At an angle of 90 degrees and a speed of 60, the velocity is (0, 60), straight up.
        p->A.dir = gxp(std::cos(a) * v, std::sin(a) * v);
        p->A.radialAccel = withVariance(mode_.A.radialAccel, mode_.A.radialAccelVar) * s;
        p->A.tangentialAccel = withVariance(mode_.A.tangentialAccel, mode_.A.tangentialAccelVar) * s;
    }
    else
    {
        p->B.radius = withVariance(mode_.B.startRadius, mode_.B.startRadiusVar) * s;
        p->B.angle = a;
        const float endRadius = withVariance(mode_.B.endRadius, mode_.B.endRadiusVar) * s;
        // The test uses the setting itself, because variance and scale would have shifted the
        // drawn value away from the -1 marker.
        p->B.deltaRadius = mode_.B.endRadius == kGXParticleStartRadiusEqualToEndRadius
                               ? 0
                               : perSecond(endRadius - p->B.radius);
        p->B.degreesPerSecond =
            withVariance(mode_.B.rotatePerSecond, mode_.B.rotatePerSecondVar) * kDegreesToRadians;
    }
}

// Only emission ends here; live particles go on until their time runs out. Clearing the counter
// keeps leftover time from causing a burst after a restart.
void GXParticleSystem::stopSystem()
{
    active_ = false;
    elapsed_ = duration_;
    emitCounter_ = 0;
}

// Particles are not removed here but marked as expired, and the next update() retires them. That
// happens after its emission step, so their slots are not yet free when it emits.
void GXParticleSystem::resetSystem()
{
    active_ = true;
    elapsed_ = 0;
    for (unsigned i = 0; i < particleCount_; ++i)
        particles_[i].timeToLive = 0;
}

// Works in three stages: emit what is due, then retire or move each live particle and pass it to
// updateQuadWithParticle(), then call postStep(). Particles emitted in this call are also moved in
// it.
void GXParticleSystem::update(gxTime dt)
{
    if (active_ && emissionRate_ != 0)
    {
        // Seconds between two particles. At 50 a second this is 0.02, so a dt of 0.05 from a zero
        // counter emits two and carries 0.01 over to the next update.
        const float rate = 1.0f / emissionRate_;
        emitCounter_ += dt;
        while (particleCount_ < totalParticles_ && emitCounter_ > rate)
        {
            addParticle();
            emitCounter_ -= rate;
        }
        elapsed_ += dt;
        // The marker is tested first because -1 is less than any elapsed time and would stop the
        // system at once.
        if (duration_ != kGXParticleDurationInfinity && duration_ < elapsed_)
            stopSystem();
    }

    particleIdx_ = 0;
    const float s = GX_CONTENT_SCALE_FACTOR();
    CGPoint current = CGPointZero;
    if (positionType_ == kGXPositionTypeFree)
        current = gxpMult(convertToWorldSpace(CGPointZero), s);
    else if (positionType_ == kGXPositionTypeRelative)
        current = gxpMult(position(), s);

    while (particleIdx_ < particleCount_)
    {
        sGXParticle* p = &particles_[particleIdx_];
        p->timeToLive -= dt;
        if (!(p->timeToLive > 0))
        {
            // The last live particle fills the gap, which keeps the pool packed without shifting
            // the rest. With 5 alive and slot 1 expiring, slot 4 is copied to slot 1 and the count
            // drops to 4. The index is not advanced, as the moved particle still has to be
            // updated.
            if (particleIdx_ != particleCount_ - 1)
                *p = particles_[particleCount_ - 1];
            --particleCount_;
            // Happens when the last live particle is retired; the return also skips postStep().
            if (particleCount_ == 0 && autoRemoveOnFinish_)
            {
                unscheduleUpdate();
                // Removing may release this node: keep it alive until the call returns.
                platform::Ref<GXParticleSystem> keep(this);
                removeFromParentAndCleanup(true);
                return;
            }
            continue;
        }
        if (emitterMode_ == kGXParticleModeGravity)
        {
            // Positions are relative to the emitter, so the direction outwards is just the
            // normalised position. At the origin there is no direction, and normalising would
            // divide by zero.
            const CGPoint radial = (p->pos.x != 0 || p->pos.y != 0) ? gxpNormalize(p->pos) : CGPointZero;
            const float rx = radial.x, ry = radial.y;
            // The tangential direction is the radial one turned by 90 degrees, (-ry, rx): at (10,
            // 0) the radial push goes right and the tangential one up. rx and ry are taken
            // beforehand because pos.x changes before the y part is computed.
            p->A.dir.x += dt * (rx * p->A.radialAccel - ry * p->A.tangentialAccel + mode_.A.gravity.x);
            p->pos.x += dt * p->A.dir.x;
            p->A.dir.y += dt * (ry * p->A.radialAccel + rx * p->A.tangentialAccel + mode_.A.gravity.y);
            p->pos.y += dt * p->A.dir.y;
        }
        else
        {
            p->B.angle += dt * p->B.degreesPerSecond;
            p->B.radius += dt * p->B.deltaRadius;
            // Both terms are negated, so a particle sits opposite its angle: angle 0 with radius
            // 10 is at (-10, 0).
            p->pos = gxp(-std::cos(p->B.angle) * p->B.radius, -std::sin(p->B.angle) * p->B.radius);
        }
        p->color.r += dt * p->deltaColor.r;
        p->color.g += dt * p->deltaColor.g;
        p->color.b += dt * p->deltaColor.b;
        p->color.a += dt * p->deltaColor.a;
        // The last step may overshoot the end of life, and a shrinking particle must not reach a
        // negative size.
        p->size = std::max(0.f, p->size + dt * p->deltaSize);
        p->rotation += dt * p->deltaRotation;

        CGPoint drawn = p->pos;
        // Subtracting the emitter's movement since birth makes the particle stay behind. Born at x
        // 100 with pos.x 5 and the emitter now at 130, it is drawn at 5 - 30 = -25, which is 105
        // again.
        if (positionType_ == kGXPositionTypeFree || positionType_ == kGXPositionTypeRelative)
            drawn = gxpSub(p->pos, gxpSub(current, p->startPos));
        // particleIdx_ still names this particle's slot while the hook runs, so it is advanced
        // only afterwards.
        updateQuadWithParticle(p, drawn);
        ++particleIdx_;
    }
    postStep();
}

// The source factor is changed only for the premultiplied default pair, so that a texture with
// plain alpha is multiplied by its alpha when drawn. Any other blend pair is taken as a deliberate
// choice and kept. A null texture clears the current one.
void GXParticleSystem::setTexture(GXTexture2D* texture)
{
    texture_ = platform::Ref<GXTexture2D>(texture);
    if (texture && !texture->hasPremultipliedAlpha() && blendFunc_.src == GL_ONE &&
        blendFunc_.dst == GL_ONE_MINUS_SRC_ALPHA)
        blendFunc_.src = GL_SRC_ALPHA;
}

bool GXParticleSystem::blendAdditive() const
{
    return blendFunc_.src == GL_SRC_ALPHA && blendFunc_.dst == GL_ONE;
}

// With additive off, the result depends on the texture held at this moment, and having no texture
// counts as premultiplied.
void GXParticleSystem::setBlendAdditive(bool additive)
{
    if (additive)
        blendFunc_ = {GL_SRC_ALPHA, GL_ONE};
    else if (!texture_ || texture_->hasPremultipliedAlpha())
        blendFunc_ = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    else
        blendFunc_ = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

std::string GXParticleSystem::description() const
{
    return GXNode::description();
}
