/*
 * Deforms the target's grid by writing new positions for its points. The factories here run an
 * initWith method that calls initWithSize() first and stores the parameters only when that
 * succeeds; startWithTarget() then supplies the grid. When update(t) works on a point, it reads
 * the undeformed position with originalVertex() and writes the result with setVertex(), so
 * displacements do not add up from one call to the next. With no grid of the right kind
 * targetGrid() is null and update() leaves everything alone. Effects with a centre keep it twice,
 * as given and in pixels, and measure the mesh against the pixel value.
 */
#include "engine/effects/GXActionGrid3D.h"

#include "engine/base/GXPointExtension.h"
#include "engine/base/gxInitialized.h"
#include "engine/base/gxMacros.h"
#include "engine/base/gxRandom.h"

#include "platform/foundation/Error.h"

#include <array>
#include <cmath>

using platform::Ref;

namespace
{
// Turns the single tile about its edge along one axis (x or y) at t of the way: the two corners
// on the near side (low: the corners at 0 along the axis, when the tile runs towards larger
// values) take the turned edge's coordinate and rise, the far two move back by it and sink.
void flipTile(GXGrid3DAction& action, float t, float gxVertex3F::*axis, std::array<gxGridSize, 2> low,
              std::array<gxGridSize, 2> high)
{
    // Half the angle drives the movement along the axis and the full angle drives the depth, so
    // the depth peaks midway while the two sides have changed places by t = 1. With m = 480 and t
    // = 0.5, turned is 480 - 480 * 0.7071 = 140.6 and dz is 120: the near corners stand at 140.6,
    // the far ones at 339.4.
    const float angle = kGXGridPi * t;
    // Two opposite corners are enough to tell which way the tile runs along the axis. On a mesh
    // that runs the other way, point 0 has the larger coordinate and the two sides swap roles.
    const gxVertex3F P = action.originalVertex({0, 0});
    const gxVertex3F Q = action.originalVertex({1, 1});
    const bool rising = Q.*axis > P.*axis;
    // The larger coordinate doubles as the tile's length, which holds because the other side lies
    // at 0.
    const float m = rising ? Q.*axis : P.*axis;
    const std::array<gxGridSize, 2>& nearSide = rising ? low : high;
    const std::array<gxGridSize, 2>& farSide = rising ? high : low;
    const float turned = m - m * cosf(angle / 2);
    const float dz = fabsf(floorf(m * sinf(angle) * 0.25f));
    for (gxGridSize p : nearSide)
    {
        gxVertex3F v = action.originalVertex(p);
        // Set outright rather than added, since this side starts from 0.
        v.*axis = turned;
        v.z += dz;
        action.setVertex(p, v);
    }
    for (gxGridSize p : farSide)
    {
        gxVertex3F v = action.originalVertex(p);
        // This side starts at m, so the same amount is taken off and it reaches 0 when the near
        // side reaches m.
        v.*axis -= turned;
        v.z -= dz;
        action.setVertex(p, v);
    }
}

} // namespace

// --- waves in depth -----------------------------------------------------------------------------------

Ref<GXWaves3D> GXWaves3D::actionWithWaves(int waves, float amplitude, gxGridSize grid, gxTime d)
{
    return gx::initialized(&GXWaves3D::initWithWaves, waves, amplitude, grid, d);
}

bool GXWaves3D::initWithWaves(int waves, float amplitude, gxGridSize grid, gxTime d)
{
    if (!initWithSize(grid, d))
        return false;
    waves_ = waves;
    amplitude_ = amplitude;
    amplitudeRate_ = 1.f;
    return true;
}

// The copy goes through the initialiser, so it starts with an amplitude rate of 1 whatever rate
// this action has been given.
Ref<GXAction> GXWaves3D::copy() const
{
    return actionWithWaves(waves_, amplitude_, gridSize_, duration_);
}

void GXWaves3D::update(float t)
{
    if (!targetGrid())
        return;
    const float a = amplitude_ * amplitudeRate_;
    gx::forEachGridPoint(
        gridSize_,
        [&](gxGridSize p)
        {
            gxVertex3F v = originalVertex(p);
            // The first term runs through waves_ full periods over the run; the second shifts the
            // phase by position, so crests lie along lines of equal x + y, about 628 units apart.
            // With waves_ = 2 and t = 0.25 the first term is pi: the point at the origin is level,
            // and one with x + y = 157 is at about -a. The mesh is therefore already wavy at t =
            // 0.
            v.z += sinf(kGXGridPi * t * static_cast<float>(waves_) * 2 + (v.y + v.x) * .01f) * a;
            setVertex(p, v);
        });
}

