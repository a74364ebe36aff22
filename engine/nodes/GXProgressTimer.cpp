/*
 * Turns a percentage into a small vertex array over a sprite's texture and draws that array in
 * place of the sprite. setPercentage calls updateProgress, which picks the fan or the strip
 * builder; both work in texture coordinates and let place derive the positions. vertexData_
 * doubles as a cache: an empty array is built whole, a filled one has only its progress edge
 * moved. setType and setSprite therefore empty it, and draw shows nothing until a changed
 * percentage fills it again. The actions at the end drive setPercentage from their update.
 */
#include "engine/nodes/GXProgressTimer.h"

#include "engine/base/GXPointExtension.h"
#include "engine/core/GXTextureCache.h"

#include <cfloat>
#include <cmath>

using platform::Ref;

Ref<GXProgressTimer> GXProgressTimer::progressWithFile(const std::string& file)
{
    auto p = platform::make<GXProgressTimer>();
    return p->initWithFile(file) ? p : nullptr;
}

Ref<GXProgressTimer> GXProgressTimer::progressWithTexture(GXTexture2D* texture)
{
    auto p = platform::make<GXProgressTimer>();
    return p->initWithTexture(texture) ? p : nullptr;
}

bool GXProgressTimer::initWithFile(const std::string& file)
{
    Ref<GXTexture2D> texture = GXTextureCache::sharedTextureCache()->addImage(file);
    return texture && initWithTexture(texture.get());
}

bool GXProgressTimer::initWithTexture(GXTexture2D* texture)
{
    if (!texture || !init())
        return false;
    sprite_ = GXSprite::spriteWithTexture(texture);
    if (!sprite_)
        return false;
    // No vertices exist after this: setPercentage(0) returns early, and the first other value
    // builds the array.
    percentage_ = 0.f;
    vertexData_.clear();
    setAnchorPoint(CGPointMake(0.5f, 0.5f));
    setContentSize(sprite_->contentSize());
    type_ = kGXProgressTimerTypeRadialCCW;
    return true;
}

void GXProgressTimer::setPercentage(float p)
{
    if (p == percentage_)
        return;
    percentage_ = std::clamp(p, 0.f, 100.f);
    updateProgress();
}

void GXProgressTimer::setType(int type)
{
    if (type == type_)
        return;
    // The vertex count cannot reveal a change of kind: a quarter pie has four vertices in either
    // direction, as does a bar, yet their corners differ.
    vertexData_.clear();
    type_ = type;
}

void GXProgressTimer::setSprite(GXSprite* sprite)
{
    if (sprite == sprite_.get())
        return;
    vertexData_.clear();
    sprite_ = Ref<GXSprite>(sprite);
}

void GXProgressTimer::updateProgress()
{
    switch (type_)
    {
    case kGXProgressTimerTypeRadialCCW:
    case kGXProgressTimerTypeRadialCW:
        updateRadial();
        break;
    case kGXProgressTimerTypeHorizontalBarLR:
    case kGXProgressTimerTypeHorizontalBarRL:
    case kGXProgressTimerTypeVerticalBarBT:
    case kGXProgressTimerTypeVerticalBarTB:
        updateBar();
        break;
    default:
        break;
    }
}

// Reads a corner as two neighbouring bits, x from the higher and y from the lower, with y = 0 at
// the top of the image. Counter-clockwise walks 0001 1110 from the high end: (0,0), (0,1), (1,1),
// (1,0). Clockwise walks it from the low end: (1,0), (1,1), (0,1), (0,0). An index outside 0 to 3
// or a bar type gives (0,0).
CGPoint GXProgressTimer::boundaryTexCoord(int type, int index)
{
    if (index < 0 || index > 3)
        return CGPointMake(0, 0);
    // Both orders are bits of 0x1E: the corners in the order the sweep meets them.
    constexpr unsigned kBits = 0x1E;
    if (type == kGXProgressTimerTypeRadialCCW)
        return CGPointMake(static_cast<float>((kBits >> (7 - index * 2)) & 1),
                           static_cast<float>((kBits >> (6 - index * 2)) & 1));
    if (type == kGXProgressTimerTypeRadialCW)
        return CGPointMake(static_cast<float>((kBits >> (index * 2 + 1)) & 1),
                           static_cast<float>((kBits >> (index * 2)) & 1));
    return CGPointMake(0, 0);
}

