#pragma once
// The transitions drawn through grid effects, render textures and a progress timer: cross-fade,
// tiles turning off or fading out, split rows and columns, the page turn and the radial wipe.

#include "engine/effects/GXActionGrid.h"
#include "engine/effects/GXTransition.h"

class GXTransitionCrossFade : public GXTransitionKind<GXTransitionCrossFade, GXTransitionScene>
{
public:
    // The scenes show only as the pictures taken when it starts (or, where no pictures can be
    // taken, as themselves, switched at half time).
    void draw() override;
    void onEnter() override;
    void onExit() override;

private:
    bool drawScenes_ = false;
};

// The outgoing scene, drawn over the incoming one, loses its tiles in a seeded order.
class GXTransitionTurnOffTiles : public GXTransitionKind<GXTransitionTurnOffTiles, GXTransitionScene>,
                                 public GXTransitionEaseScene
{
public:
    void sceneOrder() override { inSceneOnTop_ = false; }
    void onEnter() override;
    [[nodiscard]] platform::Ref<GXActionInterval>
    easeActionWithAction(const platform::Ref<GXActionInterval>& action) override
    {
        return action;
    }
};

// The whole transition splits in three columns (or rows), swaps the scenes and closes again.
class GXTransitionSplitCols : public GXTransitionScene, public GXTransitionEaseScene
{
public:
    static platform::Ref<GXTransitionSplitCols> transitionWithDuration(gxTime d, GXScene* scene);
    void onEnter() override;
    [[nodiscard]] virtual platform::Ref<GXActionInterval> action();
    [[nodiscard]] platform::Ref<GXActionInterval>
    easeActionWithAction(const platform::Ref<GXActionInterval>& action) override;
};
class GXTransitionSplitRows : public GXTransitionKind<GXTransitionSplitRows, GXTransitionSplitCols>
{
public:
    [[nodiscard]] platform::Ref<GXActionInterval> action() override;
};

// The outgoing scene's tiles vanish from one corner or edge.
class GXTransitionFadeTR : public GXTransitionScene, public GXTransitionEaseScene
{
public:
    static platform::Ref<GXTransitionFadeTR> transitionWithDuration(gxTime d, GXScene* scene);
    void sceneOrder() override { inSceneOnTop_ = false; }
    void onEnter() override;
    [[nodiscard]] virtual platform::Ref<GXActionInterval> actionWithSize(gxGridSize size);
    [[nodiscard]] platform::Ref<GXActionInterval>
    easeActionWithAction(const platform::Ref<GXActionInterval>& action) override
    {
        return action;
    }
};
class GXTransitionFadeBL : public GXTransitionKind<GXTransitionFadeBL, GXTransitionFadeTR>
{
public:
    [[nodiscard]] platform::Ref<GXActionInterval> actionWithSize(gxGridSize size) override;
};
class GXTransitionFadeUp : public GXTransitionKind<GXTransitionFadeUp, GXTransitionFadeTR>
{
public:
    [[nodiscard]] platform::Ref<GXActionInterval> actionWithSize(gxGridSize size) override;
};
class GXTransitionFadeDown : public GXTransitionKind<GXTransitionFadeDown, GXTransitionFadeTR>
{
public:
    [[nodiscard]] platform::Ref<GXActionInterval> actionWithSize(gxGridSize size) override;
};

// Curls the outgoing page away, or (backwards) the incoming page back in.
class GXTransitionPageTurn : public GXTransitionScene
{
public:
    static platform::Ref<GXTransitionPageTurn> transitionWithDuration(gxTime d, GXScene* scene,
                                                                      bool backwards);
    using GXTransitionScene::initWithDuration;
    [[nodiscard]] bool initWithDuration(gxTime d, GXScene* scene, bool backwards);
    void sceneOrder() override { inSceneOnTop_ = back_; }
    void onEnter() override;
    [[nodiscard]] platform::Ref<GXActionInterval> actionWithSize(gxGridSize size);

private:
    bool back_ = false;
};

inline constexpr int kGXSceneRadial = 0xC001;

// A picture of the outgoing scene shrinks by a clock-hand sweep over the live incoming scene.
class GXTransitionRadialCCW : public GXTransitionScene
{
public:
    static platform::Ref<GXTransitionRadialCCW> transitionWithDuration(gxTime d, GXScene* scene);
    void sceneOrder() override { inSceneOnTop_ = false; }
    void onEnter() override;
    void onExit() override;
    [[nodiscard]] virtual int radialType() const { return 0; }
};
class GXTransitionRadialCW : public GXTransitionKind<GXTransitionRadialCW, GXTransitionRadialCCW>
{
public:
    [[nodiscard]] int radialType() const override { return 1; }
};
