#include "kit/services/VZHighScore.h"

#include "kit/kernel/VZSqlQuery.h"
#include "kit/services/VZFieldBinding.h"
#include "kit/services/VZOfflineStore.h"

#include "platform/foundation/NumericText.h"

bool VZHighScore::initForSubmissionWithScore(std::int64_t score)
{
    m_score = score;
    return true;
}

bool VZHighScore::initWithLocalSQL(const VZSqlQuery& row, platform::Ref<VZUser> user, int rank)
{
    m_user = std::move(user);
    m_leaderboardId = std::to_string(row.getInt("leaderboard_id"));
    m_score = row.getInt64("score");
    std::string text = row.getText("display_text");
    if (!text.empty())
        m_displayText.emplace(std::move(text));
    platform::Data blob = row.getBlob("blob");
    if (!blob.empty())
        m_blob = std::move(blob);
    if (!row.isNull("custom_data"))
        m_customData.emplace(row.getText("custom_data"));
    m_rank = rank;
    setResourceId(std::string("1"));
    return true;
}

std::string VZHighScore::displayText() const
{
    return m_displayText ? *m_displayText : vz::offline::int64Text(m_score);
}

std::string VZHighScore::toHighRankText() const
{
    return m_toHighRankText ? *m_toHighRankText : std::string(kDefaultToHighRankText);
}

bool VZHighScore::hasBlob() const
{
    return m_blob.has_value() || (m_blobUrl && !m_blobUrl->empty());
}

bool VZLeaderboard::initWithLocalSQL(const VZSqlQuery& row, platform::Ref<VZHighScore> localUserScore,
                                     platform::Ref<VZHighScore> comparedUserScore)
{
    m_name = row.getText("name");
    setResourceId(row.getText("id"));
    m_descendingScoreOrder = row.getInt("descending_sort_order") != 0;
    m_currentUserScore = std::move(localUserScore);
    m_comparedUserScore = std::move(comparedUserScore);
    return true;
}

namespace
{

std::optional<std::string> unlessEmpty(const std::string& text)
{
    std::optional<std::string> value;
    if (!text.empty())
        value.emplace(text);
    return value;
}

} // namespace

void VZHighScore::_setScore(const std::string& text)
{
    m_score = platform::integerValue(text);
}

void VZHighScore::setRank(const std::string& text)
{
    m_rank = platform::intValue(text);
}

void VZHighScore::_setDisplayText(const std::string& text)
{
    m_displayText = unlessEmpty(text);
}

void VZHighScore::_setCustomData(const std::string& text)
{
    m_customData = unlessEmpty(text);
}

void VZHighScore::setBlobUrl(const std::string& text)
{
    m_blobUrl = unlessEmpty(text);
}

void VZHighScore::setToHighRankText(const std::string& text)
{
    m_toHighRankText = unlessEmpty(text);
}

void VZHighScore::setGameCenterSeconds(const std::string& text)
{
    m_gameCenterSeconds = static_cast<std::uint32_t>(platform::integerValue(text));
}

void VZHighScore::setLatitude(const std::string& text)
{
    m_latitude = platform::doubleValue(text);
}

void VZHighScore::setLongitude(const std::string& text)
{
    m_longitude = platform::doubleValue(text);
}

void VZHighScore::setDistance(const std::string& text)
{
    m_distance = platform::doubleValue(text);
}

std::string VZAbridgedHighScore::displayText() const
{
    return m_displayText ? *m_displayText : vz::offline::int64Text(m_score);
}

void VZAbridgedHighScore::setScore(const std::string& text)
{
    m_score = platform::integerValue(text);
}

void VZAbridgedHighScore::setDisplayText(const std::string& text)
{
    m_displayText = unlessEmpty(text);
}

void VZAbridgedHighScore::setUserId(const std::string& text)
{
    m_userId = unlessEmpty(text);
}

void VZAbridgedHighScore::setUserName(const std::string& text)
{
    m_userName = unlessEmpty(text);
}

void VZAbridgedHighScore::setUserProfilePictureUrl(const std::string& text)
{
    m_userProfilePictureUrl = unlessEmpty(text);
}

void VZAbridgedHighScore::setUserGamerScore(const std::string& text)
{
    m_userGamerScore = static_cast<std::uint32_t>(platform::integerValue(text));
}

void VZHighScore::describeFields(VZResourceDataMap& m)
{
    m.addNestedResourceField("user", &VZHighScore::setUser, VZUser::resourceClassRecord());
    m.addField("score", &VZHighScore::_setScore);
    m.addField("rank", static_cast<void (VZHighScore::*)(const std::string&)>(&VZHighScore::setRank));
    m.addField("leaderboard_id", &VZHighScore::setLeaderboardId);
    m.addField("display_text", &VZHighScore::_setDisplayText);
    m.addField("custom_data", &VZHighScore::_setCustomData);
    m.addField("blob_url", &VZHighScore::setBlobUrl);
    m.addNestedResourceField("blob_upload_parameters", &VZHighScore::setBlobUploadParameters,
                             VZS3UploadParameters::resourceClassRecord());
    m.addField("to_high_rank_text", &VZHighScore::setToHighRankText);
    m.addField("gamecenter_timestamp", &VZHighScore::setGameCenterSeconds);
    m.addField("lat", &VZHighScore::setLatitude);
    m.addField("lng", &VZHighScore::setLongitude);
    m.addField("distance", &VZHighScore::setDistance);
}

void VZAbridgedHighScore::describeFields(VZResourceDataMap& m)
{
    m.addField("score", &VZAbridgedHighScore::setScore);
    m.addField("leaderboard_id", &VZAbridgedHighScore::setLeaderboardId);
    m.addField("display_text", &VZAbridgedHighScore::setDisplayText);
    m.addField("user_id", &VZAbridgedHighScore::setUserId);
    m.addField("user_name", &VZAbridgedHighScore::setUserName);
    m.addField("user_profile_picture_url", &VZAbridgedHighScore::setUserProfilePictureUrl);
    m.addField("user_gamer_score", &VZAbridgedHighScore::setUserGamerScore);
}

void VZLeaderboard::describeFields(VZResourceDataMap& m)
{
    m.addField("name", &VZLeaderboard::setName);
    vz::bindField<VZLeaderboard>(m, "descending_sort_order", &VZLeaderboard::m_descendingScoreOrder);
    m.addNestedResourceField("current_user_high_score", &VZLeaderboard::setCurrentUsersScore,
                             VZHighScore::resourceClassRecord());
    m.addNestedResourceField("compared_user_high_score", &VZLeaderboard::setComparedToUsersScore,
                             VZHighScore::resourceClassRecord());
}
