#pragma once
// The kit screens' tests: the kit bundle is the committed art folder, and the facade's answers
// are the test's own (large screen or not).

#include "kit/kernel/VZHostFacts.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/ui/VZUIContext.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace kituitest
{

class KitScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vz::HostFacts facts;
        facts.bundlePath = bdtest::sourceDir() + "/assets";
        facts.kitBundlePath = bdtest::sourceDir() + "/assets/VZResources_Universal.bundle";
        vz::setHostFacts(facts);
        VZImageCache::initializeCache();
        setLargeScreen(false);
    }
    void TearDown() override
    {
        VZImageCache::shutdownCache();
        vz::setHostFacts({});
        vz::ui::setFacadeAnswers({});
    }
    void setLargeScreen(bool large)
    {
        vz::ui::FacadeAnswers a;
        a.isLargeScreen = [large] { return large; };
        a.isInLandscapeMode = [large] { return large; };
        vz::ui::setFacadeAnswers(a);
    }
};

} // namespace kituitest
