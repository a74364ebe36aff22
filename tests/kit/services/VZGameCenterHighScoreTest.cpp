// A score batch sent to Game Center (the game-services stand-in) and to the service emulator at once:
// exactly one outcome after the later of the two halves, failure when either half failed; the
// scores Game Center took carry its date in the POST; an empty batch succeeds at once.

#include "../core/RequestPathSupport.h"
#include "OfflineTestSupport.h"

#include "kit/gamecenter/VadoZidorGameCenter.h"
#include "kit/kernel/VZHostFacts.h"
#include "kit/services/VZGameCenterHighScore.h"
#include "kit/services/VZHighScoreService.h"
#include "kit/services/VZOfflineService.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/gameservices/GameServices.h"
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace
{

using platform::GameServiceCall;
using platform::GameServices;
using platform::Ref;

// Makes define callable from outside the offline fixture, because the test class below derives
// from the request-path fixture and needs the same board definitions.
struct Boards : offlinetest::OfflineStoreTest
{
    using OfflineStoreTest::define;
};

// The target of the submission's delegates. It counts both kinds of answer, so answers() above 1
// reveals a surplus one, and it keeps the last success's reply, which stays null when the success
// carries none.
class Callbacks : public platform::Object, public VZCallbackable
{
public:
    bool canReceiveCallbacksNow() override { return true; }
    void succeeded(Ref<VZPaginatedSeries> s)
    {
        series = std::move(s);
        ++successes;
    }
    void failed(Ref<platform::Object>) { ++failures; }
    [[nodiscard]] int answers() const { return successes + failures; }
    int successes = 0;
    int failures = 0;
    Ref<VZPaginatedSeries> series;
};

// Game Center's view of the game, with fixed answers. The anonymous namespace keeps it apart from
// the class of the same name in the achievement tests.
class Host : public VZGameCenterHost
{
public:
    std::string mapping;
    int loginChecks = 0;
    bool isUsingGameCenter() override { return true; }
    bool isSuccessfullyBootstrapped() override { return false; }
    void loginShowNotifications() override {}
    void loginGameCenterCheck() override { ++loginChecks; }
    void userLoggedInToGameCenter() override {}
    std::string systemVersion() override { return "4.2.1"; }
    std::optional<std::string> mappingFilePath() override { return mapping; }
};

// Joins two sources of answers that the tests can delay separately: the service emulator, held
// back by a file, and the game services, held back by a virtual clock. That is how each half can
// be made the last to answer.
class GameCenterHighScoreTest : public kittest::RequestPathTest
{
protected:
    void SetUp() override
    {
        RequestPathTest::SetUp();
        // Returning here does not stop the test body from running, so the tests repeat this check
        // at their top.
        if (!m_emulator)
            return;
        ASSERT_TRUE(authenticate());
        VZOfflineService::initializeService();
        ASSERT_TRUE(VZOfflineService::sharedInstance());
        Boards::define({{"1"}, {"2"}, {"3"}});
        VZHighScoreService::initializeService();
        // Virtual monotonic time for the game services' delays; the wall clock stays real, so
        // requests stay signed with a time the emulator accepts.
        static platform::VirtualClock clock;
        // The clock is static and so outlives each test; its wall time is set afresh every time,
        // or later tests would sign with the time of the first.
        clock.setWallTime(static_cast<double>(std::time(nullptr)));
        platform::setClock(&clock);
        m_clock = &clock;
        auto user = platform::make<VZUser>();
        user->setResourceId(std::string("4242"));
        // Bootstrap, login and local user all name the same player, 4242, under whom the stored
        // scores are later written and sent.
        VadoZidor::doBootstrapAsUserId(std::string("4242"), VZDelegate(), VZDelegate());
        VadoZidor::sharedInstance()->sessionDidLoginUser(user, nullptr);
        VadoZidor::setLocalUser(user);
        GameServices::shared().reset();
        m_host = std::make_shared<Host>();
        m_host->mapping = platform::FileLocations::dataDirectory() + "/VZGameCenter.plist";
        // Boards 1 and 2 have a Game Center category and board 3 has none, so a batch over all
        // three gives two Game Center reports.
        ASSERT_TRUE(platform::writePropertyList(
            platform::Dictionary{{"Leaderboards", platform::Dictionary{{"1", "gc.one"}, {"2", "gc.two"}}}},
            m_host->mapping));
        VadoZidorGameCenter::setHost(m_host);
        m_callbacks = platform::make<Callbacks>();
    }
    // GoogleTest calls this even when SetUp returned early. The kit's services are shut down while
    // the virtual clock is still installed, and the usual clock is back before the base fixture is
    // torn down.
    void TearDown() override
    {
        VadoZidorGameCenter::releaseGameCenter();
        GameServices::shared().reset();
        VadoZidorGameCenter::setHost(nullptr);
        VZHighScoreService::shutdownService();
        VZOfflineService::shutdownService();
        platform::setClock(nullptr);
        RequestPathTest::TearDown();
    }
    void signInToGameCenter()
    {
        GameServices::shared().setSignedInPlayer("G:1", "Ada");
        VadoZidorGameCenter::initializeGameCenter();
        // Only the host's login check is waited for; by then the kit must already count as logged
        // in, hence the plain assertion after it.
        ASSERT_TRUE(waitUntil([&] { return m_host->loginChecks > 0; }));
        ASSERT_TRUE(VadoZidorGameCenter::isLoggedIntoGameCenter());
    }
    static VZHighScoreService::Batch batch(const std::vector<std::pair<std::string, std::int64_t>>& scores)
    {
        VZHighScoreService::Batch b;
        for (const auto& [board, score] : scores)
            b.push_back(platform::make<VZHighScoreBatchEntry>(board, score, std::nullopt, std::nullopt,
                                                              std::nullopt));
        return b;
    }
    // Starts a submission that answers to whatever m_callbacks holds at this moment, so a test
    // wanting fresh counters replaces m_callbacks first. The submission is returned to let the
    // test read the state of each half while the other is outstanding.
    Ref<VZGameCenterHighScore> submit(const VZHighScoreService::Batch& scores)
    {
        auto submission = platform::make<VZGameCenterHighScore>();
        EXPECT_TRUE(submission->initWithSeries(scores));
        submission->setSilently(true);
        submission->submitOnSuccess(VZDelegate(m_callbacks.get(), &Callbacks::succeeded),
                                    VZDelegate(m_callbacks.get(), &Callbacks::failed), VZDelegate());
        return submission;
    }
    // Lets the game services' due answers reach the main thread.
    static void settle()
    {
        // Covers only answers that are due: a report delayed on the virtual clock stays
        // outstanding until the clock is advanced. The marker is posted after the services are
        // idle so that it runs behind their answers.
        GameServices::shared().waitUntilIdle();
        bool flushed = false;
        platform::performOnMainThread([&] { flushed = true; }, false);
        EXPECT_TRUE(waitUntil([&] { return flushed; }));
    }
    // The boards whose scores carried a Game Center time in the POSTs, per POST (Python's parser).
    std::string timestampsPerPost() const
    {
        // Prints one line per logged score POST. The pairs keep their order, so a timestamp
        // belongs to the board id read last: a POST with times for boards 1 and 2 but not 3 prints
        // "1,2", and one without times prints an empty line. A timestamp that is no number ends
        // the script with an error, which the exit code check reports.
        bdtest::ChildProcess python(
            {"/usr/bin/python3", "-c",
             "import json, sys, urllib.parse\n"
             "for line in open(sys.argv[1], encoding='utf-8'):\n"
             "    e = json.loads(line)\n"
             "    if e['path'].endswith('/client_applications/@me/high_scores.xml') and 'body' in e:\n"
             "        pairs = urllib.parse.parse_qsl(e['body'], keep_blank_values=True, "
             "strict_parsing=True)\n"
             "        board, out = None, []\n"
             "        for k, v in pairs:\n"
             "            if k == 'high_scores[][leaderboard_id]': board = v\n"
             "            if k == 'high_scores[][gamecenter_timestamp]' and int(v) > 0: out.append(board)\n"
             "        print(','.join(out))\n",
             m_dir.file("requests.log")});
        // The output is read to its end before waiting, since a child blocked on a full pipe would
        // never exit.
        std::string out = python.readAll();
        EXPECT_EQ(python.wait(), 0);
        return out;
    }

    // Every test starts the emulator with this path, but answers are held only in the test that
    // creates the file.
    std::vector<std::string> emulatorArguments() override { return {"--hold-file", holdFile()}; }
    [[nodiscard]] std::string holdFile() const { return m_dir.file("hold-answers"); }

    // Points at the static clock in SetUp; null when SetUp returned early.
    platform::VirtualClock* m_clock = nullptr;
    std::shared_ptr<Host> m_host;
    Ref<Callbacks> m_callbacks;
};

TEST_F(GameCenterHighScoreTest, TwoCategoriesAndThePostAllAnswerBeforeTheOneOutcome)
{
    if (!m_emulator)
        return;
    signInToGameCenter();
    const struct
    {
        const char* what;
        int gameCenterErrors;
        bool success;
    } cases[] = {{"both accepted", 0, true}, {"Game Center refuses one", 1, false}};
    std::int64_t score = 100;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_callbacks = platform::make<Callbacks>();
        // The delay runs on the virtual clock, so the reports cannot answer before the advance
        // below, however long the POST takes.
        GameServices::shared().setDelay(GameServiceCall::ReportScore, 5.0);
        for (int i = 0; i < c.gameCenterErrors; ++i)
            GameServices::shared().failNextCall(
                GameServiceCall::ReportScore,
                platform::gameServicesError(platform::GameServicesErrorCode::CommunicationsFailure, "down"));
        // The batches carry 110 and then 120, so the second case does not send the first one's
        // scores again.
        score += 10;
        auto submission = submit(batch({{"1", score}, {"2", score}, {"3", score}}));
        EXPECT_EQ(submission->gameCenterCount(), 2u) << "board 3 has no category";
        // With the POST finished, one half is complete. The settle after it shows that the missing
        // outcome is really waiting for Game Center and not merely on its way.
        ASSERT_TRUE(
            waitUntil([&] { return submission->vadoZidorStatus() == VZGameCenterHighScore::Succeeded; }));
        settle();
        EXPECT_EQ(m_callbacks->answers(), 0) << "Game Center has not answered";
        // Makes both reports due at once. In the second case one is refused and the other
        // accepted, which must still add up to a single failure.
        m_clock->advance(5.0);
        ASSERT_TRUE(waitUntil([&] { return m_callbacks->answers() > 0; }));
        settle();
        EXPECT_EQ(m_callbacks->successes, c.success ? 1 : 0);
        EXPECT_EQ(m_callbacks->failures, c.success ? 0 : 1);
        EXPECT_TRUE(submission->reported());
        // The count is of reports still outstanding: 2 after the submit, 0 once both have
        // answered, refused or not.
        EXPECT_EQ(submission->gameCenterCount(), 0u);
        // Game Center answered last: the success carries no reply.
        EXPECT_FALSE(m_callbacks->series);
    }
    // One line for each case. Both POSTs had succeeded before Game Center answered, so the times
    // in them do not depend on its acceptance: the second POST has them for both boards although
    // one report was refused.
    EXPECT_EQ(timestampsPerPost(), "1,2\n1,2\n");
}