// --- flips --------------------------------------------------------------------------------------------

Ref<GXFlipX3D> GXFlipX3D::actionWithDuration(gxTime d)
{
    return gx::initialized(&GXFlipX3D::initWithDuration, d);
}

// Fixes the one size flipTile() works on, where the points are just the four corners (0, 0) to (1,
// 1).
bool GXFlipX3D::initWithDuration(gxTime d)
{
    return GXGridAction::initWithSize(gxGridSize{1, 1}, d);
}

// A wrong size throws instead of returning false, so actionWithSize() does not answer it with an
// empty reference. On a larger grid flipTile() would move four points and leave the others behind.
bool GXFlipX3D::initWithSize(gxGridSize size, gxTime d)
{
    if (size.x != 1 || size.y != 1)
        throw platform::Exception("FlipX3D", "Grid size must be (1,1)");
    return GXGridAction::initWithSize(size, d);
}

void GXFlipX3D::update(float t)
{
    // The two points with x index 0 form the low side, so the tile turns along x.
    if (targetGrid())
        flipTile(*this, t, &gxVertex3F::x, {{{0, 0}, {0, 1}}}, {{{1, 0}, {1, 1}}});
}

// The object is made here by its own type: initWithDuration is inherited, and a pointer to it has
// the type of a GXFlipX3D member even when written with GXFlipY3D.
Ref<GXFlipY3D> GXFlipY3D::actionWithDuration(gxTime d)
{
    auto a = platform::make<GXFlipY3D>();
    return a->initWithDuration(d) ? a : nullptr;
}

// The inherited makeSame() creates a GXFlipX3D, so without this override a copy could turn along
// the wrong axis.
Ref<GXAction> GXFlipY3D::copy() const
{
    auto a = platform::make<GXFlipY3D>();
    return a->initWithSize(gridSize_, duration_) ? a : nullptr;
}

void GXFlipY3D::update(float t)
{
    // Here the low side is the pair with y index 0, so the tile turns along y.
    if (targetGrid())
        flipTile(*this, t, &gxVertex3F::y, {{{0, 0}, {1, 0}}}, {{{0, 1}, {1, 1}}});
}

// --- lens ---------------------------------------------------------------------------------------------

Ref<GXLens3D> GXLens3D::actionWithPosition(CGPoint pos, float radius, gxGridSize grid, gxTime d)
{
    return gx::initialized(&GXLens3D::initWithPosition, pos, radius, grid, d);
}

bool GXLens3D::initWithPosition(CGPoint pos, float radius, gxGridSize grid, gxTime d)
{
    if (!initWithSize(grid, d))
        return false;
    // Moves the stored position away from (0, 0), its default, so that setPosition() does not take
    // a lens placed there for unchanged and skip the pixel conversion.
    position_ = CGPointMake(-1, -1);
    setPosition(pos);
    radius_ = radius;
    lensEffect_ = 0.7f;
    dirty_ = true;
    return true;
}

Ref<GXAction> GXLens3D::copy() const
{
    return actionWithPosition(position_, radius_, gridSize_, duration_);
}

// Setting the same position again costs nothing. A new one marks the mesh for rebuilding at the
// next update(), which lets the lens be moved while the action runs.
void GXLens3D::setPosition(CGPoint pos)
{
    if (pos.x == position_.x && pos.y == position_.y)
        return;
    position_ = pos;
    positionInPixels_ = CGPointMake(pos.x * __gxContentScaleFactor, pos.y * __gxContentScaleFactor);
    dirty_ = true;
}

