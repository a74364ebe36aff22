/*
 * Walks the invitation flow from the offer page through the two pickers and the compose page to
 * the closing message, with a made-up address book and the emulator's replies. The offer page is
 * the hub: each picker hands its selection back to it, and it passes the selections on to the
 * compose page, which sends one POST. Type 0 stands for friends and type 1 for contacts, both as
 * row numbers and in the calls that set a selection. The address book, device profile,
 * reachability and class registry are shared by the whole process, so fixtures and tests set them
 * before opening a page. Later fixtures build on the first one and swap in other user rows or
 * another navigation controller.
 */
#include "OutreachTestSupport.h"

#include "kit/core/VZUser.h"
#include "kit/kernel/VZReachability.h"
#include "kit/pages/account/VZUserCells.h"
#include "kit/pages/common/VZFullScreenImportFriendsMessage.h"
#include "kit/pages/social/VZContactPages.h"
#include "kit/pages/social/VZInvitePages.h"
#include "kit/services/VZInviteService.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "kit/ui/VZRootController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Reachability.h"
#include "platform/pickers/AddressBook.h"
#include "platform/ui/testing/UIDriver.h"

using platform::Ref;

namespace
{

// Ann Lee has a phone and an address; Kim only a last name; the third person no name at all.
const char* const kAddressBook = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><array>
  <dict><key>RecordID</key><integer>1</integer><key>FirstName</key><string>Ann</string>
    <key>LastName</key><string>Lee</string>
    <key>Phone</key><array><dict><key>Label</key><string>mobile</string><key>Value</key><string>555-0101</string></dict></array>
    <key>Email</key><array><dict><key>Label</key><string>home</string><key>Value</key><string>ann@example.org</string></dict></array></dict>
  <dict><key>RecordID</key><integer>2</integer><key>LastName</key><string>Kim</string>
    <key>Phone</key><array><dict><key>Label</key><string>mobile</string><key>Value</key><string>555-0202</string></dict></array></dict>
  <dict><key>RecordID</key><integer>3</integer>
    <key>Email</key><array><dict><key>Label</key><string>work</string><key>Value</key><string>x@example.org</string></dict></array></dict>
</array></plist>)";

// Starts every test on the offer page with its definition loaded. The raw page pointers the
// helpers return are borrowed from the navigation stack, so tests use them only while the flow
// still holds those pages.
class InvitePages : public outreachtest::OutreachPageTest
{
protected:
    void SetUp() override
    {
        OutreachPageTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // The compose page shows kit friends in the other area's user row.
        vz::ClassRegistry::shared().define<VZTableCellHelper>("VZUserCell");
        const std::string path = m_dir.file("people.plist");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the address book reads it.
        std::ofstream(path) << kAddressBook;
        std::string error;
        auto book = platform::AddressBook::addressBookWithContentsOfFile(path, &error);
        ASSERT_TRUE(book) << error;
        // The picker takes its people from this process-wide default, so it has to be in place
        // before a picker opens.
        platform::PeoplePickerNavigationController::setDefaultAddressBook(book);
        page = VZSelectInviteTypeController::inviteTypeControllerWithInviteIdentifier(std::string());
        ASSERT_TRUE(page);
        nav->pushViewController(page, false);
        // Without this wait a test could read the rows or go on to the compose page before the
        // offer has arrived.
        ASSERT_TRUE(waitUntil([&] { return page->definition() != nullptr; }));
    }
    // GoogleTest runs this even when SetUp stopped early, hence the check for a page.
    void TearDown() override
    {
        // Lets an offer request still under way finish, so its answer doesn't arrive while the
        // fixture is being taken down. The result is dropped because a timeout here is not what
        // the tests are about.
        if (page)
            (void)waitUntil([&] { return !page->isLoadingOffer(); }, 10);
        platform::PeoplePickerNavigationController::setDefaultAddressBook(nullptr);
        // The page is released before the base fixture takes down what the page was running on.
        page = nullptr;
        OutreachPageTest::TearDown();
    }
    // An id is all these users need, because selections are matched and sent by id.
    static Ref<VZUser> user(const std::string& id)
    {
        auto u = platform::make<VZUser>();
        u->setResourceId(id);
        return u;
    }
    // Opens the contacts picker from the type page's row.
    VZSelectContactsToInviteController* openContacts()
    {
        // Section 0, row 1 is the contacts row; row 0 opens the friends picker. If another page
        // ends up on top, the cast gives null and the caller's assertion stops the test.
        page->didSelectRowAtIndexPath(*page->tableView(), {0, 1});
        return dynamic_cast<VZSelectContactsToInviteController*>(nav->topViewController());
    }
    // The people picker the header opened, after the player picked that value of that person.
    bool pick(VZSelectContactsToInviteController& contacts, platform::ABRecordID person,
              platform::ABPropertyID property)
    {
        // Returns false while the header isn't there yet, so a caller's assertion fails instead of
        // a null pointer being followed.
        VZSelectContactsToInviteHeaderController* header = contacts.header();
        if (!header)
            return false;
        header->addContactButton->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
        // Held by a counted reference because taking a value closes the picker, which could
        // otherwise be freed during its own call.
        Ref<platform::PeoplePickerNavigationController> picker(header->peoplePicker());
        return picker && picker->pickPerson(person, property, 0);
    }
    // Keeps the receiver lines in the order they were sent, so a test can compare the whole list
    // and catch a missing, extra or misplaced receiver. "key=88" is dropped for lacking the
    // prefix, and the sender's message is excluded by name.
    std::vector<std::string> invitees(const std::vector<std::string>& form)
    {
        std::vector<std::string> out;
        for (const auto& line : form)
            if (line.rfind("invite[", 0) == 0 && line.rfind("invite[sender_message]", 0) != 0)
                out.push_back(line);
        return out;
    }

