// The facade's login flow for a request that needs a logged-in player, and its error screens: what
// each call shows (an error page while the dashboard is full screen, else the login notice or the
// aborted login's own notice) and that it opens no login screen.

#include "KitTestSupport.h"

#include "kit/core/VZActionRequest.h"
#include "kit/core/VZLoginFailure.h"
#include "kit/core/VadoZidor.h"

#include <gtest/gtest.h>

#include <functional>

namespace kittest
{
namespace
{

constexpr const char* kLoginFailed = "Unable to login to VadoZidor. Restart to try again.";

class LoginFlowTest : public KitTest
{
};

TEST_F(LoginFlowTest, TheLoginFlowsReportWithoutAScreenOfTheirOwn)
{
    initializeKit();
    // A player who chose not to be asked to log in: a flow that does not show the dashboard then
    // tells the game the login was aborted.
    VadoZidor::setDontAutomaticallyPromptLogin();
    struct Case
    {
        const char* name;
        bool fullScreen;
        std::function<void()> call;
        std::vector<std::string> shown;
        bool aborted;
    };
    const std::string notice = std::string("notice ") + kLoginFailed + " 2/3 failure";
    const std::string error = std::string("error ") + kLoginFailed;
    const Case cases[] = {
        {"to the dashboard", false, [] { VadoZidor::launchLoginFlowToDashboard(); }, {notice}, false},
        {"to the dashboard, full screen",
         true,
         [] { VadoZidor::launchLoginFlowToDashboard(); },
         {error},
         false},
        {"then dismiss",
         false,
         [] { VadoZidor::launchLoginFlowThenDismiss(); },
         {"notice Not Logged In To VadoZidor 2/4 failure"},
         true},
        {"then dismiss, full screen", true, [] { VadoZidor::launchLoginFlowThenDismiss(); }, {error}, false},
        {"shown with the dashboard's flag",
         false,
         [] { VadoZidor::launchLoginFlowAndShowDashboard(true, nullptr); },
         {notice},
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_recorder->fullScreen = c.fullScreen;
        m_recorder->clear();
        const auto sessions = VadoZidor::numberOfGameSessions();
        c.call();
        EXPECT_EQ(m_recorder->calls(), c.shown);
        EXPECT_EQ(VadoZidor::numberOfGameSessions() - sessions, c.aborted ? 1 : 0)
            << "the login counts as aborted only when no login notice or error page is shown";
    }
}

// A log-in failure a kit kept for its notice goes with that kit: a kit started afterwards (here
// against another server) reports its own log-in, not the server the earlier one could not reach.
TEST_F(LoginFlowTest, AFailureKeptByAKitThatWentIsNotReportedByTheNextOne)
{
    initializeKit();
    vz::reportLoginFailure({vz::LoginFailureCause::ServerUnreachable, "127.0.0.1:40493", "", 0});
    VadoZidor::shutdown();
    initializeKit();
    VadoZidor::setDontAutomaticallyPromptLogin();
    m_recorder->clear();
    VadoZidor::launchLoginFlowThenDismiss();
    EXPECT_EQ(m_recorder->calls(), std::vector<std::string>{"notice Not Logged In To VadoZidor 2/4 failure"});
}

TEST_F(LoginFlowTest, TheErrorScreensShowOnlyWhileTheDashboardIsFullScreen)
{
    initializeKit();
    m_recorder->clear();
    VadoZidor::displayErrorMessageAndOfflineButton("no network");
    VadoZidor::displayServerMaintenanceNotice("<html>later</html>");
    EXPECT_TRUE(m_recorder->calls().empty());
    m_recorder->fullScreen = true;
    VadoZidor::displayErrorMessageAndOfflineButton("no network");
    VadoZidor::displayServerMaintenanceNotice("<html>later</html>");
    EXPECT_EQ(m_recorder->calls(), (std::vector<std::string>{"error with offline button no network",
                                                             "maintenance <html>later</html>"}));
}

} // namespace
} // namespace kittest