void GXLens3D::update(float)
{
    // The lens does not depend on time, so the mesh is built once and then again only after a
    // move. A call without a grid leaves dirty_ set, and the work is still done when a grid is
    // there.
    if (!dirty_ || !targetGrid())
        return;
    gx::forEachGridPoint(gridSize_,
                         [&](gxGridSize p)
                         {
                             gxVertex3F v = originalVertex(p);
                             const CGPoint vect = gxpSub(positionInPixels_, CGPointMake(v.x, v.y));
                             const float r = gxpLength(vect);
                             // radius_ is compared as given with a distance in pixels; only the
                             // position is scaled. A radius of 0 lets no point in, so the division
                             // below cannot be by zero.
                             if (r < radius_)
                             {
                                 float pre = (radius_ - r) / radius_;
                                 // logf(0) is minus infinity, so a share that comes out as 0 is
                                 // replaced by a small one.
                                 if (pre == 0.f)
                                     pre = 0.001f;
                                 // The log and exp pair computes pre to the power lensEffect_.
                                 // With radius 100, r = 50 and an effect of 0.7, pre is 0.5, newR
                                 // is about 61.6 and the point rises by about 43.1.
                                 const float l = logf(pre) * lensEffect_;
                                 const float newR = expf(l) * radius_;
                                 // A point exactly at the centre has no direction to normalise, so
                                 // it keeps its own depth.
                                 if (r > 0)
                                 {
                                     const CGPoint n = gxpNormalize(vect);
                                     v.z += gxpLength(gxpMult(n, newR)) * lensEffect_;
                                 }
                             }
                             setVertex(p, v);
                         });
    dirty_ = false;
}

// --- ripple -------------------------------------------------------------------------------------------

Ref<GXRipple3D> GXRipple3D::actionWithPosition(CGPoint pos, float radius, int waves, float amplitude,
                                               gxGridSize grid, gxTime d)
{
    return gx::initialized(&GXRipple3D::initWithPosition, pos, radius, waves, amplitude, grid, d);
}

bool GXRipple3D::initWithPosition(CGPoint pos, float radius, int waves, float amplitude, gxGridSize grid,
                                  gxTime d)
{
    if (!initWithSize(grid, d))
        return false;
    setPosition(pos);
    radius_ = radius;
    waves_ = waves;
    amplitude_ = amplitude;
    amplitudeRate_ = 1.f;
    return true;
}

Ref<GXAction> GXRipple3D::copy() const
{
    return actionWithPosition(position_, radius_, waves_, amplitude_, gridSize_, duration_);
}

// No dirty flag is needed here, as update() recomputes the whole mesh on every call and picks up
// the new centre.
void GXRipple3D::setPosition(CGPoint pos)
{
    position_ = pos;
    positionInPixels_ = CGPointMake(pos.x * __gxContentScaleFactor, pos.y * __gxContentScaleFactor);
}

void GXRipple3D::update(float t)
{
    if (!targetGrid())
        return;
    const float a = amplitude_ * amplitudeRate_;
    gx::forEachGridPoint(gridSize_,
                         [&](gxGridSize p)
                         {
                             gxVertex3F v = originalVertex(p);
                             const float d = gxpLength(gxpSub(positionInPixels_, CGPointMake(v.x, v.y)));
                             if (d < radius_)
                             {
                                 // Measured inwards from the rim, so r is 0 at the edge and
                                 // radius_ at the centre.
                                 const float r = radius_ - d;
                                 // The squared share fades the ripple out towards the rim, which
                                 // avoids a step where the flat mesh begins. With radius 100, a
                                 // point 50 away gets a rate of 0.25, so an amplitude of 40 moves
                                 // it by at most 10.
                                 const float rate = powf(r / radius_, 2);
                                 v.z += sinf(t * kGXGridPi * static_cast<float>(waves_) * 2 + r * 0.1f) * a *
                                        rate;
                             }
                             // Points outside the radius are written too, so that after
                             // setPosition() the ones the ripple has left go back to rest.
                             setVertex(p, v);
                         });
}

// --- shaky --------------------------------------------------------------------------------------------

Ref<GXShaky3D> GXShaky3D::actionWithRange(int range, bool shakeZ, gxGridSize grid, gxTime d)
{
    return gx::initialized(&GXShaky3D::initWithRange, range, shakeZ, grid, d);
}

bool GXShaky3D::initWithRange(int range, bool shakeZ, gxGridSize grid, gxTime d)
{
    // The range is tested first, so a refused range leaves the action untouched.
    if (range < 1 || !initWithSize(grid, d))
        return false;
    randrange_ = range;
    shakeZ_ = shakeZ;
    return true;
}

Ref<GXAction> GXShaky3D::copy() const
{
    return actionWithRange(randrange_, shakeZ_, gridSize_, duration_);
}

