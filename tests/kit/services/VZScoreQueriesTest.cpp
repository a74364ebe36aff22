// The read side of scores against the service emulator: a score's attachment downloaded from the
// storage server (and the service told only when the storage server itself says the object is
// gone), and the two enumerators paging through a board, driven step by step from a table.

#include "../core/RequestPathSupport.h"

#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZCompressableData.h"
#include "kit/kernel/VZHttpService.h"
#include "kit/services/VZCloudStorageService.h"
#include "kit/services/VZHighScoreService.h"
#include "kit/services/VZRequestHandlesForModule.h"
#include "kit/services/VZScoreEnumerator.h"
#include "kit/services/VZScoreQueries.h"

#include <gtest/gtest.h>

#include <mutex>

namespace kittest
{
namespace
{

// Collects the outcome of requests that answer through a pair of VZDelegates. A test waits until
// count() reaches the number of replies it expects, and only then reads successes and failures
// directly, without the lock.
struct ObjectReceiver : public platform::Object, public VZCallbackable
{
    // Answering true at all times means the receiver itself never holds back a reply, so a count
    // that stays at zero points to the request and not to the receiver.
    bool canReceiveCallbacksNow() override { return true; }
    void onSuccess(platform::Object* o)
    {
        std::lock_guard lock(m);
        successes.emplace_back(o);
    }
    void onFailure(platform::Object*)
    {
        std::lock_guard lock(m);
        ++failures;
    }
    std::size_t count()
    {
        // Both outcomes are added up under one lock, so a poll can't see half an update. Waiting
        // on the sum also ends the wait when the wrong callback fires, and the checks that follow
        // then tell which one it was.
        std::lock_guard lock(m);
        return successes.size() + static_cast<std::size_t>(failures);
    }
    std::mutex m;
    // Holds references rather than bare pointers, so a test can still compare the reported object
    // by identity with the score it passed in.
    std::vector<platform::Ref<platform::Object>> successes;
    int failures = 0;
};

// Starts the storage and score services on top of the base fixture. The switches it sets are
// static and would outlive the test, so TearDown has to put each of them back.
class ScoreQueriesTest : public RequestPathTest
{
protected:
    void SetUp() override
    {
        RequestPathTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so it has
        // to be checked here before going on. GoogleTest then leaves out the test body but still
        // runs TearDown.
        if (HasFatalFailure() || IsSkipped())
            return;
        // Compression is on for these tests only; TearDown turns it off again for whatever runs
        // next in the process.
        VZCompressableData::setDisableCompression(false);
        VZCloudStorageService::initializeService();
        VZHighScoreService::initializeService();
        // The emulator's URL is used as the storage address in these tests, and without this
        // switch a blob URL that is not https is refused before any request is made.
        VZCloudStorageService::setAllowPlainHttpStorageForLoopbackTests(true);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order: the switch, then the two services, then compression, and
        // the base fixture last.
        VZCloudStorageService::setAllowPlainHttpStorageForLoopbackTests(false);
        VZHighScoreService::shutdownService();
        VZCloudStorageService::shutdownService();
        VZCompressableData::setDisableCompression(true);
        RequestPathTest::TearDown();
    }

    // Puts a blob on the storage server under the key, in the blob format.
    void store(const std::string& key, const platform::Data& blob)
    {
        auto r = platform::make<ObjectReceiver>();
        VZS3UploadParameters p;
        p.action = m_serverURL + "storage/upload";
        p.key = key;
        p.AWSAccessKeyId = "id";
        p.acl = "private";
        p.policy = "cG9saWN5";
        p.signature = "c2ln";
        VZCloudStorageService::uploadS3Blob(blob, p, nullptr, VZDelegate(r.get(), &ObjectReceiver::onSuccess),
                                            VZDelegate(r.get(), &ObjectReceiver::onFailure));
        // The delegates point at r, so the wait also keeps the receiver in scope until its reply
        // has come. Returning earlier would let a test ask for the blob before it is stored.
        ASSERT_TRUE(waitUntil([&] { return r->count() == 1; }));
        ASSERT_EQ(r->failures, 0);
    }