    Ref<VZSelectInviteTypeController> page;
};

// The game's call opens the invitation-type page for its definition as a modal over the game.
TEST_F(InvitePages, TheServiceOpensTheInvitationPageForItsDefinitionOverTheGame)
{
    VZInviteService::displaySendInviteModal("7");
    // The modal may still be queued or may already be the root controller's content, so both
    // places are looked at.
    platform::ViewController* shown = VZDashboard::queuedRootModal();
    if (!shown && VZDashboard::getRootController())
        shown = VZDashboard::getRootController()->contentController();
    auto* stack = dynamic_cast<platform::NavigationController*>(shown);
    ASSERT_TRUE(stack);
    ASSERT_FALSE(stack->viewControllers().empty());
    // The page arrives wrapped in a navigation controller of its own, as the first page on that
    // stack.
    auto* invite = dynamic_cast<VZSelectInviteTypeController*>(stack->viewControllers().front().get());
    ASSERT_TRUE(invite);
    EXPECT_EQ(invite->inviteId(), std::optional<std::string>("7"));
    // The dashboard's state is static and would otherwise be carried into the next test.
    VZDashboard::reset();
}

TEST_F(InvitePages, TheOfferShowsAndTheRowsCountTheChosenInvitees)
{
    EXPECT_EQ(page->title(), "Invite");
    ASSERT_TRUE(page->header());
    EXPECT_EQ(page->header()->enticeLabel->text(), "Get 10 coins");
    // This id is what the invitation is later sent under, as "key=88".
    EXPECT_EQ(page->definition()->resourceId(), "88");
    ASSERT_TRUE(page->cellForType(0) && page->cellForType(1));
    EXPECT_EQ(page->cellForType(0)->titleLabel->text(), "Dedir Friends");
    EXPECT_EQ(page->cellForType(1)->titleLabel->text(), "Contacts");
    EXPECT_EQ(page->cellForType(1)->amountSelectedLabel->text(), "0 Friends Selected");
    // Opening the page asks for the offer once; reading the rows and header must not ask again.
    EXPECT_EQ(requests("invite_definitions/primary"), 1);

    // Nobody chosen yet: the "Invite" button says so and goes nowhere.
    page->navigationItem()->rightBarButtonItem()->sendAction();
    ASSERT_TRUE(platform::AlertBase::topmost());
    EXPECT_EQ(platform::AlertBase::topmost()->title(), "No Friends Selected");
    // Closes the alert without pressing one of its buttons, so the check that follows sees only
    // what the "Invite" button did.
    platform::AlertBase::topmost()->cancelBySystem();
    EXPECT_EQ(nav->topViewController(), page.get());

    // The label follows at once when a selection is set, without the page being shown again.
    page->updateSelectedType(0, {user("31"), user("77")});
    EXPECT_EQ(page->cellForType(0)->amountSelectedLabel->text(), "2 Friends Selected");
}

