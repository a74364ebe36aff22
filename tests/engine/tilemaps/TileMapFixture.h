#pragma once
// The map tests' fixture: the map files that make_tmx_fixtures.py writes, made once per suite into
// a fresh folder, and a headless view with its GL context current and an empty texture cache. A
// suite that needs more programs names them to the constructor; without GL, python3 or one of
// them, SetUp returns early and the test does not run.

#include "EngineTestSupport.h"

#include "engine/core/GXTextureCache.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/Require.h"
#include "tests/support/TempDir.h"

#include <memory>
#include <string>
#include <vector>

namespace tilemaptest
{

class TileMapFixture : public enginetest::EngineTest
{
protected:
    explicit TileMapFixture(std::vector<std::string> tools = {}) : tools_(std::move(tools)) {}

    static void SetUpTestSuite()
    {
        dir_ = std::make_unique<bdtest::TempDir>();
        bdtest::ChildProcess run({"/usr/bin/python3",
                                  bdtest::sourceDir() + "/tests/engine/tilemaps/make_tmx_fixtures.py",
                                  dir_->path()},
                                 bdtest::ChildProcess::Output::Inherit);
        made_ = run.wait() == 0;
    }
    static void TearDownTestSuite() { dir_.reset(); }
    void SetUp() override
    {
        enginetest::EngineTest::SetUp();
        if (!bdtest::requireGL() || !bdtest::requireTool("/usr/bin/python3"))
            return;
        for (const std::string& tool : tools_)
            if (!bdtest::requireTool(tool))
                return;
        ASSERT_TRUE(made_);
        view_ = enginetest::attachHeadlessView(320, 480);
        ASSERT_TRUE(view_);
        ASSERT_TRUE(platform::GLContext::setCurrentContext(view_->context()));
        GXTextureCache::purgeSharedTextureCache();
    }
    void TearDown() override
    {
        GXTextureCache::purgeSharedTextureCache();
        view_ = nullptr;
        enginetest::EngineTest::TearDown();
    }
    static std::string file(const std::string& name) { return dir_->file(name); }

    platform::Ref<EAGLView> view_;
    static inline std::unique_ptr<bdtest::TempDir> dir_;
    static inline bool made_ = false;

private:
    std::vector<std::string> tools_;
};

} // namespace tilemaptest