    static platform::Ref<VZHighScore> scoreWithBlobUrl(const std::string& url)
    {
        auto score = platform::make<VZHighScore>();
        // The id is fixed because other checks spell it out: the path
        // /high_scores/11/invalidate_blob.xml and the event "blob 11". Change them together.
        score->setResourceId(std::string("11"));
        score->setBlobUrl(url);
        return score;
    }
};

TEST_F(ScoreQueriesTest, ScoresWithoutABlobOrHoldingItAnswerAtOnce)
{
    // One receiver serves all three scores, so its counters add up: one failure, then one success,
    // then a second failure.
    auto r = platform::make<ObjectReceiver>();
    VZDelegate s(r.get(), &ObjectReceiver::onSuccess);
    VZDelegate f(r.get(), &ObjectReceiver::onFailure);
    auto none = platform::make<VZHighScore>();
    // False means that no download was started. The callback has already run by the time the call
    // returns, which is why nothing here waits.
    EXPECT_FALSE(VZHighScoreQueries::downloadBlobForHighScore(none, s, f));
    EXPECT_EQ(r->failures, 1);
    auto held = platform::make<VZHighScore>();
    held->setBlob(platform::Data::fromString("kept"));
    EXPECT_FALSE(VZHighScoreQueries::downloadBlobForHighScore(held, s, f));
    ASSERT_EQ(r->successes.size(), 1u);
    // Success hands back the very score that was passed in, not a copy of it.
    EXPECT_EQ(r->successes[0].get(), held.get());
    // A blob URL that is not https is not fetched (the loopback switch admits 127.0.0.1 only).
    auto plain = scoreWithBlobUrl("http://example.org/blob");
    EXPECT_FALSE(VZHighScoreQueries::downloadBlobForHighScore(plain, s, f));
    EXPECT_EQ(r->failures, 2);
    // A refusal on the client's side says nothing about the stored object, so it must not lead to
    // an invalidation.
    EXPECT_TRUE(loggedRequests("invalidate_blob.xml").empty());
}

TEST_F(ScoreQueriesTest, TheBlobIsDownloadedAndSetOnTheScore)
{
    ASSERT_TRUE(authenticate());
    // 3,010 bytes, nearly all of them one repeated letter, sent with compression switched on. The
    // comparison at the end shows that whatever the blob format did to the bytes is undone before
    // they are set on the score.
    const platform::Data blob = platform::Data::fromString(std::string(3000, 'Q') + "attachment");
    store("scoreblob1", blob);
    auto r = platform::make<ObjectReceiver>();
    // The last path segment has to be the key given to store() above.
    auto score = scoreWithBlobUrl(m_serverURL + "storage/blob/scoreblob1");
    ASSERT_TRUE(
        VZHighScoreQueries::downloadBlobForHighScore(score, VZDelegate(r.get(), &ObjectReceiver::onSuccess),
                                                     VZDelegate(r.get(), &ObjectReceiver::onFailure)));
    ASSERT_TRUE(waitUntil([&] { return r->count() == 1; }));
    ASSERT_EQ(r->successes.size(), 1u);
    EXPECT_EQ(r->successes[0].get(), score.get());
    // ASSERT rather than EXPECT, because the next line dereferences the value and must not run
    // when there is none.
    ASSERT_TRUE(score->blob());
    EXPECT_EQ(*score->blob(), blob);
}

TEST_F(ScoreQueriesTest, OnlyTheStorageServersOwnNotFoundInvalidatesTheBlob)
{
    ASSERT_TRUE(authenticate());
    // Both paths fail for the caller in the same way; they differ only in whether the service is
    // told.
    struct Case
    {
        const char* path;
        bool invalidates;
    };
    // storage/blob/KEY answers the storage server's "NoSuchKey" document; any other storage path
    // answers a 404 that is no such document (as a proxy or a captive portal would).
    const Case cases[] = {{"storage/blob/neverstored", true}, {"storage/elsewhere/neverstored", false}};
    // The request log keeps growing over the loop, so the expected number is a running total: 1
    // after the first case and still 1 after the second.
    std::size_t reports = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        auto r = platform::make<ObjectReceiver>();
        auto score = scoreWithBlobUrl(m_serverURL + c.path);
        ASSERT_TRUE(VZHighScoreQueries::downloadBlobForHighScore(
            score, VZDelegate(r.get(), &ObjectReceiver::onSuccess),
            VZDelegate(r.get(), &ObjectReceiver::onFailure)));
        ASSERT_TRUE(waitUntil([&] { return r->count() == 1; }));
        EXPECT_EQ(r->failures, 1);
        EXPECT_FALSE(score->blob());
        if (c.invalidates)
        {
            ++reports;
            // The failure callback does not prove that the invalidation has been logged yet, so
            // its arrival is waited for separately.
            ASSERT_TRUE(waitUntil(
                [&] { return loggedRequests("/high_scores/11/invalidate_blob.xml").size() == reports; }));
        }
        // When no invalidation is expected there is no event to wait for. Only once nothing is
        // pending does an unchanged count mean that none was sent; checked earlier, a late one
        // would be missed.
        ASSERT_TRUE(waitUntil([&] { return VZProvider::shared()->pendingRequestCount() == 0; }));
        EXPECT_EQ(loggedRequests("/high_scores/11/invalidate_blob.xml").size(), reports);
    }
    auto lines = loggedRequests("/high_scores/11/invalidate_blob.xml");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"method\": \"POST\""), std::string::npos) << lines[0];
}

