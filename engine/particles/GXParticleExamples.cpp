/*
 * Turns rows of constants into configured particle systems. A class's init() passes its row's
 * count to initWithTotalParticles(), which lets the base class build the particle pool and then
 * has applyPreset() push the row through the setters. That order matters, because the base
 * initialiser resets the blend function and would overwrite what the preset chose. The window size
 * is read once during this set-up, so a later change of size does not move an effect.
 */
#include "engine/particles/GXParticleExamples.h"

#include "engine/base/GXPointExtension.h"
#include "engine/core/GXDirector.h"
#include "engine/core/GXTextureCache.h"

namespace
{

// One preset's parameters. Position and its variance are fractions of the window plus offsets in
// points, because they depend on the window size.
struct Preset
{
    // The rows below are filled by position, so a field that is added, removed or moved here must
    // be changed in every row as well. This count is only the default: initWithTotalParticles()
    // uses the caller's number instead.
    unsigned count;
    // A value of -1 equals kGXParticleDurationInfinity and emits without end.
    float duration;
    CGPoint gravity;
    float speed, speedVar, angle, angleVar, radialAccel, radialAccelVar;
    // When false, the tangential setters are not called and the system keeps the values it already
    // has, which are zero in a newly made one.
    bool setsTangential;
    float tangentialAccel, tangentialAccelVar;
    float posX_w, posX_pt, posY_h, posY_pt; // position = (w·posX_w + posX_pt, h·posY_h + posY_pt)
    float varX_w, varX_pt, varY_pt;
    float life, lifeVar;
    float fixedRate; // 0: count ÷ life (or ÷ duration when byDuration)
    bool byDuration;
    float startSize, startSizeVar;
    gxColor4F startColor, startColorVar, endColor, endColorVar;
    bool additive;
};

// Expects a system whose base initialisation has succeeded. The count is the capacity actually
// asked for, which may differ from p.count, and it scales the emission rate.
bool applyPreset(GXParticleSystemPoint* system, const Preset& p, unsigned count, bool additiveFirst)
{
    // The additive pair is not the one that setTexture() in the base class adjusts, so it can be
    // set before the texture and survive.
    if (additiveFirst)
        system->setBlendAdditive(p.additive);
    system->setDuration(p.duration);
    system->setGravity(p.gravity);
    system->setRadialAccel(p.radialAccel);
    system->setRadialAccelVar(p.radialAccelVar);
    if (p.setsTangential)
    {
        system->setTangentialAccel(p.tangentialAccel);
        system->setTangentialAccelVar(p.tangentialAccelVar);
    }
    system->setSpeed(p.speed);
    system->setSpeedVar(p.speedVar);
    system->setAngle(p.angle);
    system->setAngleVar(p.angleVar);
    // For kSnow in a 480 by 320 window the position is (480 * 0.5 + 0, 320 * 1 + 10) = (240, 330)
    // and the x variance is 240, so flakes start anywhere across the width, 10 points above the
    // top edge.
    const CGSize win = GXDirector::sharedDirector()->winSize();
    system->setPosition(gxp(win.width * p.posX_w + p.posX_pt, win.height * p.posY_h + p.posY_pt));
    system->setPosVar(gxp(win.width * p.varX_w + p.varX_pt, p.varY_pt));
    system->setLife(p.life);
    system->setLifeVar(p.lifeVar);
    system->setStartSize(p.startSize);
    system->setStartSizeVar(p.startSizeVar);
    // This marker makes each particle keep the size it was born with.
    system->setEndSize(kGXParticleStartSizeEqualToEndSize);
    // A fixed rate keeps the effect sparse whatever the capacity: kRain emits 20 a second with a
    // life of 4.5 seconds, so about 90 drops live at once although there is room for 1000.
    if (p.fixedRate != 0)
        system->setEmissionRate(p.fixedRate);
    else
        system->setEmissionRate(static_cast<float>(count) / (p.byDuration ? p.duration : p.life));
    system->setStartColor(p.startColor);
    system->setStartColorVar(p.startColorVar);
    system->setEndColor(p.endColor);
    system->setEndColorVar(p.endColorVar);
    // The temporary reference from the cache lasts until the end of this statement, long enough
    // for the system to take its own.
    system->setTexture(GXTextureCache::sharedTextureCache()->addImage("fire.png").get());
    // Turning additive off picks the blend pair from the texture's alpha kind, so this call has to
    // follow setTexture().
    if (!additiveFirst)
        system->setBlendAdditive(p.additive);
    return true;
}

constexpr gxColor4F c(float r, float g, float b, float a)
{
    return {r, g, b, a};
}
// Used as a colour variance, it gives every particle exactly the base colour.
constexpr gxColor4F kNone{0, 0, 0, 0};

// clang-format off
const Preset kFire{250, -1, {0, 0}, 60, 20, 90, 10, 0, 0, false, 0, 0, 0.5f, 0, 0, 60, 0, 40, 20, 3, 0.25f, 0, false,
                   54, 10, c(0.76f, 0.25f, 0.12f, 1), kNone, c(0, 0, 0, 1), kNone, true};
const Preset kFireworks{1500, -1, {0, -90}, 180, 50, 90, 20, 0, 0, false, 0, 0, 0.5f, 0, 0.5f, 0, 0, 0, 0, 3.5f, 1, 0,
                        false, 8, 2, c(0.5f, 0.5f, 0.5f, 1), c(0.5f, 0.5f, 0.5f, 0.1f), c(0.1f, 0.1f, 0.1f, 0.2f),
                        c(0.1f, 0.1f, 0.1f, 0.2f), false};
const Preset kSun{350, -1, {0, 0}, 20, 5, 90, 360, 0, 0, false, 0, 0, 0.5f, 0, 0.5f, 0, 0, 0, 0, 1, 0.5f, 0, false,
                  30, 10, c(0.76f, 0.25f, 0.12f, 1), kNone, c(0, 0, 0, 1), kNone, true};
const Preset kGalaxy{200, -1, {0, 0}, 60, 10, 90, 360, -80, 0, true, 80, 0, 0.5f, 0, 0.5f, 0, 0, 0, 0, 4, 1, 0, false,
                     37, 10, c(0.12f, 0.25f, 0.76f, 1), kNone, c(0, 0, 0, 1), kNone, true};
const Preset kFlower{250, -1, {0, 0}, 80, 10, 90, 360, -60, 0, true, 15, 0, 0.5f, 0, 0.5f, 0, 0, 0, 0, 4, 1, 0, false,
                     30, 10, c(0.5f, 0.5f, 0.5f, 1), c(0.5f, 0.5f, 0.5f, 0.5f), c(0, 0, 0, 1), kNone, true};
const Preset kMeteor{150, -1, {-200, 200}, 15, 5, 90, 360, 0, 0, true, 0, 0, 0.5f, 0, 0.5f, 0, 0, 0, 0, 2, 1, 0, false,
                     60, 10, c(0.2f, 0.4f, 0.7f, 1), c(0, 0, 0.2f, 0.1f), c(0, 0, 0, 1), kNone, true};
// With no variance in speed, angle or life, all particles follow the same curve; the inward radial
// pull of -380 and the sideways 45 bend it.
const Preset kSpiral{500, -1, {0, 0}, 150, 0, 90, 0, -380, 0, true, 45, 0, 0.5f, 0, 0.5f, 0, 0, 0, 0, 12, 0, 0, false,
                     20, 0, c(0.5f, 0.5f, 0.5f, 1), c(0.5f, 0.5f, 0.5f, 0), c(0.5f, 0.5f, 0.5f, 1),
                     c(0.5f, 0.5f, 0.5f, 0), false};
const Preset kExplosion{700, 0.1f, {0, 0}, 70, 40, 90, 360, 0, 0, true, 0, 0, 0.5f, 0, 0.5f, 0, 0, 0, 0, 5, 2, 0, true,
                        15, 10, c(0.7f, 0.1f, 0.2f, 1), c(0.5f, 0.5f, 0.5f, 0), c(0.5f, 0.5f, 0.5f, 0),
                        c(0.5f, 0.5f, 0.5f, 0), false};
const Preset kSmoke{200, -1, {0, 0}, 25, 10, 90, 5, 0, 0, false, 0, 0, 0.5f, 0, 0, 0, 0, 20, 0, 4, 1, 0, false,
                    60, 10, c(0.8f, 0.8f, 0.8f, 1), c(0.02f, 0.02f, 0.02f, 0), c(0, 0, 0, 1), kNone, false};
const Preset kSnow{700, -1, {0, -1}, 5, 1, -90, 5, 0, 1, true, 0, 1, 0.5f, 0, 1, 10, 0.5f, 0, 0, 45, 15, 10, false,
                   10, 5, c(1, 1, 1, 1), kNone, c(1, 1, 1, 0), kNone, false};
const Preset kRain{1000, -1, {10, -10}, 130, 30, -90, 5, 0, 1, true, 0, 1, 0.5f, 0, 1, 0, 0.5f, 0, 0, 4.5f, 0, 20, false,
                   4, 2, c(0.7f, 0.8f, 1, 1), kNone, c(0.7f, 0.8f, 1, 0.5f), kNone, false};
// clang-format on

} // namespace

