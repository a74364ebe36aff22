/*
 * Defines grid actions that redraw a tiled mesh as time passes. The action classes derive through
 * GXGridActionKind, handing it their own type and the base to extend. An object is set up by its
 * init method, started on a node, and then driven by update(). Classes with parameters of their
 * own also override copy(), while the fade-outs hold no fields and do without. Effects that keep
 * working data apart from their parameters, such as a tile order or window size, override
 * startWithTarget() too.
 */
#pragma once
// Tile effects on a tiled mesh, where every tile is a quad of its own: shaking, shattering,
// shuffling, fading out in four directions, turning off, waves, jumps, and split rows or columns.
// Randomness comes from the engine's seedable source (gxRandom.h), never the C library's.

#include "engine/effects/GXActionGrid3D.h"

#include <vector>

class GXShakyTiles3D : public GXGridActionKind<GXShakyTiles3D, GXTiledGrid3DAction>
{
public:
    // Refused for a range below 1.
    static platform::Ref<GXShakyTiles3D> actionWithRange(int range, bool shakeZ, gxGridSize grid, gxTime d);
    // The static constructor takes the same four arguments. The result must be checked, as false
    // means the object is not ready to run.
    [[nodiscard]] bool initWithRange(int range, bool shakeZ, gxGridSize grid, gxTime d);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void update(float t) override;

private:
    int randrange_ = 0;
    bool shakeZ_ = false;
};

class GXShatteredTiles3D : public GXGridActionKind<GXShatteredTiles3D, GXTiledGrid3DAction>
{
public:
    // Refused for a range below 1.
    static platform::Ref<GXShatteredTiles3D> actionWithRange(int range, bool shatterZ, gxGridSize grid,
                                                             gxTime d);
    [[nodiscard]] bool initWithRange(int range, bool shatterZ, gxGridSize grid, gxTime d);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void update(float t) override;

private:
    int randrange_ = 0;
    // Not an init argument, unlike the two fields around it: it is progress state, and a new
    // object starts with it false.
    bool once_ = false;
    bool shatterZ_ = false;
};

// Working record for one tile of GXShuffleTiles: two points and a whole-number grid offset.
// placeTile() receives it by const reference, so a new position has to be written into the record
// before that call.
struct ShuffleTile
{
    CGPoint position;
    CGPoint startPosition;
    gxGridSize delta;
};

class GXShuffleTiles : public GXGridActionKind<GXShuffleTiles, GXTiledGrid3DAction>
{
public:
    // A seed of -1 leaves the engine's random source as it is.
    static platform::Ref<GXShuffleTiles> actionWithSeed(int seed, gxGridSize grid, gxTime d);
    [[nodiscard]] bool initWithSeed(int seed, gxGridSize grid, gxTime d);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
    void update(float t) override;

    // Reorders the caller's vector in place and, being static, touches no action state.
    static void shuffle(std::vector<int>& array);
    [[nodiscard]] gxGridSize getDelta(gxGridSize pos) const;
    // pos must lie inside the grid, because the tile accessors of GXTiledGrid3D do no bounds
    // check.
    void placeTile(gxGridSize pos, const ShuffleTile& t);
    // Refers to the live vector, so the reference must not outlive the action.
    [[nodiscard]] const std::vector<int>& tilesOrder() const { return tilesOrder_; }

private:
    int seed_ = -1;
    std::vector<int> tilesOrder_;
    std::vector<ShuffleTile> tiles_;
};

