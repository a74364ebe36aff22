#pragma once
// Shared pieces of the engine tests: a fixture that starts and ends with fresh engine singletons,
// and a headless GL view for the tests that draw.

#include "engine/EAGLView.h"
#include "engine/GXDirector.h"
#include "engine/GXScheduler.h"
#include "engine/gxMacros.h"

#include "platform/gl/GLContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace enginetest
{

// Ends the shared director and drops the scheduler, so that every test starts from nothing.
inline void resetEngine()
{
    GXDirector::purgeSharedDirector();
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

#define ENGINE_REQUIRE_GL()                                                                                \
    do                                                                                                     \
    {                                                                                                      \
        if (!platform::gl::isAvailable())                                                                  \
            GTEST_SKIP() << "no OpenGL ES 1.1 context can be made here";                                   \
    } while (0)

} // namespace enginetest