// Time plays no part: each call draws new offsets from the undeformed mesh, so points jitter
// around their places without drifting. The last call leaves the mesh shaken.
void GXShaky3D::update(float)
{
    if (!targetGrid())
        return;
    gx::forEachGridPoint(gridSize_,
                         [&](gxGridSize p)
                         {
                             gxVertex3F v = originalVertex(p);
                             v.x += gx::randomShake(randrange_);
                             v.y += gx::randomShake(randrange_);
                             // The depth draw is made only when wanted, so shakeZ_ also changes
                             // how many random values a frame uses up.
                             if (shakeZ_)
                                 v.z += gx::randomShake(randrange_);
                             setVertex(p, v);
                         });
}

// --- liquid and waves ---------------------------------------------------------------------------------

Ref<GXLiquid> GXLiquid::actionWithWaves(int waves, float amplitude, gxGridSize grid, gxTime d)
{
    return gx::initialized(&GXLiquid::initWithWaves, waves, amplitude, grid, d);
}

bool GXLiquid::initWithWaves(int waves, float amplitude, gxGridSize grid, gxTime d)
{
    if (!initWithSize(grid, d))
        return false;
    waves_ = waves;
    amplitude_ = amplitude;
    amplitudeRate_ = 1.f;
    return true;
}

Ref<GXAction> GXLiquid::copy() const
{
    return actionWithWaves(waves_, amplitude_, gridSize_, duration_);
}

void GXLiquid::update(float t)
{
    if (!targetGrid())
        return;
    const float a = amplitude_ * amplitudeRate_;
    const float phase = kGXGridPi * t * static_cast<float>(waves_) * 2;
    // Both loops leave out the border points, which pins the picture's edges. A 2 x 2 grid has one
    // moving point, (1, 1), and a grid with a dimension of 1 has none.
    for (int i = 1; i < gridSize_.x; ++i)
    {
        for (int j = 1; j < gridSize_.y; ++j)
        {
            gxVertex3F v = originalVertex({i, j});
            v.x = v.x + sinf(phase + v.x * .01f) * a;
            v.y = v.y + sinf(phase + v.y * .01f) * a;
            setVertex({i, j}, v);
        }
    }
}

Ref<GXWaves> GXWaves::actionWithWaves(int waves, float amplitude, bool horizontal, bool vertical,
                                      gxGridSize grid, gxTime d)
{
    return gx::initialized(&GXWaves::initWithWaves, waves, amplitude, horizontal, vertical, grid, d);
}

bool GXWaves::initWithWaves(int waves, float amplitude, bool horizontal, bool vertical, gxGridSize grid,
                            gxTime d)
{
    if (!initWithSize(grid, d))
        return false;
    waves_ = waves;
    amplitude_ = amplitude;
    amplitudeRate_ = 1.f;
    horizontal_ = horizontal;
    vertical_ = vertical;
    return true;
}

Ref<GXAction> GXWaves::copy() const
{
    return actionWithWaves(waves_, amplitude_, horizontal_, vertical_, gridSize_, duration_);
}

void GXWaves::update(float t)
{
    if (!targetGrid())
        return;
    const float a = amplitude_ * amplitudeRate_;
    const float phase = kGXGridPi * t * static_cast<float>(waves_) * 2;
    gx::forEachGridPoint(gridSize_,
                         [&](gxGridSize p)
                         {
                             gxVertex3F v = originalVertex(p);
                             if (vertical_)
                                 v.x = v.x + sinf(phase + v.y * .01f) * a;
                             // This uses x after the shift above, so the order of the two steps
                             // matters when both flags are set. With phase pi/2, a = 10 and a
                             // point at (100, 0), x becomes 110 and y moves by about 4.5; from the
                             // old x it would move by 5.4.
                             if (horizontal_)
                                 v.y = v.y + sinf(phase + v.x * .01f) * a;
                             setVertex(p, v);
                         });
}

// --- twirl --------------------------------------------------------------------------------------------

Ref<GXTwirl> GXTwirl::actionWithPosition(CGPoint pos, int twirls, float amplitude, gxGridSize grid, gxTime d)
{
    return gx::initialized(&GXTwirl::initWithPosition, pos, twirls, amplitude, grid, d);
}

bool GXTwirl::initWithPosition(CGPoint pos, int twirls, float amplitude, gxGridSize grid, gxTime d)
{
    if (!initWithSize(grid, d))
        return false;
    setPosition(pos);
    twirls_ = twirls;
    amplitude_ = amplitude;
    amplitudeRate_ = 1.f;
    return true;
}

