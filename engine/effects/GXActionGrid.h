#pragma once
// Grid actions: interval actions whose start gives the target node a grid and whose update()
// deforms that grid's mesh. Also the wrappers that ramp an effect's amplitude over the run, and the
// two instant actions that stop a grid or let the next effect continue from its mesh.

#include "engine/actions/GXActionInstant.h"
#include "engine/core/GXActionInterval.h"
#include "engine/effects/GXGrid.h"

// The wrappers' view of any interval action: raises "IntervalAction (Amplitude)" / "Abstract class
// needs implementation" for an action without an amplitude.
[[nodiscard]] float gxGetAmplitudeRate(GXActionInterval* action);
void gxSetAmplitudeRate(GXActionInterval* action, float rate);

class GXGridAction : public GXActionInterval
{
public:
    // Refused for a grid size with a dimension below 1.
    [[nodiscard]] virtual bool initWithSize(gxGridSize size, gxTime d);

    // A new grid of the action's mesh kind; the base raises "GridBase" / "Abstract class needs
    // implementation". Empty when the GL context cannot draw into textures.
    [[nodiscard]] virtual platform::Ref<GXGridBase> grid();
    // Gives the target a new grid, or lets it reuse its own (raising "GridBase" / "Cannot reuse
    // grid" when that grid does not fit). Without a grid the effect is refused: nothing is drawn
    // differently and update() changes nothing.
    void startWithTarget(GXNode* target) override;
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;

    [[nodiscard]] gxGridSize gridSize() const { return gridSize_; }
    void setGridSize(gxGridSize size) { gridSize_ = size; }

protected:
    using GXActionInterval::initWithDuration;
    // Whether a grid is of this action's mesh kind.
    [[nodiscard]] virtual bool isMyKind(const gx::NodeGrid* grid) const = 0;
    // A fresh action of the same class, made by initWithSize (the kinds with parameters override copy).
    [[nodiscard]] virtual platform::Ref<GXGridAction> makeSame() const = 0;

    gxGridSize gridSize_{0, 0};
};

class GXGrid3DAction : public GXGridAction
{
public:
    [[nodiscard]] platform::Ref<GXGridBase> grid() override;
    [[nodiscard]] gxVertex3F vertex(gxGridSize pos) const;
    [[nodiscard]] gxVertex3F originalVertex(gxGridSize pos) const;
    void setVertex(gxGridSize pos, gxVertex3F v);

protected:
    [[nodiscard]] bool isMyKind(const gx::NodeGrid* grid) const override;
    // The target's grid when it is one of this kind; effects do nothing without it.
    [[nodiscard]] GXGrid3D* targetGrid() const;
};

class GXTiledGrid3DAction : public GXGridAction
{
public:
    [[nodiscard]] platform::Ref<GXGridBase> grid() override;
    [[nodiscard]] gxQuad3 tile(gxGridSize pos) const;
    [[nodiscard]] gxQuad3 originalTile(gxGridSize pos) const;
    void setTile(gxGridSize pos, const gxQuad3& q);

protected:
    [[nodiscard]] bool isMyKind(const gx::NodeGrid* grid) const override;
    [[nodiscard]] GXTiledGrid3D* targetGrid() const;
};

namespace gx
{
// Calls f({i, j}) for every point of a grid of that size (both ends included), i outer and j
// inner: the order the random effects draw in.
template <class F> void forEachGridPoint(gxGridSize size, F f)
{
    for (int i = 0; i <= size.x; ++i)
        for (int j = 0; j <= size.y; ++j)
            f(gxGridSize{i, j});
}

// Calls f({i, j}) for every tile of a grid of that size, i outer and j inner.
template <class F> void forEachTile(gxGridSize size, F f)
{
    for (int i = 0; i < size.x; ++i)
        for (int j = 0; j < size.y; ++j)
            f(gxGridSize{i, j});
}
} // namespace gx

// The class factory and copy of a kind made with initWithSize.
template <class Self, class Base> class GXGridActionKind : public Base
{
public:
    static platform::Ref<Self> actionWithSize(gxGridSize size, gxTime d)
    {
        auto a = platform::make<Self>();
        return a->initWithSize(size, d) ? a : nullptr;
    }

protected:
    [[nodiscard]] platform::Ref<GXGridAction> makeSame() const override
    {
        auto a = platform::make<Self>();
        return a->initWithSize(this->gridSize_, this->duration_) ? a : nullptr;
    }
};

// Ramps the wrapped effect's amplitude: t^rate, (1 - t)^rate, or up to full at half time and down.
class GXAmplitudeWrapper : public GXActionInterval
{
public:
    [[nodiscard]] bool initWithAction(const platform::Ref<GXActionInterval>& action, gxTime d);
    // A copy carries a copy of the wrapped effect and the rate.
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
    void update(float t) override;
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;

    [[nodiscard]] float rate() const { return rate_; }
    void setRate(float rate) { rate_ = rate; }
    [[nodiscard]] GXActionInterval* other() const { return other_.get(); }

protected:
    using GXActionInterval::initWithDuration;
    [[nodiscard]] virtual float factor(float t) const = 0;
    [[nodiscard]] virtual platform::Ref<GXAmplitudeWrapper> makeSame() const = 0;

    float rate_ = 1.f;
    platform::Ref<GXActionInterval> other_;
};

template <class Self> class GXAmplitudeKind : public GXAmplitudeWrapper
{
public:
    static platform::Ref<Self> actionWithAction(const platform::Ref<GXActionInterval>& action, gxTime d)
    {
        auto a = platform::make<Self>();
        return a->initWithAction(action, d) ? a : nullptr;
    }

protected:
    [[nodiscard]] platform::Ref<GXAmplitudeWrapper> makeSame() const override
    {
        return platform::make<Self>();
    }
};

class GXAccelAmplitude : public GXAmplitudeKind<GXAccelAmplitude>
{
protected:
    [[nodiscard]] float factor(float t) const override;
};
class GXDeccelAmplitude : public GXAmplitudeKind<GXDeccelAmplitude>
{
protected:
    [[nodiscard]] float factor(float t) const override;
};
class GXAccelDeccelAmplitude : public GXAmplitudeKind<GXAccelDeccelAmplitude>
{
protected:
    [[nodiscard]] float factor(float t) const override;
};

// Switches the target's active grid off; the grid stays attached.
class GXStopGrid : public GXActionInstant
{
public:
    static platform::Ref<GXStopGrid> action();
    [[nodiscard]] platform::Ref<GXAction> copy() const override { return action(); }
    void startWithTarget(GXNode* target) override;
};

// Lets the next t grid actions start from the target's current mesh.
class GXReuseGrid : public GXActionInstant
{
public:
    static platform::Ref<GXReuseGrid> actionWithTimes(int times);
    [[nodiscard]] bool initWithTimes(int times);
    [[nodiscard]] platform::Ref<GXAction> copy() const override { return actionWithTimes(t_); }
    void startWithTarget(GXNode* target) override;

private:
    int t_ = 0;
};
