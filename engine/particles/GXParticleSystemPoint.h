/*
 * Declares a particle system whose vertices are filled by updateQuadWithParticle and read straight
 * from memory by draw, so postStep has nothing to upload.
 */
#pragma once
// Draws each particle as one point sprite: a square of the particle's size in pixels, not rotated.

#include "engine/particles/GXParticleSystem.h"

#include <vector>

class GXParticleSystemPoint : public GXParticleSystem
{
public:
    [[nodiscard]] static platform::Ref<GXParticleSystemPoint> particleWithFile(const std::string& file);

    [[nodiscard]] bool initWithTotalParticles(unsigned count) override;
    void updateQuadWithParticle(sGXParticle* particle, CGPoint newPosition) override;
    void postStep() override {}
    void draw() override;

    void setStartSize(float v) override { GXParticleSystem::setStartSize(v); }
    void setEndSize(float v) override { GXParticleSystem::setEndSize(v); }
    // The spin values reach the base class, but updateQuadWithParticle copies no angle into the
    // vertices.
    void setStartSpin(float v) override { GXParticleSystem::setStartSpin(v); }
    void setStartSpinVar(float v) override { GXParticleSystem::setStartSpinVar(v); }
    void setEndSpin(float v) override { GXParticleSystem::setEndSpin(v); }
    void setEndSpinVar(float v) override { GXParticleSystem::setEndSpinVar(v); }

    // The pointer holds until initWithTotalParticles runs again and reassigns the vector.
    [[nodiscard]] const gxPointSprite* vertices() const { return vertices_.data(); }

protected:
    // One entry per particle of capacity; draw uses the first particleIdx_ of them.
    std::vector<gxPointSprite> vertices_;
};
