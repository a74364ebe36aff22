/*
 * Drives the friends list, the friend import page and the user search page against canned service
 * replies, and checks page state, logged requests and pushed pages. The fixture starts the
 * services these pages call, registers test classes under the login and message page names, and
 * records opened profiles instead of showing them. A page test loads its page by name, shows it in
 * a navigation controller, then polls with waitUntil, because rows, requests and pushes arrive
 * some time after the call that causes them. A test swaps in its own reply before the step that
 * should consume it, and takes request counts as a baseline before that step.
 */
#include "SocialListsSupport.h"

#include "kit/pages/common/VZProfileLink.h"
#include "kit/pages/social/VZFriendsPages.h"
#include "kit/services/VZFriendsService.h"
#include "kit/services/VZUserService.h"
#include "kit/services/VZUsersCredentialService.h"
#include "kit/ui/VZBadgeView.h"
#include "kit/ui/VZCommonScreens.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/testing/UIDriver.h"

using platform::Ref;
using vz::pages::social::importFriendsMessage;

namespace
{

// The social-network login pages belong to another area; this one notes how it was opened.
class LinkPage : public VZViewController
{
public:
    // Registered in SetUp as the property "addingAdditionalCredential", which lets code that knows
    // the page only by class name pass the value in.
    void setAddingAdditionalCredential(bool adding) { addingAdditionalCredential = adding; }
    // Starts false, so finding it true later proves that whoever opened the page set the property.
    bool addingAdditionalCredential = false;
};
// A type of its own for each network, so a cast of the pushed page tells which login page was
// opened and not just that one was.
class FacebookLinkPage : public LinkPage
{
};
class TwitterLinkPage : public LinkPage
{
};

// The message page of the screen framework, noting the texts it was given.
class MessagePage : public VZShowMessageAndReturnController
{
public:
    // These three setters are bound to property names in SetUp; the tests read back the plain
    // members they fill. The page's title() is separate from messageTitle and is checked
    // separately.
    void setMessage(const std::string& m) { message = m; }
    void setMessageTitle(const std::string& t) { messageTitle = t; }
    void setContinueButtonTitle(const std::string& t) { continueTitle = t; }
    std::string message, messageTitle, continueTitle;
};

TEST(FriendsImportMessage, NamesTheMissingNetworksAfterTheNotice)
{
    // Begins with a space because it directly follows the last network name.
    const std::string tail = " to see what VadoZidor games they're playing, compare progress, and more.";
    const struct
    {
        // The joining depends on the count: one name stands alone, two give "Facebook or Twitter",
        // and three give "Facebook, Twitter, or Email & Password" with a comma before the "or".
        std::vector<std::string> names;
        // A notice is put in front with one space after it. An empty string must act like no
        // notice at all, otherwise the text would start with a stray space.
        std::optional<std::string> notice;
        std::string expected;
    } cases[] = {
        {{"Facebook", "Twitter"}, std::nullopt, "Import your friends from Facebook or Twitter" + tail},
        {{"Facebook"},
         std::string("Nothing to show."),
         "Nothing to show. Import your friends from Facebook" + tail},
        {{"Facebook", "Twitter", "Email & Password"},
         std::string(""),
         "Import your friends from Facebook, Twitter, or Email & Password" + tail},
        {{}, std::nullopt, "Import your friends from your social networkNames" + tail},
    };
    for (const auto& c : cases)
        EXPECT_EQ(importFriendsMessage(c.names, c.notice), c.expected);
}

// Extends the shared social page fixture; the hooks for starting and stopping services are
// overridden here, and SetUp and TearDown wrap the base versions.
class FriendsPages : public socialtest::SocialPagesTest
{
protected:
    void startServices() override
    {
        VZFriendsService::initializeService();
        VZUserService::initializeService();
        VZUsersCredentialService::initializeService();
    }
    void stopServices() override
    {
        // Stopped in the reverse of the starting order.
        VZUsersCredentialService::shutdownService();
        VZUserService::shutdownService();
        VZFriendsService::shutdownService();
    }
    void SetUp() override
    {
        SocialPagesTest::SetUp();
        // A fatal failure or a skip in the base SetUp merely returns from that function, so it has
        // to be checked here before anything builds on a half-made fixture.
        if (HasFatalFailure() || IsSkipped())
            return;
        // The pages under test open these pages by class name, so defining the names here decides
        // which C++ type gets created. The setter belongs to LinkPage and serves both derived
        // classes.
        auto& classes = vz::ClassRegistry::shared();
        classes.define<FacebookLinkPage>("VZFacebookAccountLoginController")
            ->addProperty("addingAdditionalCredential", &LinkPage::setAddingAdditionalCredential);
        classes.define<TwitterLinkPage>("VZTwitterAccountLoginController")
            ->addProperty("addingAdditionalCredential", &LinkPage::setAddingAdditionalCredential);
        VZClass* message = classes.define<MessagePage>("VZShowMessageAndReturnController");
        message->addProperty("message", &MessagePage::setMessage);
        message->addProperty("messageTitle", &MessagePage::setMessageTitle);
        message->addProperty("continueButtonTitle", &MessagePage::setContinueButtonTitle);
        // The handler captures this fixture, so TearDown has to replace it before the fixture is
        // destroyed.
        vz::pages::setShowProfileHandler([this](const Ref<VZUser>& u) { profiles.push_back(u->name()); });
        // The pending count is static state that outlives a test; without the reset, the value
        // left by one test would show in the next one's badge.
        VadoZidor::setPendingFriendsCount(0);
    }
    void TearDown() override
    {
        vz::pages::setShowProfileHandler({});
        SocialPagesTest::TearDown();
    }
    // Returns null when the loader gives no page of this type. The check is an EXPECT because
    // gtest's ASSERT macros need a function returning void, hence the separate test before show.
    Ref<VZFriendsController> openFriends()
    {
        auto page = platform::ref_cast<VZFriendsController>(VZControllerLoader::load("Friends", nullptr));
        EXPECT_TRUE(page);
        if (page)
            show(page);
        return page;
    }
    // True once the fixture's own navigation controller shows no loading view and runs no
    // transition. Pages shown in another navigation controller need their own wait.
    bool settled()
    {
        return waitUntil([&] { return !nav->loadingView() && !nav->isTransitioning(); });
    }
    // Gives an empty string when nothing matched yet, so it can be polled inside waitUntil; a find
    // on it then simply reports npos.
    std::string lastRequest(const std::string& suffix)
    {
        auto lines = loggedRequests(suffix);
        return lines.empty() ? std::string() : lines.back();
    }
    std::vector<std::string> profiles;
};

TEST_F(FriendsPages, TheLocalPlayersFriendsTabListsTheAlphabeticalListWithTabsBadgeAndAddButton)
{
    // Set before the page opens, so the badge's first value is tested apart from its later
    // updates.
    VadoZidor::setPendingFriendsCount(4);
    auto page = openFriends();
    ASSERT_TRUE(waitUntil([&] { return shown(*page).size() == 3; })); // two sections: 1 + 2 rows
    ASSERT_TRUE(settled());
    const std::string line = lastRequest("users.xml");
    // Parameters are matched as text in the logged line, as a quoted name and value pair.
    EXPECT_NE(line.find("[\"full_alphabetical_list\", \"true\"]"), std::string::npos) << line;
    EXPECT_NE(line.find("[\"user_id\", \"4242\"]"), std::string::npos) << line;
    EXPECT_EQ(page->title(), "Dedir Friends");
    EXPECT_EQ(page->friendCount, 2) << "a friend in two sections counts once";
    ASSERT_TRUE(page->navigationItem()->rightBarButtonItem());
    EXPECT_EQ(page->navigationItem()->rightBarButtonItem()->title(), "+");
    VZFriendsHeaderController* header = page->header();
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->isForLocalUser());
    ASSERT_EQ(header->tabBar()->items().size(), 2u);
    EXPECT_EQ(header->tabBar()->items()[0]->name(), "Friends");
    EXPECT_EQ(header->tabBar()->items()[1]->name(), "Pending");
    EXPECT_EQ(header->tabBar()->items()[1]->badgeView()->value(), 4);
    EXPECT_TRUE(page->allowEditing());
    EXPECT_FALSE(page->allowPagination());