TEST_F(InvitePages, ContactsMergeByPersonAndTheInvitationListsFriendsThenSmsAndEmailInOrder)
{
    VZSelectContactsToInviteController* contacts = openContacts();
    ASSERT_TRUE(contacts);
    ASSERT_TRUE(pick(*contacts, 1, platform::kABPersonPhoneProperty));
    EXPECT_TRUE(waitUntil([&] { return !nav->modalViewController(); }))
        << "the picker closes once a value is taken";
    ASSERT_TRUE(pick(*contacts, 2, platform::kABPersonPhoneProperty));
    ASSERT_TRUE(pick(*contacts, 3, platform::kABPersonEmailProperty));
    // Ann again, now by e-mail: still one row, with the address.
    ASSERT_TRUE(pick(*contacts, 1, platform::kABPersonEmailProperty));
    // Four picks of three people give three rows, in the order each person was first picked.
    ASSERT_EQ(contacts->addedContacts().size(), 3u);
    const auto& ann = contacts->addedContacts()[0];
    EXPECT_EQ(ann->name, std::optional<std::string>("Ann Lee"));
    // A contact holds either an address or a number. Picking Ann's address drops the number taken
    // first, which is why she is later invited by e-mail and not by SMS.
    EXPECT_EQ(ann->email, std::optional<std::string>("ann@example.org"));
    EXPECT_FALSE(ann->number);
    EXPECT_EQ(contacts->addedContacts()[1]->name, std::optional<std::string>("Kim"));
    // With no name at all, the picked value serves as the name, so the row is not blank.
    EXPECT_EQ(contacts->addedContacts()[2]->name, std::optional<std::string>("x@example.org"));
    // A newly added contact starts out ticked.
    EXPECT_EQ(contacts->selectedContacts().size(), 3u);
    platform::TableView& table = *contacts->tableView();
    ASSERT_EQ(contacts->numberOfRowsInSection(table, 0), 3);
    auto annRow = platform::ref_cast<VZSelectableContactCell>(contacts->cellForRowAtIndexPath(table, {0, 0}));
    ASSERT_TRUE(annRow);
    EXPECT_EQ(annRow->numberOrEmail->text(), "ann@example.org");
    EXPECT_TRUE(annRow->checked());

    // Kim unticked and ticked again by picking once more; the third person unticked for good.
    contacts->didSelectRowAtIndexPath(table, {0, 1});
    // Unticking takes a contact out of the selection but leaves its row in the list.
    EXPECT_EQ(contacts->selectedContacts().size(), 2u);
    // Picking a person already listed ticks the row again and adds no second one.
    ASSERT_TRUE(pick(*contacts, 2, platform::kABPersonPhoneProperty));
    EXPECT_EQ(contacts->selectedContacts().size(), 3u);
    contacts->didSelectRowAtIndexPath(table, {0, 2});
    ASSERT_EQ(contacts->selectedContacts().size(), 2u);
    contacts->navigationItem()->rightBarButtonItem()->sendAction();
    ASSERT_EQ(nav->topViewController(), page.get());
    EXPECT_EQ(page->cellForType(1)->amountSelectedLabel->text(), "2 Friends Selected");
    // The added contacts are handed back along with the selection: three are kept for the next
    // visit though only two are ticked.
    EXPECT_EQ(page->addedContacts().size(), 3u);

    page->updateSelectedType(0, {user("31"), user("77")});
    page->advance();
    auto* compose = dynamic_cast<VZInviteFriendsController*>(nav->topViewController());
    ASSERT_TRUE(compose);
    // The header is not there straight after the push, and its text field is needed for the next
    // steps.
    ASSERT_TRUE(waitUntil([&] { return compose->header() != nullptr; }));
    // The field starts with a suggested message, which the player may replace.
    EXPECT_EQ(compose->header()->inviteText->text(), "Play with me!");
    compose->header()->inviteText->setText("Come and dive");
    compose->sendButton()->sendAction();
    compose->sendButton()->sendAction(); // a second tap while the first is out sends nothing
    ASSERT_TRUE(
        waitUntil([&] { return dynamic_cast<VZInviteCompleteController*>(nav->topViewController()); }));
    // Counted after the completion page has appeared, so a second request from the second tap
    // would have had time to show up.
    EXPECT_EQ(requests("invites.xml", "POST"), 1);
    auto sent = form("invites.xml", 0, "POST");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], "POST 200");
    EXPECT_NE(std::find(sent.begin(), sent.end(), "key=88"), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), "invite[sender_message]=Come and dive"), sent.end());
    // Friends 31 and 77 come first, then Ann's address, then Kim's number. E-mail goes before SMS
    // although Kim's phone was picked before Ann's address, so the form groups by kind and not by
    // time of picking. The third person was unticked and is absent.
    EXPECT_EQ(invitees(sent), (std::vector<std::string>{"invite[receivers][]=31", "invite[receivers][]=77",
                                                        "invite[email_receivers][]=ann@example.org",
                                                        "invite[sms_receivers][]=555-0202"}));

    auto* done = dynamic_cast<VZInviteCompleteController*>(nav->topViewController());
    EXPECT_EQ(done->messageTitleLabel->text(), "Invitations Sent");
    EXPECT_EQ(done->messageLabel->text(), "Your invitations were sent!");
    EXPECT_EQ(done->title(), "Sending Invite");
    // One press leaves the whole flow: the offer, compose and completion pages all go, and home is
    // on top.
    done->continueButton->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
    EXPECT_EQ(nav->topViewController(), home.get()) << "leaving the flow returns to the page before it";
}

