/*
 * Moves, shrinks or hides the separate tiles of the target's grid. Each tile has its own four
 * corners, so neighbours can part, which a continuous mesh cannot do. An update() starts from
 * originalTile() and hands the result to setTile(), and does nothing when targetGrid() is null.
 * Effects that need a random order or the window size prepare it in startWithTarget(), after the
 * base class has dealt with the grid, so they must be started before they are updated. The order
 * tables number tiles as x * gridSize_.y + y, which ties them to the grid size in force at the
 * start.
 */
#include "engine/effects/GXActionTiledGrid.h"

#include "engine/base/gxInitialized.h"
#include "engine/base/gxRandom.h"
#include "engine/core/GXDirector.h"

#include <cmath>
#include <utility>

using platform::Ref;

namespace
{
// Every corner gets its own draws, so a tile is bent out of shape as well as moved. The draws go
// through all x, then all y, then all z; another order would give the same random sequence a
// different picture.
void shakeQuad(gxQuad3& q, int range, bool z)
{
    q.bl.x += gx::randomShake(range);
    q.br.x += gx::randomShake(range);
    q.tl.x += gx::randomShake(range);
    q.tr.x += gx::randomShake(range);
    q.bl.y += gx::randomShake(range);
    q.br.y += gx::randomShake(range);
    q.tl.y += gx::randomShake(range);
    q.tr.y += gx::randomShake(range);
    if (z)
    {
        q.bl.z += gx::randomShake(range);
        q.br.z += gx::randomShake(range);
        q.tl.z += gx::randomShake(range);
        q.tr.z += gx::randomShake(range);
    }
}

// Every tile moved from its undeformed place by its own random offsets.
void shakeTiles(GXTiledGrid3DAction& action, gxGridSize size, int range, bool z)
{
    gx::forEachTile(size,
                    [&](gxGridSize p)
                    {
                        gxQuad3 q = action.originalTile(p);
                        shakeQuad(q, range, z);
                        action.setTile(p, q);
                    });
}

// Adds the same offset to all four corners, so the tile keeps its shape and depth.
void addToQuad(gxQuad3& q, float dx, float dy)
{
    for (gxVertex3F* v : {&q.bl, &q.br, &q.tl, &q.tr})
    {
        v->x += dx;
        v->y += dy;
    }
}

// The seeding of the two shuffling kinds: -1 leaves the source as it is.
void seedUnlessMinusOne(int seed)
{
    if (seed != -1)
        gx::seedRandom(static_cast<unsigned>(seed));
}
} // namespace

// --- shaky and shattered ------------------------------------------------------------------------------

Ref<GXShakyTiles3D> GXShakyTiles3D::actionWithRange(int range, bool shakeZ, gxGridSize grid, gxTime d)
{
    return gx::initialized(&GXShakyTiles3D::initWithRange, range, shakeZ, grid, d);
}

bool GXShakyTiles3D::initWithRange(int range, bool shakeZ, gxGridSize grid, gxTime d)
{
    // The range is tested before anything is stored, so a refused range leaves the action as it
    // was.
    if (range < 1 || !initWithSize(grid, d))
        return false;
    randrange_ = range;
    shakeZ_ = shakeZ;
    return true;
}

Ref<GXAction> GXShakyTiles3D::copy() const
{
    return actionWithRange(randrange_, shakeZ_, gridSize_, duration_);
}

// Draws new offsets on every call, so the tiles keep jittering around their places for the whole
// run.
void GXShakyTiles3D::update(float)
{
    if (!targetGrid())
        return;
    shakeTiles(*this, gridSize_, randrange_, shakeZ_);
}

Ref<GXShatteredTiles3D> GXShatteredTiles3D::actionWithRange(int range, bool shatterZ, gxGridSize grid,
                                                            gxTime d)
{
    return gx::initialized(&GXShatteredTiles3D::initWithRange, range, shatterZ, grid, d);
}

bool GXShatteredTiles3D::initWithRange(int range, bool shatterZ, gxGridSize grid, gxTime d)
{
    if (range < 1 || !initWithSize(grid, d))
        return false;
    randrange_ = range;
    shatterZ_ = shatterZ;
    once_ = false;
    return true;
}

Ref<GXAction> GXShatteredTiles3D::copy() const
{
    return actionWithRange(randrange_, shatterZ_, gridSize_, duration_);
}