    // The badge follows the pending count.
    VadoZidor::setPendingFriendsCount(2);
    // The header is fetched anew on each poll, and the badge is given time to change instead of
    // being read at once.
    EXPECT_TRUE(waitUntil([&] { return page->header()->tabBar()->items()[1]->badgeView()->value() == 2; }));

    // A row opens the player's profile and asks for a refresh when the page shows again.
    page->onCellWasClicked(shown(*page)[1], {1, 0});
    // The clicked row is index 1 of the flat list and also section 1, row 0, because the first
    // section holds a single row. The count is asserted first so that profiles[0] exists.
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles[0], "Alpha Player");
    EXPECT_TRUE(page->refreshOnNextDidAppear);
}

TEST_F(FriendsPages, ThePendingTabPagesTheFollowersAndStoresTheirTotalAsThePendingCount)
{
    auto page = openFriends();
    ASSERT_TRUE(waitUntil([&] { return shown(*page).size() == 3; }));
    ASSERT_TRUE(settled());
    // Calls the tab bar's delegate method directly, as a tap on the tab would. The tab type is
    // expected to change at once, while the rows follow with the reply.
    page->header()->tabBarDidSelectTabNamed(*page->header()->tabBar(), "Pending");
    EXPECT_EQ(page->mCurTabType, 1);
    // The Friends tab has already asked for users.xml, so the wait looks for the followers scope;
    // otherwise the earlier request would satisfy it.
    ASSERT_TRUE(waitUntil([&] { return lastRequest("users.xml").find("followers") != std::string::npos; }));
    ASSERT_TRUE(waitUntil([&] { return shown(*page).size() == 2; }));
    ASSERT_TRUE(settled());
    const std::string line = lastRequest("users.xml");
    EXPECT_NE(line.find("[\"scope\", \"followers\"]"), std::string::npos) << line;
    EXPECT_NE(line.find("[\"im-not-following\", \"true\"]"), std::string::npos) << line;
    EXPECT_NE(line.find("[\"page\", \"1\"]"), std::string::npos) << line;
    // Three pending friends are stored while two rows are shown, so the count is not taken from
    // the rows loaded so far.
    EXPECT_EQ(VadoZidor::pendingFriendsCount(), 3u);
    EXPECT_TRUE(page->allowPagination());
    ASSERT_TRUE(page->navigationItem()->rightBarButtonItem());
    EXPECT_EQ(page->navigationItem()->rightBarButtonItem()->title(), "Edit");
    EXPECT_EQ(page->header()->tabBar()->items()[1]->badgeView()->value(), 3);
    // The second page comes through the load-more row.
    page->doLoadMoreOnSuccess({}, {});
    // The second page is appended: 2 rows plus 2 make 4. Had it replaced the first, the list would
    // still have 2.
    ASSERT_TRUE(waitUntil([&] { return shown(*page).size() == 4; }));
    EXPECT_NE(lastRequest("users.xml").find("[\"page\", \"2\"]"), std::string::npos);
}