// The same page sends twice, first against an error reply and then against the normal one, so it
// must come out of the failure able to send again.
TEST_F(InvitePages, OneInviteeIsSingularAndAFailedSendKeepsThePageReadyToTryAgain)
{
    page->updateSelectedType(0, {user("31")});
    page->advance();
    auto* compose = dynamic_cast<VZInviteFriendsController*>(nav->topViewController());
    ASSERT_TRUE(compose);
    ASSERT_TRUE(waitUntil([&] { return compose->header() != nullptr; }));

    // The error reply has to be in place before sending, and it stays until it is removed below.
    reply("outreach-invite-refused.xml", "<errors><error>no</error></errors>");
    compose->inviteFriends();
    // The button is switched off within the call itself, which is what stops a second tap while
    // the request is out.
    EXPECT_FALSE(compose->sendButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return platform::AlertBase::topmost() != nullptr; }));
    EXPECT_EQ(platform::AlertBase::topmost()->title(), "An error occurred");
    platform::AlertBase::topmost()->cancelBySystem();
    // After the failure the button works again, the page stays on top and the message is still in
    // its field.
    EXPECT_TRUE(compose->sendButton()->isEnabled());
    EXPECT_EQ(nav->topViewController(), compose);
    EXPECT_EQ(compose->header()->inviteText->text(), "Play with me!");

    removeReply("outreach-invite-refused.xml");
    compose->inviteFriends();
    ASSERT_TRUE(
        waitUntil([&] { return dynamic_cast<VZInviteCompleteController*>(nav->topViewController()); }));
    auto* done = dynamic_cast<VZInviteCompleteController*>(nav->topViewController());
    EXPECT_EQ(done->messageTitleLabel->text(), "Invitation Sent");
    EXPECT_EQ(done->messageLabel->text(), "Your invitation was sent!");
    // Index 1 is the second POST; the refused one was recorded as index 0. The invitee is still
    // there, so a failure does not empty the selection.
    EXPECT_EQ(invitees(form("invites.xml", 1, "POST")), std::vector<std::string>{"invite[receivers][]=31"});
}

TEST_F(InvitePages, WithoutTheServerTheInvitationIsNotSent)
{
    page->updateSelectedType(0, {user("31")});
    page->advance();
    auto* compose = dynamic_cast<VZInviteFriendsController*>(nav->topViewController());
    ASSERT_TRUE(compose);
    platform::Reachability::setTestStatus(platform::Reachability::NotReachable);
    // The kit's own reachability object takes up the new status later than the platform does, so
    // sending too early would still find the server reachable. Having no such object counts as
    // unreachable too.
    ASSERT_TRUE(waitUntil(
        [] { return !VZReachability::Instance() || !VZReachability::Instance()->isGameServerReachable(); }));
    compose->inviteFriends();
    // Put back before the assertions, because a failing ASSERT would leave the function and the
    // status is shared by later tests. The alert is already up by then, since it is raised within
    // the call.
    platform::Reachability::setTestStatus(platform::Reachability::ReachableViaWiFi);
    ASSERT_TRUE(platform::AlertBase::topmost());
    EXPECT_EQ(platform::AlertBase::topmost()->title(), "No internet connection");
    EXPECT_TRUE(compose->sendButton()->isEnabled());
    EXPECT_EQ(requests("invites.xml", "POST"), 0);
}

