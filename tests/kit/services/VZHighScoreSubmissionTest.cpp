// Score submission against the service emulator on loopback: scores submitted close together on the
// virtual clock travel in one POST (read back from the emulator's request log by Python's own
// query-string parser), offline scores wait in the store with their notice and are sent once when
// the player is back online.

#include "../core/RequestPathSupport.h"
#include "OfflineTestSupport.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VZProvider.h"
#include "kit/services/VZCloudStorageService.h"
#include "kit/services/VZGameCenterBridge.h"
#include "kit/services/VZHighScore.h"
#include "kit/services/VZHighScoreService.h"
#include "kit/services/VZOfflineService.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/security/Keychain.h"
#include "tests/support/ChildProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace
{

using testing::Contains;
using testing::Not;

// Reaches the store tests' board definitions.
struct Boards : offlinetest::OfflineStoreTest
{
    using OfflineStoreTest::define;
};

// Counts the outcomes a delegate hears and ignores the payload, so one object can serve
// submissions, batches and resends. The counters are not reset, so a test that needs a fresh count
// makes another instance, as the resend tests do with their own `sent`.
class Callbacks : public platform::Object, public VZCallbackable
{
public:
    bool canReceiveCallbacksNow() override { return true; }
    void succeeded(platform::Ref<platform::Object>) { ++successes; }
    void failed(platform::Ref<platform::Object>) { ++failures; }
    int successes = 0;
    int failures = 0;
};

// Brings the kit online as player 4242: bootstrap under that id, report the login to the kit's
// instance, then set the same user as the local one. The id has to match the "4242" that the tests
// pass to collectPendingHighScores and sendPendingHighScores, or the stored scores would be looked
// up for another player.
void logInOnline()
{
    auto user = platform::make<VZUser>();
    user->setResourceId(std::string("4242"));
    VadoZidor::doBootstrapAsUserId(std::string("4242"), VZDelegate(), VZDelegate());
    VadoZidor::sharedInstance()->sessionDidLoginUser(user, nullptr);
    VadoZidor::setLocalUser(user);
}

// Carries the parent's documents directory to the child process through the environment. Parent
// and child thereby work on the same store, which is how a score can outlive the child.
constexpr const char* kStoreDirVariable = "BD_HIGH_SCORE_STORE_DIR";

// Started by the kill test as a program of its own: stores a score online, so that its dispatch is
// scheduled, then dies by SIGKILL before the dispatch runs.
class HighScoreKilledProcess : public kittest::KitTest
{
};

// The DISABLED_ prefix keeps this body out of ordinary runs. The parent test names it exactly in
// --gtest_filter and adds --gtest_also_run_disabled_tests, so renaming the fixture or the test
// means changing those strings too.
TEST_F(HighScoreKilledProcess, DISABLED_SaveThenDie)
{
    const char* dir = std::getenv(kStoreDirVariable);
    ASSERT_TRUE(dir) << "only the kill test runs this";
    // The documents directory is replaced before initializeKit and the offline service start, so
    // that the store is opened in the parent's directory and not in this process's own.
    auto facts = vz::hostFacts();
    facts.documentsDirectory = dir;
    vz::setHostFacts(facts);
    VadoZidor::setUserApprovedDedir();
    initializeKit();
    VZOfflineService::initializeService();
    ASSERT_TRUE(VZOfflineService::sharedInstance());
    Boards::define({{"1"}, {"2"}});
    VZHighScoreService::initializeService();
    logInOnline();
    ASSERT_TRUE(VadoZidor::isOnline());
    VZHighScoreService::setHighScore(777, "1", true, VZDelegate(), VZDelegate());
    // One score in the queue means that its dispatch is scheduled but has not run. Nothing between
    // here and the kill turns the run loop, so the score cannot leave the process.
    ASSERT_EQ(VZHighScoreService::sharedInstance()->pendingScoreCount(), 1u);
    std::printf("saved\n");
    // Stdout is a pipe here and therefore buffered, and SIGKILL discards what stdio still holds.
    // Without the flush the parent would not read the marker it looks for.
    std::fflush(stdout);
    // SIGKILL cannot be caught: no TearDown, destructor or service shutdown runs. Whatever the
    // parent finds in the store afterwards was written before this point.
    std::raise(SIGKILL);
}

constexpr const char* kServerVariable = "BD_HIGH_SCORE_SERVER_URL";
constexpr const char* kHoldVariable = "BD_HIGH_SCORE_HOLD_FILE";

// Started by the in-flight kill test as a program of its own, against the test's emulator, which
// holds its answers: submits a score online and dies by SIGKILL once the emulator has its POST.
class HighScoreKilledInFlight : public kittest::RequestPathTest
{
protected:
    // Runs KitTest's setup in place of RequestPathTest's and does the remaining wiring by hand,
    // because the server is the parent's emulator, whose address comes in the environment. All
    // three variables are checked first, so a run without the parent stops here.
    void SetUp() override
    {
        KitTest::SetUp();
        const char* dir = std::getenv(kStoreDirVariable);
        const char* server = std::getenv(kServerVariable);
        ASSERT_TRUE(dir && server && std::getenv(kHoldVariable)) << "only the in-flight kill test runs this";
        auto facts = vz::hostFacts();
        facts.documentsDirectory = dir;
        vz::setHostFacts(facts);
        platform::RunLoop::setMainThread();
        // The documents directory is the parent's, but the keychain file lies under this fixture's
        // own directory. The child therefore shares the score store and not the parent's
        // credentials, and the test body authenticates for itself.
        platform::Keychain::setDefaultPath(m_dir.file("keychain/items"));
        writeKitSettings({{"server-url", server}});
        m_path = std::make_shared<kittest::PathRecorder>();
        m_recorder = m_path;
        VadoZidor::setSubsystems({m_path, m_path});
        VadoZidor::setUserApprovedDedir();
        initializeKit();
    }
};

TEST_F(HighScoreKilledInFlight, DISABLED_PostThenDie)
{
    ASSERT_TRUE(authenticate());
    VZOfflineService::initializeService();
    ASSERT_TRUE(VZOfflineService::sharedInstance());
    Boards::define({{"1"}, {"2"}});
    VZHighScoreService::initializeService();
    logInOnline();
    ASSERT_TRUE(VadoZidor::isOnline());
    VZHighScoreService::setHighScore(888, "1", true, VZDelegate(), VZDelegate());
    const std::string seen = std::string(std::getenv(kHoldVariable)) + ".seen";
    // The emulator lists the requests it has received in a ".seen" file beside the hold file. Each
    // poll opens the file anew, so lines added since the last look are found, and a file that does
    // not exist yet just reads as empty.
    ASSERT_TRUE(waitUntil(
        [&]
        {
            std::ifstream in(seen);
            std::string line;
            while (std::getline(in, line))
                if (line.find("high_scores.xml") != std::string::npos)
                    return true;
            return false;
        }))
        << "the POST did not reach the emulator";
    std::printf("held\n");
    std::fflush(stdout);
    // The POST has arrived but its answer is held back, so this process dies without learning the
    // result and its store still has the score as pending.
    std::raise(SIGKILL);
}

// Takes the page of scores that getLocalHighScores delivers. The reference stays null until the
// page arrives, which is the condition the test waits on.
class SeriesReceiver : public platform::Object, public VZCallbackable
{
public:
    bool canReceiveCallbacksNow() override { return true; }
    void received(platform::Ref<VZPaginatedSeries> s) { series = std::move(s); }
    platform::Ref<VZPaginatedSeries> series;
};

// Joins a real emulator process to a virtual clock. A test moves the clock by hand to make a
// dispatch due, runs pass() to let it happen, then waits in real time with waitVirtual() for the
// network and the replies.
class HighScoreSubmissionTest : public kittest::RequestPathTest
{
protected:
    void SetUp() override
    {
        RequestPathTest::SetUp();
        // With no emulator nothing below is set up, so m_clock and m_callbacks stay null. That is
        // why each test makes the same check before it touches them.
        if (!m_emulator)
            return;
        ASSERT_TRUE(authenticate());
        // The offline service comes up first, because the boards are defined in its store and the
        // high score service works on that store. The kill tests restart the two services in the
        // same order and shut them down in reverse.
        VZOfflineService::initializeService();
        ASSERT_TRUE(VZOfflineService::sharedInstance());
        Boards::define({{"1"}, {"2"}});
        VZHighScoreService::initializeService();
        ASSERT_TRUE(VZHighScoreService::sharedInstance());
        // Virtual monotonic time for the dispatch delay; the wall clock stays real, so requests stay
        // signed with a time the emulator accepts. Static: the URL connections' own thread reads the
        // installed clock and may still do so just after the test puts the real clock back.
        static platform::VirtualClock clock;
        // The clock object is shared by the tests of one process, so its monotonic time carries on
        // from the test before. Tests therefore move it by steps with advance() and do not rely on
        // an absolute reading. The wall time is set afresh for each test.
        clock.setWallTime(static_cast<double>(std::time(nullptr)));
        platform::setClock(&clock);
        m_clock = &clock;
        m_callbacks = platform::make<Callbacks>();
    }
    void TearDown() override
    {
        // The score service goes before the store it uses, and both go while the virtual clock is
        // still installed. The base class is torn down last. This also runs when SetUp returned
        // early for want of an emulator.
        VZHighScoreService::shutdownService();
        VZOfflineService::shutdownService();
        platform::setClock(nullptr);
        RequestPathTest::TearDown();
    }

    static void goOnline() { logInOnline(); }
    // Ends the session through the failure path and then sets player 4242 as local user again, so
    // that scores submitted offline are stored for the same player who later logs in.
    static void goOffline()
    {
        VadoZidor::sharedInstance()->sessionFailureWithException(false);
        auto user = platform::make<VZUser>();
        user->setResourceId(std::string("4242"));
        VadoZidor::setLocalUser(user);
    }

    // One turn of the main run loop with a zero timeout: it handles what is ready and returns
    // without blocking. Advancing the virtual clock has no visible effect until such a turn runs
    // the timers that became due.
    static void pass() { platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0); }
    // Runs the main loop without moving the virtual clock, until done() holds (bounded).
    static bool waitVirtual(const std::function<bool()>& done)
    {
        // The limit is measured on the standard steady clock, because the kit's virtual clock
        // stands still here and would never reach a deadline. After 20 real seconds the loop gives
        // up and the last done() decides the result, which callers assert.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline)
        {
            pass();
            std::this_thread::yield();
        }
        return done();
    }

    // Both delegates point at the fixture's m_callbacks, so its counters add up over all the
    // submissions a test makes through this helper.
    void submit(std::int64_t score, const std::string& board, bool silently = false)
    {
        VZHighScoreService::setHighScore(score, board, silently,
                                         VZDelegate(m_callbacks.get(), &Callbacks::succeeded),
                                         VZDelegate(m_callbacks.get(), &Callbacks::failed));
    }

    // The log grows over the whole test and includes requests from a child process that used the
    // same emulator. The count is thus a running total, not the number since the last step.
    std::size_t posts() const { return loggedRequests("client_applications/@me/high_scores.xml").size(); }
    // Every score POST that reached the emulator, each read by Python's parse_qs: one JSON line per
    // POST, its keys sorted.
    std::string postedBodies() const
    {
        // parse_qs gathers repeated keys into a list in the order they were sent, so the entries
        // of board and score line up. An optional key has an entry only for the scores that carry
        // it: two scores with one text give a display_text list of length one. Strict parsing
        // raises on a malformed body, which shows as a nonzero exit, and blank values are kept so
        // that an empty field would be visible.
        bdtest::ChildProcess python(
            {"/usr/bin/python3", "-c",
             "import json, sys, urllib.parse\n"
             "for line in open(sys.argv[1], encoding='utf-8'):\n"
             "    e = json.loads(line)\n"
             "    if e['path'].endswith('/client_applications/@me/high_scores.xml'):\n"
             "        q = urllib.parse.parse_qs(e['body'], keep_blank_values=True,\n"
             "                                  strict_parsing=True)\n"
             "        print(json.dumps({k: v for k, v in q.items() if k.startswith('high_scores')}, "
             "sort_keys=True))\n",
             m_dir.file("requests.log")});
        // The output is read to its end before waiting for the exit. In the other order a child
        // with more output than the pipe holds would block, and so would this process.
        std::string out = python.readAll();
        EXPECT_EQ(python.wait(), 0);
        return out;
    }
    static bool nothingPending() { return VZHighScoreService::collectPendingHighScores("4242").empty(); }
    // Every request the kit sent has been answered and its reply handled (a score the store does
    // not keep leaves nothing pending in the store while its POST is still on its way).
    static bool requestsAnswered()
    {
        auto provider = VZProvider::shared();
        // Without a provider there is nothing outstanding, so a null one counts as answered.
        return !provider || provider->pendingRequestCount() == 0;
    }
    // The emulator holds its answers while this file exists.
    std::vector<std::string> emulatorArguments() override { return {"--hold-file", holdFile()}; }
    // Gives the path only and creates nothing. The emulator answers normally until a test creates
    // the file, which the in-flight kill test alone does.
    [[nodiscard]] std::string holdFile() const { return m_dir.file("hold-answers"); }
    // The score POSTs that the emulator answered (and stored).
    std::vector<std::string> answeredPosts() const
    {
        std::vector<std::string> answered;
        // Picks the log lines by their JSON text, including the space after the colon, so the
        // match depends on how the emulator formats its log. The order of the log is kept: the
        // first answered POST is at index 0.
        for (auto& line : loggedRequests("client_applications/@me/high_scores.xml"))
            if (line.find("\"status\": 201") != std::string::npos)
                answered.push_back(std::move(line));
        return answered;
    }

    platform::VirtualClock* m_clock = nullptr;
    platform::Ref<Callbacks> m_callbacks;
};

