/*
 * Defines the contract between the simulation and its renderers. A system must get through
 * initWithTotalParticles() before it can emit; after that the scheduled update() drives everything
 * and calls the two virtual hooks, which are empty here and which a renderer overrides. The
 * setters store plain values that are read later, mostly at a particle's birth, so a change
 * usually shows only in new particles. The protected fields are shared with the renderers, which
 * must respect the packed order of the pool.
 */
#pragma once
// A node that emits, moves and retires particles, in gravity or radius mode, and hands each live
// particle to a renderer hook once per update. It draws nothing itself: GXParticleSystemPoint and
// GXParticleSystemQuad do. Systems are set up in code or from a particle property list.

#include "engine/base/GXProtocols.h"
#include "engine/base/GXTypes.h"
#include "engine/core/GXNode.h"
#include "engine/core/GXTexture2D.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <string>
#include <vector>

// The simulation tests only for gravity mode and handles any other value as radius mode.
enum
{
    kGXParticleModeGravity = 0,
    kGXParticleModeRadius = 1,
};

enum
{
    // Particles stay where they were emitted in the world when the node or one of its parents
    // moves.
    kGXPositionTypeFree = 0,
    // Only the movement of the node's own position is cancelled out, so particles still follow its
    // parents.
    kGXPositionTypeRelative = 1,
    // No correction is made, and particles move along with the node.
    kGXPositionTypeGrouped = 2,
};

// These three are markers compared for exact equality, so -1 cannot serve as an ordinary duration,
// end size or end radius.
inline constexpr float kGXParticleDurationInfinity = -1;
inline constexpr float kGXParticleStartSizeEqualToEndSize = -1;
inline constexpr float kGXParticleStartRadiusEqualToEndRadius = -1;

// The state of one live particle, with lengths in pixels and each delta as a change per second.
// Retiring a particle copies another one over it, so the struct must remain cheap and plain to
// copy.
struct sGXParticle
{
    // Relative to the emitter's origin, not to the world; the drawn position is worked out from it
    // on every update.
    CGPoint pos;
    // The emitter's place at birth, set only for the free and relative position types.
    CGPoint startPos;
    gxColor4F color;
    gxColor4F deltaColor;
    float size;
    float deltaSize;
    float rotation;
    float deltaRotation;
    // Seconds left to live; the slot is given up once this is no longer above zero.
    gxTime timeToLive;
    // Used in gravity mode: a velocity and the two accelerations that act on it.
    struct
    {
        CGPoint dir;
        float radialAccel;
        float tangentialAccel;
    } A;
    // Used in radius mode, where the position is computed afresh from angle and radius on each
    // update.
    struct
    {
        float angle;
        // Holds radians per second despite its name, to match angle.
        float degreesPerSecond;
        float radius;
        float deltaRadius;
    } B;
};

class GXParticleSystem : public GXNode, public GXTextureProtocol
{
public:
    // Capacity above which a particle file is refused: the quad renderer's 16-bit indices reach
    // four vertices per particle.
    static constexpr unsigned kMaxFileParticles = 16384;

    ~GXParticleSystem() override;

    [[nodiscard]] static platform::Ref<GXParticleSystem> particleWithFile(const std::string& file);

    // Not supported: a system needs a capacity.
    [[nodiscard]] bool init() override { return false; }
    [[nodiscard]] bool initWithFile(const std::string& file);
    // The particle file's bytes (XML or binary property list), as initWithFile reads them.
    [[nodiscard]] bool initWithFileData(const platform::Data& data);
    // The file loaders all end here. Returns false for a particle count out of range or when the
    // pool cannot be built.
    [[nodiscard]] bool initWithDictionary(const platform::Dictionary& dictionary);
    // Creates the pool and thereby fixes the capacity; the other supported initialisers go through
    // it too.
    [[nodiscard]] virtual bool initWithTotalParticles(unsigned count);

    // Returns false and changes nothing when the system is full.
    bool addParticle();
    // Fills in the given slot but does not count it as live; addParticle() does that.
    void initParticle(sGXParticle* particle);
    // At or above the number: after the number was lowered, the live particles above it run out
    // their lives and no new one is added until the count is below it again.
    [[nodiscard]] bool isFull() const { return particleCount_ >= totalParticles_; }
    void stopSystem();
    void resetSystem();
    void update(gxTime dt) override;
    // Called once per live particle in each update. newPosition is where to draw, in pixels, and
    // is passed apart from particle->pos because the simulation goes on from the latter.
    virtual void updateQuadWithParticle(sGXParticle* particle, CGPoint newPosition) {}
    // Called after the last particle of an update, also when none are alive, but not when the node
    // has just removed itself.
    virtual void postStep() {}

