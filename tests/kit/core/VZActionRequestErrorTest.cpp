// A failed request's reaction by HTTP status, against the emulator's status paths: what the screens
// are asked to show (or not), and that the caller's failure callback runs once on its thread
// whatever the status; transport failures with and without the dashboard hub open.

#include "RequestPathSupport.h"

#include "kit/core/VZProvider.h"
#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kittest
{
namespace
{

using platform::Ref;

// One row of the status table. fullScreen is what the recorder answers to isShowingFullScreen,
// while requestType and requiresAuthentication go into the request. shown is the exact list of
// screen lines expected, in order; an empty list means the failure must stay silent.
struct StatusCase
{
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits, without spaces.
    const char* label;
    int status;
    bool fullScreen;
    int requestType;
    bool requiresAuthentication;
    std::vector<std::string> shown;
};

// Adds a service that knows scores and an authenticated provider to the running kit, so that a
// test body can go straight to sending requests.
class ErrorStatusTest : public RequestPathTest
{
protected:
    void SetUp() override
    {
        RequestPathTest::SetUp();
        // A fatal assertion or a skip in the base SetUp only returns from that function. Without
        // this check the code below would go on without a provider, which authenticate()
        // dereferences.
        if (HasFatalFailure() || IsSkipped())
            return;
        m_service = platform::make<TestScoreService>();
        ASSERT_TRUE(m_service->init());
        ASSERT_TRUE(authenticate());
    }

    // What the screens were asked to show since the last clear.
    std::vector<std::string> shown() const
    {
        // rfind with position 0 can match only at the start, so it is a prefix test. "notice "
        // therefore leaves out "defaultNotice " lines, and calls such as "createPoller" are
        // dropped as well.
        std::vector<std::string> out;
        for (const auto& line : m_path->calls())
            if (line.rfind("error ", 0) == 0 || line.rfind("notice ", 0) == 0 ||
                line.rfind("showErrorMessageWithOfflineButton", 0) == 0 ||
                line.rfind("showServerMaintenanceNotice", 0) == 0)
                out.push_back(line);
        return out;
    }

    // Sends one request and drives the run loop until a success or a failure arrives. The checks
    // here are not fatal: after a timeout the receiver comes back with both counters at 0, so
    // callers check the counts before they read the facts.
    Ref<Receiver> call(const std::string& action, int type, bool requiresAuthentication)
    {
        auto receiver = platform::make<Receiver>();
        EXPECT_TRUE(m_service->getAction(action, nullptr, VZDelegate(receiver.get(), &Receiver::onSeries),
                                         VZDelegate(receiver.get(), &Receiver::onLoader), type, nullptr,
                                         requiresAuthentication));
        EXPECT_TRUE(waitUntil([&] { return receiver->successes.load() + receiver->failures.load() > 0; }));
        return receiver;
    }

    Ref<TestScoreService> m_service;
};

// Adds the table parameter in a class of its own, so the TEST_F cases further down can use
// ErrorStatusTest without one.
class StatusReaction : public ErrorStatusTest, public ::testing::WithParamInterface<StatusCase>
{
};

TEST_P(StatusReaction, ShowsThePartsReactionAndFailsOnce)
{
    const StatusCase& c = GetParam();
    m_path->fullScreen = c.fullScreen;
    // Drops the lines from start-up and authentication, so shown() holds only what this request
    // caused.
    m_path->clear();
    auto receiver =
        call("status/" + std::to_string(c.status) + ".xml", c.requestType, c.requiresAuthentication);
    EXPECT_EQ(receiver->successes.load(), 0);
    ASSERT_EQ(receiver->failures.load(), 1);
    // The test thread is the one driving the loop, so equal ids show that the failure was handed
    // back to the caller's thread.
    EXPECT_EQ(receiver->failureThread.load(), std::this_thread::get_id());
    ASSERT_TRUE(receiver->failed.present);
    EXPECT_EQ(receiver->failed.status, c.status);
    EXPECT_EQ(shown(), c.shown);
    // A finished request must also leave the provider's pending list, even when it failed.
    EXPECT_EQ(VZProvider::shared()->pendingRequestCount(), 0u);
}

// Written as Recorder::showErrorMessage records them: "error " before the message, and no suffix
// because the back button is not hidden.
const char* const kUnknown = "error An unknown error has occurred. Please try again.";
const char* const kAgain = "error Please try your request again in a few moments.";

// Several rows differ in one input to show what decides the reaction. Status 401 shows a message
// only when the request required authentication, and 426 and 450 show something only in full
// screen. Status 500 shows the retry message for type 0 and nothing for type 3. The failure
// callback is expected in each row, the silent ones included.
INSTANTIATE_TEST_SUITE_P(
    Statuses, StatusReaction,
    ::testing::Values(StatusCase{"Unauthorised", 401, false, 0, true, {kUnknown}},
                      StatusCase{"UnauthorisedWithoutAuthentication", 401, false, 0, false, {}},
                      StatusCase{"Forbidden", 403, false, 0, true, {}},
                      StatusCase{"NotAcceptable", 406, false, 0, true, {}},
                      StatusCase{"UpgradeFullScreen",
                                 426,
                                 true,
                                 0,
                                 true,
                                 {"error Please update Brinedash to keep playing. (no back button)"}},
                      StatusCase{"UpgradeOverTheGame", 426, false, 0, true, {}},
                      StatusCase{"SilentStatus", 430, true, 0, true, {}},
                      StatusCase{"MaintenanceFullScreen",
                                 450,
                                 true,
                                 0,
                                 true,
                                 {"showServerMaintenanceNotice The service is down for maintenance."}},
                      StatusCase{"MaintenanceOverTheGame", 450, false, 0, true, {}},
                      StatusCase{"NotFound", 404, false, 0, true, {kAgain}},
                      StatusCase{"ServerError", 500, false, 0, true, {kAgain}},
                      StatusCase{"Unavailable", 503, true, 1, true, {kAgain}},
                      StatusCase{"ServerErrorSilent", 500, false, 3, true, {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ErrorStatusTest, TransportFailureShowsTheErrorWithTheOfflineButtonOnlyInTheHub)
{
    m_emulator.reset(); // the server goes away: the next connections are refused
    for (bool hub : {false, true})
    {
        // Only this flag changes between the two rounds; the server stays gone, so both requests
        // fail in the same way.
        m_path->hubOpen = hub;
        m_path->clear();
        auto receiver = call("resources/scores.xml", 0, true);
        ASSERT_EQ(receiver->failures.load(), 1);
        // Both are needed before error is dereferenced below: present tells that the callback was
        // given a loader, and error that the loader carried one.
        ASSERT_TRUE(receiver->failed.present && receiver->failed.error);
        EXPECT_EQ(receiver->failed.error->code, -1004);
        auto lines = shown();
        ASSERT_EQ(lines.size(), 1u);
        // Neither prefix is the start of the other, so a match also rules out the other kind of
        // message.
        const std::string prefix = hub ? "showErrorMessageWithOfflineButton " : "error ";
        EXPECT_EQ(lines[0].rfind(prefix, 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find("[-1004])"), std::string::npos) << lines[0];
    }
}

// A token the service does not know (one it issued before it forgot its state): each request that
// needs the player shows the status table's message, and the log names the cause once.
TEST_F(ErrorStatusTest, ATokenTheServiceDoesNotKnowShowsTheMessageAndLogsTheCauseOnce)
{
    // Replaces the valid token that SetUp obtained, so the emulator refuses the requests that
    // follow.
    VZProvider::shared()->setAccessToken("0123456789abcdef0123456789abcdef", "not-a-secret-it-knows");
    platform::LogCapture log;
    for (int round = 0; round < 3; ++round)
    {
        // Clears the screen lines but not the log capture: the message is expected in each of the
        // three rounds, the log line once over all of them.
        m_path->clear();
        auto receiver = call("resources/scores.xml", 0, true);
        EXPECT_EQ(receiver->failures.load(), 1);
        EXPECT_EQ(shown(), std::vector<std::string>{kUnknown});
    }
    std::vector<std::string> named;
    for (const std::string& line : log.lines())
        if (line.find("rejected the player's access token") != std::string::npos)
            named.push_back(line);
    // Fatal, because named[0] is read next and must exist.
    ASSERT_EQ(named.size(), 1u) << ::testing::PrintToString(log.lines());
    EXPECT_NE(named[0].find("(HTTP 401, oauth_problem=token_rejected)"), std::string::npos) << named[0];
    // The token is this 16-character text twice over, so looking for one half also catches a log
    // line that prints a shortened token.
    EXPECT_EQ(named[0].find("0123456789abcdef"), std::string::npos) << "the token itself is not logged";
}

TEST_F(ErrorStatusTest, AServerThatGoesAwayDuringASessionTakesTheKitOfflineAndSaysSoOnce)
{
    // A logged-in session: the bootstrap that began at start-up succeeded.
    auto instance = VadoZidor::sharedInstance();
    ASSERT_TRUE(instance);
    // The login below has to complete a bootstrap, so one is started here if the one from start-up
    // is no longer in progress.
    if (!VadoZidor::isBootstrapInProgress())
        VadoZidor::doBootstrapAsUserId(std::string("7"), VZDelegate(), VZDelegate());
    // Reports the login to the kit directly, in place of a real session, and so completes the
    // bootstrap.
    instance->sessionDidLoginUser(VZUser::invalidUser(), nullptr);
    ASSERT_TRUE(VadoZidor::isSuccessfullyBootstrapped());

    // A request that the server still answers changes nothing.
    m_path->clear();
    // Any HTTP reply, even a 500, proves that the server is reachable, so the kit must stay
    // online.
    auto served = call("status/500.xml", 3, true);
    EXPECT_EQ(served->failures.load(), 1);
    EXPECT_TRUE(VadoZidor::isSuccessfullyBootstrapped()) << "an error status is no lost connection";

    m_emulator.reset(); // the server goes away: the next connections are refused
    const std::string host = m_serverURL.substr(std::string("http://").size(), m_serverURL.size() - 8);
    const std::string notice = "notice Connection to " + host + " lost: you are OFFLINE 2/4 failure";
    for (int round = 0; round < 2; ++round)
    {
        // Cleared in each round, so the counts below belong to that round alone.
        m_path->clear();
        // Type 3 keeps a 500 silent in the status table, yet the first lost connection must still
        // be announced for it.
        auto receiver = call("resources/scores.xml", 3, true);
        ASSERT_EQ(receiver->failures.load(), 1);
        EXPECT_FALSE(VadoZidor::isSuccessfullyBootstrapped());
        EXPECT_FALSE(VadoZidor::isOnline());
        // Uses the full list, because shown() would filter out the "switchToOfflineDashboard"
        // line.
        const auto calls = m_path->calls();
        const auto noticed = std::count(calls.begin(), calls.end(), notice);
        const auto offline = std::count(calls.begin(), calls.end(), std::string("switchToOfflineDashboard"));
        // The first lost request says so and switches the dashboard; a later one finds the kit offline.
        EXPECT_EQ(noticed, round == 0 ? 1 : 0) << ::testing::PrintToString(calls);
        EXPECT_EQ(offline, round == 0 ? 1 : 0) << ::testing::PrintToString(calls);
    }
}

} // namespace
} // namespace kittest