// Dividing by maxS and maxT stretches the used part of the texture over the full content size; y
// is turned over because texture y runs down and node y up. With width 96 and maxS 0.75, tex.x =
// 0.375 lands at 48.
CGPoint GXProgressTimer::vertexFromTexCoord(CGPoint tex) const
{
    GXTexture2D* texture = sprite_ ? sprite_->texture() : nullptr;
    if (!texture)
        return CGPointMake(0, 0);
    const CGSize size = texture->contentSizeInPixels();
    return CGPointMake(size.width * tex.x / texture->maxS(), size.height * (1 - tex.y / texture->maxT()));
}

// The position is taken before the flips, so a flipped sprite mirrors the picture while the sweep
// or bar still runs the same way. The sprite and its texture must exist; both builders check that
// first.
void GXProgressTimer::place(gxV2F_C4B_T2F& v, CGPoint tex) const
{
    const CGPoint pos = vertexFromTexCoord(tex);
    v.vertices = {pos.x, pos.y};
    GXTexture2D* texture = sprite_->texture();
    if (sprite_->flipX())
        tex.x = texture->maxS() - tex.x;
    if (sprite_->flipY())
        tex.y = texture->maxT() - tex.y;
    v.texCoords = {tex.x, tex.y};
}

void GXProgressTimer::updateColor()
{
    if (!sprite_)
        return;
    const GLubyte o = sprite_->opacity();
    gxColor3B c = sprite_->color();
    GXTexture2D* texture = sprite_->texture();
    // A premultiplied texture needs its tint scaled by the opacity as well: red 200 at opacity 128
    // becomes 200 x 128 / 255, cut to 100.
    if (texture && texture->hasPremultipliedAlpha())
    {
        const float op = static_cast<float>(o) / 255.f;
        c.r = static_cast<GLubyte>(static_cast<float>(c.r) * op);
        c.g = static_cast<GLubyte>(static_cast<float>(c.g) * op);
        c.b = static_cast<GLubyte>(static_cast<float>(c.b) * op);
    }
    for (gxV2F_C4B_T2F& v : vertexData_)
        v.colors = gxColor4B{c.r, c.g, c.b, o};
}

