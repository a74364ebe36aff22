#pragma once
// Scene transitions: a scene that the director runs in place of the running scene while the screen
// changes from the outgoing scene to the incoming one. It holds and draws both scenes, runs actions
// on them for its duration, and at the end asks the director to replace it with the incoming scene.
// Touch dispatch is off while a transition runs: from its onEnter until it hands over, and every
// way out (hand-over, exit, destruction) switches it back on.

#include "engine/core/GXActionInterval.h"
#include "engine/core/GXScene.h"

class GXTransitionScene;

// Kinds that adopt it wrap their main action through it before running it.
class GXTransitionEaseScene
{
public:
    virtual ~GXTransitionEaseScene() = default;
    [[nodiscard]] virtual platform::Ref<GXActionInterval>
    easeActionWithAction(const platform::Ref<GXActionInterval>& action) = 0;
};

class GXTransitionScene : public GXScene, public gx::SceneHandOver
{
public:
    static platform::Ref<GXTransitionScene> transitionWithDuration(gxTime d, GXScene* scene);
    ~GXTransitionScene() override;

    // Refused without an incoming scene, or when the incoming scene is the running one.
    [[nodiscard]] virtual bool initWithDuration(gxTime d, GXScene* scene);
    virtual void sceneOrder() { inSceneOnTop_ = true; }

    void draw() override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;

    void hideOutShowIn();
    void finish();
    void setNewScene(gxTime dt);

    [[nodiscard]] GXScene* inScene() const { return inScene_.get(); }
    [[nodiscard]] GXScene* outScene() const { return outScene_.get(); }
    [[nodiscard]] gxTime duration() const { return duration_; }
    [[nodiscard]] bool isInSceneOnTop() const { return inSceneOnTop_; }

protected:
    // Switches dispatch off or on and remembers which, so that a way out restores it only once.
    void setTouchesOff(bool off);

    platform::Ref<GXScene> inScene_;
    platform::Ref<GXScene> outScene_;
    gxTime duration_ = 0.f;
    bool inSceneOnTop_ = true;
    bool sendCleanupToScene_ = false;

private:
    bool touchesOff_ = false;
};

// Factory of a kind: an instance of Self made with the base initialiser.
template <class Self, class Base> class GXTransitionKind : public Base
{
public:
    static platform::Ref<Self> transitionWithDuration(gxTime d, GXScene* scene)
    {
        auto t = platform::make<Self>();
        return t->initWithDuration(d, scene) ? t : nullptr;
    }
    using Base::initWithDuration;
};

class GXTransitionSceneOriented : public GXTransitionScene
{
public:
    enum Orientation : int
    {
        kOrientationLeftOver = 0,
        kOrientationRightOver = 1,
        kOrientationUpOver = 0,
        kOrientationDownOver = 1,
    };
    using GXTransitionScene::initWithDuration;
    [[nodiscard]] bool initWithDuration(gxTime d, GXScene* scene, int orientation);
    [[nodiscard]] int orientation() const { return orientation_; }

protected:
    int orientation_ = 0;
};

class GXTransitionRotoZoom : public GXTransitionKind<GXTransitionRotoZoom, GXTransitionScene>
{
public:
    void onEnter() override;
};

class GXTransitionJumpZoom : public GXTransitionKind<GXTransitionJumpZoom, GXTransitionScene>
{
public:
    void onEnter() override;
};

class GXTransitionMoveInL : public GXTransitionScene, public GXTransitionEaseScene
{
public:
    static platform::Ref<GXTransitionMoveInL> transitionWithDuration(gxTime d, GXScene* scene);
    void onEnter() override;
    virtual void initScenes();
    [[nodiscard]] virtual platform::Ref<GXActionInterval> action();
    [[nodiscard]] platform::Ref<GXActionInterval>
    easeActionWithAction(const platform::Ref<GXActionInterval>& action) override;
};
class GXTransitionMoveInR : public GXTransitionKind<GXTransitionMoveInR, GXTransitionMoveInL>
{
public:
    void initScenes() override;
};
class GXTransitionMoveInT : public GXTransitionKind<GXTransitionMoveInT, GXTransitionMoveInL>
{
public:
    void initScenes() override;
};
class GXTransitionMoveInB : public GXTransitionKind<GXTransitionMoveInB, GXTransitionMoveInL>
{
public:
    void initScenes() override;
};

