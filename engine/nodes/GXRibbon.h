/*
 * The streak owns a ribbon and passes texture and blend calls through to it, while the ribbon
 * keeps the geometry in segments. A segment is a set of fixed arrays for vertices, texture
 * coordinates, colours and point times, with begin and end indices beside them. The ribbon holds
 * its segments in two lists, and its own clock, fade time and last-point state sit next to them.
 * Both nodes override update(), so time reaches each of them as a dt.
 */
#pragma once
// A textured band along a path of points that fade out after fadeTime seconds, kept in recycled
// segments of 50 points; and the motion streak, a node that leaves a ribbon behind as it moves.

#include "engine/base/GXProtocols.h"
#include "engine/base/GXTypes.h"
#include "engine/core/GXNode.h"
#include "engine/core/GXTexture2D.h"

#include <cstdint>
#include <string>
#include <vector>

class GXRibbonSegment : public platform::Object
{
public:
    // Each point takes two vertices, one for each edge of the band, so a segment has room for 100
    // vertices: 300 floats in verts, 200 in coords and 400 bytes in colors. The arrays below are
    // all sized from this constant and must stay in step.
    static constexpr unsigned kPoints = 50;

    GXRibbonSegment() { reset(); }
    void reset();
    void draw(float curTime, float fadeTime, gxColor4B color);
    [[nodiscard]] std::string description() const;

    // The arrays have no initialisers, so they hold nothing defined until reset() or later code
    // writes them.
    GLfloat verts[kPoints * 2 * 3];
    GLfloat coords[kPoints * 2 * 2];
    GLubyte colors[kPoints * 2 * 4];
    // One time per point, not per vertex: both edges of the band share an age.
    float creationTime[kPoints];
    bool finished = false;
    std::uint32_t end = 0;
    std::uint32_t begin = 0;
};

class GXRibbon : public GXNode, public GXTextureProtocol
{
public:
    [[nodiscard]] static platform::Ref<GXRibbon> ribbonWithWidth(float width, const std::string& image,
                                                                 float length, gxColor4B color, float fade);
    [[nodiscard]] bool initWithWidth(float width, const std::string& image, float length, gxColor4B color,
                                     float fade);

    void addPointAt(CGPoint location, float width);
    void update(gxTime dt) override;
    void draw() override;
    [[nodiscard]] CGPoint rotatePoint(CGPoint vec, float rotation) const;
    [[nodiscard]] float sideOfLine(CGPoint p, CGPoint l1, CGPoint l2) const;

    [[nodiscard]] GXTexture2D* texture() const override { return texture_.get(); }
    void setTexture(GXTexture2D* texture) override;
    [[nodiscard]] gxBlendFunc blendFunc() const override { return blendFunc_; }
    void setBlendFunc(gxBlendFunc f) override { blendFunc_ = f; }
    [[nodiscard]] float textureLength() const { return textureLength_; }
    void setTextureLength(float l) { textureLength_ = l; }
    [[nodiscard]] gxColor4B color() const { return color_; }
    void setColor(gxColor4B c) { color_ = c; }

    // This is a reference to the live list, so iterators taken from it do not survive a change to
    // the list.
    [[nodiscard]] const std::vector<platform::Ref<GXRibbonSegment>>& segments() const { return segments_; }
    [[nodiscard]] const std::vector<platform::Ref<GXRibbonSegment>>& deletedSegments() const
    {
        return deletedSegments_;
    }

private:
    std::vector<platform::Ref<GXRibbonSegment>> segments_;
    std::vector<platform::Ref<GXRibbonSegment>> deletedSegments_;
    CGPoint lastPoint1_{};
    CGPoint lastPoint2_{};
    CGPoint lastLocation_{};
    float texVPos_ = 0;
    float curTime_ = 0;
    float fadeTime_ = 0;
    float delta_ = 0;
    float lastWidth_ = 0;
    bool pastFirstPoint_ = false;
    platform::Ref<GXTexture2D> texture_;
    float textureLength_ = 0;
    gxColor4B color_{};
    gxBlendFunc blendFunc_{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
};

class GXMotionStreak : public GXNode, public GXTextureProtocol
{
public:
    [[nodiscard]] static platform::Ref<GXMotionStreak> streakWithFade(float fade, float minSeg,
                                                                      const std::string& image, float width,
                                                                      float length, gxColor4B color);
    [[nodiscard]] bool initWithFade(float fade, float minSeg, const std::string& image, float width,
                                    float length, gxColor4B color);
    void update(gxTime dt) override;

    [[nodiscard]] GXRibbon* ribbon() const { return ribbon_.get(); }
    // ribbon_ starts out null, and the accessors allow for that: the getters fall back to a
    // default and the setters drop the value, so a texture set before there is a ribbon is lost.
    [[nodiscard]] GXTexture2D* texture() const override { return ribbon_ ? ribbon_->texture() : nullptr; }
    void setTexture(GXTexture2D* texture) override
    {
        if (ribbon_)
            ribbon_->setTexture(texture);
    }
    [[nodiscard]] gxBlendFunc blendFunc() const override
    {
        // The fallback is the same pair that a new ribbon starts with.
        return ribbon_ ? ribbon_->blendFunc() : gxBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    }
    void setBlendFunc(gxBlendFunc f) override
    {
        if (ribbon_)
            ribbon_->setBlendFunc(f);
    }

private:
    // Owning reference; ribbon() hands out a plain pointer that does not extend the ribbon's life.
    platform::Ref<GXRibbon> ribbon_;
    float segThreshold_ = 0;
    float width_ = 0;
    CGPoint lastLocation_{};
};