// Needs no fixture or server, since the decision depends only on the status and the body passed
// in.
TEST(VZHighScoreQueriesNotFound, WhatCountsAsTheStorageServersNotFound)
{
    struct Case
    {
        int status;
        const char* body;
        bool genuine;
    };
    // Status and body must both fit: a 404 whose body is a complete Error document with the code
    // NoSuchKey or NotFound. The near misses are an HTML page that merely says "Not Found",
    // another error code, an empty body, a document cut off in the middle, and the right document
    // under 403 or 500.
    const Case cases[] = {
        {404, "<Error><Code>NoSuchKey</Code><Message>gone</Message></Error>", true},
        {404, "<?xml version=\"1.0\"?><Error><Code>NotFound</Code></Error>", true},
        {404, "<html><body>Not Found</body></html>", false},
        {404, "<Error><Code>AccessDenied</Code></Error>", false},
        {404, "", false},
        {404, "<Error><Code>NoSuchKey", false},
        {403, "<Error><Code>NoSuchKey</Code></Error>", false},
        {500, "<Error><Code>NoSuchKey</Code></Error>", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VZHighScoreQueries::isGenuineNotFound(c.status, platform::Data::fromString(c.body)),
                  c.genuine)
            << c.status << " " << c.body;
    // No body at all is a different input from the empty one in the table, and it is not a genuine
    // answer either.
    EXPECT_FALSE(VZHighScoreQueries::isGenuineNotFound(404, std::nullopt));
}

TEST(VZHighScoreQueriesPath, RangePathsCarry64BitScoresAndOneSegmentIds)
{
    // 9000000000 doesn't fit in 32 bits (cut down it would read 410065408), so the path shows that
    // the score stays 64 bits wide. The last two numbers are the page and the page size.
    EXPECT_EQ(VZHighScoreQueries::distributedRangePath("31", 9000000000LL, 100, 2, 10),
              "leaderboards/31/high_scores/range/9000000000/100/2/10.xml");
    // The lowest 64-bit value and a negative number go through with their signs.
    EXPECT_EQ(VZHighScoreQueries::distributedRangePath("31", INT64_MIN, -1, 1, 25),
              "leaderboards/31/high_scores/range/-9223372036854775808/-1/1/25.xml");
    // The slash, question mark and equals sign are escaped, so an odd id remains one path segment
    // and can neither climb to another path nor start a query.
    EXPECT_EQ(VZHighScoreQueries::distributedRangePath("../x?y=1", 0, 1, 1, 1),
              "leaderboards/..%2Fx%3Fy%3D1/high_scores/range/0/1/1/1.xml");
    // Dots are not escaped, so an id of ".." would still be read as the parent directory, and an
    // empty id would leave an empty segment. Both give an empty path instead of a request path.
    EXPECT_EQ(VZHighScoreQueries::distributedRangePath("..", 0, 1, 1, 1), "");
    EXPECT_EQ(VZHighScoreQueries::distributedRangePath("", 0, 1, 1, 1), "");
}

// --- Enumerators

struct EnumeratorEvents : public VZScoreEnumeratorDelegate, public VZDistributedScoreEnumeratorDelegate
{
    // Both kinds of enumerator write the same words into one list, so the tests can compare plain
    // strings whichever one they drive.
    void didReceiveScoresVZScoreEnumerator(VZScoreEnumerator*) override { events.push_back("received"); }
    void didFailReceiveScoresVZScoreEnumerator(VZScoreEnumerator*) override { events.push_back("failed"); }
    void didReceiveScoresVZDistributedScoreEnumerator(VZDistributedScoreEnumerator*) override
    {
        events.push_back("received");
    }
    void didFailReceiveScoresVZDistributedScoreEnumerator(VZDistributedScoreEnumerator*) override
    {
        events.push_back("failed");
    }
    void didReachLastPageVZDistributedScoreEnumerator(VZDistributedScoreEnumerator*) override
    {
        // Comes in place of "received" when the page turns out to be empty, so each page shown
        // still yields exactly one event.
        events.push_back("last");
    }
    std::vector<std::string> events;
};

// Adds a signed-in player and records what the enumerators report. The delegates belong to the
// classes and not to single enumerators, so one recorder sees them all.
class ScoreEnumeratorTest : public ScoreQueriesTest
{
protected:
    void SetUp() override
    {
        ScoreQueriesTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(authenticate());
        auto local = platform::make<VZUser>();
        // The same id as the player's scores on the emulator's pages, which is what makes
        // isCurrentUserPage() true in the paging table.
        local->setResourceId(std::string("4242"));
        VadoZidor::setLocalUser(local);
        VZScoreEnumerator::setDelegate(&m_events);
        VZDistributedScoreEnumerator::setDelegate(&m_events);
    }
    void TearDown() override
    {
        // The delegates point into this fixture object, which is destroyed after the test, so they
        // are cleared first, while the services are still up.
        VZScoreEnumerator::setDelegate(nullptr);
        VZDistributedScoreEnumerator::setDelegate(nullptr);
        ScoreQueriesTest::TearDown();
    }
    // Counts the lines that hold the text anywhere, not only at the end: "/high_scores/range/",
    // for example, stands in the middle of its path.
    std::size_t requestsTo(const std::string& suffixPart)
    {
        std::size_t n = 0;
        for (const auto& line : loggedRequests(""))
            if (line.find(suffixPart) != std::string::npos)
                ++n;
        return n;
    }
    // Waits for the events so far to reach n, then for the provider to be idle.
    void settle(std::size_t n)
    {
        // Accepts more than n events so that a surplus doesn't end in a timeout; callers compare
        // the exact number afterwards. When n is already reached this returns at once, and the
        // idle wait below is what brings an unwanted request to light. The ASSERTs require this
        // function to return void.
        ASSERT_TRUE(waitUntil([&] { return m_events.events.size() >= n; }));
        ASSERT_TRUE(waitUntil([&] { return VZProvider::shared()->pendingRequestCount() == 0; }));
    }

    EnumeratorEvents m_events;
};

TEST_F(ScoreEnumeratorTest, PagingThroughABoard)
{
    // What a step does to the enumerator. None does nothing and only checks the page that creation
    // itself asked for.
    enum class Op
    {
        None,
        Next,
        Previous,
        Jump,
        WithPlayer,
        PageSize
    };
    // A row gives one operation and the full state expected after it. The rows share one
    // enumerator, so each starts where the one before ended, and moving or inserting a row changes
    // those below it.
    struct Step
    {
        const char* what;
        Op op;
        int argument;
        // Checked for Next and Previous only; the other operations return nothing here, and their
        // rows carry false as filler.
        bool answer;      // what Next / Previous answer
        // Also stands for the event: a request brings exactly one, and a step without a request
        // brings none.
        bool requests;    // whether a request goes out
        int page;         // the current page afterwards
        // 0 means not known, as after a change of page size.
        int totalPages;   // afterwards
        bool playersPage; // isCurrentUserPage afterwards
    };
    // The emulator's pages each hold a score of the player (4242), 3 pages in all.
    const Step steps[] = {
        {"first page on creation", Op::None, 0, false, true, 1, 3, true},
        {"previous on page 1 stays", Op::Previous, 0, false, false, 1, 3, true},
        {"next", Op::Next, 0, true, true, 2, 3, true},
        {"jump to the last", Op::Jump, 3, false, true, 3, 3, true},
        {"next on the last page", Op::Next, 0, false, false, 3, 3, true},
        {"previous", Op::Previous, 0, true, true, 2, 3, true},
        {"jump to the current page", Op::Jump, 2, false, false, 2, 3, true},
        {"the player's page", Op::WithPlayer, 0, false, true, 1, 3, true},
        {"a new page size on page 1: the total is forgotten, nothing is asked", Op::PageSize, 10, false,
         false, 1, 0, true},
    };
    auto e = platform::make<VZScoreEnumerator>();
    // This already sends the request for page 1, which the first row of the table accounts for.
    ASSERT_TRUE(e->initWithLeaderboardId("31", 2, 0));
    e->jumpToPage(3); // before the first reply: nothing
    // The number of pages is unknown until a reply has come, so the jump is dropped rather than
    // remembered. Had it been kept, the first row would find another page or a second request.
    EXPECT_EQ(e->currentPage(), 1);
    // Both counters run over the whole table. Five rows send a request (first page, next, jump,
    // previous, the player's page), so both end at 5.
    std::size_t expectedEvents = 0;
    std::size_t expectedRequests = 0;
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        bool answer = false;
        switch (step.op)
        {
        case Op::None:
            break;
        case Op::Next:
            answer = e->nextPage();
            break;
        case Op::Previous:
            answer = e->previousPage();
            break;
        case Op::Jump:
            e->jumpToPage(step.argument);
            break;
        case Op::WithPlayer:
            e->pageWithCurrentUser();
            break;
        case Op::PageSize:
            e->setPageSize(step.argument);
            break;
        }
        if (step.op == Op::Next || step.op == Op::Previous)
        {
            EXPECT_EQ(answer, step.answer);
        }
        if (step.requests)
        {
            ++expectedRequests;
            ++expectedEvents;
        }
        settle(expectedEvents);
        EXPECT_EQ(m_events.events.size(), expectedEvents);
        // The near-user query goes to the same high_scores.xml, so the step to the player's page
        // is counted here too.
        EXPECT_EQ(requestsTo("high_scores.xml"), expectedRequests);
        EXPECT_EQ(e->currentPage(), step.page);
        EXPECT_EQ(e->totalPages(), step.totalPages);
        EXPECT_EQ(e->isCurrentUserPage(), step.playersPage);
        // The handle must be let go once the reply is in, or the enumerator would still look busy.
        EXPECT_FALSE(e->activeRequest());
        if (step.requests)
        {
            EXPECT_TRUE(e->hasScores());
        }
    }
    // The page with the player went out as the near-user query, silently.
    auto lines = loggedRequests("high_scores.xml");
    // back() needs a line to return. The last one logged belongs to the player's page, because the
    // page size step after it sends nothing.
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("near_user_id"), std::string::npos) << lines.back();
    for (const auto& call : m_path->calls())
        EXPECT_NE(call.rfind("showBackgroundNoticeForLoader", 0), 0u)
            << "an enumerator's requests are silent";
}

