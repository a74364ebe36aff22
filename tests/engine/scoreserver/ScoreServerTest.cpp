// The score-server client against a loopback https server (a throw-away CA) that recomputes the
// request hash with hashlib; plain http is refused, values are escaped so that they can neither
// add fields nor change what the server decodes, and a refusal is logged only as a short excerpt.

#include "engine/scoreserver/GXScoreServerConfig.h"
#include "engine/scoreserver/GXScoreServerPost.h"
#include "engine/scoreserver/GXScoreServerRequest.h"

#include "engine/json/GXJSONDeserializer.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/net/URL.h"
#include "platform/net/URLConnection.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/Require.h"
#include "tests/support/RunLoopWait.h"
#include "tests/support/TempDir.h"

#include "TestServer.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using platform::Dictionary;
using platform::Value;

// Counts callbacks instead of setting flags, so a test can wait for ok + fail to leave 0 and then
// check that the expected one came exactly once.
struct PostDelegate : GXScoreServerPostDelegate
{
    int ok = 0, fail = 0;
    void scorePostOk(GXScoreServerPost*) override { ++ok; }
    void scorePostFail(GXScoreServerPost*) override { ++fail; }
};

// Rank replies have their own counter, so a test can tell them from score replies when one request
// object is used for both.
struct RequestDelegate : GXScoreServerRequestDelegate
{
    int ok = 0, rank = 0, fail = 0;
    void scoreRequestOk(GXScoreServerRequest*) override { ++ok; }
    void scoreRequestRankOk(GXScoreServerRequest*) override { ++rank; }
    void scoreRequestFail(GXScoreServerRequest*) override { ++fail; }
};

// Each test gets its own server process and certificates. The extra CA file, the base URL and the
// device profile are process-wide settings, so TearDown has to put them back for the tests that
// follow.
class ScoreServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!bdtest::requireTool("/usr/bin/python3") || !bdtest::requireTool("openssl"))
            return;
        ASSERT_TRUE(bdtest::makeCertificates(dir_.path()));
        // Must be set before the first request: the server's certificate comes from this
        // throw-away CA, which the system does not know.
        platform::net::setExtraCAFile(dir_.file("ca.pem"));
        server_ = std::make_unique<bdtest::ChildProcess>(std::vector<std::string>{
            "/usr/bin/python3", bdtest::sourceDir() + "/tests/engine/scoreserver/score_server.py", "--cert",
            dir_.file("server.pem"), "--key", dir_.file("server.key"), "--gamekey", "s3cret key"});
        // No port is passed on the command line; the server prints the one it uses after "PORT ".
        // Waiting for that line also keeps a test from connecting before the server has reported.
        port_ = server_->readPort("PORT ", 10);
        ASSERT_GT(port_, 0);
        gx::setScoreServerBaseURL("https://127.0.0.1:" + std::to_string(port_));
        auto profile = platform::Device::profile();
        // Saved before the identifier is changed below. The fixed identifier lets the tests
        // compare the device field with a literal.
        previousProfile_ = profile;
        profile.uniqueIdentifier = "install-7f3a";
        platform::Device::setProfile(profile);
    }
    void TearDown() override
    {
        gx::setScoreServerBaseURL(gx::kScoreServerDefaultBaseURL);
        platform::net::setExtraCAFile("");
        // Still empty when SetUp returned early or failed before reading the profile; TearDown
        // runs in those cases too.
        if (previousProfile_)
            platform::Device::setProfile(*previousProfile_);
    }

    // What the server decoded from the last post.
    Value lastPost()
    {
        auto url = platform::URL::URLWithString("https://127.0.0.1:" + std::to_string(port_) + "/last-post");
        auto data = platform::URLConnection::sendSynchronousRequest(platform::URLRequest::requestWithURL(url),
                                                                    nullptr, nullptr);
        // An empty Value stands for both no reply and a reply that is not valid JSON.
        if (!data)
            return Value();
        auto v = GXJSONDeserializer::deserializer()->deserialize(*data);
        return v ? *v : Value();
    }

    // Declared before server_ and so destroyed after it: the certificate files outlive the process
    // object that was started with their paths.
    bdtest::TempDir dir_;
    std::unique_ptr<bdtest::ChildProcess> server_;
    int port_ = 0;
    std::optional<platform::DeviceProfile> previousProfile_;
};