void GXProgressTimer::updateRadial()
{
    GXTexture2D* texture = sprite_ ? sprite_->texture() : nullptr;
    if (!texture)
        return;
    const CGPoint tMax = CGPointMake(texture->maxS(), texture->maxT());
    const float alpha = percentage_ / 100.f;
    // A positive angle turns clockwise on screen because texture y runs down, so the
    // counter-clockwise kind uses the complement: 25 % turns 270 degrees clockwise and points
    // left.
    const float angle = 6.2831855f * (type_ == kGXProgressTimerTypeRadialCW ? alpha : 1.f - alpha);
    const CGPoint mid = gxpCompMult(anchorPoint_, tMax);
    const CGPoint topMid = CGPointMake(mid.x, 0);
    const CGPoint percentagePt = gxpRotateByAngle(topMid, mid, angle);

    int index = 0;
    CGPoint hit;
    // Empty and full both point at topMid, so the angle cannot tell them apart; index is set
    // directly to no corners passed or all four.
    if (alpha == 0.f)
    {
        hit = topMid;
        index = 0;
    }
    else if (alpha == 1.f)
    {
        hit = topMid;
        index = 4;
    }
    else
    {
        float minT = FLT_MAX;
        // Finds the edge through which the ray from mid to percentagePt leaves. The top edge is
        // tried as two halves, i = 0 next to the first corner and i = 4 next to the last, because
        // the sweep starts and ends on it. The winning i is also the number of corners already
        // passed.
        for (int i = 0; i <= 4; ++i)
        {
            const int pIndex = (i + 3) % 4;
            CGPoint edgeA = gxpCompMult(boundaryTexCoord(type_, i % 4), tMax);
            CGPoint edgeB = gxpCompMult(boundaryTexCoord(type_, pIndex), tMax);
            if (i == 0)
                edgeB = gxpLerp(edgeA, edgeB, 0.5f);
            else if (i == 4)
                edgeA = gxpLerp(edgeA, edgeB, 0.5f);
            float s = 0, t = 0;
            if (gxpLineIntersect(edgeA, edgeB, mid, percentagePt, &s, &t))
            {
                // Both halves lie on one line and give the same t, so s decides which was hit. For
                // whole edges the smallest non-negative t is enough while mid is inside the
                // rectangle.
                if ((i == 0 || i == 4) && !(0.f <= s && s <= 1.f))
                    continue;
                if (t >= 0.f && t < minT)
                {
                    minT = t;
                    index = i;
                }
            }
        }
        hit = gxpAdd(mid, gxpMult(gxpSub(percentagePt, mid), minT));
    }

    // The fan holds the centre, topMid, the passed corners and the hit point. At 25 %
    // counter-clockwise with a centred anchor, index is 1 and the four vertices are centre, top
    // middle, top left corner and middle of the left edge.
    const std::size_t count = std::size_t(index) + 3;
    if (vertexData_.size() != count)
        vertexData_.clear();
    if (vertexData_.empty())
    {
        vertexData_.assign(count, gxV2F_C4B_T2F{});
        updateColor();
        place(vertexData_[0], mid);
        place(vertexData_[1], topMid);
        for (int i = 0; i < index; ++i)
            place(vertexData_[std::size_t(i) + 2], gxpCompMult(boundaryTexCoord(type_, i), tMax));
    }
    place(vertexData_[count - 1], hit);
}

void GXProgressTimer::updateBar()
{
    GXTexture2D* texture = sprite_ ? sprite_->texture() : nullptr;
    if (!texture)
        return;
    const float alpha = percentage_ / 100.f;
    const float s = texture->maxS();
    const float t = texture->maxT();
    // The edge the bar grows from stays put, so it is placed only on a rebuild.
    if (vertexData_.empty())
    {
        vertexData_.assign(4, gxV2F_C4B_T2F{});
        switch (type_)
        {
        case kGXProgressTimerTypeHorizontalBarLR:
            place(vertexData_[0], CGPointMake(0, 0));
            place(vertexData_[1], CGPointMake(0, t));
            break;
        case kGXProgressTimerTypeHorizontalBarRL:
            place(vertexData_[2], CGPointMake(s, t));
            place(vertexData_[3], CGPointMake(s, 0));
            break;
        case kGXProgressTimerTypeVerticalBarBT:
            place(vertexData_[1], CGPointMake(0, t));
            place(vertexData_[3], CGPointMake(s, t));
            break;
        case kGXProgressTimerTypeVerticalBarTB:
            place(vertexData_[0], CGPointMake(0, 0));
            place(vertexData_[2], CGPointMake(s, 0));
            break;
        default:
            break;
        }
        updateColor();
    }
    // Moves the leading edge. With s = 0.5, a content width of 100 and 25 %, the left-to-right
    // edge is at 0.125, which place turns into x = 25. Bottom-to-top uses 1 - alpha because t is
    // the bottom of the image.
    switch (type_)
    {
    case kGXProgressTimerTypeHorizontalBarLR:
        place(vertexData_[3], CGPointMake(s * alpha, t));
        place(vertexData_[2], CGPointMake(s * alpha, 0));
        break;
    case kGXProgressTimerTypeHorizontalBarRL:
        place(vertexData_[1], CGPointMake(s * (1.f - alpha), 0));
        place(vertexData_[0], CGPointMake(s * (1.f - alpha), t));
        break;
    case kGXProgressTimerTypeVerticalBarBT:
        place(vertexData_[0], CGPointMake(0, t * (1.f - alpha)));
        place(vertexData_[2], CGPointMake(s, t * (1.f - alpha)));
        break;
    case kGXProgressTimerTypeVerticalBarTB:
        place(vertexData_[1], CGPointMake(0, t * alpha));
        place(vertexData_[3], CGPointMake(s, t * alpha));
        break;
    default:
        break;
    }
}

