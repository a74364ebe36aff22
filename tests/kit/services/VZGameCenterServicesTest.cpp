// The facade's Game Center hooks reach the bridge: the login of a player who declined the kit, with
// Game Center in use, makes the bridge, which signs the player in; the kit's shutdown releases it.

#include "../core/KitTestSupport.h"

#include "kit/core/VadoZidorNames.h"
#include "kit/gamecenter/VZGameCenterServices.h"
#include "kit/gamecenter/VadoZidorGameCenter.h"

#include "platform/gameservices/GameServices.h"
#include "tests/support/RunLoopWait.h"

#include <gtest/gtest.h>

namespace
{

class GameCenterServicesTest : public kittest::KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        platform::GameServices::shared().reset();
        platform::GameServices::shared().setSignedInPlayer("G:7", "Ada");
        VadoZidor::setSubsystems({std::make_shared<vz::GameCenterServices>(), m_recorder});
    }
    void TearDown() override
    {
        VadoZidorGameCenter::releaseGameCenter();
        platform::GameServices::shared().reset();
        KitTest::TearDown();
    }
};

TEST_F(GameCenterServicesTest, TheFacadeMakesAndReleasesTheBridge)
{
    struct Case
    {
        const char* what;
        bool enabled;
        bool bridge;
    } cases[] = {{"Game Center enabled", true, true}, {"not enabled", false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        initializeKit({{std::string(VadoZidorSettingGameCenterEnabled), c.enabled}});
        ASSERT_EQ(VadoZidor::isUsingGameCenter(), c.enabled);
        VadoZidor::setUserDeniedDedir();
        VadoZidor::doBootstrapAsUserId(std::string("7"), VZDelegate(), VZDelegate());
        EXPECT_EQ(static_cast<bool>(VadoZidorGameCenter::sharedGameCenter()), c.bridge);
        if (c.bridge)
        {
            EXPECT_TRUE(bdtest::runUntil([] { return VadoZidorGameCenter::isLoggedIntoGameCenter(); }, 10));
        }
        VadoZidor::shutdown();
        EXPECT_FALSE(VadoZidorGameCenter::sharedGameCenter());
        EXPECT_FALSE(VadoZidorGameCenter::isLoggedIntoGameCenter());
    }
}

} // namespace