// The hash is checked against the server's own calculation from the decoded fields, so an escaping
// error shows up as well as a signing error.
TEST_F(ScoreServerTest, PostIsSignedAsTheServerRecomputesIt)
{
    PostDelegate delegate;
    auto post = GXScoreServerPost::serverWithGameName("Brine & Dash", "s3cret key", &delegate);
    ASSERT_TRUE(post);
    // Values with the characters a form decoder reads specially; keys differing only in case.
    const Dictionary score{{"cc_score", Value(1234)},
                           {"cc_playername", Value("a+b&c=d %e\xC3\xA9")},
                           {"CC_Category", Value("easy&device=spoofed")},
                           {"cc_flag", Value(1.5)}};
    // A true result only means that the post was started. The outcome reaches the delegate while
    // runUntil turns the run loop.
    ASSERT_TRUE(post->sendScore(score));
    ASSERT_TRUE(bdtest::runUntil([&] { return delegate.ok + delegate.fail > 0; }, 10));
    EXPECT_EQ(delegate.ok, 1);
    EXPECT_EQ(post->postStatus(), kPostStatusOK);
    EXPECT_EQ(post->ranking(), 1u);
    EXPECT_FALSE(post->scoreDidUpdate());

    const Value last = lastPost();
    EXPECT_EQ(last["path"].string(), "/api/post-score");
    EXPECT_EQ(last["content_type"].string(), "application/x-www-form-urlencoded");
    const auto& fields = last["fields"].array();
    // Four values from the dictionary plus four from the client. If the & in the category were
    // sent unescaped, "device=spoofed" would arrive as a ninth field. This is an ASSERT because
    // the checks below index up to 7.
    ASSERT_EQ(fields.size(), 8u) << "no value added a field of its own";
    // Sorted case-insensitively, then the four the client adds.
    const char* order[] = {"CC_Category",  "cc_flag",     "cc_playername", "cc_score",
                           "gx_device_id", "gx_gamename", "gx_hash",       "gx_prot_ver"};
    // Each field is a [name, value] pair. The index is written as size_t because a plain 0 is also
    // a null pointer constant and could match the lookup by name.
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(fields[i][std::size_t{0}].string(), order[i]);
    // The server decodes exactly the values that were hashed.
    EXPECT_EQ(fields[2][std::size_t{1}].string(), "a+b&c=d %e\xC3\xA9");
    EXPECT_EQ(fields[0][std::size_t{1}].string(), "easy&device=spoofed");
    EXPECT_EQ(fields[1][std::size_t{1}].string(), "1.5");
    EXPECT_EQ(fields[4][std::size_t{1}].string(), "install-7f3a");
    EXPECT_EQ(fields[5][std::size_t{1}].string(), "Brine & Dash");
    EXPECT_EQ(fields[6][std::size_t{1}].string(), last["expected_hash"].string());
    EXPECT_EQ(fields[7][std::size_t{1}].string(), "1.1");

    // An update needs the player name, and reports the update flag.
    EXPECT_THROW(post->updateScore(Dictionary{{"cc_score", Value(1)}}), platform::Exception);
    // Reset in place: the post was given this object's address, so the counters have to be cleared
    // here and not replaced by a second delegate.
    delegate = {};
    ASSERT_TRUE(post->updateScore(Dictionary{{"gx_playername", Value("diver")}, {"cc_score", Value(99)}}));
    ASSERT_TRUE(bdtest::runUntil([&] { return delegate.ok + delegate.fail > 0; }, 10));
    EXPECT_EQ(delegate.ok, 1);
    // Ranking and update flag now differ from the first post's 1 and false, which shows that the
    // second reply replaced the stored results.
    EXPECT_EQ(post->ranking(), 2u);
    EXPECT_TRUE(post->scoreDidUpdate());
    // An unsupported value type throws, unlike a refused server URL, for which sendScore returns
    // false.
    EXPECT_THROW(post->sendScore(Dictionary{{"cc_when", Value(platform::Date{1})}}), platform::Exception);
}

// The key differs from the --gamekey given to the server, so the two hashes cannot agree and the
// post is refused.
TEST_F(ScoreServerTest, RefusedPostLogsOnlyAnExcerpt)
{
    PostDelegate delegate;
    auto post = GXScoreServerPost::serverWithGameName("Brine", "the wrong key", &delegate);
    // Created before the post is sent, so that it is already listening when the failure is logged
    // from the run loop.
    platform::LogCapture log;
    ASSERT_TRUE(post->sendScore(Dictionary{{"cc_score", Value(5)}}));
    ASSERT_TRUE(bdtest::runUntil([&] { return delegate.ok + delegate.fail > 0; }, 10));
    EXPECT_EQ(delegate.fail, 1);
    EXPECT_EQ(post->postStatus(), kPostStatusPostFailed);
    // The ? and the shortened run of x match what scoreServerExcerpt does to control characters
    // and long text.
    EXPECT_TRUE(log.contains("scoreserver: Post Score failed. Reason: FAIL: hash mismatch?xxx"));
    EXPECT_FALSE(log.contains(std::string(100, 'x'))) << "the whole reply is never logged";
}