TEST_F(ScoreEnumeratorTest, AFriendsFilterAsksForFriendsScoresAndAFailureKeepsThePage)
{
    auto e = platform::make<VZScoreEnumerator>();
    ASSERT_TRUE(e->initWithLeaderboardId("31", 2, VZScoreEnumerator::kFriendsFilter));
    // The event of the first page has to be in before the failure below, so that "failed" is the
    // latest one.
    settle(1);
    auto lines = loggedRequests("high_scores.xml");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("friends_leaderboard"), std::string::npos) << lines[0];
    // A scores page that fails (the emulator refuses an unsigned request once the token is gone).
    e->_downloadFailed();
    // The failure handler is called directly, so its event is already in the list and there is
    // nothing to wait for.
    EXPECT_EQ(m_events.events.back(), "failed");
    EXPECT_EQ(e->currentPage(), 1);
}

TEST_F(ScoreEnumeratorTest, DroppingAnEnumeratorSilencesItsReply)
{
    {
        auto e = platform::make<VZScoreEnumerator>();
        // The block ends straight after this, dropping the test's only reference while the first
        // page is still being fetched.
        ASSERT_TRUE(e->initWithLeaderboardId("31", 2, 0));
    }
    // The delegate is still set, so a late report would be recorded. An empty list proves
    // something only after the request has run its course.
    ASSERT_TRUE(waitUntil([&] { return VZProvider::shared()->pendingRequestCount() == 0; }));
    // Nothing is reported for an enumerator that is gone.
    EXPECT_TRUE(m_events.events.empty());
}