TEST_F(GameCenterHighScoreTest, WhenTheServiceAnswersLastTheSuccessCarriesItsReply)
{
    if (!m_emulator)
        return;
    signInToGameCenter();
    // The emulator holds its answer until Game Center has answered.
    std::ofstream(holdFile()).put('\n');
    auto submission = submit(batch({{"1", 500}}));
    ASSERT_TRUE(
        waitUntil([&] { return submission->gameCenterStatus() == VZGameCenterHighScore::Succeeded; }));
    EXPECT_EQ(m_callbacks->answers(), 0) << "the service has not answered";
    // Removing the file releases the held answer, which makes the service the later half and lets
    // its reply travel with the success.
    std::filesystem::remove(holdFile());
    ASSERT_TRUE(waitUntil([&] { return m_callbacks->answers() > 0; }));
    settle();
    EXPECT_EQ(m_callbacks->successes, 1);
    ASSERT_TRUE(m_callbacks->series);
    // One score was sent, so the reply holds one entry.
    EXPECT_EQ(m_callbacks->series->count(), 1u);
}

TEST_F(GameCenterHighScoreTest, TheStoredScoresSentAgainForAnApprovingPlayerReachGameCenterToo)
{
    if (!m_emulator)
        return;
    signInToGameCenter();
    ASSERT_TRUE(VadoZidor::hasUserApprovedDedir());
    // The game's mapping in its bundle, read by the pending-score send.
    ASSERT_TRUE(platform::writePropertyList(
        platform::Dictionary{{"Leaderboards", platform::Dictionary{{"1", "gc.one"}, {"2", "gc.two"}}}},
        vz::hostFacts().bundlePath + "/VZGameCenter.plist"));
    // Scores the service already has: nothing is pending, only the mapped boards go again.
    const platform::Date known{1300000000};
    VZHighScoreService::localSetHighScore(100, "1", "4242", std::nullopt, std::nullopt, known, false);
    VZHighScoreService::localSetHighScore(200, "2", "4242", std::nullopt, std::nullopt, known, false);
    VZHighScoreService::localSetHighScore(300, "3", "4242", std::nullopt, std::nullopt, known, false);
    // Marks the leaderboards as not yet synched, which gives the scores a reason to go out
    // although none is pending. The check at the end expects the send to have set the flag again.
    VadoZidor::setSynchWithGameCenterLeaderboards(false);

    (void)VZHighScoreService::sendPendingHighScores("4242", true, VZDelegate(), VZDelegate());
    ASSERT_TRUE(
        waitUntil([&] { return loggedRequests("client_applications/@me/high_scores.xml").size() == 1; }));
    // The POST and the reports are separate halves, so a logged POST does not mean that the
    // reports are through; the call log is read only after settling.
    settle();
    const auto calls = GameServices::shared().callLog();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const auto& c) { return c.call == GameServiceCall::ReportScore; }),
              2)
        << "the two mapped boards' scores";
    EXPECT_EQ(timestampsPerPost(), "1,2\n") << "with the dates Game Center gave them";
    EXPECT_TRUE(VadoZidor::isSynchedWithGameCenterLeaderboards());
}

