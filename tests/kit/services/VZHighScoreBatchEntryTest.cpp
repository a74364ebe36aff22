/*
 * Checks how a batch of scores becomes a form body and how blobs wait for their scores. Two
 * entries, one with every optional value and one with none, go through the nested query writer,
 * and an independent parser reads the joined text back. The pending blobs are kept by static
 * service calls, so they outlive a single test and have to be removed at its end.
 */
#include "kit/services/VZHighScoreBatchEntry.h"
#include "kit/kernel/oauth_parameter/OAuthURLRequestParameter.h"
#include "kit/services/VZHighScoreService.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/Require.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The body as a form POST carries it, read back by Python's own query-string parser as ordered
// (name, value) pairs, one per line "name=value".
std::string parsedByPython(const std::string& body)
{
    // The body is an argument of its own, so its "&" and "%" need no shell quoting. Strict parsing
    // makes Python raise an error on a malformed pair, which shows as a nonzero exit code.
    bdtest::ChildProcess python(
        {"/usr/bin/python3", "-c",
         "import sys, urllib.parse\n"
         "for k, v in urllib.parse.parse_qsl(sys.argv[1], keep_blank_values=True, strict_parsing=True):\n"
         "    print(k + '=' + v)\n",
         body});
    // Read to the end before waiting, as a child blocked on a full pipe would not exit.
    std::string out = python.readAll();
    EXPECT_EQ(python.wait(), 0);
    return out;
}

TEST(VZHighScoreBatchEntryTest, TwoEntriesTravelAsTheHighScoresArray)
{
    if (!bdtest::requireTool("/usr/bin/python3"))
        return;
    // The texts contain "&", "=", a space and a non-ASCII letter, which break the pairs apart or
    // get lost unless escaped. The score does not fit in 32 bits.
    auto first = platform::make<VZHighScoreBatchEntry>("1", 9000000000LL, std::string("9 km & more: Straße"),
                                                       std::string("a=b"), platform::Data::fromString("x"));
    // The fraction is dropped on the way out: 1293840010.75 is sent as 1293840010.
    first->gameCenterDate = platform::Date{1293840010.75};
    auto second =
        platform::make<VZHighScoreBatchEntry>("2", -9000000001LL, std::nullopt, std::nullopt, std::nullopt);
    std::vector<platform::Ref<VZHighScoreBatchEntry>> batch{first, second};

    VZHttpNestedQueryStringWriter writer;
    writer.serialize("high_scores", "entry", batch);
    std::string body;
    for (const auto& p : writer.getQueryParametersAsOAuthURLRequestParameters())
        body += (body.empty() ? "" : "&") + p->URLEncodedParameterString();

    // Order matters: both entries use the same names, so the second leaderboard_id marks where the
    // next entry begins. Absent texts and dates are left out, but has_blob is written as false.
    EXPECT_EQ(parsedByPython(body), "high_scores[][leaderboard_id]=1\n"
                                    "high_scores[][score]=9000000000\n"
                                    "high_scores[][display_text]=9 km & more: Straße\n"
                                    "high_scores[][custom_data]=a=b\n"
                                    "high_scores[][has_blob]=true\n"
                                    "high_scores[][gamecenter_timestamp]=1293840010\n"
                                    "high_scores[][leaderboard_id]=2\n"
                                    "high_scores[][score]=-9000000001\n"
                                    "high_scores[][has_blob]=false\n");
}

TEST(VZHighScoreBatchEntryTest, PendingBlobKeepsItsScore)
{
    VZPendingBlob pending;
    ASSERT_TRUE(pending.initWithLeaderboardId("4", 9000000000LL, platform::Data::fromString("att")));
    EXPECT_EQ(pending.leaderboardId(), "4");
    EXPECT_EQ(pending.score(), 9000000000LL);
    EXPECT_EQ(pending.blob().toString(), "att");
}

TEST(VZHighScoreBatchEntryTest, OnePendingBlobPerBoardFoundByExactScore)
{
    using S = VZHighScoreService;
    S::setPendingBlob(platform::Data::fromString("old"), "1", 100);
    S::setPendingBlob(platform::Data::fromString("new"), "1", 120);
    S::setPendingBlob(platform::Data::fromString("two"), "2", 9000000000LL);
    // The blob for 120 replaced the one for 100 on board 1.
    EXPECT_FALSE(S::getPendingBlobForLeaderboard("1", 100));
    ASSERT_TRUE(S::getPendingBlobForLeaderboard("1", 120));
    EXPECT_EQ(S::getPendingBlobForLeaderboard("1", 120)->blob().toString(), "new");
    // One point off is no match, even beyond 32 bits; below, board "12" does not match board "1"
    // either.
    EXPECT_FALSE(S::getPendingBlobForLeaderboard("2", 9000000001LL));
    EXPECT_FALSE(S::getPendingBlobForLeaderboard("12", 120));
    ASSERT_TRUE(S::getPendingBlobForLeaderboard("2", 9000000000LL));
    S::removePendingBlobForLeaderboard("1");
    EXPECT_FALSE(S::getPendingBlobForLeaderboard("1", 120));
    EXPECT_TRUE(S::getPendingBlobForLeaderboard("2", 9000000000LL));
    S::removePendingBlobForLeaderboard("2");
}

} // namespace
