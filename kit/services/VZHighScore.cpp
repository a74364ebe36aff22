#include "kit/services/VZHighScore.h"

#include "kit/kernel/VZSqlQuery.h"
#include "kit/services/VZOfflineStore.h"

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
