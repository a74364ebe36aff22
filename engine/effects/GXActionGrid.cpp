/*
 * Runs grid effects on a node: starting a grid action either continues on the node's active grid
 * or installs a new one, whose vertices or tiles are then reached through the target. Amplitude
 * wrappers drive an inner action and set its amplitude rate from the progress before each update.
 * Two instant actions act on the grid already in place, one switching it off and the other adding
 * reuse credits. Credits must be added before the next grid action starts, and that action must
 * match the grid's size and kind.
 */
#include "engine/effects/GXActionGrid.h"

#include "platform/foundation/Error.h"

#include <cmath>

using platform::Ref;

float gxGetAmplitudeRate(GXActionInterval* action)
{
    if (!action)
        throw platform::Exception("IntervalAction (Amplitude)", "Abstract class needs implementation");
    return action->getAmplitudeRate();
}

void gxSetAmplitudeRate(GXActionInterval* action, float rate)
{
    // The cast gives null both for a null action and for one without an amplitude, so either
    // throws.
    auto* a = dynamic_cast<GXAmplitudeAction*>(action);
    if (!a)
        throw platform::Exception("IntervalAction (Amplitude)", "Abstract class needs implementation");
    a->setAmplitudeRate(rate);
}

// --- grid action --------------------------------------------------------------------------------------

bool GXGridAction::initWithSize(gxGridSize size, gxTime d)
{
    if (size.x < 1 || size.y < 1 || !GXActionInterval::initWithDuration(d))
        return false;
    gridSize_ = size;
    return true;
}

Ref<GXGridBase> GXGridAction::grid()
{
    throw platform::Exception("GridBase", "Abstract class needs implementation");
}

void GXGridAction::startWithTarget(GXNode* target)
{
    GXActionInterval::startWithTarget(target);
    // Made before the reuse test, so grid() runs on every start; on reuse the new grid is simply
    // dropped.
    Ref<GXGridBase> fresh = grid();
    auto* current = dynamic_cast<GXGridBase*>(target->grid());
    if (current && current->reuseGrid() > 0)
    {
        if (current->active() && current->gridSize() == gridSize_ && isMyKind(current))
        {
            current->reuse();
            return;
        }
        // Outstanding credits with an inactive or mismatched grid are an error, not a reason to
        // install the new one.
        throw platform::Exception("GridBase", "Cannot reuse grid");
    }
    if (!fresh)
        return;
    // Must precede setGrid: current is a raw pointer, and replacing the grid may release what it
    // points to.
    if (current && current->active())
        current->setActive(false);
    target->setGrid(fresh);
    fresh->setActive(true);
}

Ref<GXAction> GXGridAction::copy() const
{
    return makeSame();
}

Ref<GXFiniteTimeAction> GXGridAction::reverse() const
{
    // Wraps this very action, not a copy; the const_cast is there because the Ref needs a
    // non-const pointer.
    return GXReverseTime::actionWithAction(Ref<GXFiniteTimeAction>(const_cast<GXGridAction*>(this)));
}

Ref<GXGridBase> GXGrid3DAction::grid()
{
    return GXGrid3D::gridWithSize(gridSize_);
}

bool GXGrid3DAction::isMyKind(const gx::NodeGrid* grid) const
{
    return dynamic_cast<const GXGrid3D*>(grid) != nullptr;
}

GXGrid3D* GXGrid3DAction::targetGrid() const
{
    // Null without a target or when its grid is of another kind. The vertex accessors below
    // dereference the result unchecked, so they need a started action with its own grid in place.
    return target_ ? dynamic_cast<GXGrid3D*>(target_->grid()) : nullptr;
}

gxVertex3F GXGrid3DAction::vertex(gxGridSize pos) const
{
    return targetGrid()->vertex(pos);
}
gxVertex3F GXGrid3DAction::originalVertex(gxGridSize pos) const
{
    return targetGrid()->originalVertex(pos);
}
void GXGrid3DAction::setVertex(gxGridSize pos, gxVertex3F v)
{
    targetGrid()->setVertex(pos, v);
}

Ref<GXGridBase> GXTiledGrid3DAction::grid()
{
    return GXTiledGrid3D::gridWithSize(gridSize_);
}

bool GXTiledGrid3DAction::isMyKind(const gx::NodeGrid* grid) const
{
    return dynamic_cast<const GXTiledGrid3D*>(grid) != nullptr;
}

