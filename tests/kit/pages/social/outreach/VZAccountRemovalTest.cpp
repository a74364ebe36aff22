/*
 * Opens the pages that take a network credential or this device off an account, in the way a
 * settings row opens them, and checks their texts, warnings and requests. The fixture fixes the
 * three credential flags before a page is made, because the pages word themselves and decide
 * whether to warn from those flags. Each test then pushes the page over the home page, presses its
 * controls and waits for the reply to take effect. What was sent is read back from the recorded
 * form, and what changed is read from the shared login state.
 */
#include "OutreachTestSupport.h"

#include "kit/core/VZUser.h"
#include "kit/core/VadoZidor.h"
#include "kit/pages/social/VZAccountRemovalPages.h"
#include "platform/foundation/Device.h"

using platform::Ref;

namespace
{

class AccountRemovalPages : public outreachtest::OutreachPageTest
{
protected:
    void SetUp() override
    {
        OutreachPageTest::SetUp();
        // A fatal failure or a skip in the base setup only returns from that function, so it has
        // to be looked for here before going on.
        if (HasFatalFailure() || IsSkipped())
            return;
        // The starting player has no e-mail credential and so counts as unsecured. Tests that need
        // a secured player set this flag again before they make the page.
        VadoZidor::setLoggedInUserHasHttpBasicCredential(false);
        VadoZidor::setLoggedInUserHasSnclientCredential(true);
        VadoZidor::setLoggedInUserHasTwitterCredential(true);
    }
    // The page a settings row opens, with the row's action run on it.
    Ref<platform::ViewController> fromRow(const std::string& screen, const std::string& action)
    {
        auto row = platform::make<VZUserSettingPushController>();
        row->controllerName = screen;
        row->setSelectorToCall(action);
        // A screen the row refuses comes back as null, so callers check the result. The row itself
        // is local and is gone when the page is used.
        return platform::ref_cast<platform::ViewController>(row->getController());
    }
    // Pushes the page and answers for the emulator's reply to a removal (bounded).
    void show(const Ref<platform::ViewController>& page) { nav->pushViewController(page, false); }
};

TEST_F(AccountRemovalPages, ARowSetsTheCredentialPageUpForItsNetworkOnly)
{
    struct Case
    {
        // The type is kept apart from the spoken name because one does not follow from the other:
        // Facebook is spoken of as "facebook" but its type is SnclientCredential.
        const char* action;
        const char* type;
        const char* spoken;
        const char* title;
    } cases[] = {
        {"setupForFacebook", "SnclientCredential", "facebook", "Remove Facebook"},
        {"setupForTwitter", "TwitterCredential", "twitter", "Remove Twitter"},
        {"dealloc", "", "", ""}, // not an action the settings may run: the page stays as made
    };
    for (const Case& c : cases)
    {
        auto page = platform::ref_cast<VZRemoveCredentialController>(fromRow("RemoveCredential", c.action));
        ASSERT_TRUE(page) << c.action;
        EXPECT_EQ(page->credentialType(), c.type);
        EXPECT_EQ(page->credentialSpokenName(), c.spoken);
        EXPECT_EQ(page->title(), c.title);
        // The empty title marks the refused action. Its page was never set up for a network, so
        // there are no sentences to compare and it isn't pushed.
        if (*c.title)
        {
            EXPECT_EQ(page->headerTitle->text(), c.title);
            show(page);
            // The warning texts are read only after the page is shown. They use the lower-case
            // spoken name, while the title has the capital.
            EXPECT_EQ(page->warningText->text(),
                      std::string("You are about to disconnect ") + c.spoken + " from your account.");
            EXPECT_EQ(page->warningTextTwo->text(),
                      std::string("You will no longer be able use your ") + c.spoken + " profile picture.");
            (void)nav->popToRootViewControllerAnimated(false);
        }
    }
    EXPECT_FALSE(fromRow("UseNewOrOldAccount", "")) << "a page the settings may not open";
}

TEST_F(AccountRemovalPages, RemovingThePicturesCredentialClearsThePictureAfterTheWarningIsAccepted)
{
    auto me = platform::make<VZUser>();
    me->setResourceId("4242");
    // With these flags the picture's source becomes SnclientCredential, which is the type this
    // test removes. The Twitter test below reads that source back.
    me->changeProfilePictureUrl("http://127.0.0.1:9/me.png", true, false, false);
    VadoZidor::setLocalUser(me);
    auto page =
        platform::ref_cast<VZRemoveCredentialController>(fromRow("RemoveCredential", "setupForFacebook"));
    ASSERT_TRUE(page);
    show(page);

    // Without an e-mail credential the player is warned first; going back sends nothing.
    page->onSubmitPressed();
    ASSERT_TRUE(page->warningSheet());
    EXPECT_EQ(page->warningSheet()->title(),
              "By disconnecting facebook you will have no way of recovering your account if you lose your "
              "device. You may secure your account by tapping 'Go Back' and choosing 'Secure Account'.");
    // Cancel takes the page off the stack at once, so no wait is needed before looking at the top
    // page.
    page->warningSheet()->pressButtonAtIndex(page->warningSheet()->cancelButtonIndex());
    EXPECT_EQ(nav->topViewController(), home.get());
    EXPECT_EQ(requests("users_credentials/remove.xml"), 0);

    // The same page object is pushed a second time. The test's own reference kept it alive after
    // the pop.
    show(page);
    page->onSubmitPressed();
    ASSERT_TRUE(page->warningSheet());
    page->warningSheet()->pressButtonAtIndex(page->warningSheet()->destructiveButtonIndex());
    // The page leaves only when the removal has been answered, so the flags and the picture may be
    // checked once home is on top again.
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == home.get(); }));
    // Index 0 is the accepted removal, since going back had sent nothing.
    EXPECT_EQ(form("users_credentials/remove.xml", 0),
              (std::vector<std::string>{"POST 200", "credential_type=SnclientCredential"}));
    EXPECT_FALSE(VadoZidor::loggedInUserHasSnclientCredential());
    EXPECT_TRUE(VadoZidor::loggedInUserHasTwitterCredential());
    ASSERT_TRUE(VadoZidor::localUser());
    // The source equalled the removed type, so both the source and the URL are emptied.
    EXPECT_EQ(VadoZidor::localUser()->profilePictureSource(), "");
    EXPECT_EQ(VadoZidor::localUser()->profilePictureUrl(), "");
}