class GXTransitionSlideInL : public GXTransitionScene, public GXTransitionEaseScene
{
public:
    static platform::Ref<GXTransitionSlideInL> transitionWithDuration(gxTime d, GXScene* scene);
    void sceneOrder() override { inSceneOnTop_ = false; }
    void onEnter() override;
    virtual void initScenes();
    [[nodiscard]] virtual platform::Ref<GXActionInterval> action();
    [[nodiscard]] platform::Ref<GXActionInterval>
    easeActionWithAction(const platform::Ref<GXActionInterval>& action) override;
};
class GXTransitionSlideInR : public GXTransitionKind<GXTransitionSlideInR, GXTransitionSlideInL>
{
public:
    void sceneOrder() override { inSceneOnTop_ = true; }
    void initScenes() override;
    [[nodiscard]] platform::Ref<GXActionInterval> action() override;
};
class GXTransitionSlideInT : public GXTransitionKind<GXTransitionSlideInT, GXTransitionSlideInL>
{
public:
    void sceneOrder() override { inSceneOnTop_ = false; }
    void initScenes() override;
    [[nodiscard]] platform::Ref<GXActionInterval> action() override;
};
class GXTransitionSlideInB : public GXTransitionKind<GXTransitionSlideInB, GXTransitionSlideInL>
{
public:
    void sceneOrder() override { inSceneOnTop_ = true; }
    void initScenes() override;
    [[nodiscard]] platform::Ref<GXActionInterval> action() override;
};

class GXTransitionShrinkGrow : public GXTransitionKind<GXTransitionShrinkGrow, GXTransitionScene>,
                               public GXTransitionEaseScene
{
public:
    void onEnter() override;
    [[nodiscard]] platform::Ref<GXActionInterval>
    easeActionWithAction(const platform::Ref<GXActionInterval>& action) override;
};

// The flip kinds share one recipe; the angles come from the kind and the orientation.
class GXTransitionFlipBase : public GXTransitionSceneOriented
{
public:
    void onEnter() override;

protected:
    struct Angles
    {
        float inAngleZ, inDeltaZ, outDeltaZ, inAngleX, outAngleX;
    };
    [[nodiscard]] virtual Angles angles() const = 0;
    // The zoom-flip kinds scale while they turn.
    [[nodiscard]] virtual bool zooms() const { return false; }
};
#define GX_FLIP_KIND(Name, Zoom)                                                                             \
    class Name : public GXTransitionFlipBase                                                                 \
    {                                                                                                        \
    public:                                                                                                  \
        static platform::Ref<Name> transitionWithDuration(gxTime d, GXScene* scene, int orientation)         \
        {                                                                                                    \
            auto t = platform::make<Name>();                                                                 \
            return t->initWithDuration(d, scene, orientation) ? t : nullptr;                                 \
        }                                                                                                    \
        static platform::Ref<Name> transitionWithDuration(gxTime d, GXScene* scene)                          \
        {                                                                                                    \
            return transitionWithDuration(d, scene, 0);                                                      \
        }                                                                                                    \
                                                                                                             \
    protected:                                                                                               \
        [[nodiscard]] Angles angles() const override;                                                        \
        [[nodiscard]] bool zooms() const override { return Zoom; }                                           \
    };

GX_FLIP_KIND(GXTransitionFlipX, false)
GX_FLIP_KIND(GXTransitionFlipY, false)
GX_FLIP_KIND(GXTransitionFlipAngular, false)
GX_FLIP_KIND(GXTransitionZoomFlipX, true)
GX_FLIP_KIND(GXTransitionZoomFlipY, true)
GX_FLIP_KIND(GXTransitionZoomFlipAngular, true)
#undef GX_FLIP_KIND

inline constexpr int kGXSceneFadeTag = static_cast<int>(0xFADEFADE);

// Fades to a colour, switches the scenes, and fades back.
class GXTransitionFade : public GXTransitionScene
{
public:
    static platform::Ref<GXTransitionFade> transitionWithDuration(gxTime d, GXScene* scene);
    static platform::Ref<GXTransitionFade> transitionWithDuration(gxTime d, GXScene* scene, gxColor3B color);
    // Through black.
    [[nodiscard]] bool initWithDuration(gxTime d, GXScene* scene) override;
    [[nodiscard]] bool initWithDuration(gxTime d, GXScene* scene, gxColor3B color);
    void onEnter() override;
    void onExit() override;
    [[nodiscard]] gxColor4B color() const { return color_; }

protected:
    gxColor4B color_{0, 0, 0, 0};
};