// Base of the four fade-outs. The other directions inherit this update() and replace the virtual
// hooks, so a change to update() reaches them as well. turnOnTile() and turnOffTile() are not
// virtual and stay the same for the whole family.
class GXFadeOutTRTiles : public GXGridActionKind<GXFadeOutTRTiles, GXTiledGrid3DAction>
{
public:
    void update(float t) override;
    [[nodiscard]] virtual float testFunc(gxGridSize pos, float t) const;
    virtual void transformTile(gxGridSize pos, float distance);
    void turnOnTile(gxGridSize pos);
    void turnOffTile(gxGridSize pos);
};
class GXFadeOutBLTiles : public GXGridActionKind<GXFadeOutBLTiles, GXFadeOutTRTiles>
{
public:
    [[nodiscard]] float testFunc(gxGridSize pos, float t) const override;
};
// Replaces transformTile() as well as the test, so its tiles change shape differently from those
// of the two diagonal fades.
class GXFadeOutUpTiles : public GXGridActionKind<GXFadeOutUpTiles, GXFadeOutTRTiles>
{
public:
    [[nodiscard]] float testFunc(gxGridSize pos, float t) const override;
    void transformTile(gxGridSize pos, float distance) override;
};
// Extends the upward fade rather than the base, and so keeps its transformTile(); the test alone
// differs.
class GXFadeOutDownTiles : public GXGridActionKind<GXFadeOutDownTiles, GXFadeOutUpTiles>
{
public:
    [[nodiscard]] float testFunc(gxGridSize pos, float t) const override;
};

class GXTurnOffTiles : public GXGridActionKind<GXTurnOffTiles, GXTiledGrid3DAction>
{
public:
    // actionWithSize() leaves the seed at 0.
    static platform::Ref<GXTurnOffTiles> actionWithSeed(int seed, gxGridSize grid, gxTime d);
    // Overrides the plain size initialiser, so an object created without a seed is still set up by
    // this class.
    [[nodiscard]] bool initWithSize(gxGridSize size, gxTime d) override;
    [[nodiscard]] bool initWithSeed(int seed, gxGridSize grid, gxTime d);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
    void update(float t) override;
    void turnOnTile(gxGridSize pos);
    void turnOffTile(gxGridSize pos);
    [[nodiscard]] const std::vector<int>& tilesOrder() const { return tilesOrder_; }

private:
    int seed_ = 0;
    std::vector<int> tilesOrder_;
};

class GXWavesTiles3D : public GXGridActionKind<GXWavesTiles3D, GXTiledGrid3DAction>, public GXAmplitudeEffect
{
public:
    static platform::Ref<GXWavesTiles3D> actionWithWaves(int waves, float amplitude, gxGridSize grid,
                                                         gxTime d);
    [[nodiscard]] bool initWithWaves(int waves, float amplitude, gxGridSize grid, gxTime d);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void update(float t) override;

private:
    // The amplitude passed to init has no field in this class; the second base, GXAmplitudeEffect,
    // is the place to look for it. GXJumpTiles3D is built the same way.
    int waves_ = 0;
};

class GXJumpTiles3D : public GXGridActionKind<GXJumpTiles3D, GXTiledGrid3DAction>, public GXAmplitudeEffect
{
public:
    static platform::Ref<GXJumpTiles3D> actionWithJumps(int jumps, float amplitude, gxGridSize grid,
                                                        gxTime d);
    [[nodiscard]] bool initWithJumps(int jumps, float amplitude, gxGridSize grid, gxTime d);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void update(float t) override;

private:
    int jumps_ = 0;
};

// Takes a row count instead of a grid size, as GXSplitCols does with columns.
class GXSplitRows : public GXGridActionKind<GXSplitRows, GXTiledGrid3DAction>
{
public:
    // Refused for fewer than 1 row.
    static platform::Ref<GXSplitRows> actionWithRows(int rows, gxTime d);
    [[nodiscard]] bool initWithRows(int rows, gxTime d);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
    void update(float t) override;

private:
    int rows_ = 0;
    // Zero until assigned, and not among the init arguments.
    CGSize winSize_{};
};

class GXSplitCols : public GXGridActionKind<GXSplitCols, GXTiledGrid3DAction>
{
public:
    // Refused for fewer than 1 column.
    static platform::Ref<GXSplitCols> actionWithCols(int cols, gxTime d);
    [[nodiscard]] bool initWithCols(int cols, gxTime d);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
    void update(float t) override;

private:
    int cols_ = 0;
    CGSize winSize_{};
};