TEST_F(AccountRemovalPages, WithAnEmailCredentialTheOtherNetworksRemovalGoesAtOnceAndKeepsThePicture)
{
    VadoZidor::setLoggedInUserHasHttpBasicCredential(true);
    auto me = platform::make<VZUser>();
    me->setResourceId("4242");
    me->changeProfilePictureUrl("http://127.0.0.1:9/me.png", true, false, false);
    VadoZidor::setLocalUser(me);
    auto page =
        platform::ref_cast<VZRemoveCredentialController>(fromRow("RemoveCredential", "setupForTwitter"));
    ASSERT_TRUE(page);
    show(page);
    page->onSubmitPressed();
    // The e-mail credential leaves a way to recover the account, so submitting sends the request
    // without a sheet in between.
    EXPECT_FALSE(page->warningSheet());
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == home.get(); }));
    EXPECT_EQ(form("users_credentials/remove.xml", 0),
              (std::vector<std::string>{"POST 200", "credential_type=TwitterCredential"}));
    EXPECT_FALSE(VadoZidor::loggedInUserHasTwitterCredential());
    EXPECT_TRUE(VadoZidor::loggedInUserHasSnclientCredential());
    // TwitterCredential is not the picture's source, so removing it leaves the picture alone.
    EXPECT_EQ(VadoZidor::localUser()->profilePictureSource(), "SnclientCredential");
}

TEST_F(AccountRemovalPages, RemovingTheDeviceWarnsAnUnsecuredPlayerThenLogsOutAfterThePost)
{
    auto page =
        platform::ref_cast<VZRemoveDeviceFromAccountController>(fromRow("RemoveDeviceFromAccount", ""));
    ASSERT_TRUE(page);
    show(page);
    // This page warns as soon as it is shown, unlike the credential page, which waits for submit.
    ASSERT_TRUE(page->warningSheet());
    EXPECT_EQ(page->warningText->text(),
              "You are about to remove your account from this device and log out. You will not be able to "
              "recover your account unless you first secure it in the Settings tab!");
    EXPECT_EQ(page->titleLabel->text(), "Remove Account");
    EXPECT_EQ(page->warningSheet()->buttonTitleAtIndex(1), "Go Back");
    page->warningSheet()->pressButtonAtIndex(1);
    EXPECT_EQ(nav->topViewController(), home.get());

    show(page);
    ASSERT_TRUE(page->warningSheet());
    // The destructive button only closes the warning here. The request needs a separate press on
    // the submit button.
    page->warningSheet()->pressButtonAtIndex(page->warningSheet()->destructiveButtonIndex());
    EXPECT_EQ(nav->topViewController(), page.get()) << "Continue leaves the page for the player to submit";
    EXPECT_EQ(requests("users/remove_from_device.xml"), 0);
    page->submitButton->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
    // The dashboard's dismissal is the last visible effect of logging out, so the form is read
    // after it.
    ASSERT_TRUE(waitUntil([&] { return recorded("dismissDashboard"); }));
    auto sent = form("users/remove_from_device.xml", 0);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], "POST 200");
    // The fields are searched for one by one, so their order and any further fields don't matter.
    EXPECT_NE(std::find(sent.begin(), sent.end(), "user_id=" + VadoZidor::lastLoggedInUserId()), sent.end());
    EXPECT_NE(
        std::find(sent.begin(), sent.end(), "udid=" + platform::Device::currentDevice()->uniqueIdentifier()),
        sent.end());
}

TEST_F(AccountRemovalPages, ASecuredPlayerSeesNoWarningSheet)
{
    VadoZidor::setLoggedInUserHasHttpBasicCredential(true);
    auto page =
        platform::ref_cast<VZRemoveDeviceFromAccountController>(fromRow("RemoveDeviceFromAccount", ""));
    ASSERT_TRUE(page);
    show(page);
    EXPECT_FALSE(page->warningSheet());
    // Looks for an alert from anywhere, not only the sheet the page itself holds.
    EXPECT_FALSE(platform::AlertBase::topmost());
    // rfind with position 0 is a starts-with test: it gives 0 when the text begins with this
    // sentence and npos otherwise.
    EXPECT_EQ(
        page->warningText->text().rfind("You are about to remove your account from this device and log out. "
                                        "You will be able to log in",
                                        0),
        0u);
}

} // namespace