TEST_F(FriendsPages, RemovingAFriendWhoFollowsThePlayerMakesThemPendingAndRemovingTheLastPendingShowsFriends)
{
    // Alpha Player is marked as following the local player and Beta is not, so removing Alpha
    // should raise the pending count.
    reply("friends-sections.xml",
          "<?xml version=\"1.0\"?><resources><user><id>31</id><name>Alpha Player</name>"
          "<following_local_user>true</following_local_user></user><user><id>32</id><name>Beta</name></user>"
          "</resources>");
    VadoZidor::setPendingFriendsCount(0);
    auto page = openFriends();
    ASSERT_TRUE(waitUntil([&] { return shown(*page).size() == 2; }));
    ASSERT_TRUE(settled());
    int removed = 0;
    // The lambda writes to a local variable, so the observer is removed through its token before
    // the test returns.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        "VZNSNotificationRemoveFriend", nullptr, [&](const platform::Notification&) { ++removed; });

    // Friends tab: unfollow; the user follows the player, so they become a pending friend.
    page->commitEditingStyle(*page->tableView(), platform::TableViewCellEditingStyle::Delete, {0, 0});
    // The notification serves as the sign that the removal went through; the log and the counters
    // are read after it.
    ASSERT_TRUE(waitUntil([&] { return removed == 1; }));
    const std::string unfollow = lastRequest("users/31/following.xml");
    EXPECT_NE(unfollow.find("\"method\": \"DELETE\""), std::string::npos) << unfollow;
    // The word "following" in the path does not contain "follower", so this catches just the extra
    // parameter. The check above already fails on an empty line, which would pass here.
    EXPECT_EQ(unfollow.find("follower"), std::string::npos) << unfollow;
    // Pending goes from 0 to 1 and, on the next line, friends from 2 to 1: Alpha moves from one
    // count to the other.
    EXPECT_EQ(VadoZidor::pendingFriendsCount(), 1u);
    EXPECT_EQ(page->friendCount, 1);
    ASSERT_TRUE(settled());

    // Nobody left on the Friends tab and one pending friend: removing them shows the Friends tab.
    reply("friends-sections.xml", "<?xml version=\"1.0\"?><resources></resources>");
    page->onFollowersSelected();
    ASSERT_TRUE(waitUntil([&] { return page->mCurTabType == 1 && shown(*page).size() == 2; }));
    ASSERT_TRUE(settled());
    // Loading the Pending tab stores its own total, so both counters are forced after that load
    // has settled. Two rows are still listed, which shows that the switch back to Friends follows
    // the counters and not the rows.
    page->friendCount = 0;
    VadoZidor::setPendingFriendsCount(1);
    page->commitEditingStyle(*page->tableView(), platform::TableViewCellEditingStyle::Delete, {0, 0});
    ASSERT_TRUE(waitUntil([&] { return page->mCurTabType == 0; }));
    const std::string drop = lastRequest("users/181/following.xml");
    EXPECT_NE(drop.find("\"method\": \"DELETE\""), std::string::npos) << drop;
    // Dropping a pending friend uses the same path and method as unfollowing; this parameter is
    // what tells the two apart.
    EXPECT_NE(drop.find("[\"follower\", \"yes\"]"), std::string::npos) << drop;
    EXPECT_EQ(VadoZidor::pendingFriendsCount(), 0u);
    EXPECT_FALSE(page->tableView()->isEditing());
    EXPECT_TRUE(settled()) << "the reload answered";
    platform::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(FriendsPages, AFailedRemovalReloadsTheListSoTheRowComesBack)
{
    auto page = openFriends();
    ASSERT_TRUE(waitUntil([&] { return shown(*page).size() == 3; }));
    ASSERT_TRUE(settled());
    const std::size_t loads = requestCount("users.xml");
    // A body that is not XML makes the removal fail, while the list's own reply stays as it was,
    // so the reload can succeed.
    reply("friends.xml", "not a document");
    page->commitEditingStyle(*page->tableView(), platform::TableViewCellEditingStyle::Delete, {1, 0});
    // The row leaves at once, before the service has answered, taking the list from 3 rows to 2.
    // The failure then has to bring it back.
    EXPECT_EQ(shown(*page).size(), 2u);
    ASSERT_TRUE(waitUntil([&] { return requestCount("users.xml") == loads + 1; }));
    EXPECT_TRUE(waitUntil([&] { return shown(*page).size() == 3; }));
}

TEST_F(FriendsPages, AnotherPlayersFriendsHaveNoHeaderNoAddButtonAndNoEditing)
{
    // The page belongs to another user here, which is passed along with the push, so a framed
    // navigation controller replaces the fixture's usual one.
    auto root = platform::make<VZViewController>();
    auto framed = VZFramedNavigationController::controllerWithRootViewController(root);
    window->setRootViewController(framed);
    auto other = platform::make<VZUser>();
    other->setResourceId("77");
    other->setName("Second Player");
    auto page = platform::ref_cast<VZFriendsController>(VZControllerLoader::load("Friends", nullptr));
    ASSERT_TRUE(page);
    framed->pushViewControllerInContextOfUser(page, false, other);
    // Waits on the framed controller's loading view, since settled() looks at the fixture's own.
    ASSERT_TRUE(waitUntil([&] { return shown(*page).size() == 3 && !framed->loadingView(); }));
    EXPECT_NE(lastRequest("users.xml").find("[\"user_id\", \"77\"]"), std::string::npos);
    EXPECT_EQ(page->title(), "Friends");
    EXPECT_FALSE(page->header());
    EXPECT_FALSE(page->getTableHeaderControllerName());
    EXPECT_FALSE(page->navigationItem()->rightBarButtonItem());
    EXPECT_FALSE(page->allowEditing());
    EXPECT_EQ(page->getNoDataFoundMessage(), "This user has not added any VadoZidor friends yet.");
    // With no controller for the empty state, another player's empty list falls back to the plain
    // message and offers no import.
    EXPECT_FALSE(page->getNoDataFoundViewController());
}

TEST_F(FriendsPages, TheLocalPlayersEmptyFriendsTabShowsTheImportPageWorkingForTheFriendsPage)
{
    reply("friends-sections.xml", "<?xml version=\"1.0\"?><resources></resources>");
    auto page = openFriends();
    ASSERT_TRUE(waitUntil([&] { return page->emptyTableController() != nullptr; }));
    auto* import = dynamic_cast<VZImportFriendsController*>(page->emptyTableController());
    ASSERT_TRUE(import);
    // The importer acts for the friends page, not for the import page embedded in its empty table.
    EXPECT_EQ(import->importer()->controller(), page.get());
    EXPECT_TRUE(page->alwaysRefresh);
}

TEST_F(FriendsPages, ImportingWithALinkedNetworkImportsAndWithoutOnePushesItsLinkPageInAddingMode)
{
    auto import =
        platform::ref_cast<VZImportFriendsController>(VZControllerLoader::load("ImportFriends", nullptr));
    ASSERT_TRUE(import);
    // A root page below the import page gives the message page something to return to, and makes
    // the stack three deep once the result is pushed.
    auto root = platform::make<VZViewController>();
    show(root);
    nav->pushViewController(import, false);
    ASSERT_TRUE(settled());

    // The reply lists a linked Facebook credential: the friends are imported from it.
    import->onImportFromFacebook();
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 3; }));
    ASSERT_TRUE(settled());
    const std::string listing = lastRequest("users_credentials");
    EXPECT_NE(listing.find("\"status\": 200"), std::string::npos) << listing;
    const std::string importing = lastRequest("users_credentials/import_friends");
    EXPECT_NE(importing.find("snclient"), std::string::npos) << importing;
    auto done = platform::ref_cast<MessagePage>(nav->viewControllers().back());
    ASSERT_TRUE(done);
    EXPECT_EQ(done->title(), "Finding Friends");
    EXPECT_EQ(done->message,
              "Allow some time for us to find your Facebook friends with VadoZidor. Any matches will "
              "appear in the friends tab.");
    EXPECT_EQ(done->messageTitle, "Find Friends");
    EXPECT_EQ(done->continueTitle, "OK");
    // Continuing returns to the page below the import page.
    EXPECT_EQ(done->controllerToPopTo.get(), root.get());

    // No Twitter credential is linked: the Twitter login page opens to add one, nothing imports.
    nav->popToViewController(import.get(), false);
    // Taken after the Facebook import, so an equal count later means that the Twitter attempt sent
    // no import.
    const std::size_t imports = requestCount("users_credentials/import_friends");
    import->onImportFromTwitter();
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 3; }));
    auto link = platform::ref_cast<TwitterLinkPage>(nav->viewControllers().back());
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->addingAdditionalCredential);
    EXPECT_EQ(requestCount("users_credentials/import_friends"), imports);
}