TEST_F(InvitePages, OnATabletThePeoplePickerIsAPopoverAtTheAddButton)
{
    // The same steps run in both layouts, tablet first, so the phone pass also shows that nothing
    // of the popover is left behind.
    struct Case
    {
        bool tablet;
    } cases[] = {{true}, {false}};
    for (const Case& c : cases)
    {
        vz::ui::FacadeAnswers answers;
        answers.resourceBundle = [] {
            return platform::Bundle::bundleWithPath(bdtest::sourceDir() +
                                                    "/assets/VZResources_Universal.bundle");
        };
        // The flag is captured by value because the installed answers are kept after this round of
        // the loop, and after the table of cases is gone.
        answers.isLargeScreen = [tablet = c.tablet] { return tablet; };
        answers.isInLandscapeMode = [] { return false; };
        vz::ui::setFacadeAnswers(answers);
        // The facade's answer and the device profile must agree, and both are set before the page
        // opens so that it sees a single kind of device from the start.
        platform::Device::setProfile(c.tablet ? platform::DeviceProfile::tablet()
                                              : platform::DeviceProfile::phone());
        VZSelectContactsToInviteController* contacts = openContacts();
        ASSERT_TRUE(contacts);
        ASSERT_TRUE(waitUntil([&] { return contacts->header() != nullptr; }));
        VZSelectContactsToInviteHeaderController* header = contacts->header();
        header->addContact();
        if (c.tablet)
        {
            ASSERT_TRUE(header->peoplePickerPopover);
            EXPECT_TRUE(header->peoplePickerPopover->isPopoverVisible());
            // On a tablet the picker hangs in the popover alone; a modal as well would show it
            // twice.
            EXPECT_FALSE(nav->modalViewController());
        }
        else
        {
            EXPECT_FALSE(header->peoplePickerPopover);
            EXPECT_EQ(nav->modalViewController(), header->peoplePicker());
        }
        // Keeps the picker alive through cancel, which drops the popover that was holding it.
        Ref<platform::PeoplePickerNavigationController> picker(header->peoplePicker());
        picker->cancel();
        EXPECT_FALSE(header->peoplePickerPopover);
        EXPECT_TRUE(waitUntil([&] { return !nav->modalViewController(); }));
        EXPECT_TRUE(contacts->addedContacts().empty());
        // Done with nobody chosen still returns to the offer page, which the next round starts
        // from.
        contacts->done();
        // Shown again, the offer page asks for the offer once more.
        ASSERT_TRUE(waitUntil([&] { return !page->isLoadingOffer(); }));
    }
    // The profile is shared by the process and the last case need not be the phone, so it is set
    // explicitly.
    platform::Device::setProfile(platform::DeviceProfile::phone());
}

} // namespace

namespace
{

// The selectable user row of another area, as far as the picker uses it.
class StandInSelectableUser : public VZTableCellHelper, public vz::pages::VZCheckableCell
{
public:
    // Only records the last state the picker set, so tests can read the tick without the real
    // row's views.
    void setChecked(bool on) override { checked = on; }
    bool checked = false;
};

// Runs the friends picker with the plain recording row above, so that selection can be tested
// apart from how a row looks.
class FriendsPicker : public InvitePages
{
protected:
    void SetUp() override
    {
        InvitePages::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        vz::ClassRegistry::shared().define<StandInSelectableUser>("VZSelectableUserCell");
    }
    VZSelectFriendsToInviteController* open()
    {
        page->didSelectRowAtIndexPath(*page->tableView(), {0, 0});
        return dynamic_cast<VZSelectFriendsToInviteController*>(nav->topViewController());
    }
    // The number of times the friend list was asked for, which shows whether a refresh really went
    // out.
    int listRequests() const { return requests("invites/new/invitable_friends"); }
};

TEST_F(FriendsPicker, UsersMatchByIdAndOnlyDoneHandsTheSelectionBack)
{
    // Chosen on an earlier visit, as a different object with the same id.
    page->updateSelectedType(0, {user("77")});
    VZSelectFriendsToInviteController* picker = open();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->title(), "Invite Friends");
    // The sections can exist before they hold anything, so both are waited for.
    ASSERT_TRUE(waitUntil([&] { return picker->sections() && !picker->sections()->empty(); }));
    EXPECT_EQ(requests("users.xml"), 1) << "the picker asked whether the player follows anyone";
    ASSERT_EQ(listRequests(), 1);
    platform::TableView& table = *picker->tableView();
    ASSERT_EQ(picker->numberOfRowsInSection(table, 0), 2);
    EXPECT_EQ(picker->titleForHeaderInSection(table, 0), "Friends To Invite");
    auto second = platform::ref_cast<StandInSelectableUser>(picker->cellForRowAtIndexPath(table, {0, 1}));
    ASSERT_TRUE(second);
    // Row 1 is user 77, who was chosen through another object, so the tick can only come from
    // comparing ids.
    EXPECT_TRUE(second->checked) << "the earlier choice shows ticked";
    auto first = platform::ref_cast<StandInSelectableUser>(picker->cellForRowAtIndexPath(table, {0, 0}));
    EXPECT_FALSE(first->checked);