// Moves the tiles on the first call that finds a grid; later calls leave them where they landed.
void GXShatteredTiles3D::update(float)
{
    if (once_ || !targetGrid())
        return;
    shakeTiles(*this, gridSize_, randrange_, shatterZ_);
    // Set only after the tiles have been moved, so a call without a grid does not use up the one
    // shattering.
    once_ = true;
}

// --- shuffle ------------------------------------------------------------------------------------------

Ref<GXShuffleTiles> GXShuffleTiles::actionWithSeed(int seed, gxGridSize grid, gxTime d)
{
    return gx::initialized(&GXShuffleTiles::initWithSeed, seed, grid, d);
}

bool GXShuffleTiles::initWithSeed(int seed, gxGridSize grid, gxTime d)
{
    if (!initWithSize(grid, d))
        return false;
    seed_ = seed;
    return true;
}

Ref<GXAction> GXShuffleTiles::copy() const
{
    return actionWithSeed(seed_, gridSize_, duration_);
}

// Walks down from the last place and swaps each entry with one of the first i + 1, itself
// included, so the values stay a permutation. The round for i = 0 changes nothing but still takes
// one random value. An empty array is left alone without a draw.
void GXShuffleTiles::shuffle(std::vector<int>& array)
{
    for (int i = static_cast<int>(array.size()) - 1; i >= 0; --i)
    {
        const int r = gx::random() % (i + 1);
        std::swap(array[std::size_t(i)], array[std::size_t(r)]);
    }
}

// The stored number k names the place this tile moves to, and the result is the way there in
// tiles. On a 4 x 3 grid, tile (1, 2) has index 5; if entry 5 holds 9, the goal is (3, 0) and the
// delta is (2, -2).
gxGridSize GXShuffleTiles::getDelta(gxGridSize pos) const
{
    const int k = tilesOrder_[std::size_t(pos.x) * std::size_t(gridSize_.y) + std::size_t(pos.y)];
    return gxGridSize{k / gridSize_.y - pos.x, k % gridSize_.y - pos.y};
}

// Needs a target grid, which update() has checked before calling.
void GXShuffleTiles::placeTile(gxGridSize pos, const ShuffleTile& t)
{
    gxQuad3 q = originalTile(pos);
    const CGPoint step = targetGrid()->step();
    // The cast to int drops the fraction, so tiles move in whole steps: 0.6 tiles of 32 units is
    // 19.2 and becomes 19, and -19.2 becomes -19.
    const auto ox = static_cast<float>(static_cast<int>(t.position.x * step.x));
    const auto oy = static_cast<float>(static_cast<int>(t.position.y * step.y));
    addToQuad(q, ox, oy);
    setTile(pos, q);
}

void GXShuffleTiles::startWithTarget(GXNode* target)
{
    GXTiledGrid3DAction::startWithTarget(target);
    // Seeding has to come before the shuffle draws. A fixed seed gives the same order at each
    // start, while -1 carries on with the random sequence as it stands.
    seedUnlessMinusOne(seed_);
    const int n = gridSize_.x * gridSize_.y;
    tilesOrder_.resize(std::size_t(n));
    for (int k = 0; k < n; ++k)
        tilesOrder_[std::size_t(k)] = k;
    shuffle(tilesOrder_);
    // Cleared first, so a second start does not append to the tiles of the previous run.
    tiles_.clear();
    tiles_.reserve(std::size_t(n));
    gx::forEachTile(gridSize_,
                    [this](gxGridSize at)
                    {
                        const CGPoint p = CGPointMake(static_cast<float>(at.x), static_cast<float>(at.y));
                        // getDelta() reads tilesOrder_, so the shuffle must be finished by now.
                        tiles_.push_back(ShuffleTile{p, p, getDelta(at)});
                    });
}

void GXShuffleTiles::update(float t)
{
    if (!targetGrid())
        return;
    std::size_t k = 0;
    gx::forEachTile(gridSize_,
                    [&](gxGridSize at)
                    {
                        // tiles_ was filled by the same forEachTile() walk, so a running counter
                        // finds the right entry.
                        ShuffleTile& tile = tiles_[k++];
                        // The offset grows in proportion to t: at 0 every tile is at home, and at
                        // 1 each one fills another's place or its own, with no place used twice,
                        // because the order is a permutation.
                        tile.position = CGPointMake(static_cast<float>(tile.delta.x) * t,
                                                    static_cast<float>(tile.delta.y) * t);
                        placeTile(at, tile);
                    });
}