TEST_F(FriendsPages, AFailedImportShowsTheErrorPageAndAnImporterWhosePageWentDoesNothing)
{
    auto import =
        platform::ref_cast<VZImportFriendsController>(VZControllerLoader::load("ImportFriends", nullptr));
    show(import);
    ASSERT_TRUE(settled());
    // Makes the credential listing unreadable, so the import fails before it knows which networks
    // are linked.
    reply("credentials.xml", "not a document");
    import->onImportFromFacebook();
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 2; }));
    auto failed = platform::ref_cast<MessagePage>(nav->viewControllers().back());
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->title(), "Error");
    EXPECT_EQ(failed->message,
              "An error occured when trying to import your friends. Please try again later.");
    dropReply("credentials.xml");

    // The page goes before the reply comes: the importer forgets it and the reply does nothing.
    auto gone =
        platform::ref_cast<VZImportFriendsController>(VZControllerLoader::load("ImportFriends", nullptr));
    // A separate navigation controller owns this page, so the test can destroy both while the
    // request is under way.
    auto second = VZNavigationController::controllerWithRootViewController(gone);
    // This reference keeps the importer alive after its page has gone, so its state can still be
    // inspected.
    Ref<VZFriendImporter> importer(gone->importer());
    const std::size_t listings = requestCount("users_credentials");
    gone->onImportFromTwitter();
    // Both references must go, as either one alone would keep the page alive and the importer
    // would still have its controller.
    second = nullptr;
    gone = nullptr;
    EXPECT_FALSE(importer->controller());
    // The reply reaches the importer, which lets it go without touching anything.
    EXPECT_TRUE(waitUntil(
        [&] { return requestCount("users_credentials") > listings && importer->retainCount() == 1; }));
}

