/*
 * Declares one class per effect through a macro, so that all of them have the same shape: node()
 * makes an object and runs init(), which leads to initWithTotalParticles(). The classes add no
 * data of their own, only a different starting configuration of the point system.
 */
#pragma once
// Eleven ready-made point-particle effects, set up in code, all drawn with "fire.png".

#include "engine/particles/GXParticleSystemPoint.h"

// node() returns null when init() fails, and the half-made object is released with the local
// reference, so callers must check the result.
#define GX_PARTICLE_PRESET(Name)                                                                             \
    class Name : public GXParticleSystemPoint                                                                \
    {                                                                                                        \
    public:                                                                                                  \
        [[nodiscard]] static platform::Ref<Name> node()                                                      \
        {                                                                                                    \
            auto n = platform::make<Name>();                                                                 \
            return n->init() ? n : nullptr;                                                                  \
        }                                                                                                    \
        [[nodiscard]] bool init() override;                                                                  \
        [[nodiscard]] bool initWithTotalParticles(unsigned count) override;                                  \
    };

// Each name here needs a matching GX_PARTICLE_PRESET_IMPL line in the source file; without it the
// two declared overrides have no definition and the program does not link.
GX_PARTICLE_PRESET(GXParticleFire)
GX_PARTICLE_PRESET(GXParticleFireworks)
GX_PARTICLE_PRESET(GXParticleSun)
GX_PARTICLE_PRESET(GXParticleGalaxy)
GX_PARTICLE_PRESET(GXParticleFlower)
GX_PARTICLE_PRESET(GXParticleMeteor)
GX_PARTICLE_PRESET(GXParticleSpiral)
GX_PARTICLE_PRESET(GXParticleExplosion)
GX_PARTICLE_PRESET(GXParticleSmoke)
GX_PARTICLE_PRESET(GXParticleSnow)
GX_PARTICLE_PRESET(GXParticleRain)

#undef GX_PARTICLE_PRESET
