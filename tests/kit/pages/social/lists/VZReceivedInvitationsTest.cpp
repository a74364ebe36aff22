/*
 * Checks the list of received game invitations, and the page of a single one, against the emulated
 * service. A test of the list writes the invites.xml reply first, opens the list, and waits for
 * rows or log entries before it looks at cells, buttons or the stored unread count. Ignoring is
 * covered from two sides: deleting a row sends the request and reloads the list if it fails, while
 * the action on an invitation's page pops that page and marks the list for reloading. Request
 * counts add up over a test, so reloads are judged against an earlier count.
 */
#include "SocialListsSupport.h"

#include "kit/pages/social/VZReceivedInvitations.h"
#include "kit/services/VZInviteService.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/kit/ui/ContrastSupport.h"

using platform::Ref;

namespace
{

// Builds one invitation as the service would send it. The values are joined in unescaped, so they
// must not hold XML markup characters; the sender's id is 77 whatever the name.
std::string invite(const std::string& id, const std::string& state,
                   const std::string& sender = "Second Player")
{
    return "<invite><id>" + id + "</id><sender><id>77</id><name>" + sender +
           "</name></sender><client_application_name>Emulated Game</client_application_name>"
           "<user_message>Join me</user_message><state>" +
           state + "</state></invite>";
}

// With no items this is still a well-formed document with an empty resources element, which is how
// the empty list is tested.
std::string invites(const std::vector<std::string>& items)
{
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><resources>";
    for (const auto& i : items)
        body += i;
    return body + "</resources>";
}

class ReceivedInvitations : public socialtest::SocialPagesTest
{
protected:
    void startServices() override { VZInviteService::initializeService(); }
    void stopServices() override { VZInviteService::shutdownService(); }

