#pragma once
// Shared pieces of the engine tests: a fixture that starts and ends with fresh engine singletons,
// a headless GL view for the tests that draw, and the frame it presents.

#include "engine/base/GXScheduler.h"
#include "engine/base/gxMacros.h"
#include "engine/core/EAGLView.h"
#include "engine/core/GXActionManager.h"
#include "engine/core/GXDirector.h"
#include "engine/core/GXScene.h"

#include "platform/gl/Frame.h"
#include "platform/gl/GLContext.h"
#include "tests/support/Require.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace enginetest
{

// Ends the shared director and drops the scheduler, so that every test starts from nothing.
inline void resetEngine()
{
    GXDirector::purgeSharedDirector();
    // The shared action manager runs on the shared scheduler: one kept past the scheduler's purge
    // would never be stepped by the next test's scheduler.
    GXActionManager::purgeSharedManager();
    GXScheduler::purgeSharedScheduler();
    __gxContentScaleFactor = 1.f;
}

class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override { resetEngine(); }
    void TearDown() override { resetEngine(); }
};

// A headless view of the given size in points, attached to the shared director and laid out.
inline platform::Ref<EAGLView> attachHeadlessView(float width = 320, float height = 480,
                                                  const std::string& format = platform::kEAGLColorFormatRGBA8)
{
    auto view = EAGLView::viewWithFrame(CGRectMake(0, 0, width, height), format);
    if (!view)
        return nullptr;
    GXDirector::sharedDirector()->setOpenGLView(view.get());
    view->layoutSubviews();
    return view;
}

// Runs the scene on the shared director, draws it once and answers the frame the view presented.
inline platform::RGBAFrame drawnFrame(EAGLView* view, GXScene* scene)
{
    GXDirector::sharedDirector()->runWithScene(scene);
    GXDirector::sharedDirector()->drawScene();
    return view->layer()->lastPresentedFrame();
}

// Pixel (x, y) with y counted from the bottom, as GL counts; transparent black outside the frame.
inline gxColor4B pixelAt(const platform::RGBAFrame& f, int x, int y)
{
    const std::uint8_t* p = f.pixel(x, f.height - 1 - y);
    return p ? gxColor4B{p[0], p[1], p[2], p[3]} : gxColor4B{0, 0, 0, 0};
}

} // namespace enginetest