// The base call is qualified so that it does not come back to this override, and && skips the
// preset when the pool could not be built.
#define GX_PARTICLE_PRESET_IMPL(Name, table, additiveFirst)                                                  \
    bool Name::init()                                                                                        \
    {                                                                                                        \
        return initWithTotalParticles(table.count);                                                          \
    }                                                                                                        \
    bool Name::initWithTotalParticles(unsigned count)                                                        \
    {                                                                                                        \
        return GXParticleSystemPoint::initWithTotalParticles(count) &&                                       \
               applyPreset(this, table, count, additiveFirst);                                               \
    }

GX_PARTICLE_PRESET_IMPL(GXParticleFire, kFire, false)
GX_PARTICLE_PRESET_IMPL(GXParticleFireworks, kFireworks, false)
GX_PARTICLE_PRESET_IMPL(GXParticleSun, kSun, true)
GX_PARTICLE_PRESET_IMPL(GXParticleGalaxy, kGalaxy, false)
GX_PARTICLE_PRESET_IMPL(GXParticleFlower, kFlower, false)
GX_PARTICLE_PRESET_IMPL(GXParticleMeteor, kMeteor, false)
GX_PARTICLE_PRESET_IMPL(GXParticleSpiral, kSpiral, false)
GX_PARTICLE_PRESET_IMPL(GXParticleExplosion, kExplosion, false)
GX_PARTICLE_PRESET_IMPL(GXParticleSmoke, kSmoke, false)
GX_PARTICLE_PRESET_IMPL(GXParticleSnow, kSnow, false)
GX_PARTICLE_PRESET_IMPL(GXParticleRain, kRain, false)