TEST_F(HighScoreSubmissionTest, ScoresSubmittedCloseTogetherTravelInOnePost)
{
    if (!m_emulator)
        return;
    goOnline();
    ASSERT_TRUE(VadoZidor::isOnline());
    // Drops what the login recorded, so that the notice checked below can only come from the
    // submissions.
    m_recorder->clear();

    submit(100, "1");
    m_clock->advance(0.02);
    pass();
    // The value does not fit in 32 bits (the unsigned limit is 4294967295), so the posted body
    // also shows that the score stays 64 bits wide on its way through store and request.
    submit(9000000000LL, "2");
    EXPECT_EQ(VZHighScoreService::sharedInstance()->pendingScoreCount(), 2u);
    // The second submission pushed the dispatch back: 0.049 s after it nothing has gone.
    m_clock->advance(0.049);
    pass();
    EXPECT_EQ(VZHighScoreService::sharedInstance()->pendingScoreCount(), 2u);
    // The times add up as follows: submissions at 0 and 0.02 s, nothing sent at 0.069 s, sent by
    // 0.071 s. The delay therefore ends between 0.049 and 0.051 s after the last submission, not
    // after the first, whose own delay was over long before.
    m_clock->advance(0.002);
    pass();
    EXPECT_EQ(VZHighScoreService::sharedInstance()->pendingScoreCount(), 0u);
    // The queue is empty as soon as the POST is dispatched, which says nothing about its answer.
    // The wait therefore asks for both: the request in the emulator's log, and the store no longer
    // holding the scores as pending once the reply is handled.
    ASSERT_TRUE(waitVirtual([&] { return posts() == 1 && nothingPending(); }));
    EXPECT_EQ(postedBodies(), "{\"high_scores[][has_blob]\": [\"false\", \"false\"], "
                              "\"high_scores[][leaderboard_id]\": [\"1\", \"2\"], "
                              "\"high_scores[][score]\": [\"100\", \"9000000000\"]}\n");
    EXPECT_EQ(m_callbacks->successes, 2);
    EXPECT_THAT(m_recorder->calls(),
                Contains("defaultNotice New high score! 4/4 HighScoreNotificationIcon.png success"));

    // A third score 0.1 s later goes in a POST of its own.
    m_clock->advance(0.1);
    submit(150, "1", true);
    m_clock->advance(0.06);
    pass();
    ASSERT_TRUE(waitVirtual([&] { return posts() == 2 && nothingPending(); }));
    // A score that is not better goes nowhere.
    submit(120, "1");
    // Board 1 stands at 150 by now, so 120 is no improvement. The clock moves past the dispatch
    // delay before the checks, so that they show no dispatch was scheduled and not merely that it
    // was not yet due.
    m_clock->advance(0.06);
    pass();
    EXPECT_EQ(VZHighScoreService::sharedInstance()->pendingScoreCount(), 0u);
    EXPECT_EQ(posts(), 2u);
}