    [[nodiscard]] GXTexture2D* texture() const override { return texture_.get(); }
    void setTexture(GXTexture2D* texture) override;
    [[nodiscard]] gxBlendFunc blendFunc() const override { return blendFunc_; }
    void setBlendFunc(gxBlendFunc f) override { blendFunc_ = f; }
    [[nodiscard]] bool blendAdditive() const;
    void setBlendAdditive(bool additive);

    // False means only that emission has stopped; the effect is over when particleCount() has
    // reached 0 as well.
    [[nodiscard]] bool active() const { return active_; }
    [[nodiscard]] unsigned particleCount() const { return particleCount_; }
    [[nodiscard]] unsigned particleIdx() const { return particleIdx_; }
    // Only the first particleCount() entries are live; those after them are leftovers or zeros.
    [[nodiscard]] const sGXParticle* particles() const { return particles_.data(); }
    [[nodiscard]] float elapsed() const { return elapsed_; }

// These accessors store the value as given, without range checks, and are not virtual.
#define GX_PARTICLE_PROPERTY(type, get, set, field)                                                          \
    [[nodiscard]] type get() const                                                                           \
    {                                                                                                        \
        return field;                                                                                        \
    }                                                                                                        \
    void set(type v)                                                                                         \
    {                                                                                                        \
        field = v;                                                                                           \
    }
    // Gravity, emission rate, duration and position type are read on every update and act at once,
    // while speeds, colours, sizes and lives are read at birth. Change the emitter mode or
    // position type only when no particles are alive, because live ones were filled in for the old
    // choice.
    GX_PARTICLE_PROPERTY(float, duration, setDuration, duration_)
    GX_PARTICLE_PROPERTY(CGPoint, sourcePosition, setSourcePosition, sourcePosition_)
    GX_PARTICLE_PROPERTY(CGPoint, posVar, setPosVar, posVar_)
    GX_PARTICLE_PROPERTY(float, angle, setAngle, angle_)
    GX_PARTICLE_PROPERTY(float, angleVar, setAngleVar, angleVar_)
    GX_PARTICLE_PROPERTY(int, emitterMode, setEmitterMode, emitterMode_)
    GX_PARTICLE_PROPERTY(CGPoint, gravity, setGravity, mode_.A.gravity)
    GX_PARTICLE_PROPERTY(float, speed, setSpeed, mode_.A.speed)
    GX_PARTICLE_PROPERTY(float, speedVar, setSpeedVar, mode_.A.speedVar)
    GX_PARTICLE_PROPERTY(float, tangentialAccel, setTangentialAccel, mode_.A.tangentialAccel)
    GX_PARTICLE_PROPERTY(float, tangentialAccelVar, setTangentialAccelVar, mode_.A.tangentialAccelVar)
    GX_PARTICLE_PROPERTY(float, radialAccel, setRadialAccel, mode_.A.radialAccel)
    GX_PARTICLE_PROPERTY(float, radialAccelVar, setRadialAccelVar, mode_.A.radialAccelVar)
    GX_PARTICLE_PROPERTY(float, startRadius, setStartRadius, mode_.B.startRadius)
    GX_PARTICLE_PROPERTY(float, startRadiusVar, setStartRadiusVar, mode_.B.startRadiusVar)
    GX_PARTICLE_PROPERTY(float, endRadius, setEndRadius, mode_.B.endRadius)
    GX_PARTICLE_PROPERTY(float, endRadiusVar, setEndRadiusVar, mode_.B.endRadiusVar)
    GX_PARTICLE_PROPERTY(float, rotatePerSecond, setRotatePerSecond, mode_.B.rotatePerSecond)
    GX_PARTICLE_PROPERTY(float, rotatePerSecondVar, setRotatePerSecondVar, mode_.B.rotatePerSecondVar)
    GX_PARTICLE_PROPERTY(float, startSizeVar, setStartSizeVar, startSizeVar_)
    GX_PARTICLE_PROPERTY(float, endSizeVar, setEndSizeVar, endSizeVar_)
    GX_PARTICLE_PROPERTY(float, life, setLife, life_)
    GX_PARTICLE_PROPERTY(float, lifeVar, setLifeVar, lifeVar_)
    GX_PARTICLE_PROPERTY(gxColor4F, startColor, setStartColor, startColor_)
    GX_PARTICLE_PROPERTY(gxColor4F, startColorVar, setStartColorVar, startColorVar_)
    GX_PARTICLE_PROPERTY(gxColor4F, endColor, setEndColor, endColor_)
    GX_PARTICLE_PROPERTY(gxColor4F, endColorVar, setEndColorVar, endColorVar_)
    GX_PARTICLE_PROPERTY(float, emissionRate, setEmissionRate, emissionRate_)
    GX_PARTICLE_PROPERTY(int, positionType, setPositionType, positionType_)
    GX_PARTICLE_PROPERTY(bool, autoRemoveOnFinish, setAutoRemoveOnFinish, autoRemoveOnFinish_)
#undef GX_PARTICLE_PROPERTY
    // The point renderer overrides these six (they only forward).
    [[nodiscard]] float startSize() const
    {
        return startSize_;
    }
    virtual void setStartSize(float v)
    {
        startSize_ = v;
    }
    [[nodiscard]] float endSize() const
    {
        return endSize_;
    }
    // Passing kGXParticleStartSizeEqualToEndSize keeps each particle at its own start size, and
    // the end size variance is then ignored.
    virtual void setEndSize(float v)
    {
        endSize_ = v;
    }
    [[nodiscard]] float startSpin() const
    {
        return startSpin_;
    }
    virtual void setStartSpin(float v)
    {
        startSpin_ = v;
    }
    [[nodiscard]] float startSpinVar() const
    {
        return startSpinVar_;
    }
    virtual void setStartSpinVar(float v)
    {
        startSpinVar_ = v;
    }
    [[nodiscard]] float endSpin() const
    {
        return endSpin_;
    }
    virtual void setEndSpin(float v)
    {
        endSpin_ = v;
    }
    [[nodiscard]] float endSpinVar() const
    {
        return endSpinVar_;
    }
    virtual void setEndSpinVar(float v)
    {
        endSpinVar_ = v;
    }
    [[nodiscard]] unsigned totalParticles() const
    {
        return totalParticles_;
    }
    // May be lowered, never raised above the capacity given at creation.
    void setTotalParticles(unsigned n);