void GXProgressTimer::draw()
{
    if (vertexData_.empty() || !sprite_ || !sprite_->texture())
        return;
    const gxBlendFunc bf = sprite_->blendFunc();
    const bool newBlend = bf.src != GL_ONE || bf.dst != GL_ONE_MINUS_SRC_ALPHA;
    if (newBlend)
        glBlendFunc(bf.src, bf.dst);
    glBindTexture(GL_TEXTURE_2D, sprite_->texture()->name());
    // The pointers address one interleaved array in client memory, so no buffer may be bound to
    // GL_ARRAY_BUFFER, and the position must be the first member of the vertex struct.
    const auto* base = reinterpret_cast<const std::uint8_t*>(vertexData_.data());
    constexpr GLsizei kStride = sizeof(gxV2F_C4B_T2F);
    glVertexPointer(2, GL_FLOAT, kStride, base);
    glTexCoordPointer(2, GL_FLOAT, kStride, base + offsetof(gxV2F_C4B_T2F, texCoords));
    glColorPointer(4, GL_UNSIGNED_BYTE, kStride, base + offsetof(gxV2F_C4B_T2F, colors));
    const GLenum mode = (type_ == kGXProgressTimerTypeRadialCCW || type_ == kGXProgressTimerTypeRadialCW)
                            ? GL_TRIANGLE_FAN
                            : GL_TRIANGLE_STRIP;
    glDrawArrays(mode, 0, static_cast<GLsizei>(vertexData_.size()));
    if (newBlend)
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// --- actions ------------------------------------------------------------------------------------------

Ref<GXProgressTo> GXProgressTo::actionWithDuration(gxTime d, float percent)
{
    auto a = platform::make<GXProgressTo>();
    return a->initWithDuration(d, percent) ? a : nullptr;
}

bool GXProgressTo::initWithDuration(gxTime d, float percent)
{
    if (!GXActionInterval::initWithDuration(d))
        return false;
    to_ = percent;
    return true;
}

Ref<GXAction> GXProgressTo::copy() const
{
    return actionWithDuration(duration_, to_);
}

// The start value is read from the timer at each start, so a copy needs only the duration and the
// goal. A target of another class counts as 0, and update leaves it alone.
void GXProgressTo::startWithTarget(GXNode* target)
{
    GXActionInterval::startWithTarget(target);
    auto* timer = dynamic_cast<GXProgressTimer*>(target);
    from_ = timer ? timer->percentage() : 0.f;
    if (from_ == 100.f)
        from_ = 0.f;
}

void GXProgressTo::update(float t)
{
    if (auto* timer = dynamic_cast<GXProgressTimer*>(target_))
        timer->setPercentage(from_ + (to_ - from_) * t);
}

Ref<GXProgressFromTo> GXProgressFromTo::actionWithDuration(gxTime d, float from, float to)
{
    auto a = platform::make<GXProgressFromTo>();
    return a->initWithDuration(d, from, to) ? a : nullptr;
}

bool GXProgressFromTo::initWithDuration(gxTime d, float from, float to)
{
    if (!GXActionInterval::initWithDuration(d))
        return false;
    from_ = from;
    to_ = to;
    return true;
}

Ref<GXAction> GXProgressFromTo::copy() const
{
    return actionWithDuration(duration_, from_, to_);
}

void GXProgressFromTo::update(float t)
{
    // From 20 to 80, t = 0.5 sets 50; the timer's own percentage at the start plays no part.
    if (auto* timer = dynamic_cast<GXProgressTimer*>(target_))
        timer->setPercentage(from_ + (to_ - from_) * t);
}

Ref<GXFiniteTimeAction> GXProgressFromTo::reverse() const
{
    return actionWithDuration(duration_, to_, from_);
}