TEST_F(GameCenterHighScoreTest, WithoutGameCenterOnlyThePostRuns)
{
    if (!m_emulator)
        return;
    ASSERT_FALSE(VadoZidorGameCenter::isLoggedIntoGameCenter());
    auto submission = submit(batch({{"1", 700}, {"2", 700}}));
    // Without a login the Game Center half never starts, and the POST alone decides the outcome.
    EXPECT_EQ(submission->gameCenterStatus(), VZGameCenterHighScore::NotStarted);
    ASSERT_TRUE(waitUntil([&] { return m_callbacks->answers() > 0; }));
    EXPECT_EQ(m_callbacks->successes, 1);
    EXPECT_TRUE(GameServices::shared().callLog().empty());
    // A single newline means that one POST was logged and no score in it had a Game Center time;
    // without a POST the string would be empty.
    EXPECT_EQ(timestampsPerPost(), "\n");

    // The service refusing the batch (no board id the service knows of: nothing is sent) fails it.
    auto refused = platform::make<Callbacks>();
    auto bad = platform::make<VZGameCenterHighScore>();
    ASSERT_TRUE(bad->initWithSeries(batch({{"", 1}})));
    // The refusal arrives inside the call, so the failure is counted by the time it returns and
    // nothing has to be waited for.
    EXPECT_FALSE(bad->submitOnSuccess(VZDelegate(refused.get(), &Callbacks::succeeded),
                                      VZDelegate(refused.get(), &Callbacks::failed), VZDelegate()));
    EXPECT_EQ(refused->failures, 1);
}