    [[nodiscard]] std::string description() const override;

protected:
    bool active_ = false;
    float duration_ = 0;
    // Counts only while the system is active with a non-zero emission rate.
    float elapsed_ = 0;
    // The centre of emission as an offset from the node's origin, in points.
    CGPoint sourcePosition_{};
    CGPoint posVar_{};
    float angle_ = 0;
    float angleVar_ = 0;
    int emitterMode_ = kGXParticleModeGravity;
    // Both blocks exist side by side, so switching the mode does not lose the other one's
    // settings. All values start at zero, which includes an end radius at the centre.
    struct
    {
        struct
        {
            CGPoint gravity;
            float speed, speedVar, tangentialAccel, tangentialAccelVar, radialAccel, radialAccelVar;
        } A;
        struct
        {
            float startRadius, startRadiusVar, endRadius, endRadiusVar, rotatePerSecond, rotatePerSecondVar;
        } B;
    } mode_{};
    float startSize_ = 0, startSizeVar_ = 0, endSize_ = 0, endSizeVar_ = 0;
    float life_ = 0, lifeVar_ = 0;
    gxColor4F startColor_{}, startColorVar_{}, endColor_{}, endColorVar_{};
    float startSpin_ = 0, startSpinVar_ = 0, endSpin_ = 0, endSpinVar_ = 0;
    // Given its size at initialisation and not resized by emission; slots from particleCount_
    // onwards are free.
    std::vector<sGXParticle> particles_;
    // The limit on emission, which may be below the pool's size but never above it.
    unsigned totalParticles_ = 0;
    unsigned particleCount_ = 0;
    // Particles per second; 0 halts both emission and the elapsed time.
    float emissionRate_ = 0;
    // Seconds saved up towards the next particle, which keeps the rate even when dt varies.
    float emitCounter_ = 0;
    platform::Ref<GXTexture2D> texture_;
    gxBlendFunc blendFunc_{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    int positionType_ = kGXPositionTypeFree;
    bool autoRemoveOnFinish_ = false;
    unsigned particleIdx_ = 0;

private:
    void loadTexture(const platform::Dictionary& dictionary);
};

namespace gx
{
// A colour component in [0, 1] as a byte; out-of-range values are clamped, never wrapped.
[[nodiscard]] std::uint8_t particleColorByte(float component);
} // namespace gx
