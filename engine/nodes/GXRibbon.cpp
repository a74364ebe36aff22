/*
 * Draws a trail as triangle strips whose older end fades away, and lets a moving node leave one
 * behind. addPointAt turns a location into a pair of vertices across the direction of travel and
 * stores it in the last segment. GXRibbonSegment::draw derives alpha from each point's age, moves
 * begin past faded points and marks a used-up segment finished, which a later addPointAt takes out
 * for reuse. GXMotionStreak feeds its ribbon world positions and advances the ribbon's clock,
 * against which the ages are measured.
 */
#include "engine/nodes/GXRibbon.h"

#include "engine/base/GXPointExtension.h"
#include "engine/base/gxMacros.h"
#include "engine/core/GXTextureCache.h"

#include "platform/foundation/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// --- segment ------------------------------------------------------------------------------------

void GXRibbonSegment::reset()
{
    end = 0;
    begin = 0;
    finished = false;
}

std::string GXRibbonSegment::description() const
{
    return gx::describePrefix(*this) +
           platform::format(" | end = %i, begin = %i>", static_cast<int>(end), static_cast<int>(begin));
}

void GXRibbonSegment::draw(float curTime, float fadeTime, gxColor4B color)
{
    // begin gets this far only when a full segment has faded entirely; a partly filled one stays
    // unfinished, so addPointAt can go on filling it.
    if (begin >= kPoints)
    {
        finished = true;
        return;
    }
    if (curTime != 0)
    {
        glEnableClientState(GL_COLOR_ARRAY);
        // Points are stored oldest first, so begin ends at the first one still visible. Each point
        // owns two vertices: 8 colour bytes, 6 position floats, 4 texture floats. With a fade time
        // of 2 and an age of 0.5, k is 0.25 and alpha is 191; color.a plays no part here.
        for (std::uint32_t i = begin; i < end; ++i)
        {
            GLubyte* c = &colors[i * 8];
            c[0] = c[4] = color.r;
            c[1] = c[5] = color.g;
            c[2] = c[6] = color.b;
            // How far the point has faded, 0 to 1: a point stamped after the current time has not
            // begun to fade, and a fade time of 0 (or less) fades every point at once instead of
            // dividing by it.
            const float k = fadeTime > 0 ? std::max(0.f, (curTime - creationTime[i]) / fadeTime) : 2.f;
            if (k > 1)
            {
                c[3] = c[7] = 0;
                ++begin;
            }
            else
                c[3] = c[7] = static_cast<GLubyte>(255 - k * 255);
        }
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, &colors[begin * 8]);
    }
    else
        glColor4ub(color.r, color.g, color.b, color.a);
    if (end <= begin)
        return;
    glVertexPointer(3, GL_FLOAT, 0, &verts[begin * 6]);
    glTexCoordPointer(2, GL_FLOAT, 0, &coords[begin * 4]);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>((end - begin) * 2));
}

// --- ribbon -------------------------------------------------------------------------------------

platform::Ref<GXRibbon> GXRibbon::ribbonWithWidth(float width, const std::string& image, float length,
                                                  gxColor4B color, float fade)
{
    auto r = platform::make<GXRibbon>();
    return r->initWithWidth(width, image, length, color, fade) ? r : nullptr;
}

bool GXRibbon::initWithWidth(float width, const std::string& image, float length, gxColor4B color, float fade)
{
    if (!GXNode::init())
        return false;
    segments_.clear();
    deletedSegments_.clear();
    // addPointAt takes segments_.back() without a check, so one segment must exist from the start.
    segments_.push_back(platform::make<GXRibbonSegment>());
    textureLength_ = length;
    color_ = color;
    fadeTime_ = fade;
    lastLocation_ = CGPointZero;
    lastWidth_ = width / 2;
    texVPos_ = 0;
    curTime_ = 0;
    pastFirstPoint_ = false;
    blendFunc_ = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    auto texture = GXTextureCache::sharedTextureCache()->addImage(image);
    setTexture(texture.get());
    if (texture)
    {
        // The texture coordinate along the trail grows past 1, so the image has to repeat.
        const gxTexParams params{GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT};
        texture->setTexParameters(&params);
    }
    return true;
}

CGPoint GXRibbon::rotatePoint(CGPoint vec, float rotation) const
{
    const float c = std::cos(rotation), s = std::sin(rotation);
    return gxp(c * vec.x - s * vec.y, s * vec.x + c * vec.y);
}

float GXRibbon::sideOfLine(CGPoint p, CGPoint l1, CGPoint l2) const
{
    return (l1.x - l2.x) * (p.y - l1.y) - (l1.y - l2.y) * (p.x - l1.x);
}

void GXRibbon::update(gxTime dt)
{
    curTime_ += dt;
    delta_ = dt;
}

void GXRibbon::setTexture(GXTexture2D* texture)
{
    texture_ = platform::Ref<GXTexture2D>(texture);
    if (texture)
        setContentSizeInPixels(texture->contentSizeInPixels());
}