TEST_F(HighScoreSubmissionTest, AnOfflineScoreWaitsWithItsNoticeAndIsSentOnceBackOnline)
{
    if (!m_emulator)
        return;
    goOffline();
    ASSERT_FALSE(VadoZidor::isOnline());
    m_recorder->clear();

    submit(300, "1");
    EXPECT_EQ(m_callbacks->successes, 1) << "the callbacks report the store";
    EXPECT_THAT(m_recorder->calls(),
                Contains("notice New high score! Saving locally. 4/4 HighScoreNotificationIcon.png success"));
    // pendingScoreCount() looks at the queue of the next dispatch, while nothingPending() looks at
    // the store. An offline score is in the store only, so this count is 0 although the score
    // still has to be sent.
    EXPECT_EQ(VZHighScoreService::sharedInstance()->pendingScoreCount(), 0u);
    m_clock->advance(1.0);
    pass();
    EXPECT_EQ(posts(), 0u);
    EXPECT_EQ(VZHighScoreService::sendPendingHighScores("4242", true, VZDelegate(), VZDelegate()), nullptr)
        << "nothing is sent while offline";

    goOnline();
    // A counter of its own for the resend: m_callbacks already holds the success that reported the
    // storing, which would end the wait below at once.
    auto sent = platform::make<Callbacks>();
    EXPECT_TRUE(VZHighScoreService::sendPendingHighScores("4242", true,
                                                          VZDelegate(sent.get(), &Callbacks::succeeded),
                                                          VZDelegate(sent.get(), &Callbacks::failed)));
    ASSERT_TRUE(waitVirtual([&] { return sent->successes + sent->failures > 0; }));
    EXPECT_EQ(sent->successes, 1);
    EXPECT_TRUE(nothingPending());
    // A null result means that there was nothing to send. It comes after the first send has been
    // confirmed, so the store must have cleared the pending mark for the score.
    EXPECT_EQ(VZHighScoreService::sendPendingHighScores("4242", true, VZDelegate(), VZDelegate()), nullptr)
        << "a score the server stored is not sent again";
    EXPECT_EQ(posts(), 1u);
    EXPECT_EQ(postedBodies(), "{\"high_scores[][has_blob]\": [\"false\"], \"high_scores[][leaderboard_id]\": "
                              "[\"1\"], \"high_scores[][score]\": [\"300\"]}\n");

    // The page of local scores shows it.
    auto local = platform::make<SeriesReceiver>();
    VZHighScoreService::getLocalHighScores("1", VZDelegate(local.get(), &SeriesReceiver::received),
                                           VZDelegate());
    ASSERT_TRUE(waitVirtual([&] { return static_cast<bool>(local->series); }));
    ASSERT_EQ(local->series->objects().size(), 1u);
    auto score = platform::ref_cast<VZHighScore>(local->series->objects()[0]);
    ASSERT_TRUE(score);
    EXPECT_EQ(score->score(), 300);
    EXPECT_EQ(score->rank(), 1);
}