TEST_F(ScoreEnumeratorTest, DistributedPagesEndAtTheFirstEmptyPageAndComeBackFromMemory)
{
    enum class Op
    {
        None,
        Next,
        Previous,
        Jump
    };
    // As in the table above, each row continues from the state the last one left.
    struct Step
    {
        const char* what;
        Op op;
        int argument;
        bool answer;
        // 0 marks a page that is answered from memory or a move that is ignored; an event can
        // still follow in the first case.
        int newRequests;
        const char* event; // the delegate message of the step, or "" for none
        int page;
        // The number of the first empty page, not of the last one with scores: 4 here, although
        // scores end at page 3. It is INT_MAX until an empty page has been seen. nextPage()
        // refuses to step onto it, but jumpToPage() may go there or past it, and the empty page 9
        // does not move it.
        int lastPage;
    };
    // The emulator's ranges: pages 1 to 3 hold scores, later pages none.
    const Step steps[] = {
        {"first page on creation", Op::None, 0, false, 1, "received", 1, INT_MAX},
        {"next", Op::Next, 0, true, 1, "received", 2, INT_MAX},
        {"next", Op::Next, 0, true, 1, "received", 3, INT_MAX},
        {"next: the first empty page", Op::Next, 0, true, 1, "last", 4, 4},
        {"next after the end", Op::Next, 0, false, 0, "", 4, 4},
        {"previous, from memory", Op::Previous, 0, true, 0, "received", 3, 4},
        {"next from the page before the end", Op::Next, 0, false, 0, "", 3, 4},
        {"page 1 again, from memory", Op::Jump, 1, false, 0, "received", 1, 4},
        {"previous on page 1 stays", Op::Previous, 0, false, 0, "", 1, 4},
        {"page 0 is ignored", Op::Jump, 0, false, 0, "", 1, 4},
        {"a far page, fetched and empty", Op::Jump, 9, false, 1, "last", 9, 4},
        {"the empty page again, from memory", Op::Jump, 4, false, 0, "last", 4, 4},
    };
    auto board = platform::make<VZLeaderboard>();
    board->setResourceId(std::string("31"));
    // Creation asks for page 1 with the page size 2, the value 50 and the start score, so the
    // request is /range/9000000000/50/1/2.xml.
    auto e =
        VZDistributedScoreEnumerator::scoreEnumeratorForLeaderboard(*board, 2, 50, 9000000000LL, &m_events);
    ASSERT_TRUE(e);
    std::size_t requests = 0;
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        // The event for page 1 may or may not have come in since creation. Starting from 0 instead
        // of the current size makes the first row expect one event in either case.
        const std::size_t eventsBefore = step.op == Op::None ? 0 : m_events.events.size();
        bool answer = false;
        switch (step.op)
        {
        case Op::None:
            break;
        case Op::Next:
            answer = e->nextPage();
            break;
        case Op::Previous:
            answer = e->previousPage();
            break;
        case Op::Jump:
            e->jumpToPage(step.argument);
            break;
        }
        if (step.op == Op::Next || step.op == Op::Previous)
        {
            EXPECT_EQ(answer, step.answer);
        }
        requests += static_cast<std::size_t>(step.newRequests);
        // An empty string ends at its first character, so *step.event is 0 for a row without an
        // event and the count must stay as it was.
        const std::size_t expected = eventsBefore + (*step.event ? 1 : 0);
        settle(expected);
        ASSERT_EQ(m_events.events.size(), expected);
        if (*step.event)
        {
            EXPECT_EQ(m_events.events.back(), step.event);
        }
        EXPECT_EQ(requestsTo("/high_scores/range/"), requests);
        EXPECT_EQ(e->currentPage(), step.page);
        EXPECT_EQ(e->lastPage(), step.lastPage);
        // True on the empty pages 4 and 9 as well: a page that was fetched counts even with no
        // scores on it, so scores() is checked separately.
        EXPECT_EQ(e->hasScores(), true);
        EXPECT_EQ(e->scores().empty(), step.page > 3);
    }
    // Pages 1, 2, 3, 4 and 9, one entry for each of the five requests; the empty ones are
    // remembered too.
    EXPECT_EQ(e->pageMap().size(), 5u);
    // Page 1 was shown twice, on creation and after the jump back, but fetched once.
    auto lines = loggedRequests("/high_scores/range/9000000000/50/1/2.xml");
    EXPECT_EQ(lines.size(), 1u);
}

