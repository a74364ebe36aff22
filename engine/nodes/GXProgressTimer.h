#pragma once
// A node that shows part of a sprite's image as a progress indicator: a pie sweeping around the
// anchor point (radial kinds, one triangle fan) or a bar growing from one edge (bar kinds, one
// four-vertex strip). GXProgressTo and GXProgressFromTo animate its percentage.

#include "engine/core/GXActionInterval.h"
#include "engine/core/GXNode.h"
#include "engine/core/GXSprite.h"

#include <string>
#include <vector>

enum GXProgressTimerType : int
{
    kGXProgressTimerTypeRadialCCW = 0,
    kGXProgressTimerTypeRadialCW = 1,
    kGXProgressTimerTypeHorizontalBarLR = 2,
    kGXProgressTimerTypeHorizontalBarRL = 3,
    kGXProgressTimerTypeVerticalBarBT = 4,
    kGXProgressTimerTypeVerticalBarTB = 5,
};

class GXProgressTimer : public GXNode
{
public:
    static platform::Ref<GXProgressTimer> progressWithFile(const std::string& file);
    static platform::Ref<GXProgressTimer> progressWithTexture(GXTexture2D* texture);
    [[nodiscard]] bool initWithFile(const std::string& file);
    [[nodiscard]] bool initWithTexture(GXTexture2D* texture);

    [[nodiscard]] float percentage() const { return percentage_; }
    // Clamped to 0 ... 100.
    void setPercentage(float p);
    [[nodiscard]] int type() const { return type_; }
    void setType(int type);
    [[nodiscard]] GXSprite* sprite() const { return sprite_.get(); }
    void setSprite(GXSprite* sprite);

    void draw() override;

    // The vertices drawn: position (pixels), colour, texture coordinate.
    [[nodiscard]] const std::vector<gxV2F_C4B_T2F>& vertexData() const { return vertexData_; }

    [[nodiscard]] static CGPoint boundaryTexCoord(int type, int index);

private:
    void updateProgress();
    void updateRadial();
    void updateBar();
    void updateColor();
    [[nodiscard]] CGPoint vertexFromTexCoord(CGPoint tex) const;
    // Position from the coordinate, then the coordinate mirrored by the sprite's flips.
    void place(gxV2F_C4B_T2F& v, CGPoint tex) const;

    int type_ = kGXProgressTimerTypeRadialCCW;
    float percentage_ = 0.f;
    platform::Ref<GXSprite> sprite_;
    std::vector<gxV2F_C4B_T2F> vertexData_;
};

class GXProgressTo : public GXActionInterval
{
public:
    static platform::Ref<GXProgressTo> actionWithDuration(gxTime d, float percent);
    [[nodiscard]] bool initWithDuration(gxTime d, float percent);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    // A full timer starts again from empty.
    void startWithTarget(GXNode* target) override;
    void update(float t) override;

protected:
    using GXActionInterval::initWithDuration;
    float to_ = 0.f;
    float from_ = 0.f;
};

class GXProgressFromTo : public GXActionInterval
{
public:
    static platform::Ref<GXProgressFromTo> actionWithDuration(gxTime d, float from, float to);
    [[nodiscard]] bool initWithDuration(gxTime d, float from, float to);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void update(float t) override;
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;

protected:
    using GXActionInterval::initWithDuration;
    float to_ = 0.f;
    float from_ = 0.f;
};