Ref<GXAction> GXTwirl::copy() const
{
    return actionWithPosition(position_, twirls_, amplitude_, gridSize_, duration_);
}

void GXTwirl::setPosition(CGPoint pos)
{
    position_ = pos;
    positionInPixels_ = CGPointMake(pos.x * __gxContentScaleFactor, pos.y * __gxContentScaleFactor);
}

void GXTwirl::update(float t)
{
    if (!targetGrid())
        return;
    const CGPoint c = positionInPixels_;
    // Half the grid size in cells is the middle of the mesh. The strength of the twist is measured
    // from there, while the turning is done around c, so setPosition() moves the pivot and not the
    // place of least twist.
    const float sx = static_cast<float>(gridSize_.x) * 0.5f;
    const float sy = static_cast<float>(gridSize_.y) * 0.5f;
    gx::forEachGridPoint(
        gridSize_,
        [&](gxGridSize p)
        {
            gxVertex3F v = originalVertex(p);
            const CGPoint avg = CGPointMake(static_cast<float>(p.x) - sx, static_cast<float>(p.y) - sy);
            const float r = gxpLength(avg);
            const float amp = 0.1f * amplitude_ * amplitudeRate_;
            // The quarter-turn offset makes the cosine start at 0, so the mesh is undeformed at t
            // = 0 and swings both ways from there. On a 10 x 10 grid with amplitude 1 and one
            // twirl, a corner has r = 7.07 and at t = 0.25 an angle of about -0.71 radians.
            const float a =
                r * cosf(kGXGridPi / 2.0f + t * kGXGridPi * static_cast<float>(twirls_) * 2) * amp;
            // Both offsets are taken before v.x is overwritten, because the new y needs the old x
            // as well.
            const float dx = v.x - c.x;
            const float dy = v.y - c.y;
            v.x = dx * cosf(a) + dy * sinf(a) + c.x;
            v.y = dy * cosf(a) - dx * sinf(a) + c.y;
            setVertex(p, v);
        });
}

// --- page curl ----------------------------------------------------------------------------------------

void GXPageTurn3D::update(float t)
{
    if (!targetGrid())
        return;
    // The cone's tip stays at y = -100 for the first quarter of the run and then drops ever
    // faster: at t = 0.75, tt is 0.5, deltaAy is 125 and ay is -225.
    const float tt = std::max(0.f, t - 0.25f);
    const float deltaAy = tt * tt * 500;
    const float ay = -100 - deltaAy;
    // The square root makes the cone close quickly at first. At t = 0 theta is a right angle,
    // sinTheta is 1 and the formulas below give back the point's own x and y: a flat sheet.
    const float deltaTheta = -static_cast<float>(M_PI_2) * sqrtf(t);
    const float theta = static_cast<float>(M_PI_2) + deltaTheta;
    const float sinTheta = sinf(theta);
    const float cosTheta = cosf(theta);
    gx::forEachGridPoint(gridSize_,
                         [&](gxGridSize p)
                         {
                             gxVertex3F v = originalVertex(p);
                             // Distance from the tip at (0, ay). For points with y of 0 or more it
                             // is at least 100, so dividing by it below is sound.
                             const float R = sqrtf(v.x * v.x + (v.y - ay) * (v.y - ay));
                             const float r = R * sinTheta;
                             const float alpha = asinf(v.x / R);
                             // Wraps the point around the cone. At t = 0.25 theta is 45 degrees; a
                             // point at (300, 300) has R = 500, alpha = 0.64 and beta = 0.91, and
                             // lands near (279, 303) at depth 13.8.
                             const float beta = alpha / sinTheta;
                             const float cosBeta = cosf(beta);
                             // Past half a turn the sine would go negative and carry the point
                             // over to the far side of the axis, so x is held at 0.
                             if (static_cast<double>(beta) <= M_PI)
                                 v.x = r * sinf(beta);
                             else
                                 v.x = 0;
                             v.y = R + ay - r * (1 - cosBeta) * sinTheta;
                             v.z = (r * (1 - cosBeta) * cosTheta) / 7;
                             // Keeps the sheet at least half a unit above the zero plane, the
                             // parts that are still flat included.
                             if (v.z < 0.5f)
                                 v.z = 0.5f;
                             setVertex(p, v);
                         });
}
