#pragma once
// Draws each particle as a textured quad of two triangles, rotated by the particle's rotation and
// cut from a rectangle of the texture.

#include "engine/core/GXSpriteFrame.h"
#include "engine/particles/GXParticleSystem.h"

#include <cstdint>
#include <vector>

class GXParticleSystemQuad : public GXParticleSystem
{
public:
    // 16-bit indices reach four vertices per particle for this many particles.
    static constexpr unsigned kMaxParticles = 16384;

    [[nodiscard]] static platform::Ref<GXParticleSystemQuad> particleWithFile(const std::string& file);

    // Refuses capacities beyond kMaxParticles.
    [[nodiscard]] bool initWithTotalParticles(unsigned count) override;
    void initIndices();
    void initTexCoordsWithRect(CGRect rect);
    void setTexture(GXTexture2D* texture) override;
    void setTexture(GXTexture2D* texture, CGRect rect);
    void setDisplayFrame(GXSpriteFrame* frame);
    void updateQuadWithParticle(sGXParticle* particle, CGPoint newPosition) override;
    void postStep() override {}
    void draw() override;

    [[nodiscard]] const gxV2F_C4B_T2F_Quad* quads() const { return quads_.data(); }
    [[nodiscard]] const std::uint16_t* indices() const { return indices_.data(); }

protected:
    std::vector<gxV2F_C4B_T2F_Quad> quads_;
    std::vector<std::uint16_t> indices_;
};
