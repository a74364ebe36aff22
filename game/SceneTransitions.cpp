/*
 * Maps transition names to functions that wrap a scene in the matching transition. One table
 * serves the list of names, the name check and the wrapping, so a new entry there reaches all
 * three. changeScene is the step that hands the wrapped scene to the director.
 */
#include "game/SceneTransitions.h"

#include "engine/core/GXDirector.h"
#include "engine/effects/GXTransition.h"
#include "engine/effects/GXTransitionEffects.h"

#include "platform/foundation/Log.h"

#include <functional>
#include <utility>

namespace host
{
namespace
{

using Maker = std::function<platform::Ref<GXScene>(gxTime, GXScene*)>;

// Fits each transition that needs only a duration and a scene; the page turn takes one more
// argument and has its own lambda in the table.
template <class T> Maker plain()
{
    return [](gxTime d, GXScene* s) { return platform::Ref<GXScene>(T::transitionWithDuration(d, s)); };
}

const std::vector<std::pair<std::string, Maker>>& kinds()
{
    // Built on the first call and kept, so the reference stays valid. The order here is the order
    // transitionNames gives.
    static const std::vector<std::pair<std::string, Maker>> list = {
        {"fade", plain<GXTransitionFade>()},
        {"crossfade", plain<GXTransitionCrossFade>()},
        {"rotozoom", plain<GXTransitionRotoZoom>()},
        {"jumpzoom", plain<GXTransitionJumpZoom>()},
        {"movein", plain<GXTransitionMoveInL>()},
        {"slidein", plain<GXTransitionSlideInR>()},
        {"shrinkgrow", plain<GXTransitionShrinkGrow>()},
        {"flipx", plain<GXTransitionFlipX>()},
        {"flipy", plain<GXTransitionFlipY>()},
        {"flipangular", plain<GXTransitionFlipAngular>()},
        {"zoomflipx", plain<GXTransitionZoomFlipX>()},
        {"zoomflipy", plain<GXTransitionZoomFlipY>()},
        {"zoomflipangular", plain<GXTransitionZoomFlipAngular>()},
        {"turnofftiles", plain<GXTransitionTurnOffTiles>()},
        {"splitcols", plain<GXTransitionSplitCols>()},
        {"splitrows", plain<GXTransitionSplitRows>()},
        {"fadetr", plain<GXTransitionFadeTR>()},
        {"fadebl", plain<GXTransitionFadeBL>()},
        {"fadeup", plain<GXTransitionFadeUp>()},
        {"fadedown", plain<GXTransitionFadeDown>()},
        {"pageturn", [](gxTime d, GXScene* s)
         { return platform::Ref<GXScene>(GXTransitionPageTurn::transitionWithDuration(d, s, false)); }},
        {"radialccw", plain<GXTransitionRadialCCW>()},
        {"radialcw", plain<GXTransitionRadialCW>()},
    };
    return list;
}

} // namespace

const std::vector<std::string>& transitionNames()
{
    static const std::vector<std::string> names = []
    {
        std::vector<std::string> n;
        for (const auto& k : kinds())
            n.push_back(k.first);
        return n;
    }();
    return names;
}

// The match is exact: "fade" is found, while "Fade" and the empty name are not.
bool isTransitionName(const std::string& name)
{
    for (const auto& k : kinds())
        if (k.first == name)
            return true;
    return false;
}

platform::Ref<GXScene> withTransition(const std::string& name, gxTime duration, GXScene* scene)
{
    // A maker that returns null does not end the search; the loop runs out and the bare scene is
    // returned below.
    for (const auto& k : kinds())
        if (k.first == name)
            if (platform::Ref<GXScene> t = k.second(duration, scene))
                return t;
    return platform::Ref<GXScene>(scene);
}

void changeScene(const std::string& transition, GXScene* scene)
{
    // A scene that could not be made leaves the running one in place.
    if (!scene)
        return;
    if (!transition.empty())
        platform::logf("brinedash: transition %s", transition.c_str());
    // Holds the wrapped scene until the director has been given it.
    platform::Ref<GXScene> next = withTransition(transition, kSceneChangeSeconds, scene);
    GXDirector::sharedDirector()->replaceScene(next.get());
}

} // namespace host