TEST_F(HighScoreSubmissionTest, AScoreSavedByAProcessKilledBeforeSendingIsSentOnceAfterARestart)
{
    if (!m_emulator)
        return;
    // This process closes its services before the child starts, so that the two do not work on the
    // same store at the same time. They are started again once the child is dead.
    VZHighScoreService::shutdownService();
    VZOfflineService::shutdownService();
    {
        // Starts this same test binary again through /proc/self/exe, limited to the one disabled
        // test. The child gets only the store's directory and no server address, since it is meant
        // to die before it sends anything.
        bdtest::ChildProcess killed(
            {std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_also_run_disabled_tests",
             "--gtest_filter=HighScoreKilledProcess.DISABLED_SaveThenDie"},
            bdtest::ChildProcess::Output::Pipe,
            {std::string(kStoreDirVariable) + "=" + vz::hostFacts().documentsDirectory});
        const std::string out = killed.readAll();
        EXPECT_NE(out.find("\nsaved\n"), std::string::npos) << out;
        EXPECT_EQ(killed.wait(), -1) << "it died by the signal";
    }
    EXPECT_EQ(posts(), 0u);

    VZOfflineService::initializeService();
    VZHighScoreService::initializeService();
    goOnline();
    auto sent = platform::make<Callbacks>();
    // The result is non-null because the 777 written by the dead process is found in the store.
    // The dispatch queue of that process was in its memory and is gone, so the store is the only
    // source.
    EXPECT_TRUE(VZHighScoreService::sendPendingHighScores("4242", true,
                                                          VZDelegate(sent.get(), &Callbacks::succeeded),
                                                          VZDelegate(sent.get(), &Callbacks::failed)));
    ASSERT_TRUE(waitVirtual([&] { return sent->successes + sent->failures > 0; }));
    EXPECT_EQ(sent->successes, 1);
    EXPECT_EQ(VZHighScoreService::sendPendingHighScores("4242", true, VZDelegate(), VZDelegate()), nullptr);
    EXPECT_EQ(posts(), 1u);
    EXPECT_EQ(postedBodies(), "{\"high_scores[][has_blob]\": [\"false\"], \"high_scores[][leaderboard_id]\": "
                              "[\"1\"], \"high_scores[][score]\": [\"777\"]}\n");
}

