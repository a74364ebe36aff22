/*
 * Turns particles into textured quads and draws them with one indexed call. Initialisation fixes
 * the capacity, sizes quads_ and indices_ together and writes the indices. After that, texture
 * coordinates change with the texture or its rectangle, while updateQuadWithParticle rewrites
 * positions and colours in the slot at particleIdx_. draw takes the same counter as the number of
 * quads filled from the front.
 */
#include "engine/particles/GXParticleSystemQuad.h"

#include "engine/base/gxMacros.h"

#include "platform/foundation/Log.h"

#include <cmath>
#include <cstddef>
#include <new>

platform::Ref<GXParticleSystemQuad> GXParticleSystemQuad::particleWithFile(const std::string& file)
{
    auto system = platform::make<GXParticleSystemQuad>();
    return system->initWithFile(file) ? system : nullptr;
}

bool GXParticleSystemQuad::initWithTotalParticles(unsigned count)
{
    // 16384 particles use vertices 0 to 65535, the full reach of a 16-bit index; the next particle
    // would wrap round to vertex 0.
    if (count > kMaxParticles)
    {
        platform::logf("engine: Particle system: %u particles exceed the %u that 16-bit indices can draw",
                       count, kMaxParticles);
        return false;
    }
    if (!GXParticleSystem::initWithTotalParticles(count))
        return false;
    try
    {
        quads_.assign(count, gxV2F_C4B_T2F_Quad{});
        indices_.assign(std::size_t{count} * 6, 0);
    }
    catch (const std::bad_alloc&)
    {
        platform::log("engine: Particle system: not enough memory");
        // The first vector may already be allocated when the second one fails, so both are
        // released.
        quads_ = {};
        indices_ = {};
        unscheduleUpdate();
        return false;
    }
    initTexCoordsWithRect(CGRectMake(0, 0, 0, 0));
    initIndices();
    return true;
}

void GXParticleSystemQuad::initIndices()
{
    for (unsigned i = 0; i < totalParticles_; ++i)
    {
        // Particle 1 gives k = 4 and the indices 4, 5, 6 and 7, 6, 5: two triangles sharing the
        // edge between vertices 5 and 6.
        const auto k = static_cast<std::uint16_t>(i * 4);
        std::uint16_t* idx = &indices_[std::size_t{i} * 6];
        idx[0] = k;
        idx[1] = static_cast<std::uint16_t>(k + 1);
        idx[2] = static_cast<std::uint16_t>(k + 2);
        idx[3] = static_cast<std::uint16_t>(k + 3);
        idx[4] = static_cast<std::uint16_t>(k + 2);
        idx[5] = static_cast<std::uint16_t>(k + 1);
    }
}

void GXParticleSystemQuad::initTexCoordsWithRect(CGRect rect)
{
    if (!texture_ || texture_->pixelsWide() == 0 || texture_->pixelsHigh() == 0)
        return;
    // The rectangle is in points, so the scale factor turns it into pixels before the division by
    // the texture size. With scale 2 and a texture 64 pixels wide, x = 8 and width = 16 give left
    // = 16/64 = 0.25 and right = 0.25 + 32/64 = 0.75.
    const float s = GX_CONTENT_SCALE_FACTOR();
    const auto w = static_cast<float>(texture_->pixelsWide());
    const auto h = static_cast<float>(texture_->pixelsHigh());
    const float left = rect.origin.x * s / w;
    const float right = left + rect.size.width * s / w;
    const float top = rect.origin.y * s / h;
    const float bottom = top + rect.size.height * s / h;
    for (auto& q : quads_)
    {
        q.bl.texCoords = {left, bottom};
        q.br.texCoords = {right, bottom};
        q.tl.texCoords = {left, top};
        q.tr.texCoords = {right, top};
    }
}