TEST_F(FriendsPages, FindingAUserByNameSearchesOnlyWhenAskedAndSaysWhenNobodyMatches)
{
    auto page = platform::ref_cast<VZFindUserController>(VZControllerLoader::load("FindUser", nullptr));
    ASSERT_TRUE(page);
    show(page);
    platform::testing::UIDriver driver(*window);
    ASSERT_TRUE(waitUntil([&] { return driver.find("Search for friends by their Dedir name.") != nullptr; }));
    // The hint is on screen by now, so a request made on loading would already have been logged.
    EXPECT_EQ(requestCount("users.xml"), 0u);
    auto* header = dynamic_cast<VZFindUserHeaderController*>(page->tableHeaderController());
    ASSERT_TRUE(header);
    platform::SearchBar* bar = header->searchBar();
    // The header ends exactly at the lower edge of the search bar and, as checked next, spans the
    // table's width.
    EXPECT_EQ(header->view()->frame().size.height, bar->frame().origin.y + bar->frame().size.height);
    EXPECT_EQ(header->view()->frame().size.width, page->tableView()->frame().size.width);

    bar->setText("Second");
    page->searchBarSearchButtonClicked(*bar);
    ASSERT_TRUE(waitUntil([&] { return shown(*page).size() == 2; }));
    const std::string line = loggedRequests("users.xml").back();
    EXPECT_NE(line.find("[\"name\", \"Second\"]"), std::string::npos) << line;
    EXPECT_NE(line.find("[\"page\", \"1\"]"), std::string::npos) << line;

    bar->setText("zz nobody");
    page->searchBarSearchButtonClicked(*bar);
    // This text differs from the first hint, so it shows that a search ran and found nobody.
    EXPECT_TRUE(waitUntil([&] { return driver.find("No user with that name was found.") != nullptr; }));
}

} // namespace