// The score classes' own operations: their results reach the class-wide delegates, and setting a
// class's delegate to none drops its running requests.
struct ScoreClassEvents : public VZHighScoreDelegate, public VZLeaderboardDelegate
{
    // The events carry the id or the number of scores, so a test can tell whose result arrived and
    // whether it held anything.
    void didDownloadBlob(VZHighScore& s) override { events.push_back("blob " + s.resourceId()); }
    void didFailDownloadBlob(VZHighScore& s) override { events.push_back("no blob " + s.resourceId()); }
    void didGetHighScoresNearCurrentUser(const std::vector<platform::Ref<VZHighScore>>& scores) override
    {
        events.push_back("near " + std::to_string(scores.size()));
    }
    void didFailGetHighScoresNearCurrentUser() override { events.push_back("near failed"); }
    void didDownloadHighScores(const std::vector<platform::Ref<VZHighScore>>& scores,
                               VZLeaderboard& b) override
    {
        events.push_back("board " + b.leaderboardId() + " " + std::to_string(scores.size()));
    }
    void didFailDownloadHighScoresVZLeaderboard(VZLeaderboard& b) override
    {
        events.push_back("board failed " + b.leaderboardId());
    }
    std::vector<std::string> events;
};

// Puts one recorder behind both score classes. As with the enumerators, the delegates are
// class-wide and point into the fixture, so TearDown clears them before the services stop.
class ScoreClassesTest : public ScoreQueriesTest
{
protected:
    void SetUp() override
    {
        ScoreQueriesTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(authenticate());
        VZHighScore::setDelegate(&m_events);
        VZLeaderboard::setDelegate(&m_events);
    }
    void TearDown() override
    {
        VZHighScore::setDelegate(nullptr);
        VZLeaderboard::setDelegate(nullptr);
        ScoreQueriesTest::TearDown();
    }
    static platform::Ref<VZLeaderboard> board(const std::string& id)
    {
        auto b = platform::make<VZLeaderboard>();
        b->setResourceId(id);
        return b;
    }
    void idle()
    {
        ASSERT_TRUE(waitUntil([&] { return VZProvider::shared()->pendingRequestCount() == 0; }));
    }