// --- fade-out kinds -----------------------------------------------------------------------------------

float GXFadeOutTRTiles::testFunc(gxGridSize pos, float t) const
{
    // A diagonal front that moves away from tile (0, 0) as t grows. On a 10 x 10 grid at t = 0.5,
    // n is 10: tile (5, 5) gives 1 and is whole, (4, 4) gives 0.8 to the sixth, about 0.26, and
    // (0, 0) gives 0 and is off.
    const float n = static_cast<float>(gridSize_.x) * t + static_cast<float>(gridSize_.y) * t;
    // At the very start there is no front to divide by, and every tile counts as whole.
    if (n == 0.f)
        return 1.0f;
    return powf(static_cast<float>(pos.x + pos.y) / n, 6);
}

float GXFadeOutBLTiles::testFunc(gxGridSize pos, float t) const
{
    // This tile would make the division below one by zero, so it counts as whole.
    if (pos.x + pos.y == 0)
        return 1.0f;
    const float n =
        static_cast<float>(gridSize_.x) * (1.0f - t) + static_cast<float>(gridSize_.y) * (1.0f - t);
    // The ratio is turned over, so tiles far from (0, 0) shrink first. On a 10 x 10 grid at t =
    // 0.5, tile (6, 6) gives (10 / 12) to the sixth, about 0.33, while (5, 5) is still whole.
    return powf(n / static_cast<float>(pos.x + pos.y), 6);
}

float GXFadeOutUpTiles::testFunc(gxGridSize pos, float t) const
{
    // Only the row counts here, so all tiles of a row change together, starting with row 0.
    const float n = static_cast<float>(gridSize_.y) * t;
    if (n == 0.f)
        return 1.0f;
    return powf(static_cast<float>(pos.y) / n, 6);
}

float GXFadeOutDownTiles::testFunc(gxGridSize pos, float t) const
{
    // Row 0 cannot be divided by and counts as whole; for the others the ratio falls with height,
    // so the highest row shrinks first.
    if (pos.y == 0)
        return 1.0f;
    const float n = static_cast<float>(gridSize_.y) * (1.0f - t);
    return powf(n / static_cast<float>(pos.y), 6);
}

void GXFadeOutTRTiles::turnOnTile(gxGridSize pos)
{
    setTile(pos, originalTile(pos));
}

// All four corners fall on one point, so the tile has no area and nothing of it shows.
void GXFadeOutTRTiles::turnOffTile(gxGridSize pos)
{
    setTile(pos, gxQuad3{});
}

void GXFadeOutTRTiles::transformTile(gxGridSize pos, float distance)
{
    gxQuad3 q = originalTile(pos);
    const CGPoint step = targetGrid()->step();
    // The share of the tile to take away. Each corner moves half a step times e towards the
    // middle, so the tile's sides end up at step * distance: with a step of 32 and a distance of
    // 0.5, each corner moves by 8 and the tile is 16 wide.
    const float e = 1 - distance;
    q.bl.x += (step.x / 2) * e;
    q.bl.y += (step.y / 2) * e;
    q.br.x -= (step.x / 2) * e;
    q.br.y += (step.y / 2) * e;
    q.tl.x += (step.x / 2) * e;
    q.tl.y -= (step.y / 2) * e;
    q.tr.x -= (step.x / 2) * e;
    q.tr.y -= (step.y / 2) * e;
    setTile(pos, q);
}

// Pulls in only the top and bottom edges, so the tile keeps its full width and closes like a slat.
void GXFadeOutUpTiles::transformTile(gxGridSize pos, float distance)
{
    gxQuad3 q = originalTile(pos);
    const CGPoint step = targetGrid()->step();
    const float e = 1 - distance;
    q.bl.y += (step.y / 2) * e;
    q.br.y += (step.y / 2) * e;
    q.tl.y -= (step.y / 2) * e;
    q.tr.y -= (step.y / 2) * e;
    setTile(pos, q);
}

void GXFadeOutTRTiles::update(float t)
{
    if (!targetGrid())
        return;
    gx::forEachTile(gridSize_,
                    [&](gxGridSize at)
                    {
                        // A result of 1 or more means whole, 0 means gone, and anything between is
                        // the share of the size that is left. Whole tiles are written as well, so
                        // one that an earlier call shrank comes back when t runs backwards.
                        const float d = testFunc(at, t);
                        if (d == 0)
                            turnOffTile(at);
                        else if (d < 1)
                            transformTile(at, d);
                        else
                            turnOnTile(at);
                    });
}

