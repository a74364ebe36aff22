#include "DashboardTestSupport.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VZTableSectionDescription.h"
#include "kit/core/VZUser.h"
#include "kit/core/VadoZidorNames.h"
#include "kit/kernel/VZClass.h"
#include "kit/pages/common/VZFullScreenImportFriendsMessage.h"
#include "kit/pages/dashboard/VZGameProfileController.h"
#include "kit/pages/dashboard/VZWhosPlayingController.h"
#include "kit/services/VZFriendsService.h"
#include "kit/services/VZUsersCredentialService.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "kit/ui/VZViewHelper.h"
#include "platform/ui/Label.h"

using platform::Ref;

namespace
{

using dashtest::DashboardTest;

class WhosPlaying : public DashboardTest
{
};

// The page as it is, but with nothing to download.
class WhosPlayingOffline : public VZWhosPlayingController
{
public:
    bool autoLoadData() override { return false; }
};

TEST_F(WhosPlaying, ARowShowsPresenceTheGameLineAndBothScores)
{
    struct Case
    {
        bool online;
        const char* line;
    };
    for (const Case c : {Case{true, "Playing Reef Run"}, Case{false, "Last played Reef Run"}})
    {
        SCOPED_TRACE(c.line);
        auto user = platform::make<VZUser>();
        user->setResourceId("5");
        user->setName("Bea");
        user->setOnline(c.online);
        user->setLastPlayedGameName("Reef Run");
        user->setGamerScore(1200);
        auto player = platform::make<VZGamePlayer>();
        player->setUser(user);
        player->setApplicationGamerscoreText("340");
        auto cell = platform::make<VZWhosPlayingCell>();
        cell->initVZTableCellHelper("WhosPlaying");
        cell->onResourceChanged(player);
        EXPECT_EQ(cell->nameLabel->text(), "Bea");
        EXPECT_EQ(cell->onlineLabel->isHidden(), !c.online);
        EXPECT_EQ(cell->lastPlayedGameLabel->text(), c.line);
        EXPECT_EQ(cell->appGamerScoreLabel->text(), "340");
        EXPECT_EQ(cell->gamerScoreLabel->text(), "1200");
        // The player's own points wear the points mark, beside them on their line.
        ASSERT_TRUE(cell->gamerScoreIconView);
        EXPECT_TRUE(cell->gamerScoreIconView->image());
        const platform::Rect points = cell->gamerScoreLabel->frame(),
                             mark = cell->gamerScoreIconView->frame();
        EXPECT_LE(points.origin.x + points.size.width, mark.origin.x);
        EXPECT_LT(mark.origin.y, points.origin.y + points.size.height);
    }
}

TEST_F(WhosPlaying, EachSectionHasItsHeaderWithItsTitle)
{
    VZControllerLoader::setAssetFileSuffix("Of");
    auto page = platform::make<VZWhosPlayingController>();
    VZTableControllerHelper::SectionList sections;
    for (const char* title : {"Online Now", "Friends"})
        sections.push_back(
            VZTableSectionDescription::sectionWithTitle(title, VZPaginatedSeries::paginatedSeries()));
    page->setSections(sections);
    for (std::size_t i = 0; i < 2; ++i)
    {
        Ref<platform::View> header = page->createPlainTableSectionHeader(i);
        ASSERT_TRUE(header) << i;
        auto* title = dynamic_cast<platform::Label*>(VZViewHelper::findViewByTag(header.get(), 1));
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), sections[i]->title);
        EXPECT_GT(header->frame().size.height, 0);
    }
    EXPECT_FALSE(page->createPlainTableSectionHeader(2)) << "none past the last section";
    VZControllerLoader::setAssetFileSuffix("");
}

TEST_F(WhosPlaying, TheGameProfileOpensItWithTheGamesDataAndItFollowsPresenceWhileShown)
{
    makeWindow();
    auto profile = platform::make<VZGameProfileController>();
    auto info = platform::make<VZGameProfilePageInfo>();
    info->setResourceId("812");
    info->name = "Reef Run";
    info->iconUrl = "http://127.0.0.1:9/icon.png";
    profile->setGameProfileInfo(info);
    auto nav = VZFramedNavigationController::controllerWithRootViewController(profile);
    window->addSubview(nav->view());
    profile->pressedWhosPlaying();
    driver->advance(1);
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    auto* page = dynamic_cast<VZWhosPlayingController*>(nav->viewControllers().back().get());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->applicationId, "812");
    EXPECT_EQ(page->applicationName, "Reef Run");
    EXPECT_EQ(page->applicationIconUrl, "http://127.0.0.1:9/icon.png");
    EXPECT_EQ(page->getNoDataFoundMessage(),
              "None of your friends have played this game.  Why don't you tell them about it?");
    EXPECT_TRUE(page->observingPresence());
    page->viewWillDisappear(false);
    EXPECT_FALSE(page->observingPresence());
    nav->view()->removeFromSuperview();
}

TEST_F(WhosPlaying, NoFriendPlayingShowsTheImportMessageWhenThePlayerHasANetworkToImportFrom)
{
    makeWindow();
    const std::string importMessage = vz::pages::importFriendsMessage(
        {"Facebook"},
        std::string("None of your friends have played this game.  Why don't you tell them about it?"));
    for (bool withCredential : {true, false})
    {
        SCOPED_TRACE(withCredential ? "a network to import from" : "none");
        auto page = platform::make<WhosPlayingOffline>();
        auto nav = VZFramedNavigationController::controllerWithRootViewController(page);
        window->addSubview(nav->view());
        driver->advance(1);
        // The reply: nobody, and the player's credentials that could import friends.
        auto reply = VZPaginatedSeries::paginatedSeries();
        if (withCredential)
        {
            auto credential = platform::make<VZUsersCredential>();
            credential->setCredentialType("snclient");
            reply->setTableMetaDataObjects(VZObjectList{credential});
        }
        page->_onDataLoadedWrapperIsIncremental(reply, false);
        auto message =
            platform::ref_cast<VZFullScreenImportFriendsMessage>(page->getNoDataFoundViewController());
        EXPECT_EQ(message != nullptr, withCredential)
            << "the import message only with a network to import from";
        if (message)
        {
            EXPECT_EQ(message->owner, page.get());
            EXPECT_EQ(message->messageLabel()->text(), importMessage);
        }
        nav->view()->removeFromSuperview();
    }
}

// Import Friends opens the importer on the navigation of the list the message stands in for, or,
// for a message opened as a page of its own (by name), on its own navigation.
TEST_F(WhosPlaying, ImportFriendsOpensTheImporterOnTheListsNavigationOrTheMessagesOwn)
{
    vz::ClassRegistry::shared().define<VZViewController>("VZImportFriendsController"); // another area's page
    makeWindow();
    for (bool owned : {true, false})
    {
        SCOPED_TRACE(owned ? "for a list" : "a page of its own");
        auto list = platform::make<WhosPlayingOffline>();
        auto nav = VZFramedNavigationController::controllerWithRootViewController(list);
        window->addSubview(nav->view());
        driver->advance(1);
        auto message = platform::make<VZFullScreenImportFriendsMessage>();
        if (owned)
            message->owner = list.get();
        else
            nav->pushViewController(message, false);
        const std::size_t depth = nav->viewControllers().size();
        message->onImportFriendsPressed();
        driver->advance(1);
        ASSERT_EQ(nav->viewControllers().size(), depth + 1) << "the importer pushed";
        EXPECT_NE(nav->viewControllers().back().get(), message.get());
        EXPECT_NE(nav->viewControllers().back().get(), list.get());
        nav->view()->removeFromSuperview();
    }
}

} // namespace