    // The selection starts as {77}. Tapping row 0 adds 4242 and tapping row 1 takes 77 out, which
    // leaves {4242}.
    picker->didSelectRowAtIndexPath(table, {0, 0});
    picker->didSelectRowAtIndexPath(table, {0, 1});
    ASSERT_EQ(picker->selectedUsers().size(), 1u);
    EXPECT_EQ(picker->selectedUsers()[0]->userId(), "4242");
    // This one selected friend is still the earlier 77. The label keeps the plural for one, unlike
    // the closing message after sending.
    EXPECT_EQ(page->cellForType(0)->amountSelectedLabel->text(), "1 Friends Selected")
        << "the type page keeps its selection until Done";
    picker->navigationItem()->rightBarButtonItem()->sendAction();
    EXPECT_EQ(nav->topViewController(), page.get());
    ASSERT_EQ(page->getSelectedListForType(0).size(), 1u);
    EXPECT_EQ(platform::ref_cast<VZUser>(page->getSelectedListForType(0)[0])->userId(), "4242");
}

TEST_F(FriendsPicker, ARefreshAfterTheFirstWaitsFiveSecondsOnTheClock)
{
    VZSelectFriendsToInviteController* picker = open();
    ASSERT_TRUE(picker);
    // The first listing must be finished on the real clock, because only a later refresh is held
    // back.
    ASSERT_TRUE(waitUntil([&] { return listRequests() == 1 && picker->sections(); }));
    // Read before the virtual clock takes over and then given to it, so the time doesn't jump
    // between the first listing and the refresh.
    const double wallNow = platform::clock().wallTime();
    platform::ScopedVirtualClock clock;
    clock->setWallTime(wallNow);
    picker->refresh();
    EXPECT_TRUE(picker->isRefreshStalled());
    EXPECT_TRUE(nav->loadingView()) << "the loading screen shows while the refresh waits";
    // Time moves to 4.9 seconds, and one pass of the run loop with no waiting lets a timer fire if
    // it were already due.
    clock->advance(4.9);
    (void)platform::RunLoop::main().runMode(platform::kDefaultRunLoopMode, 0);
    EXPECT_TRUE(picker->isRefreshStalled()) << "not due before five seconds";
    // 4.9 + 0.2 makes 5.1 seconds, just past the limit, so the held refresh may go out.
    clock->advance(0.2);
    EXPECT_TRUE(waitVirtual([&] { return listRequests() == 2; }));
    EXPECT_FALSE(picker->isRefreshStalled());
}

