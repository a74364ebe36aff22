/*
 * Builds a node that fills the window and pivots about its centre.
 */
#include "engine/core/GXScene.h"

#include "engine/core/GXDirector.h"

platform::Ref<GXScene> GXScene::node()
{
    auto s = platform::make<GXScene>();
    return s->init() ? s : nullptr;
}

bool GXScene::init()
{
    if (!GXNode::init())
        return false;
    setIsRelativeAnchorPoint(false);
    // Set directly because setContentSize then derives the anchor's pixel value from it.
    anchorPoint_ = {0.5f, 0.5f};
    setContentSize(GXDirector::sharedDirector()->winSize());
    return true;
}