    // Loads the page by name, as the kit does, and shows it. The reply has to be in place before
    // this call. A failed load is noted here and returned as null, since ASSERT cannot be used in
    // a function with a result.
    Ref<VZInvitationsController> openList()
    {
        auto list =
            platform::ref_cast<VZInvitationsController>(VZControllerLoader::load("Invitations", nullptr));
        EXPECT_TRUE(list);
        if (list)
            show(list);
        return list;
    }
    // Waits for the n-th request of the whole test, not of the latest page, and then for the
    // loading view to go. The request comes first because the loading view could also be absent
    // before anything was sent.
    bool waitForLoads(std::size_t n)
    {
        return waitUntil([&] { return requestCount("invites.xml") >= n; }) &&
               waitUntil([&] { return !nav->loadingView(); });
    }
};

// The reply holds two unviewed invitations out of three, so a stored 5 becomes 5 - 2 = 3 and a
// stored 2 becomes 0. With 1 or 0 stored, a plain unsigned subtraction would wrap round to a huge
// number; the expected result is 0.
TEST_F(ReceivedInvitations, ThePageLowersTheUnreadCountByItsUnviewedInvitationsButNeverBelowZero)
{
    reply("invites.xml", invites({invite("1", "unviewed"), invite("2", "viewed"), invite("3", "unviewed")}));
    const struct
    {
        unsigned stored, expected;
    } cases[] = {{1, 0}, {5, 3}, {0, 0}, {2, 0}};
    std::size_t loads = 0;
    for (const auto& c : cases)
    {
        // Set before the page opens, because loading the list is what lowers it. Each round uses a
        // new page, so the four cases do not build on one another.
        VadoZidor::setUnreadInviteCount(c.stored);
        auto list = openList();
        ASSERT_TRUE(list);
        ASSERT_TRUE(waitUntil([&] { return shown(*list).size() == 3; })) << c.stored;
        ++loads;
        EXPECT_EQ(VadoZidor::unreadInviteCount(), c.expected) << "stored " << c.stored;
        EXPECT_EQ(list->title(), "Invitations");
        ASSERT_TRUE(list->navigationItem()->rightBarButtonItem());
        EXPECT_EQ(list->navigationItem()->rightBarButtonItem()->title(), "Edit");
    }
    // Each load asked the server to mark what it showed as viewed.
    const auto lines = loggedRequests("invites.xml");
    // Four rounds make four loads. Checking the size first also guarantees that back() has a line
    // to read.
    ASSERT_GE(lines.size(), loads);
    EXPECT_NE(lines.back().find("[\"mark_viewed\", \"true\"]"), std::string::npos) << lines.back();
    EXPECT_NE(lines.back().find("[\"page\", \"1\"]"), std::string::npos) << lines.back();
}

TEST_F(ReceivedInvitations, RowsShowTheSenderTheGameTheMessageAndWhetherTheInvitationIsNew)
{
    reply("invites.xml", invites({invite("1", "unviewed", "Ann"), invite("2", "viewed", "Bo")}));
    auto list = openList();
    ASSERT_TRUE(waitUntil([&] { return shown(*list).size() == 2; }));
    platform::TableView* table = list->tableView();
    ASSERT_TRUE(table);
    const struct
    {
        int row;
        const char* invitedBy;
        bool fresh;
    } rows[] = {{0, "Invited by Ann", true}, {1, "Invited by Bo", false}};
    for (const auto& r : rows)
    {
        // Asks the page as the table's data source for a cell, so the contents can be checked
        // without depending on what the table has laid out.
        auto cell = platform::ref_cast<VZInviteCell>(list->cellForRowAtIndexPath(*table, {0, r.row}));
        ASSERT_TRUE(cell) << r.row;
        EXPECT_EQ(cell->invitedBy->text(), r.invitedBy);
        EXPECT_EQ(cell->gameTitle->text(), "Emulated Game");
        EXPECT_EQ(cell->userMessage->text(), "Join me");
        // The indicator is the mark of a new invitation, so its visibility, the opposite of
        // isHidden, is compared: shown for the unviewed row and hidden for the viewed one.
        EXPECT_EQ(!cell->freshnessIndicator->isHidden(), r.fresh) << r.row;
    }
}

// Each of a row's three lines lies inside its row, over the row's own background (not the page's
// dark backdrop below it), and reads there once nothing slides or fades.
TEST_F(ReceivedInvitations, EveryLineOfARowLiesInsideTheRowAndReadsOnIt)
{
    reply("invites.xml", invites({invite("1", "unviewed", "Ann"), invite("2", "viewed", "Bo")}));
    auto list = openList();
    ASSERT_TRUE(waitUntil([&] { return shown(*list).size() == 2; }));
    ASSERT_TRUE(waitForLoads(1));
    // Contrast is measured on what the window shows, so a fading loading screen or a page still
    // sliding in would give wrong colours and positions.
    ASSERT_TRUE(waitUntil([&] { return loadingScreenGone() && kituitest::isStill(*window); }));
    platform::TableView* table = list->tableView();
    ASSERT_TRUE(table);
    for (int row = 0; row < 2; ++row)
    {
        // The row the table shows (the page's data source would make a new one).
        auto* cell = dynamic_cast<VZInviteCell*>(table->cellForRowAtIndexPath({0, row}));
        ASSERT_TRUE(cell) << row;
        // A null target view converts to window coordinates, the space in which the text's
        // rectangle is compared.
        const platform::Rect inWindow = cell->convertRectToView(cell->bounds(), nullptr);
        for (platform::Label* line : {cell->gameTitle.get(), cell->invitedBy.get(), cell->userMessage.get()})
        {
            SCOPED_TRACE(line->text() + " in row " + std::to_string(row));
            const platform::Rect text = kituitest::oneLineTextRect(*line);
            EXPECT_GE(text.origin.y, inWindow.origin.y);
            EXPECT_LE(text.origin.y + text.size.height, inWindow.origin.y + inWindow.size.height);
            // Large text needs a contrast of at least 3 to 1, smaller text 4.5 to 1.
            EXPECT_GE(kituitest::labelContrast(*window, *line),
                      kituitest::isLargeText(*line->font()) ? 3.0 : 4.5);
        }
    }
}

TEST_F(ReceivedInvitations, AnEmptyReplyShowsTheNoInvitationsTextAndNoEditButton)
{
    reply("invites.xml", invites({}));
    auto list = openList();
    // An empty list has no row count to wait for, as it shows zero rows before the reply as well
    // as after it; the finished load is awaited instead.
    ASSERT_TRUE(waitForLoads(1));
    platform::testing::UIDriver driver(*window);
    EXPECT_TRUE(waitUntil(
        [&] { return driver.find("You have no unviewed game invitations at this time.") != nullptr; }));
    EXPECT_FALSE(list->navigationItem()->rightBarButtonItem());
}

TEST_F(ReceivedInvitations, TheEditButtonTogglesTheTablesEditingMode)
{
    reply("invites.xml", invites({invite("1", "viewed")}));
    auto list = openList();
    ASSERT_TRUE(waitUntil([&] { return shown(*list).size() == 1; }));
    platform::BarButtonItem* edit = list->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(edit);
    edit->sendAction();
    EXPECT_TRUE(list->tableView()->isEditing());
    // The item is fetched again after each press rather than kept, since switching the mode may
    // put another button in its place.
    ASSERT_TRUE(list->navigationItem()->rightBarButtonItem());
    EXPECT_EQ(list->navigationItem()->rightBarButtonItem()->title(), "Done");
    list->navigationItem()->rightBarButtonItem()->sendAction();
    EXPECT_FALSE(list->tableView()->isEditing());
    EXPECT_EQ(list->navigationItem()->rightBarButtonItem()->title(), "Edit");
}

// Deletes the same position twice: the first ignore is accepted, the second is not. The row goes
// at once in both cases, before the service has answered, and only a failure brings it back
// through a reload.
TEST_F(ReceivedInvitations, ADeletedRowIgnoresTheInvitationAndAFailedIgnoreBringsTheRowBack)
{
    reply("invites.xml", invites({invite("31", "viewed"), invite("32", "viewed")}));
    auto list = openList();
    ASSERT_TRUE(waitUntil([&] { return shown(*list).size() == 2; }));
    ASSERT_TRUE(waitForLoads(1));
    // The baseline is taken once the first load is over, so that a later increase can come from a
    // reload only.
    const std::size_t loadsBefore = requestCount("invites.xml");

    // Accepted by the service: the row stays gone and nothing reloads.
    list->commitEditingStyle(*list->tableView(), platform::TableViewCellEditingStyle::Delete, {0, 0});
    EXPECT_EQ(shown(*list).size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return requestCount("invites/31/ignore") == 1; }));
    const std::string line = loggedRequests("invites/31/ignore").front();
    EXPECT_NE(line.find("\"method\": \"PUT\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"status\": 200"), std::string::npos) << line;
    EXPECT_EQ(shown(*list).size(), 1u);

    // Refused (a reply the kit cannot read): the list reloads and the invitation is shown again.
    reply("empty.xml", "not a document");
    // Position 0 is now invitation 32, because 31 left the list above.
    list->commitEditingStyle(*list->tableView(), platform::TableViewCellEditingStyle::Delete, {0, 0});
    EXPECT_EQ(shown(*list).size(), 0u);
    ASSERT_TRUE(waitUntil([&] { return requestCount("invites/32/ignore") == 1; }));
    ASSERT_TRUE(waitUntil([&] { return requestCount("invites.xml") == loadsBefore + 1; }));
    // Two rows and not one: the reload reads the same invites.xml, which still lists 31 as well as
    // 32.
    EXPECT_TRUE(waitUntil([&] { return shown(*list).size() == 2; }));
    // Only the refused ignore reloaded.
    EXPECT_EQ(requestCount("invites.xml"), loadsBefore + 1);
}