void GXParticleSystemQuad::setTexture(GXTexture2D* texture)
{
    const float s = GX_CONTENT_SCALE_FACTOR();
    CGRect rect = CGRectMake(0, 0, 0, 0);
    // Dividing by the scale cancels the multiplication in initTexCoordsWithRect, so the full
    // texture maps to the range 0 to 1.
    if (texture)
        rect = CGRectMake(0, 0, static_cast<float>(texture->pixelsWide()) / s,
                          static_cast<float>(texture->pixelsHigh()) / s);
    setTexture(texture, rect);
}

void GXParticleSystemQuad::setTexture(GXTexture2D* texture, CGRect rect)
{
    const GLuint current = texture_ ? texture_->name() : 0;
    const GLuint next = texture ? texture->name() : 0;
    // Textures are compared by GL name, with 0 for none. The coordinates are recomputed even when
    // the texture stays, since the rectangle may differ, and they come after the base call because
    // they are derived from texture_.
    if (next != current)
        GXParticleSystem::setTexture(texture);
    initTexCoordsWithRect(rect);
}

void GXParticleSystemQuad::setDisplayFrame(GXSpriteFrame* frame)
{
    GXTexture2D* texture = frame ? frame->texture() : nullptr;
    // A null frame, a frame without a texture or one on the texture already in use changes
    // nothing.
    if (texture && (!texture_ || texture->name() != texture_->name()))
        setTexture(texture);
}

void GXParticleSystemQuad::updateQuadWithParticle(sGXParticle* p, CGPoint pos)
{
    gxV2F_C4B_T2F_Quad& q = quads_[particleIdx_];
    const gxColor4B color{gx::particleColorByte(p->color.r), gx::particleColorByte(p->color.g),
                          gx::particleColorByte(p->color.b), gx::particleColorByte(p->color.a)};
    q.bl.colors = q.br.colors = q.tl.colors = q.tr.colors = color;
    const float h = p->size / 2;
    if (p->rotation == 0)
    {
        q.bl.vertices = {pos.x - h, pos.y - h};
        q.br.vertices = {pos.x + h, pos.y - h};
        q.tl.vertices = {pos.x - h, pos.y + h};
        q.tr.vertices = {pos.x + h, pos.y + h};
        return;
    }
    // Converts degrees to radians, negated so that a positive rotation turns clockwise with y
    // pointing up. At 90, c = 0 and n = -1, so the top right corner (h, h) lands at (h, -h).
    const float a = -p->rotation * 0.017453292f;
    const float c = std::cos(a), n = std::sin(a);
    auto corner = [&](float dx, float dy) {
        return gxVertex2F{pos.x + dx * c - dy * n, pos.y + dx * n + dy * c};
    };
    q.bl.vertices = corner(-h, -h);
    q.br.vertices = corner(h, -h);
    q.tl.vertices = corner(-h, h);
    q.tr.vertices = corner(h, h);
}

void GXParticleSystemQuad::draw()
{
    glBindTexture(GL_TEXTURE_2D, texture_ ? texture_->name() : 0);
    // These are addresses in client memory, which GL reads as such only while no buffer object is
    // bound.
    const auto* base = reinterpret_cast<const char*>(quads_.data());
    constexpr GLsizei stride = sizeof(gxV2F_C4B_T2F);
    glVertexPointer(2, GL_FLOAT, stride, base + offsetof(gxV2F_C4B_T2F, vertices));
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, base + offsetof(gxV2F_C4B_T2F, colors));
    glTexCoordPointer(2, GL_FLOAT, stride, base + offsetof(gxV2F_C4B_T2F, texCoords));
    // GL_ONE with GL_ONE_MINUS_SRC_ALPHA is taken as the blend state already in force, so it is
    // replaced only when needed and put back after drawing.
    const bool newBlend = blendFunc_.src != GL_ONE || blendFunc_.dst != GL_ONE_MINUS_SRC_ALPHA;
    if (newBlend)
        glBlendFunc(blendFunc_.src, blendFunc_.dst);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(particleIdx_ * 6), GL_UNSIGNED_SHORT, indices_.data());
    if (newBlend)
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}