// --- turn off -----------------------------------------------------------------------------------------

Ref<GXTurnOffTiles> GXTurnOffTiles::actionWithSeed(int seed, gxGridSize grid, gxTime d)
{
    return gx::initialized(&GXTurnOffTiles::initWithSeed, seed, grid, d);
}

bool GXTurnOffTiles::initWithSize(gxGridSize size, gxTime d)
{
    // A tile effect made from a size alone gets seed 0, which does reseed the random source, so
    // its order repeats at each start.
    seed_ = 0;
    return GXTiledGrid3DAction::initWithSize(size, d);
}

bool GXTurnOffTiles::initWithSeed(int seed, gxGridSize grid, gxTime d)
{
    if (!initWithSize(grid, d))
        return false;
    // Must follow initWithSize(), which sets the seed to 0.
    seed_ = seed;
    return true;
}

Ref<GXAction> GXTurnOffTiles::copy() const
{
    return actionWithSeed(seed_, gridSize_, duration_);
}

// Only the order is drawn here; update() turns it into tiles switched on or off.
void GXTurnOffTiles::startWithTarget(GXNode* target)
{
    GXTiledGrid3DAction::startWithTarget(target);
    seedUnlessMinusOne(seed_);
    const int n = gridSize_.x * gridSize_.y;
    tilesOrder_.resize(std::size_t(n));
    for (int k = 0; k < n; ++k)
        tilesOrder_[std::size_t(k)] = k;
    GXShuffleTiles::shuffle(tilesOrder_);
}

void GXTurnOffTiles::turnOnTile(gxGridSize pos)
{
    setTile(pos, originalTile(pos));
}

void GXTurnOffTiles::turnOffTile(gxGridSize pos)
{
    setTile(pos, gxQuad3{});
}

void GXTurnOffTiles::update(float t)
{
    if (!targetGrid())
        return;
    const int n = static_cast<int>(tilesOrder_.size());
    // The number of tiles that are off by now, rounded down: of 16 tiles at t = 0.4 it is 6. Those
    // are the first 6 in the shuffled order, so a tile once off stays off while t grows.
    const auto l = static_cast<int>(static_cast<float>(n) * t);
    for (int i = 0; i < n; ++i)
    {
        const int k = tilesOrder_[std::size_t(i)];
        // Undoes the numbering x * gridSize_.y + y.
        const gxGridSize pos{k / gridSize_.y, k % gridSize_.y};
        if (i < l)
            turnOffTile(pos);
        else
            turnOnTile(pos);
    }
}

// --- waves and jumps ----------------------------------------------------------------------------------

Ref<GXWavesTiles3D> GXWavesTiles3D::actionWithWaves(int waves, float amplitude, gxGridSize grid, gxTime d)
{
    return gx::initialized(&GXWavesTiles3D::initWithWaves, waves, amplitude, grid, d);
}

bool GXWavesTiles3D::initWithWaves(int waves, float amplitude, gxGridSize grid, gxTime d)
{
    if (!initWithSize(grid, d))
        return false;
    waves_ = waves;
    amplitude_ = amplitude;
    amplitudeRate_ = 1.f;
    return true;
}

Ref<GXAction> GXWavesTiles3D::copy() const
{
    return actionWithWaves(waves_, amplitude_, gridSize_, duration_);
}

void GXWavesTiles3D::update(float t)
{
    if (!targetGrid())
        return;
    const float a = amplitude_ * amplitudeRate_;
    gx::forEachTile(gridSize_,
                    [&](gxGridSize at)
                    {
                        gxQuad3 q = originalTile(at);
                        // The phase comes from the bottom-left corner alone and all four corners
                        // share the result, so each tile stays level and the wave shows as steps
                        // between tiles.
                        const float z =
                            sinf(t * kGXGridPi * static_cast<float>(waves_) * 2 + (q.bl.y + q.bl.x) * .01f) *
                            a;
                        // Replaces the depth instead of adding to it, unlike GXJumpTiles3D.
                        q.bl.z = q.br.z = q.tl.z = q.tr.z = z;
                        setTile(at, q);
                    });
}