// The process dies with the score's POST in flight: the emulator stores the score and answers a
// client that is gone. The restart sends the still pending score again (the dead process could not
// learn that it arrived), and the service recognises the resend by the player, board and score, the
// store's own key for a score: the score is stored once and nothing is lost.
TEST_F(HighScoreSubmissionTest, AScoreWhosePostWasInFlightWhenTheProcessWasKilledIsStoredOnce)
{
    if (!m_emulator)
        return;
    VZHighScoreService::shutdownService();
    VZOfflineService::shutdownService();
    // The file has to exist before the child starts, or the emulator could answer its POST before
    // the kill. The temporary stream is closed at the end of the statement, which puts the file on
    // disk.
    std::ofstream(holdFile()).put('\n');
    {
        bdtest::ChildProcess killed(
            {std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_also_run_disabled_tests",
             "--gtest_filter=HighScoreKilledInFlight.DISABLED_PostThenDie"},
            bdtest::ChildProcess::Output::Pipe,
            {std::string(kStoreDirVariable) + "=" + vz::hostFacts().documentsDirectory,
             std::string(kServerVariable) + "=" + m_serverURL,
             std::string(kHoldVariable) + "=" + holdFile()});
        const std::string out = killed.readAll();
        EXPECT_NE(out.find("\nheld\n"), std::string::npos) << out;
        EXPECT_EQ(killed.wait(), -1) << "it died by the signal";
    }
    // The emulator answers the dead client, and so has the score.
    std::filesystem::remove(holdFile());
    // Waits until the child's POST is answered before this process sends anything. That fixes the
    // order: answered entry 0 is the child's POST and entry 1 the resend.
    ASSERT_TRUE(waitVirtual([&] { return answeredPosts().size() == 1; }));
    EXPECT_EQ(answeredPosts()[0].find("\"resent\""), std::string::npos) << answeredPosts()[0];

    VZOfflineService::initializeService();
    VZHighScoreService::initializeService();
    goOnline();
    ASSERT_FALSE(nothingPending()) << "the dead process never read the answer: the score is still pending";
    auto sent = platform::make<Callbacks>();
    EXPECT_TRUE(VZHighScoreService::sendPendingHighScores("4242", true,
                                                          VZDelegate(sent.get(), &Callbacks::succeeded),
                                                          VZDelegate(sent.get(), &Callbacks::failed)));
    ASSERT_TRUE(waitVirtual([&] { return sent->successes + sent->failures > 0; }));
    EXPECT_EQ(sent->successes, 1);
    EXPECT_TRUE(nothingPending());
    EXPECT_EQ(VZHighScoreService::sendPendingHighScores("4242", true, VZDelegate(), VZDelegate()), nullptr);
    const auto answered = answeredPosts();
    ASSERT_EQ(answered.size(), 2u);
    // The entry names board and score, here board 1 and score 888. The first POST had no such
    // entry, so the emulator took that one as new and only the second as a repeat.
    EXPECT_NE(answered[1].find("\"resent\": [\"1:888\"]"), std::string::npos)
        << "the service knows the second POST for a resend: " << answered[1];
    const std::string body = "{\"high_scores[][has_blob]\": [\"false\"], \"high_scores[][leaderboard_id]\": "
                             "[\"1\"], \"high_scores[][score]\": [\"888\"]}\n";
    // The resend is the same as the first request in every score field, so the two bodies differ
    // in nothing the service could go by except that it has seen the score before.
    EXPECT_EQ(postedBodies(), body + body);
}

TEST_F(HighScoreSubmissionTest, AnAttachmentIsKeptForUploadUpToItsLimit)
{
    if (!m_emulator)
        return;
    VZCloudStorageService::initializeService();
    VZCloudStorageService::setAllowPlainHttpStorageForLoopbackTests(true);
    goOnline();
    const struct
    {
        std::size_t length;
        bool kept;
        // The total of uploads after the row, not the number the row adds. The first row, 51200
        // bytes (50 times 1024), uploads once. The second is one byte longer and adds none, so the
        // total stays 1.
        std::size_t uploads;
    } cases[] = {{51200, true, 1}, {51201, false, 1}};
    std::int64_t score = 1000;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.length);
        const auto blob = platform::Data::fromString(std::string(c.length, 'b'));
        // The score rises with each row (1001, then 1002), so that each is better than the one
        // before and is worth sending. A repeated or lower score would not reach the upload
        // decision.
        VZHighScoreService::setHighScore(++score, std::nullopt, std::nullopt, blob, "1", true, false,
                                         VZDelegate(), VZDelegate());
        // Asked before the clock moves, so this shows whether the attachment was set aside for
        // upload at submission time, before any request could have consumed it.
        EXPECT_EQ(static_cast<bool>(VZHighScoreService::getPendingBlobForLeaderboard("1", score)), c.kept);
        m_clock->advance(0.06);
        pass();
        ASSERT_TRUE(waitVirtual([&] { return nothingPending(); }));
        EXPECT_EQ(loggedRequests("/storage/upload").size(), c.uploads);
        // Uploaded or not, the stored score keeps its attachment.
        auto local = VZHighScoreService::getHighScoresLocal("1");
        ASSERT_FALSE(local.empty());
        EXPECT_EQ(local[0]->score(), score);
        ASSERT_TRUE(local[0]->blob());
        EXPECT_EQ(local[0]->blob()->length(), c.length);
    }
    // The switch is static and would stay on for later tests in the same process, one of which
    // starts by expecting the upload to be refused.
    VZCloudStorageService::setAllowPlainHttpStorageForLoopbackTests(false);
    VZCloudStorageService::shutdownService();
}