// The picker with the account area's own selectable user row, in the dashboard's framed
// navigation (whose pages are narrower than the screen).
class FriendsPickerRows : public InvitePages
{
protected:
    void SetUp() override
    {
        InvitePages::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        vz::ClassRegistry::shared().define<VZSelectableUserCell>("VZSelectableUserCell");
        // The page that the base setup pushed on the plain stack becomes the root of the framed
        // one, and the window shows that instead. The layout pass then gives the pages their
        // narrower size.
        framed = VZFramedNavigationController::controllerWithRootViewController(page);
        window->setRootViewController(framed);
        window->layoutIfNeeded();
    }
    void TearDown() override
    {
        // Setup may have stopped before the framed controller was made. Otherwise a listing still
        // under way gets up to ten seconds to end.
        if (framed)
            (void)waitUntil([&] { return !framed->loadingView(); }, 10);
        // The plain stack goes back into the window before the framed one is released, so the base
        // teardown finds what it set up.
        window->setRootViewController(nav);
        framed = nullptr;
        InvitePages::TearDown();
    }
    VZSelectFriendsToInviteController* open()
    {
        page->didSelectRowAtIndexPath(*page->tableView(), {0, 0});
        auto* picker = dynamic_cast<VZSelectFriendsToInviteController*>(framed->topViewController());
        // Waits for the push to finish as well as the list, since rows measured during a
        // transition may not have their final place. A timeout is left to the caller's own checks.
        if (picker)
            (void)waitUntil(
                [&] { return picker->sections() && !framed->loadingView() && !framed->isTransitioning(); });
        return picker;
    }
    Ref<VZFramedNavigationController> framed;
};

TEST_F(FriendsPickerRows, ATappedFriendIsTickedWithTheWholeBoxInsideTheRow)
{
    VZSelectFriendsToInviteController* picker = open();
    ASSERT_TRUE(picker);
    platform::TableView& table = *picker->tableView();
    ASSERT_EQ(picker->numberOfRowsInSection(table, 0), 2);
    window->layoutIfNeeded();
    // Taken from the table and not from the controller, so this is the row on display, the one
    // whose box a tap has to change.
    auto* row = dynamic_cast<VZSelectableUserCell*>(table.cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(row) << "the picker's rows are the selectable user rows";
    EXPECT_FALSE(row->checked());
    picker->didSelectRowAtIndexPath(table, {0, 0});
    EXPECT_TRUE(row->checked()) << "the tap ticks the row";
    ASSERT_EQ(picker->selectedUsers().size(), 1u);
    picker->didSelectRowAtIndexPath(table, {0, 0});
    // The tap is a toggle, and the tick and the selection must change together.
    EXPECT_FALSE(row->checked()) << "a second tap clears it";
    EXPECT_TRUE(picker->selectedUsers().empty());

    row->layoutIfNeeded();
    // The box is measured in the row's own coordinates, so its edges can be compared with the
    // row's width. In a row 300 wide, for instance, a box at 280 that is 30 wide would end at 310
    // and fail.
    const platform::Rect box = row->checkbox->convertRectToView(row->checkbox->bounds(), row);
    EXPECT_GE(box.origin.x, 0);
    EXPECT_LE(box.origin.x + box.size.width, row->bounds().size.width)
        << "the box is not cut at the row's edge";
}

TEST_F(FriendsPickerRows, WithNoFriendToInviteThePickerOffersTheHeaderedImportMessage)
{
    VZSelectFriendsToInviteController* picker = open();
    ASSERT_TRUE(picker);
    // The list holds two friends here, so the empty page would not come up by itself and is asked
    // for directly.
    auto message =
        platform::ref_cast<VZHeaderedFullScreenImportFriendsMessage>(picker->getNoDataFoundViewController());
    ASSERT_TRUE(message) << "the headered import message, not the framework's empty page";
    // The message works on behalf of the page that shows it, so it has to point back to this
    // picker.
    EXPECT_EQ(message->owner, picker);
    EXPECT_EQ(message->headerLabel()->text(), "Friends To Invite");
    // The player follows somebody (the emulator's users.xml lists two): all of them have the game.
    EXPECT_EQ(message->messageLabel()->text().rfind("All of your friends have ", 0), 0u)
        << message->messageLabel()->text();
}

TEST_F(InvitePages, TheComposePagesEmptyPageIsTheImportMessageWorkingForIt)
{
    // Loaded by name with no offer page or selection behind it, because only the choice of empty
    // page is tested.
    auto compose =
        platform::ref_cast<VZInviteFriendsController>(VZControllerLoader::load("InviteFriends", nullptr));
    ASSERT_TRUE(compose);
    nav->pushViewController(compose, false);
    auto empty = compose->getNoDataFoundViewController();
    auto message = platform::ref_cast<VZFullScreenImportFriendsMessage>(empty);
    ASSERT_TRUE(message) << "the import message, not the framework's empty page";
    EXPECT_EQ(message->owner, compose.get());
}

} // namespace