GXTiledGrid3D* GXTiledGrid3DAction::targetGrid() const
{
    // The tile accessors rely on this being non-null in the same way.
    return target_ ? dynamic_cast<GXTiledGrid3D*>(target_->grid()) : nullptr;
}

gxQuad3 GXTiledGrid3DAction::tile(gxGridSize pos) const
{
    return targetGrid()->tile(pos);
}
gxQuad3 GXTiledGrid3DAction::originalTile(gxGridSize pos) const
{
    return targetGrid()->originalTile(pos);
}
void GXTiledGrid3DAction::setTile(gxGridSize pos, const gxQuad3& q)
{
    targetGrid()->setTile(pos, q);
}

// --- amplitude wrappers -------------------------------------------------------------------------------

bool GXAmplitudeWrapper::initWithAction(const Ref<GXActionInterval>& action, gxTime d)
{
    // Refusing a null action here lets the other methods use other_ without a check.
    if (!action || !initWithDuration(d))
        return false;
    rate_ = 1.f;
    other_ = action;
    return true;
}

Ref<GXAction> GXAmplitudeWrapper::copy() const
{
    // The inner action is copied too, so the two wrappers do not drive one shared object.
    Ref<GXActionInterval> inner = gxCopyAction(other_.get());
    Ref<GXAmplitudeWrapper> w = makeSame();
    if (!w->initWithAction(inner, duration_))
        return nullptr;
    // Has to follow initWithAction, which resets the rate to 1.
    w->rate_ = rate_;
    return w;
}

void GXAmplitudeWrapper::startWithTarget(GXNode* target)
{
    GXActionInterval::startWithTarget(target);
    other_->startWithTarget(target);
}

void GXAmplitudeWrapper::update(float t)
{
    // Set first so that the inner update already works with this step's amplitude; throws if the
    // inner action has none.
    gxSetAmplitudeRate(other_.get(), factor(t));
    other_->update(t);
}

Ref<GXFiniteTimeAction> GXAmplitudeWrapper::reverse() const
{
    Ref<GXFiniteTimeAction> inner = other_->reverse();
    auto* innerInterval = dynamic_cast<GXActionInterval*>(inner.get());
    if (!innerInterval)
        return nullptr;
    Ref<GXAmplitudeWrapper> w = makeSame();
    return w->initWithAction(Ref<GXActionInterval>(innerInterval), duration_) ? w : nullptr;
}

float GXAccelAmplitude::factor(float t) const
{
    // Rises from 0 to 1; rate_ is the exponent, so at t = 0.5 a rate of 2 gives 0.25.
    return powf(t, rate_);
}

float GXDeccelAmplitude::factor(float t) const
{
    // Falls from 1 to 0: at t = 0.25 a rate of 1 gives 0.75.
    return powf(1.f - t, rate_);
}

float GXAccelDeccelAmplitude::factor(float t) const
{
    // Folds t into a triangle that peaks at t = 0.5: both 0.25 and 0.75 give f = 0.5.
    float f = t * 2;
    if (f > 1)
        f = 1.f - (f - 1.f);
    return powf(f, rate_);
}

// --- grid managers ------------------------------------------------------------------------------------

Ref<GXStopGrid> GXStopGrid::action()
{
    auto a = platform::make<GXStopGrid>();
    return a->init() ? a : nullptr;
}

void GXStopGrid::startWithTarget(GXNode* target)
{
    GXActionInstant::startWithTarget(target);
    // The grid is only deactivated and stays attached to the node.
    if (auto* g = dynamic_cast<GXGridBase*>(target->grid()); g && g->active())
        g->setActive(false);
}

Ref<GXReuseGrid> GXReuseGrid::actionWithTimes(int times)
{
    auto a = platform::make<GXReuseGrid>();
    return a->initWithTimes(times) ? a : nullptr;
}

bool GXReuseGrid::initWithTimes(int times)
{
    if (!init())
        return false;
    t_ = times;
    return true;
}

void GXReuseGrid::startWithTarget(GXNode* target)
{
    GXActionInstant::startWithTarget(target);
    // Credits add up: from 0, times of 1 and then 2 leave 3. Without an active grid nothing is
    // recorded.
    if (auto* g = dynamic_cast<GXGridBase*>(target->grid()); g && g->active())
        g->setReuseGrid(g->reuseGrid() + t_);
}
