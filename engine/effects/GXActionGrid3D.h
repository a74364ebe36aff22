/*
 * Declares grid actions that differ in their parameters and in how update() places the points.
 * GXGridActionKind gives each class actionWithSize() and a makeSame() of its own type, and classes
 * with parameters add a factory, an initialiser and a copy() that passes those parameters on.
 * Effects with a strength also inherit GXAmplitudeEffect, whose rate can be changed from outside
 * between updates without touching the amplitude itself. An action has to be initialised and then
 * started on a target before update() has a mesh to work on.
 */
#pragma once
// Vertex effects on a continuous mesh. Each update(t) rebuilds the mesh for that moment from the
// undeformed one: waves in depth, ripples and a lens around a point, a twirl, liquid and planar
// waves, random shaking, flips of a single-tile grid, and the page curl. Single precision
// throughout, with pi as the float 3.1415927.

#include "engine/effects/GXActionGrid.h"

// Rounded to float this lies slightly above pi, so sinf() of it is about -8.7e-8 and not exactly
// 0.
inline constexpr float kGXGridPi = 3.1415927f;

// The amplitude and the rate that the amplitude wrappers drive (1 after initialisation).
class GXAmplitudeEffect : public GXAmplitudeAction
{
public:
    [[nodiscard]] float amplitude() const { return amplitude_; }
    void setAmplitude(float a) { amplitude_ = a; }
    [[nodiscard]] float amplitudeRate() const override { return amplitudeRate_; }
    // Takes effect at the next update(), which multiplies the rate with the amplitude; a rate of 0
    // gives no displacement.
    void setAmplitudeRate(float rate) override { amplitudeRate_ = rate; }

protected:
    // The largest displacement in mesh units for the wave effects; GXTwirl uses it to scale an
    // angle instead.
    float amplitude_ = 0.f;
    float amplitudeRate_ = 1.f;
};

// Moves points in depth only, so x and y keep their undeformed values.
class GXWaves3D : public GXGridActionKind<GXWaves3D, GXGrid3DAction>, public GXAmplitudeEffect
{
public:
    static platform::Ref<GXWaves3D> actionWithWaves(int waves, float amplitude, gxGridSize grid, gxTime d);
    [[nodiscard]] bool initWithWaves(int waves, float amplitude, gxGridSize grid, gxTime d);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void update(float t) override;

private:
    int waves_ = 0;
};

class GXFlipX3D : public GXGridActionKind<GXFlipX3D, GXGrid3DAction>
{
public:
    static platform::Ref<GXFlipX3D> actionWithDuration(gxTime d);
    // Needs no grid size from the caller, since a flip has a single tile.
    [[nodiscard]] bool initWithDuration(gxTime d) override;
    // Raises "FlipX3D" / "Grid size must be (1,1)" for any other size.
    [[nodiscard]] bool initWithSize(gxGridSize size, gxTime d) override;
    void update(float t) override;
};

// Shares the initialisers and the size check of GXFlipX3D, but has to replace copy() because the
// inherited makeSame() creates the parent class.
class GXFlipY3D : public GXFlipX3D
{
public:
    static platform::Ref<GXFlipY3D> actionWithDuration(gxTime d);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void update(float t) override;
};

// Has no amplitude to ramp, as it does not inherit GXAmplitudeEffect; its strength is
// lensEffect().
class GXLens3D : public GXGridActionKind<GXLens3D, GXGrid3DAction>
{
public:
    static platform::Ref<GXLens3D> actionWithPosition(CGPoint pos, float radius, gxGridSize grid, gxTime d);
    [[nodiscard]] bool initWithPosition(CGPoint pos, float radius, gxGridSize grid, gxTime d);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void update(float t) override;

    [[nodiscard]] CGPoint position() const { return position_; }
    void setPosition(CGPoint pos);
    [[nodiscard]] float lensEffect() const { return lensEffect_; }
    // Set this after initialisation, which puts it back to 0.7, and before the update() that
    // builds the mesh, since it does not itself ask for a rebuild.
    void setLensEffect(float e) { lensEffect_ = e; }

private:
    CGPoint position_{};
    // Derived from position_ by setPosition(); the two must change together.
    CGPoint positionInPixels_{};
    float radius_ = 0.f;
    float lensEffect_ = 0.7f;
    // True while the mesh still has to be built for the current position.
    bool dirty_ = true;
};