TEST_F(ReceivedInvitations, IgnoringFromTheInvitationsPagePopsBackAndTheListReloadsOnEveryLaterAppearance)
{
    reply("invites.xml", invites({invite("55", "viewed")}));
    auto list = openList();
    ASSERT_TRUE(waitUntil([&] { return shown(*list).size() == 1; }));
    ASSERT_TRUE(waitForLoads(1));

    list->onCellWasClicked(shown(*list).front(), {0, 0});
    // Waiting for the push to finish as well keeps the pop below from starting in the middle of
    // it.
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 2 && !nav->isTransitioning(); }));
    auto page = platform::ref_cast<VZViewInviteController>(nav->viewControllers().back());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->resourceId, "55");
    EXPECT_EQ(page->getAction(), "client_webviews/invites/55");
    EXPECT_EQ(page->getTitle(), "Invitation");
    const auto actions = page->getDispatchDictionary();
    ASSERT_EQ(actions.count("ignoreInvite"), 1u);
    EXPECT_EQ(actions.at("ignoreInvite"), "_webActionIgnoreInvite:");
    EXPECT_EQ(actions.count("pop"), 1u) << "the base's actions stay";
    // Goes the way a web page's call would: the action's name leads to a method name in the
    // dictionary, and that to something callable. The test thereby covers the lookup and not just
    // the handler.
    auto action = page->webActionForMethod(actions.at("ignoreInvite"));
    ASSERT_TRUE(action);
    EXPECT_TRUE(action(std::nullopt));
    // The flag is set by the time the action returns, before the pop has brought the list back to
    // read it.
    EXPECT_TRUE(list->reloadOnWillAppear());
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 1; }));
    // The first request came from opening the list, so the second is the reload caused by the pop.
    ASSERT_TRUE(waitUntil([&] { return requestCount("invites.xml") >= 2; }));

    // The flag stays: the list reloads each time it is about to appear again.
    const std::size_t before = requestCount("invites.xml");
    list->viewWillAppear(false);
    EXPECT_TRUE(waitUntil([&] { return requestCount("invites.xml") > before; }));
}

// Here a plain page lies below instead of an invitations list, so there is no list to mark; the
// action must still succeed and uncover that page.
TEST_F(ReceivedInvitations, IgnoringFromAnInvitationPageOpenedElsewhereOnlyPopsIt)
{
    auto root = platform::make<VZViewController>();
    show(root);
    auto page = VZViewInviteController::viewInviteControllerWithInviteId("9");
    ASSERT_TRUE(page);
    nav->pushViewController(page, false);
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_TRUE(page->_webActionIgnoreInvite(std::nullopt));
    EXPECT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 1; }));
    EXPECT_EQ(nav->viewControllers().front().get(), root.get());
}

} // namespace