void GXRibbon::addPointAt(CGPoint location, float width)
{
    const float s = GX_CONTENT_SCALE_FACTOR();
    location = gxpMult(location, s);
    const float half = width / 2;
    // A direction needs two points, so the first call only notes the place and width.
    if (!pastFirstPoint_)
    {
        lastWidth_ = half;
        lastLocation_ = location;
        pastFirstPoint_ = true;
        return;
    }
    // A quarter turn added to the backward direction lays the pair across the path. Moving right
    // gives 180 + 90 = 270 degrees, and with half = 5, a is (0, 5) and b is (0, -5).
    const float r = gxpToAngle(gxpSub(lastLocation_, location)) + 1.5707964f;
    const CGPoint a = rotatePoint(gxp(-half, 0), r);
    const CGPoint b = rotatePoint(gxp(half, 0), r);
    // textureLength_ is the distance one image covers and must not be 0: a step of 32 at length 64
    // adds 0.5.
    const float v = gxpLength(gxpSub(lastLocation_, location)) / textureLength_ + texVPos_;

    platform::Ref<GXRibbonSegment> seg = segments_.back();
    // The last segment is passed over even if finished, because the code below appends to it or
    // copies its last point.
    for (auto it = segments_.begin(); it != segments_.end() - 1;)
    {
        if ((*it)->finished)
        {
            deletedSegments_.push_back(*it);
            it = segments_.erase(it);
        }
        else
            ++it;
    }
    // A full segment hands its last point and creation time to the next as point 0, so the two
    // strips meet without a gap. Colours are not copied, since draw rewrites them.
    if (seg->end >= GXRibbonSegment::kPoints)
    {
        platform::Ref<GXRibbonSegment> fresh;
        if (!deletedSegments_.empty())
        {
            fresh = deletedSegments_.front();
            deletedSegments_.erase(deletedSegments_.begin());
            fresh->reset();
        }
        else
            fresh = platform::make<GXRibbonSegment>();
        const std::uint32_t last = GXRibbonSegment::kPoints - 1;
        fresh->creationTime[0] = seg->creationTime[last];
        std::memcpy(&fresh->verts[0], &seg->verts[last * 6], 6 * sizeof(GLfloat));
        std::memcpy(&fresh->coords[0], &seg->coords[last * 4], 4 * sizeof(GLfloat));
        fresh->end = 1;
        segments_.push_back(fresh);
        seg = fresh;
    }
    // Only the very first segment arrives here empty. Its point 0 is the place noted by the first
    // call, dated one time step back.
    if (seg->end == 0)
    {
        const CGPoint p1 = gxpAdd(lastLocation_, rotatePoint(gxp(-lastWidth_, 0), r));
        const CGPoint p2 = gxpAdd(lastLocation_, rotatePoint(gxp(lastWidth_, 0), r));
        seg->creationTime[0] = curTime_ - delta_;
        const GLfloat verts[6] = {p1.x, p1.y, 0, p2.x, p2.y, 0};
        std::memcpy(&seg->verts[0], verts, sizeof verts);
        const GLfloat coords[4] = {0, texVPos_, 1, texVPos_};
        std::memcpy(&seg->coords[0], coords, sizeof coords);
        seg->end = 1;
    }
    const std::uint32_t i = seg->end;
    seg->creationTime[i] = curTime_;
    const CGPoint p1 = gxpAdd(location, a), p2 = gxpAdd(location, b);
    const GLfloat verts[6] = {p1.x, p1.y, 0, p2.x, p2.y, 0};
    std::memcpy(&seg->verts[i * 6], verts, sizeof verts);
    const GLfloat coords[4] = {0, v, 1, v};
    std::memcpy(&seg->coords[i * 4], coords, sizeof coords);
    texVPos_ = v;
    lastLocation_ = location;
    lastPoint1_ = p1;
    lastPoint2_ = p2;
    lastWidth_ = half;
    seg->end += 1;
}

void GXRibbon::draw()
{
    if (segments_.empty())
        return;
    // Segments enable the colour array only once time has passed; at time 0 they use glColor4ub,
    // which an enabled array would override.
    glDisableClientState(GL_COLOR_ARRAY);
    glBindTexture(GL_TEXTURE_2D, texture_ ? texture_->name() : 0);
    const bool newBlend = blendFunc_.src != GL_ONE || blendFunc_.dst != GL_ONE_MINUS_SRC_ALPHA;
    if (newBlend)
        glBlendFunc(blendFunc_.src, blendFunc_.dst);
    for (const auto& segment : segments_)
        segment->draw(curTime_, fadeTime_, color_);
    if (newBlend)
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnableClientState(GL_COLOR_ARRAY);
}

// --- motion streak --------------------------------------------------------------------------------

platform::Ref<GXMotionStreak> GXMotionStreak::streakWithFade(float fade, float minSeg,
                                                             const std::string& image, float width,
                                                             float length, gxColor4B color)
{
    auto s = platform::make<GXMotionStreak>();
    return s->initWithFade(fade, minSeg, image, width, length, color) ? s : nullptr;
}

bool GXMotionStreak::initWithFade(float fade, float minSeg, const std::string& image, float width,
                                  float length, gxColor4B color)
{
    if (!GXNode::init())
        return false;
    segThreshold_ = minSeg;
    width_ = width;
    lastLocation_ = CGPointZero;
    ribbon_ = GXRibbon::ribbonWithWidth(width_, image, length, color, fade);
    if (!ribbon_)
        return false;
    addChild(ribbon_.get());
    // Scheduled last, since update uses ribbon_ without a check.
    scheduleUpdate();
    return true;
}

void GXMotionStreak::update(gxTime dt)
{
    const CGPoint q = convertToWorldSpace(CGPointZero);
    // The ribbon's points are world positions, so shifting it by -q cancels the streak's own
    // movement and the trail stays where it was laid.
    ribbon_->setPosition(gxp(-q.x, -q.y));
    // lastLocation_ changes only when a point is added, so small steps add up: with a threshold of
    // 3, two steps of 2 in one direction give one point.
    if (gxpDistance(lastLocation_, q) > segThreshold_)
    {
        ribbon_->addPointAt(q, width_);
        lastLocation_ = q;
    }
    // Runs without a new point too, so the trail of a resting node still fades.
    ribbon_->update(dt);
}
