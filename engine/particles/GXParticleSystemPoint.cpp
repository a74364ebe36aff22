/*
 * Keeps one point sprite per particle slot in vertices_ and hands the whole array to OpenGL ES in
 * a single draw call. initWithTotalParticles sizes the array, updateQuadWithParticle fills the
 * slot at particleIdx_, and draw reads that same counter as the number of filled slots.
 * Initialisation therefore has to succeed before either of the other two runs.
 */
#include "engine/particles/GXParticleSystemPoint.h"

#include "platform/foundation/Log.h"

#include <cstddef>
#include <new>

platform::Ref<GXParticleSystemPoint> GXParticleSystemPoint::particleWithFile(const std::string& file)
{
    auto system = platform::make<GXParticleSystemPoint>();
    return system->initWithFile(file) ? system : nullptr;
}

bool GXParticleSystemPoint::initWithTotalParticles(unsigned count)
{
    if (!GXParticleSystem::initWithTotalParticles(count))
        return false;
    try
    {
        vertices_.assign(count, gxPointSprite{});
    }
    catch (const std::bad_alloc&)
    {
        platform::log("engine: Particle system: not enough memory");
        // With vertices_ unsized, an update would write past its end, so a failed system also
        // stops its scheduled updates.
        unscheduleUpdate();
        return false;
    }
    return true;
}

void GXParticleSystemPoint::updateQuadWithParticle(sGXParticle* p, CGPoint newPosition)
{
    // There is no bounds check here: particleIdx_ must be below the count given at initialisation.
    gxPointSprite& v = vertices_[particleIdx_];
    v.pos = {newPosition.x, newPosition.y};
    v.size = p->size;
    v.color = {gx::particleColorByte(p->color.r), gx::particleColorByte(p->color.g),
               gx::particleColorByte(p->color.b), gx::particleColorByte(p->color.a)};
}

void GXParticleSystemPoint::draw()
{
    if (particleIdx_ == 0)
        return;
    // Point sprites get generated texture coordinates, so the coordinate array is switched off
    // here. It must be back on at the end, because GXParticleSystemQuad::draw sets that pointer
    // without enabling the array.
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindTexture(GL_TEXTURE_2D, texture_ ? texture_->name() : 0);
    glEnable(GL_POINT_SPRITE_OES);
    glTexEnvi(GL_POINT_SPRITE_OES, GL_COORD_REPLACE_OES, GL_TRUE);

    const auto* base = reinterpret_cast<const char*>(vertices_.data());
    constexpr GLsizei stride = sizeof(gxPointSprite);
    glVertexPointer(2, GL_FLOAT, stride, base + offsetof(gxPointSprite, pos));
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, base + offsetof(gxPointSprite, color));
    glEnableClientState(GL_POINT_SIZE_ARRAY_OES);
    glPointSizePointerOES(GL_FLOAT, stride, base + offsetof(gxPointSprite, size));

    const bool newBlend = blendFunc_.src != GL_ONE || blendFunc_.dst != GL_ONE_MINUS_SRC_ALPHA;
    if (newBlend)
        glBlendFunc(blendFunc_.src, blendFunc_.dst);
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(particleIdx_));
    if (newBlend)
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    glDisableClientState(GL_POINT_SIZE_ARRAY_OES);
    glDisable(GL_POINT_SPRITE_OES);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}
