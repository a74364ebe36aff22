// The set-up sheets' buttons can be read: each visible button title stands out from what the
// sheet draws behind it by the contrast ratio a phone platform's accessibility check asks for,
// measured on the composed window's pixels.

#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZHostFacts.h"
#include "kit/pages/account/VZAccountPages.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "tests/kit/pages/account/AccountTestSupport.h"
#include "tests/kit/ui/ContrastSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class AccountSheets : public accounttest::AccountPagesTest
{
protected:
    void SetUp() override
    {
        AccountPagesTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // The sheets' pictures come from the committed kit bundle.
        vz::HostFacts facts = vz::hostFacts();
        facts.kitBundlePath = bdtest::sourceDir() + "/assets/VZResources_Universal.bundle";
        vz::setHostFacts(facts);
    }
    void TearDown() override
    {
        if (window)
            window->setRootViewController(nullptr);
        RequestPathTest::TearDown();
    }
};

TEST_F(AccountSheets, EveryButtonTitleStandsOutFromWhatIsDrawnBehindIt)
{
    struct Case
    {
        const char* page;
        std::size_t titledButtons; // at least, so that a sheet without its buttons fails too
    } cases[] = {
        {"UserDedirApproval", 2},
        {"NewAccount", 2},
        {"LinkSocialNetworks", 3},
        {"VadoZidorAccountLogin", 4},
        {"HttpCredentialsCreate", 1},
        {"SelectAccountType", 2},
        {"EnableVadoZidorInDashboard", 1},
        {"ChangeName", 1},
        {"ChangePassword", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.page);
        platform::Ref<platform::ViewController> page = VZDashboard::loadPage(c.page);
        ASSERT_TRUE(page);
        auto nav = VZNavigationController::controllerWithRootViewController(page);
        nav->setNavigationBarHidden(true, false);
        window->setRootViewController(nav);
        const std::vector<kituitest::TitleContrast> titles = kituitest::buttonTitleContrasts(*window);
        EXPECT_GE(titles.size(), c.titledButtons);
        for (const auto& t : titles)
            EXPECT_GE(t.ratio, t.required) << '"' << t.title << '"';
        window->setRootViewController(nullptr);
    }
}

} // namespace