TEST_F(HighScoreSubmissionTest, AnAttachmentTheServerAsksForIsUploadedBeforeTheScoreCountsAsSent)
{
    if (!m_emulator)
        return;
    VZCloudStorageService::initializeService();
    goOnline();
    const platform::Data blob = platform::Data::fromString(std::string(3000, 'r') + "replay");

    // The storage stand-in is plain HTTP on loopback: refused until the tests' switch allows it, and
    // a refused upload leaves the score pending.
    VZHighScoreService::setHighScore(500, std::nullopt, std::nullopt, blob, "1", true, false, VZDelegate(),
                                     VZDelegate());
    m_clock->advance(0.06);
    pass();
    ASSERT_TRUE(waitVirtual([&] { return posts() == 1; }));
    // The POST being logged does not mean that its reply was handled. The pending attachment
    // disappears when the refused upload has been dealt with, so only after this wait do the
    // checks for no upload and a still pending score mean anything.
    ASSERT_TRUE(waitVirtual([] { return !VZHighScoreService::getPendingBlobForLeaderboard("1", 500); }));
    EXPECT_EQ(loggedRequests("/storage/upload").size(), 0u);
    ASSERT_EQ(VZHighScoreService::collectPendingHighScores("4242").size(), 1u) << "still to be sent";

    VZCloudStorageService::setAllowPlainHttpStorageForLoopbackTests(true);
    VZHighScoreService::setHighScore(600, std::nullopt, std::nullopt, blob, "1", true, false, VZDelegate(),
                                     VZDelegate());
    m_clock->advance(0.06);
    pass();
    // nothingPending() covers the whole store of the player, so it also requires that the 500 left
    // over from the refused upload is no longer waiting.
    ASSERT_TRUE(
        waitVirtual([&] { return loggedRequests("/storage/upload").size() == 1 && nothingPending(); }));
    const auto upload = loggedRequests("/storage/upload")[0];
    EXPECT_NE(upload.find("[\"key\", \"score-1\"]"), std::string::npos) << upload;
    const auto packed = VZCloudStorageService::compressBlob(blob);
    ASSERT_TRUE(packed);
    // The logged length is compared with the packed form and not with the 3006 bytes of the
    // original: what travels is compressed, while the store below still returns the original
    // bytes.
    EXPECT_NE(upload.find("\"length\": " + std::to_string(packed->length()) + ","), std::string::npos)
        << upload;
    // The stored score keeps its attachment.
    auto local = VZHighScoreService::getHighScoresLocal("1");
    ASSERT_FALSE(local.empty());
    EXPECT_EQ(local[0]->score(), 600);
    ASSERT_TRUE(local[0]->blob());
    EXPECT_EQ(*local[0]->blob(), blob);
    VZCloudStorageService::setAllowPlainHttpStorageForLoopbackTests(false);
    VZCloudStorageService::shutdownService();
}

// The phone's game service, logged in, noting what it was given.
class LoggedInGameCenter : public VZGameCenterBridge
{
public:
    bool isLoggedIntoGameCenter() override { return true; }
    std::optional<std::string> getGameCenterLeaderboardCategory(const std::string& id) override
    {
        if (id == "2")
            return std::nullopt;
        return "category." + id;
    }
    void submitScoreToGameCenter(std::int64_t score, const std::string& category,
                                 std::function<void(bool)> handler) override
    {
        submitted.push_back(category + " " + std::to_string(score));
        handler(true);
    }
    std::vector<std::string> submitted;
};

TEST_F(HighScoreSubmissionTest, APlayerWhoDidNotApproveTheKitReachesGameCenterFirst)
{
    if (!m_emulator)
        return;
    goOnline();
    auto gameCenter = std::make_shared<LoggedInGameCenter>();
    VZGameCenterBridge::setShared(gameCenter);
    // Denied after going online, so the submissions come from a logged-in player who has not
    // approved the kit, which is the case this test is for.
    VadoZidor::setUserDeniedDedir();
    submit(10, "1");
    submit(5, "1");  // not better: still goes to the game service, once
    submit(10, "2"); // a board the game maps to no category
    // The bridge is global and has to be taken out before the test ends. The local shared_ptr
    // keeps the object alive, so its list can still be read afterwards.
    VZGameCenterBridge::setShared(nullptr);
    EXPECT_EQ(gameCenter->submitted, (std::vector<std::string>{"category.1 10", "category.1 5"}));
    EXPECT_EQ(m_callbacks->successes, 3) << "the store kept each score";
}

TEST_F(HighScoreSubmissionTest, ADeferredScoreOnlineWaitsInTheStore)
{
    if (!m_emulator)
        return;
    goOnline();
    m_recorder->clear();
    // The first flag is the silent one and the second defers the sending. The notice is therefore
    // shown, but no dispatch follows even after a full second, many times the usual delay, and the
    // score stays pending in the store.
    VZHighScoreService::setHighScore(500, std::nullopt, std::nullopt, "2", false, true,
                                     VZDelegate(m_callbacks.get(), &Callbacks::succeeded),
                                     VZDelegate(m_callbacks.get(), &Callbacks::failed));
    m_clock->advance(1.0);
    pass();
    EXPECT_EQ(posts(), 0u);
    EXPECT_FALSE(nothingPending());
    EXPECT_THAT(
        m_recorder->calls(),
        Contains("defaultNotice New high score! Saving locally. 4/4 HighScoreNotificationIcon.png success"));
}

TEST_F(HighScoreSubmissionTest, ABatchWithoutLeaderboardIdsFailsWithoutARequest)
{
    if (!m_emulator)
        return;
    goOnline();
    // The only entry has an empty leaderboard id, so there is nothing to put in a request. The
    // failure is reported during the call itself, as the counter is checked without turning the
    // run loop, and the null result says that no request was made.
    VZHighScoreService::Batch batch{
        platform::make<VZHighScoreBatchEntry>("", 5, std::nullopt, std::nullopt, std::nullopt)};
    EXPECT_EQ(VZHighScoreService::submitHighScoreBatch(batch, {}, std::nullopt, true, VZDelegate(),
                                                       VZDelegate(m_callbacks.get(), &Callbacks::failed)),
              nullptr);
    EXPECT_EQ(m_callbacks->failures, 1);
    EXPECT_EQ(posts(), 0u);
}

