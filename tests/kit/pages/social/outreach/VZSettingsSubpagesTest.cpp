#include "OutreachTestSupport.h"

#include "kit/core/VadoZidor.h"
#include "kit/pages/social/VZSettingsSubpages.h"

using outreachtest::gPages;
using platform::Ref;

namespace
{

class SettingsSubpages : public outreachtest::OutreachPageTest
{
protected:
    void SetUp() override
    {
        OutreachPageTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        VadoZidor::setLoggedInUserHasHttpBasicCredential(false);
        // The running game, whose developer's newsletter the page is about.
        VadoZidor::setClientApplicationId(std::string("app-9"));
    }
    int newsletter(const std::string& method) const
    {
        return requests("news_letter_subscription.xml", method);
    }
};

TEST_F(SettingsSubpages, TheNewsletterShowsTheServersStateAndAsksForAnEmailCredentialFirst)
{
    auto page = platform::ref_cast<VZNewsLetterController>(VZControllerLoader::load("NewsLetter", nullptr));
    ASSERT_TRUE(page);
    nav->pushViewController(page, false);
    EXPECT_EQ(page->summaryLabel->text(), "Subscribe to new updates!");
    EXPECT_NE(page->descriptionLabel->text().find(".  Don't worry, your email address is stored securely"),
              std::string::npos);
    ASSERT_TRUE(waitUntil([&] { return page->subscriptionSwitch->isOn(); }))
        << "the reply holds a subscription";
    EXPECT_EQ(newsletter("GET"), 1);

    page->subscriptionSwitch->setOn(false);
    page->subscriptionChanged();
    ASSERT_TRUE(waitUntil([&] { return newsletter("DELETE") == 1; }));

    // Without an e-mail credential switching on asks to secure the account first.
    page->subscriptionSwitch->setOn(true);
    page->subscriptionChanged();
    EXPECT_FALSE(page->subscriptionSwitch->isOn());
    ASSERT_TRUE(page->retrievalSheet());
    EXPECT_EQ(page->retrievalSheet()->title(),
              "To subscribe you must first enable account retrieval with an e-mail and password.");
    page->retrievalSheet()->pressButtonAtIndex(page->retrievalSheet()->destructiveButtonIndex());
    EXPECT_TRUE(page->securingAccount());
    EXPECT_EQ(gPages.opened, std::vector<std::string>{"HttpCredentialsCreate"});
    EXPECT_TRUE(gPages.addingAdditional);
    EXPECT_EQ(newsletter("POST"), 0);

    // Back with an e-mail credential: the subscription goes out.
    VadoZidor::setLoggedInUserHasHttpBasicCredential(true);
    (void)nav->popViewControllerAnimated(false);
    EXPECT_FALSE(page->securingAccount());
    EXPECT_TRUE(page->subscriptionSwitch->isOn());
    ASSERT_TRUE(waitUntil([&] { return newsletter("POST") == 1; }));
    EXPECT_EQ(newsletter("GET"), 1) << "coming back from securing does not ask for the state again";
}

class LocationHost : public VZShareLocationHost
{
public:
    void showLoadingScreen() override { ++loading; }
    void userSharedLocation() override { ++shared; }
    int loading = 0, shared = 0;
};

TEST_F(SettingsSubpages, LocationSharingTellsItsHostWithinEighteenSecondsOnEveryUse)
{
    platform::ScopedVirtualClock clock;
    LocationHost host;
    auto page =
        platform::ref_cast<VZShareLocationController>(VZControllerLoader::load("ShareLocation", nullptr));
    ASSERT_TRUE(page);
    page->setDelegate(&host);
    (void)page->view();
    auto pass = [] { (void)platform::RunLoop::main().runMode(platform::kDefaultRunLoopMode, 0); };
    auto step = [&](double seconds)
    {
        clock->advance(seconds);
        pass();
    };
    for (int use = 1; use <= 2; ++use)
    {
        VadoZidor::setUserDistanceUnit(1);
        page->shareLocationSwitch->setOn(true);
        page->shareLocationChanged();
        EXPECT_EQ(host.loading, use);
        EXPECT_EQ(VadoZidor::userDistanceUnit(), 0);
        step(2.9);
        step(0.2); // 3.1 s: the first check; no location yet
        for (int i = 0; i < VZShareLocationController::kMoreChecks - 1; ++i)
            step(1.0);
        EXPECT_EQ(host.shared, use - 1) << "use " << use << ": still checking";
        step(1.0);
        EXPECT_EQ(host.shared, use) << "use " << use << ": told after 3 + 15 x 1 s";
        EXPECT_FALSE(page->isWaiting());
    }

    // A location found early ends the checks at once.
    page->shareLocationSwitch->setOn(true);
    page->shareLocationChanged();
    step(3.1);
    VadoZidor::setUserDistanceUnit(2);
    step(1.0);
    EXPECT_EQ(host.shared, 3);

    page->shareLocationSwitch->setOn(false);
    page->shareLocationChanged();
    EXPECT_EQ(VadoZidor::userDistanceUnit(), 1);
    step(30);
    EXPECT_EQ(host.shared, 3) << "switching off tells nothing";
}

} // namespace