// Displaces depth only, inside a circle around the position.
class GXRipple3D : public GXGridActionKind<GXRipple3D, GXGrid3DAction>, public GXAmplitudeEffect
{
public:
    static platform::Ref<GXRipple3D> actionWithPosition(CGPoint pos, float radius, int waves, float amplitude,
                                                        gxGridSize grid, gxTime d);
    [[nodiscard]] bool initWithPosition(CGPoint pos, float radius, int waves, float amplitude,
                                        gxGridSize grid, gxTime d);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void update(float t) override;

    [[nodiscard]] CGPoint position() const { return position_; }
    void setPosition(CGPoint pos);

private:
    CGPoint position_{};
    CGPoint positionInPixels_{};
    // Used unscaled against distances in pixels, unlike the position.
    float radius_ = 0.f;
    int waves_ = 0;
};

class GXShaky3D : public GXGridActionKind<GXShaky3D, GXGrid3DAction>
{
public:
    // Refused for a range below 1.
    static platform::Ref<GXShaky3D> actionWithRange(int range, bool shakeZ, gxGridSize grid, gxTime d);
    [[nodiscard]] bool initWithRange(int range, bool shakeZ, gxGridSize grid, gxTime d);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void update(float t) override;

private:
    // Passed to the random offset of each coordinate; at least 1 after a successful
    // initialisation.
    int randrange_ = 0;
    bool shakeZ_ = false;
};

class GXLiquid : public GXGridActionKind<GXLiquid, GXGrid3DAction>, public GXAmplitudeEffect
{
public:
    static platform::Ref<GXLiquid> actionWithWaves(int waves, float amplitude, gxGridSize grid, gxTime d);
    [[nodiscard]] bool initWithWaves(int waves, float amplitude, gxGridSize grid, gxTime d);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void update(float t) override;

private:
    int waves_ = 0;
};

class GXWaves : public GXGridActionKind<GXWaves, GXGrid3DAction>, public GXAmplitudeEffect
{
public:
    // The horizontal flag comes before the vertical one here, while the fields are declared the
    // other way round; both are bool, so a swap would compile unnoticed.
    static platform::Ref<GXWaves> actionWithWaves(int waves, float amplitude, bool horizontal, bool vertical,
                                                  gxGridSize grid, gxTime d);
    [[nodiscard]] bool initWithWaves(int waves, float amplitude, bool horizontal, bool vertical,
                                     gxGridSize grid, gxTime d);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void update(float t) override;

private:
    int waves_ = 0;
    // Shifts x by a wave that runs along y; horizontal_ shifts y by one that runs along x. With
    // both off the mesh stays undeformed.
    bool vertical_ = false;
    bool horizontal_ = false;
};

class GXTwirl : public GXGridActionKind<GXTwirl, GXGrid3DAction>, public GXAmplitudeEffect
{
public:
    static platform::Ref<GXTwirl> actionWithPosition(CGPoint pos, int twirls, float amplitude,
                                                     gxGridSize grid, gxTime d);
    [[nodiscard]] bool initWithPosition(CGPoint pos, int twirls, float amplitude, gxGridSize grid, gxTime d);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void update(float t) override;

    [[nodiscard]] CGPoint position() const { return position_; }
    void setPosition(CGPoint pos);

private:
    // The pivot of the rotation; how far a point turns depends on its distance from the middle of
    // the grid.
    CGPoint position_{};
    CGPoint positionInPixels_{};
    int twirls_ = 0;
};

// Has no parameters beyond size and duration, so the inherited actionWithSize() and makeSame() are
// enough to create and copy it.
class GXPageTurn3D : public GXGridActionKind<GXPageTurn3D, GXGrid3DAction>
{
public:
    void update(float t) override;
};