TEST_F(HighScoreSubmissionTest, APlayerOfTheGameServiceHasTheMappedBoardsScoresSentAgainOnce)
{
    if (!m_emulator)
        return;
    goOnline();
    // The list maps board 1 alone. It decides which boards are sent again, so the 300 on board 2
    // must not appear in the POST below.
    ASSERT_TRUE(platform::writePropertyList(
        platform::Value(
            platform::Dictionary{{"Leaderboards", platform::Dictionary{{"1", std::string("category.1")}}}}),
        vz::hostFacts().bundlePath + "/VZGameCenter.plist"));
    // Scores the service already has: nothing is pending.
    const platform::Date known{1300000000};
    // The date marks a score as already known to the service, in contrast to a fresh submission.
    // With it the scores are in the store without being pending, so a POST can only come from the
    // synchronisation.
    VZHighScoreService::localSetHighScore(100, "1", "4242", std::nullopt, std::nullopt, known, false);
    VZHighScoreService::localSetHighScore(200, "1", "4242", std::string("two hundred"), std::nullopt, known,
                                          false);
    VZHighScoreService::localSetHighScore(300, "2", "4242", std::nullopt, std::nullopt, known, false);
    ASSERT_TRUE(nothingPending());

    auto bridge = std::make_shared<LoggedInGameCenter>();
    VZGameCenterBridge::setShared(bridge);
    // While this flag is false, sendPendingHighScores also sends the scores of the mapped boards
    // again, and then sets it. The second call below finds it set and sends nothing.
    VadoZidor::setSynchWithGameCenterLeaderboards(false);
    EXPECT_FALSE(VZHighScoreService::sendPendingHighScores("4242", true, VZDelegate(), VZDelegate()))
        << "no pending score: the re-sent scores are not what it returns";
    ASSERT_TRUE(waitVirtual([&] { return posts() == 1; }));
    EXPECT_TRUE(VadoZidor::isSynchedWithGameCenterLeaderboards());
    // Both scores of board 1 travel in one POST, the better one first. Only the 200 has a text, so
    // the list of texts has one entry where the others have two.
    EXPECT_EQ(postedBodies(), "{\"high_scores[][display_text]\": [\"two hundred\"], "
                              "\"high_scores[][has_blob]\": [\"false\", \"false\"], "
                              "\"high_scores[][leaderboard_id]\": [\"1\", \"1\"], "
                              "\"high_scores[][score]\": [\"200\", \"100\"]}\n");

    // Once only.
    EXPECT_FALSE(VZHighScoreService::sendPendingHighScores("4242", true, VZDelegate(), VZDelegate()));
    EXPECT_EQ(posts(), 1u);
    VZGameCenterBridge::setShared(nullptr);
}

} // namespace

