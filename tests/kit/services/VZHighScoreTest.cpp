/*
 * Drives the text-taking setters of VZHighScore and VZAbridgedHighScore and reads the typed values
 * back through their getters, without starting the kit or a store.
 */
#include "kit/services/VZHighScore.h"

#include <gtest/gtest.h>

namespace
{

TEST(VZHighScoreText, FallbacksAndEmptyTexts)
{
    VZHighScore score;
    // Below the signed 32-bit range, so the text has to be read as a 64-bit number; with an empty
    // display text the getter falls back to the score's own digits.
    score._setScore("-9000000000");
    score._setDisplayText("");
    EXPECT_EQ(score.score(), -9000000000LL);
    EXPECT_EQ(score.displayText(), "-9000000000");
    score._setDisplayText("far");
    EXPECT_EQ(score.displayText(), "far");
    EXPECT_EQ(score.toHighRankText(), "99,999+");
    score.setToHighRankText("");
    EXPECT_EQ(score.toHighRankText(), "99,999+");
    score.setToHighRankText("3 to go");
    EXPECT_EQ(score.toHighRankText(), "3 to go");

    // An empty URL counts as no blob, while a URL or attached data is enough on its own.
    score.setBlobUrl("");
    EXPECT_FALSE(score.hasBlob());
    score.setBlobUrl("http://127.0.0.1/blob");
    EXPECT_TRUE(score.hasBlob());
    VZHighScore withData;
    withData.setBlob(platform::Data::fromString("x"));
    EXPECT_TRUE(withData.hasBlob());

    score._setCustomData("");
    EXPECT_FALSE(score.customData());
    score.setRank("12");
    // The largest unsigned 32-bit value, which a signed 32-bit parse could not hold.
    score.setGameCenterSeconds("4294967295");
    score.setLatitude("52.5");
    score.setLongitude("-13.25");
    score.setDistance("1e3");
    EXPECT_EQ(score.rank(), 12);
    EXPECT_EQ(score.gameCenterSeconds(), 4294967295u);
    EXPECT_DOUBLE_EQ(score.latitude(), 52.5);
    EXPECT_DOUBLE_EQ(score.longitude(), -13.25);
    EXPECT_DOUBLE_EQ(score.distance(), 1000);
}

TEST(VZHighScoreText, AbridgedScore)
{
    VZAbridgedHighScore score;
    score.setScore("9000000000");
    score.setDisplayText("");
    score.setUserId("");
    score.setUserName("Ann");
    score.setUserProfilePictureUrl("");
    score.setUserGamerScore("250");
    EXPECT_EQ(score.displayText(), "9000000000");
    EXPECT_FALSE(score.userId());
    EXPECT_EQ(score.userName(), std::optional<std::string>("Ann"));
    EXPECT_FALSE(score.userProfilePictureUrl());
    EXPECT_EQ(score.userGamerScore(), 250u);
}

} // namespace