    ScoreClassEvents m_events;
};

TEST_F(ScoreClassesTest, AScoresBlobReachesTheDelegateAtOnceOrAfterItsDownload)
{
    auto none = platform::make<VZHighScore>();
    none->setResourceId(std::string("1"));
    EXPECT_FALSE(none->downloadBlob());
    auto held = platform::make<VZHighScore>();
    held->setResourceId(std::string("2"));
    held->setBlob(platform::Data::fromString("kept"));
    EXPECT_FALSE(held->downloadBlob());
    // Both events are there without a wait, in the order of the calls: neither score needed a
    // request.
    EXPECT_EQ(m_events.events, (std::vector<std::string>{"no blob 1", "blob 2"}));

    const platform::Data blob = platform::Data::fromString("the attachment");
    store("classblob", blob);
    auto score = scoreWithBlobUrl(m_serverURL + "storage/blob/classblob");
    ASSERT_TRUE(score->downloadBlob());
    // The two earlier events are still in the list, so the download's is the third. store()
    // reports to its own receiver and adds none.
    ASSERT_TRUE(waitUntil([&] { return m_events.events.size() == 3; }));
    EXPECT_EQ(m_events.events.back(), "blob 11");
    ASSERT_TRUE(score->blob());
    EXPECT_EQ(*score->blob(), blob);
}