namespace
{

// Keeps the messages as text in the order they arrive, with the score's value. A comparison of the
// whole list thus catches a missing, an additional and a misdirected message alike.
class ScoreMessages : public VZHighScoreDelegate
{
public:
    void didSubmit(VZHighScore& score) override
    {
        heard.push_back("didSubmit " + std::to_string(score.score()));
    }
    void didFailSubmit(VZHighScore& score) override
    {
        heard.push_back("didFailSubmit " + std::to_string(score.score()));
    }
    std::vector<std::string> heard;
};

// The last score POST the emulator took, as postedBodies() gives it.
std::string lastLine(const std::string& lines)
{
    if (lines.empty())
        return lines;
    // Relies on the text ending in a newline, as Python's print leaves it. The search starts
    // before that final newline: in "a\nb\n" it starts at index 2, finds the newline at 1 and
    // returns "b\n". With a single line there is no earlier newline and the whole text is
    // returned.
    const auto end = lines.size() - 1;
    const auto start = lines.rfind('\n', end - 1);
    return lines.substr(start == std::string::npos ? 0 : start + 1);
}

// A score submitted to a leaderboard through the score class: the delegate hears at once what the
// store did with it, and what is worth sending goes in the next batch with its texts.
TEST_F(HighScoreSubmissionTest, SubmittingAScoreToALeaderboardReportsTheStoreAndSendsWhatIsBetter)
{
    if (!m_emulator)
        return;
    goOnline();
    ScoreMessages messages;
    VZHighScore::setDelegate(&messages);
    // The rows share one store and depend on their order: 400 is a worse score only because the
    // row before it stored 500, and 9000000000 is better than both. Board 9 is not defined, so the
    // store refuses the score and the delegate hears a failure, yet the POST is still made.
    const struct
    {
        const char* what;
        std::int64_t score;
        std::optional<std::string> displayText, customData;
        const char* board;
        const char* heard;
        const char* posted; // the POST's body, or none when nothing is sent
    } cases[] = {
        {"a first score with its texts", 500, "500 m", "lvl=3", "1", "didSubmit 500",
         "{\"high_scores[][custom_data]\": [\"lvl=3\"], \"high_scores[][display_text]\": [\"500 m\"], "
         "\"high_scores[][has_blob]\": [\"false\"], \"high_scores[][leaderboard_id]\": [\"1\"], "
         "\"high_scores[][score]\": [\"500\"]}\n"},
        {"a worse score: stored, not sent", 400, std::nullopt, std::nullopt, "1", "didSubmit 400", nullptr},
        {"a better score", 9000000000LL, std::nullopt, std::nullopt, "1", "didSubmit 9000000000",
         "{\"high_scores[][has_blob]\": [\"false\"], \"high_scores[][leaderboard_id]\": [\"1\"], "
         "\"high_scores[][score]\": [\"9000000000\"]}\n"},
        {"a board the store does not define: the server decides", 700, std::nullopt, std::nullopt, "9",
         "didFailSubmit 700",
         "{\"high_scores[][has_blob]\": [\"false\"], \"high_scores[][leaderboard_id]\": [\"9\"], "
         "\"high_scores[][score]\": [\"700\"]}\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        messages.heard.clear();
        m_recorder->clear();
        auto board = VZLeaderboard::leaderboard(c.board);
        // Only boards 1 and 2 are defined, so the lookup gives null for board 9. A bare board
        // object with just the id is enough to submit to.
        if (!board)
        {
            board = platform::make<VZLeaderboard>();
            board->setResourceId(std::string(c.board));
        }
        auto score = platform::make<VZHighScore>();
        score->setScore(c.score);
        score->setDisplayText(c.displayText);
        score->setCustomData(c.customData);
        const auto before = posts();
        score->submitTo(*board);
        EXPECT_EQ(messages.heard, std::vector<std::string>{c.heard}) << "the store's answer comes at once";
        if (c.posted)
        {
            EXPECT_THAT(m_recorder->calls(),
                        Contains("defaultNotice New high score! 4/4 HighScoreNotificationIcon.png success"));
        }
        m_clock->advance(0.06);
        pass();
        if (c.posted)
        {
            // For board 9 the store keeps no row, so nothingPending() holds even before the reply.
            // requestsAnswered() closes that gap, and it makes the later check on the messages
            // meaningful, since any reply has been handled by then.
            ASSERT_TRUE(
                waitVirtual([&] { return posts() == before + 1 && nothingPending() && requestsAnswered(); }));
            EXPECT_EQ(lastLine(postedBodies()), c.posted);
        }
        else
        {
            EXPECT_EQ(posts(), before);
        }
        EXPECT_EQ(messages.heard.size(), 1u) << "the POST's reply tells the delegate nothing more";
    }
    // The delegate is a plain pointer to a local object, so it has to be cleared before that
    // object goes out of scope.
    VZHighScore::setDelegate(nullptr);
}

// A leaderboard's submitScore sends the score's value and texts to this board and tells no one;
// offline it waits in the store among the board's local scores and goes once back online.
TEST_F(HighScoreSubmissionTest, ALeaderboardsSubmittedScoreGoesToThatBoardAndWaitsWhenOffline)
{
    if (!m_emulator)
        return;
    goOffline();
    ASSERT_FALSE(VadoZidor::isOnline());
    ScoreMessages messages;
    VZHighScore::setDelegate(&messages);
    m_recorder->clear();
    auto board = VZLeaderboard::leaderboard("2");
    ASSERT_TRUE(board);
    auto score = platform::make<VZHighScore>();
    score->setScore(800);
    score->setDisplayText(std::string("800 m"));
    score->setCustomData(std::string("seed=4"));
    score->setLeaderboardId("1"); // the board it is given to decides
    board->submitScore(*score);
    EXPECT_THAT(m_recorder->calls(),
                Contains("notice New high score! Saving locally. 4/4 HighScoreNotificationIcon.png success"));
    m_clock->advance(1.0);
    pass();
    EXPECT_EQ(posts(), 0u);
    auto waiting = board->highScoreForCurrentUser();
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->score(), 800);
    EXPECT_EQ(waiting->displayText(), "800 m");
    // The score object was labelled with board 1 but given to board 2. An empty board 1 shows that
    // the label did not direct it there or store it twice.
    EXPECT_TRUE(VZLeaderboard::leaderboard("1")->locallySubmittedScores().empty());
    EXPECT_FALSE(nothingPending());

    goOnline();
    auto sent = platform::make<Callbacks>();
    ASSERT_TRUE(VZHighScoreService::sendPendingHighScores("4242", true,
                                                          VZDelegate(sent.get(), &Callbacks::succeeded),
                                                          VZDelegate(sent.get(), &Callbacks::failed)));
    ASSERT_TRUE(waitVirtual([&] { return sent->successes + sent->failures > 0; }));
    EXPECT_EQ(sent->successes, 1);
    EXPECT_TRUE(nothingPending());
    EXPECT_EQ(posts(), 1u);
    EXPECT_EQ(postedBodies(),
              "{\"high_scores[][custom_data]\": [\"seed=4\"], \"high_scores[][display_text]\": "
              "[\"800 m\"], \"high_scores[][has_blob]\": [\"false\"], "
              "\"high_scores[][leaderboard_id]\": [\"2\"], \"high_scores[][score]\": [\"800\"]}\n");

    // Online it goes in the next batch; the reply's score is stored with its texts.
    score->setScore(900);
    // The same score object is used again with a new value and text, while its custom data is left
    // as it was. That is why the 900 below also carries "seed=4".
    score->setDisplayText(std::string("900 m"));
    board->submitScore(*score);
    m_clock->advance(0.06);
    pass();
    ASSERT_TRUE(waitVirtual([&] { return posts() == 2 && nothingPending(); }));
    std::vector<std::string> local;
    for (const auto& s : board->locallySubmittedScores())
        local.push_back(s->displayText() + " " + s->customData().value_or("-"));
    // Both submissions remain in the store, the better one first. A score whose custom data was
    // lost when the reply was stored would show "-" in place of its seed.
    EXPECT_EQ(local, (std::vector<std::string>{"900 m seed=4", "800 m seed=4"}));
    EXPECT_EQ(board->highScoreForCurrentUser()->score(), 900);
    EXPECT_TRUE(messages.heard.empty()) << "a leaderboard's submission has no one to tell";
    VZHighScore::setDelegate(nullptr);
}

} // namespace