Ref<GXJumpTiles3D> GXJumpTiles3D::actionWithJumps(int jumps, float amplitude, gxGridSize grid, gxTime d)
{
    return gx::initialized(&GXJumpTiles3D::initWithJumps, jumps, amplitude, grid, d);
}

bool GXJumpTiles3D::initWithJumps(int jumps, float amplitude, gxGridSize grid, gxTime d)
{
    if (!initWithSize(grid, d))
        return false;
    jumps_ = jumps;
    amplitude_ = amplitude;
    amplitudeRate_ = 1.f;
    return true;
}

Ref<GXAction> GXJumpTiles3D::copy() const
{
    return actionWithJumps(jumps_, amplitude_, gridSize_, duration_);
}

void GXJumpTiles3D::update(float t)
{
    if (!targetGrid())
        return;
    const float a = amplitude_ * amplitudeRate_;
    const float z1 = sinf(kGXGridPi * t * static_cast<float>(jumps_) * 2) * a;
    // Half a period apart from z1, so one set of tiles rises while the other sinks. With one jump
    // at t = 0.25, z1 is a and z2 is -a.
    const float z2 = sinf(kGXGridPi * (t * static_cast<float>(jumps_) * 2 + 1)) * a;
    gx::forEachTile(gridSize_,
                    [&](gxGridSize at)
                    {
                        gxQuad3 q = originalTile(at);
                        // Tiles alternate like the squares of a chessboard, so direct neighbours
                        // move in opposite directions.
                        const float z = ((at.x + at.y) % 2 == 0) ? z1 : z2;
                        q.bl.z += z;
                        q.br.z += z;
                        q.tl.z += z;
                        q.tr.z += z;
                        setTile(at, q);
                    });
}

// --- split rows and columns ---------------------------------------------------------------------------

Ref<GXSplitRows> GXSplitRows::actionWithRows(int rows, gxTime d)
{
    return gx::initialized(&GXSplitRows::initWithRows, rows, d);
}

bool GXSplitRows::initWithRows(int rows, gxTime d)
{
    // One column with a tile for each row, so a row moves as one piece. A count below 1 is refused
    // here by the size check.
    if (!initWithSize(gxGridSize{1, rows}, d))
        return false;
    rows_ = rows;
    return true;
}

Ref<GXAction> GXSplitRows::copy() const
{
    return actionWithRows(rows_, duration_);
}

void GXSplitRows::startWithTarget(GXNode* target)
{
    GXTiledGrid3DAction::startWithTarget(target);
    // Read once at the start; a change of the window during the run does not alter the distance.
    winSize_ = GXDirector::sharedDirector()->winSizeInPixels();
}

void GXSplitRows::update(float t)
{
    if (!targetGrid())
        return;
    for (int j = 0; j < gridSize_.y; ++j)
    {
        gxQuad3 q = originalTile({0, j});
        // Even rows go towards negative x and odd rows towards positive x, each by a full window
        // width at t = 1. With a width of 480 and t = 0.5, row 0 is at -240 and row 1 at +240.
        const float direction = (j % 2 == 0) ? -1.f : 1.f;
        addToQuad(q, direction * winSize_.width * t, 0);
        setTile({0, j}, q);
    }
}

Ref<GXSplitCols> GXSplitCols::actionWithCols(int cols, gxTime d)
{
    return gx::initialized(&GXSplitCols::initWithCols, cols, d);
}

bool GXSplitCols::initWithCols(int cols, gxTime d)
{
    // One row with a tile for each column, so a column moves as one piece.
    if (!initWithSize(gxGridSize{cols, 1}, d))
        return false;
    cols_ = cols;
    return true;
}

Ref<GXAction> GXSplitCols::copy() const
{
    return actionWithCols(cols_, duration_);
}

void GXSplitCols::startWithTarget(GXNode* target)
{
    GXTiledGrid3DAction::startWithTarget(target);
    winSize_ = GXDirector::sharedDirector()->winSizeInPixels();
}

void GXSplitCols::update(float t)
{
    if (!targetGrid())
        return;
    for (int i = 0; i < gridSize_.x; ++i)
    {
        gxQuad3 q = originalTile({i, 0});
        // Even columns move down and odd ones up, in the sense of falling and rising y, and end
        // one window height away from their places.
        const float direction = (i % 2 == 0) ? -1.f : 1.f;
        addToQuad(q, 0, direction * winSize_.height * t);
        setTile({i, 0}, q);
    }
}