TEST_F(ScoreClassesTest, ALeaderboardsFirstPageAndTheScoresNearThePlayer)
{
    // Only filter 1 asks for friends' scores; 0 and 2 both go out without that parameter.
    struct Case
    {
        int filter;
        bool friends;
    } cases[] = {{0, false}, {1, true}, {2, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.filter);
        // Emptied for each filter so that events[0] belongs to the request just made.
        m_events.events.clear();
        auto b = board("31");
        ASSERT_TRUE(b->downloadHighScoresWithFilter(c.filter));
        EXPECT_EQ(b->filter(), c.filter);
        ASSERT_TRUE(waitUntil([&] { return !m_events.events.empty(); }));
        // The event reads "board 31 N" with N the number of scores. The prefix leaves N open, and
        // the next line only rules out 0.
        EXPECT_EQ(m_events.events[0].rfind("board 31 ", 0), 0u) << m_events.events[0];
        EXPECT_NE(m_events.events[0], "board 31 0");
        const auto line = loggedRequests("high_scores.xml").back();
        EXPECT_NE(line.find("leaderboard_id=31"), std::string::npos) << line;
        EXPECT_NE(line.find("page=1"), std::string::npos) << line;
        // No page size is passed in, so 25 is the class's own default.
        EXPECT_NE(line.find("page_size=25"), std::string::npos) << line;
        EXPECT_EQ(line.find("friends_leaderboard") != std::string::npos, c.friends) << line;
    }
    m_events.events.clear();
    // Two different counts, so swapping better and worse would show in the query.
    ASSERT_TRUE(VZHighScore::getHighScoresNearCurrentUserForLeaderboard(*board("32"), 3, 4));
    ASSERT_TRUE(waitUntil([&] { return !m_events.events.empty(); }));
    EXPECT_EQ(m_events.events[0].rfind("near ", 0), 0u) << m_events.events[0];
    const auto line = loggedRequests("high_scores.xml").back();
    EXPECT_NE(line.find("better_count=3"), std::string::npos) << line;
    EXPECT_NE(line.find("worse_count=4"), std::string::npos) << line;
    for (const auto& call : m_path->calls())
        EXPECT_NE(call.rfind("showBackgroundNoticeForLoader", 0), 0u) << "these requests are silent";
}

TEST_F(ScoreClassesTest, RequestsAreRegisteredUnderTheirClassUntilItsDelegateIsCleared)
{
    // Nothing waits between starting the two requests and looking them up, so both are looked up
    // right after they start. Each class must list exactly the handle its call returned and not
    // the other's.
    auto page = board("31")->downloadHighScoresWithFilter(0);
    auto near = VZHighScore::getHighScoresNearCurrentUserForLeaderboard(*board("31"), 1, 1);
    EXPECT_EQ(VZRequestHandlesForModule::handlesForModule("VZLeaderboard"),
              (std::vector<platform::Ref<VZRequestHandle>>{page}));
    EXPECT_EQ(VZRequestHandlesForModule::handlesForModule("VZHighScore"),
              (std::vector<platform::Ref<VZRequestHandle>>{near}));
    // Cleared, the class's record goes; the requests run on and answer no delegate.
    VZLeaderboard::setDelegate(nullptr);
    VZHighScore::setDelegate(nullptr);
    EXPECT_TRUE(VZRequestHandlesForModule::handlesForModule("VZLeaderboard").empty());
    EXPECT_TRUE(VZRequestHandlesForModule::handlesForModule("VZHighScore").empty());
    // The recorder is still alive here, so the wait gives both replies the chance to arrive, and
    // the empty list then shows that they were not passed on.
    idle();
    EXPECT_TRUE(m_events.events.empty());
}

} // namespace
} // namespace kittest