TEST_F(ScoreServerTest, QueriesEscapeTheirParametersAndParseReplies)
{
    RequestDelegate delegate;
    auto request = GXScoreServerRequest::serverWithGameName("Brine & Dash", &delegate);
    // Limit comes before offset here: 10 entries starting at 5. The decoded query below lists them
    // the other way round.
    ASSERT_TRUE(request->requestScores(kQueryAllTime, 10, 5, kQueryFlagByDevice, "x&device=spoofed"));
    ASSERT_TRUE(bdtest::runUntil([&] { return delegate.ok + delegate.fail > 0; }, 10));
    ASSERT_EQ(delegate.ok, 1);
    auto scores = request->parseScores();
    ASSERT_TRUE(scores);
    ASSERT_EQ(scores->size(), 3u);
    EXPECT_EQ((*scores)[0]["cc_playername"].string(), "diver");
    // The query as the server decoded it: one parameter each, the category whole.
    const auto& query = (*scores)[2]["query"].array();
    // Again a count before the loop: an unescaped category would add a second "device" parameter
    // and make eight.
    ASSERT_EQ(query.size(), 7u);
    const std::pair<const char*, const char*> expected[] = {{"gamename", "Brine & Dash"},
                                                            {"querytype", "4"},
                                                            {"offset", "5"},
                                                            {"limit", "10"},
                                                            {"flags", "2"},
                                                            {"category", "x&device=spoofed"},
                                                            {"device", "install-7f3a"}};
    for (std::size_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ(query[i][std::size_t{0}].string(), expected[i].first);
        EXPECT_EQ(query[i][std::size_t{1}].string(), expected[i].second);
    }

    ASSERT_TRUE(request->requestRankForScore(300, "easy"));
    // Waits on rank, not ok: ok is still 1 from the score request, so a wait on it would end at
    // once, before the rank reply.
    ASSERT_TRUE(bdtest::runUntil([&] { return delegate.rank + delegate.fail > 0; }, 10));
    EXPECT_EQ(delegate.rank, 1);
    EXPECT_EQ(request->parseRank(), 57);
}

// Needs no server: the calls are refused before anything is sent and return false directly, so
// there is no wait on the delegates.
TEST(ScoreServerConfig, PlainHttpIsRefused)
{
    platform::LogCapture log;
    gx::setScoreServerBaseURL("http://127.0.0.1:9");
    PostDelegate delegate;
    auto post = GXScoreServerPost::serverWithGameName("g", "k", &delegate);
    EXPECT_FALSE(post->sendScore(Dictionary{{"cc_score", Value(1)}}));
    RequestDelegate requestDelegate;
    auto request = GXScoreServerRequest::serverWithGameName("g", &requestDelegate);
    EXPECT_FALSE(request->requestScores(kQueryAllTime, 1, 0, 0));
    EXPECT_FALSE(request->requestRankForScore(1, ""));
    EXPECT_TRUE(log.contains("scoreserver: refused: the server URL is not https"));
    // There is no fixture to undo the change, and a plain http URL left in place would make later
    // posts fail.
    gx::setScoreServerBaseURL(gx::kScoreServerDefaultBaseURL);

    // Letters, digits and - _ . ~ pass through; other bytes become % and two upper-case hex
    // digits. A space gives %20, not +, and a two-byte UTF-8 character gives two escapes.
    const std::pair<const char*, const char*> escapes[] = {{"a+b", "a%2Bb"},
                                                           {"x&y=z", "x%26y%3Dz"},
                                                           {"A-z_0.9~", "A-z_0.9~"},
                                                           {"/ :?;,", "%2F%20%3A%3F%3B%2C"},
                                                           {"\xC3\xA9", "%C3%A9"}};
    for (const auto& [in, out] : escapes)
        EXPECT_EQ(gx::scoreServerEscape(in), out);
    // Each control character becomes one ?, so a reply cannot start a new log line. Text of 200
    // characters is cut to 64 and "..." is added.
    EXPECT_EQ(gx::scoreServerExcerpt("ok\nline\x01"), "ok?line?");
    EXPECT_EQ(gx::scoreServerExcerpt(std::string(200, 'a')), std::string(64, 'a') + "...");
}

// The post's request: a form POST to the path on the configured https server, with the client's
// time-out; nothing for a plain http server.
TEST(ScoreServerConfig, ThePostsRequestIsAFormPostToThePath)
{
    // The request is only built, never sent, so the host does not have to exist. The port has to
    // survive into the final URL.
    gx::setScoreServerBaseURL("https://scores.example:8443");
    PostDelegate delegate;
    auto post = GXScoreServerPost::serverWithGameName("g", "k", &delegate);
    auto request = post->scoreServerRequestWithURLString("/api/update-score");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->URL()->absoluteString(), "https://scores.example:8443/api/update-score");
    EXPECT_EQ(request->HTTPMethod(), "POST");
    EXPECT_EQ(request->valueForHTTPHeaderField("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request->timeoutInterval(), gx::kScoreServerTimeout);

    platform::LogCapture log;
    gx::setScoreServerBaseURL("http://127.0.0.1:9");
    EXPECT_FALSE(post->scoreServerRequestWithURLString("/api/post-score"));
    gx::setScoreServerBaseURL(gx::kScoreServerDefaultBaseURL);
}

} // namespace
