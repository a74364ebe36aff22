/*
 * Gives particle tests two layers of setup. Once per suite, a script writes the particle files
 * into a temporary directory and its success is recorded. Before each test, a headless view's GL
 * context is made current, the main bundle is pointed at the assets and the shared texture cache
 * is emptied; teardown puts the bundle path back. Derived tests get the path of a written file
 * from fixture().
 */
#pragma once
// Particle tests: a headless view of 480 x 320 points, the host's assets as the bundle (for
// "fire.png"), and the particle files that make_particle_fixtures.py writes with plistlib.

#include "EngineTestSupport.h"

#include "engine/core/GXTextureCache.h"

#include "platform/foundation/Bundle.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/Require.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace particletest
{

class ParticleTest : public enginetest::EngineTest
{
protected:
    static void SetUpTestSuite()
    {
        fixtures_ = std::make_unique<bdtest::TempDir>();
        bdtest::ChildProcess run({"/usr/bin/python3",
                                  bdtest::sourceDir() + "/tests/engine/particles/make_particle_fixtures.py",
                                  fixtures_->path()},
                                 bdtest::ChildProcess::Output::Inherit);
        fixturesMade_ = run.wait() == 0;
    }
    static void TearDownTestSuite() { fixtures_.reset(); }

    void SetUp() override
    {
        enginetest::EngineTest::SetUp();
        if (!bdtest::requireGL() || !bdtest::requireTool("/usr/bin/python3"))
            return;
        // Judged only after requireTool, so a machine without python3 leaves by the return above
        // instead of failing on the script.
        ASSERT_TRUE(fixturesMade_) << "the fixture script failed";
        view_ = enginetest::attachHeadlessView(480, 320);
        ASSERT_TRUE(view_);
        ASSERT_TRUE(platform::GLContext::setCurrentContext(view_->context()));
        previousBundle_ = platform::Bundle::mainBundle()->bundlePath();
        platform::Bundle::setMainBundlePath(bdtest::sourceDir() + "/assets");
        GXTextureCache::purgeSharedTextureCache();
    }
    void TearDown() override
    {
        // Purged while view_ is still held, because deleting GL textures needs a live context.
        GXTextureCache::purgeSharedTextureCache();
        // Empty when SetUp left before saving the path; then there is nothing to restore.
        if (!previousBundle_.empty())
            platform::Bundle::setMainBundlePath(previousBundle_);
        view_ = nullptr;
        enginetest::EngineTest::TearDown();
    }
    static std::string fixture(const std::string& name) { return fixtures_->file(name); }

    platform::Ref<EAGLView> view_;
    std::string previousBundle_;
    static inline std::unique_ptr<bdtest::TempDir> fixtures_;
    static inline bool fixturesMade_ = false;
};

} // namespace particletest
