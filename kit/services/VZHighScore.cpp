#include "kit/services/VZHighScore.h"

#include "kit/kernel/VZSqlQuery.h"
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
    m_resourceId = std::string("1"); // a move: g++ 12 misreads the copy of a literal here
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
    m_resourceId = row.getText("id");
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