TEST_F(GameCenterHighScoreTest, AnEmptyBatchSucceedsAtOnceWithItsNoticeUnlessSilent)
{
    if (!m_emulator)
        return;
    const struct
    {
        const char* what;
        bool silently;
        std::optional<std::string> message;
        bool notice;
    } cases[] = {
        {"a message, not silent", false, std::string("Scores sent"), true},
        {"silent", true, std::string("Scores sent"), false},
        {"no message", false, std::nullopt, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Drops the calls recorded for the previous case, whose notice would otherwise be found
        // again here.
        m_path->clear();
        auto callbacks = platform::make<Callbacks>();
        auto submission = platform::make<VZGameCenterHighScore>();
        ASSERT_TRUE(submission->initWithSeries({}));
        submission->setSilently(c.silently);
        submission->setMessage(c.message);
        // False only says that nothing was sent. The success has been delivered by the time the
        // call returns, so the return value cannot be read as a failure.
        EXPECT_FALSE(submission->submitOnSuccess(VZDelegate(callbacks.get(), &Callbacks::succeeded),
                                                 VZDelegate(callbacks.get(), &Callbacks::failed),
                                                 VZDelegate()));
        EXPECT_EQ(callbacks->successes, 1);
        bool shown = false;
        for (const auto& call : m_path->calls())
            shown = shown || call == "notice Scores sent 4/4 success";
        // The notice needs both a message and a submission that is not silent; the success itself
        // comes in all three cases.
        EXPECT_EQ(shown, c.notice);
    }
    // Checked after the loop, so it covers every case: an empty batch must not reach the service.
    EXPECT_TRUE(loggedRequests("client_applications/@me/high_scores.xml").empty());
}

} // namespace
