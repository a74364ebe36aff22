// The high-score page opened by name for one leaderboard (as the facade's high-score entry opens
// it): it shows the board the offline store holds under that id.

#include "kit/pages/VZKitPages.h"
#include "kit/pages/compete/VZHighScorePages.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZDashboardClasses.h"
#include "tests/kit/services/OfflineTestSupport.h"

#include <gtest/gtest.h>

namespace
{

class HighScoreById : public offlinetest::OfflineStoreTest
{
protected:
    void SetUp() override
    {
        OfflineStoreTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        startStore();
        vz::ui::registerDashboardClasses();
        vz::pages::registerKitPages();
        VZControllerLoader::setClassNamePrefix("VZ");
    }
};

TEST_F(HighScoreById, ThePageShowsTheStoresBoardOfThatId)
{
    define({{"9001"}});
    auto page = platform::ref_cast<VZHighScoreController>(
        VZControllerLoader::loadWithParamsDictionary("HighScore", {{"leaderboardId", "9001"}}, nullptr));
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->leaderboard) << "the board the page is about";
    EXPECT_EQ(page->leaderboard->leaderboardId(), "9001");
    EXPECT_EQ(page->leaderboard->name(), "Board 9001");
    auto unknown = platform::ref_cast<VZHighScoreController>(
        VZControllerLoader::loadWithParamsDictionary("HighScore", {{"leaderboardId", "404"}}, nullptr));
    ASSERT_TRUE(unknown);
    EXPECT_FALSE(unknown->leaderboard);
}

} // namespace
