#pragma once
// The root of a screen: a node covering the window, anchored at its centre.

#include "engine/core/GXNode.h"

namespace gx
{
// A scene that hands over to another scene itself (a transition) also derives from this: the
// director then leaves the exit of the outgoing scene and the entry of the incoming one to it.
class SceneHandOver
{
public:
    virtual ~SceneHandOver() = default;
};
} // namespace gx

class GXScene : public GXNode
{
public:
    static platform::Ref<GXScene> node();
    // Covers the window (the director's winSize), anchored at its centre, positioned by its corner.
    bool init() override;
};
