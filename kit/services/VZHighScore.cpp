/*
 * Fills score and leaderboard objects from a plain number, a platform score, a local database row
 * or server fields, and runs the game's requests on them. A request that reports back makes a
 * small callback object, which holds the score or leaderboard concerned if there is one and looks
 * up the class-wide delegate only when the answer comes. Handles of cancellable requests are filed
 * under a module name, and setting that class's delegate to null cancels them. Submissions go to
 * the score service instead, and no handle is filed for them here.
 */
#include "kit/services/VZHighScore.h"

#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZHttpService.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/kernel/VZSqlQuery.h"
#include "kit/services/VZFieldBinding.h"
#include "kit/services/VZHighScoreService.h"
#include "kit/services/VZLeaderboardService.h"
#include "kit/services/VZOfflineStore.h"
#include "kit/services/VZPictureDownload.h"
#include "kit/services/VZRequestHandlesForModule.h"
#include "kit/services/VZScoreEnumerator.h"
#include "kit/services/VZScoreQueries.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NumericText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/gameservices/GameScore.h"
#include "platform/graphics/PlatformImage.h"

#include <cstdio>

// Sets nothing but the number. On a new object the display text stays unset, so displayText falls
// back to the number itself.
bool VZHighScore::initForSubmissionWithScore(std::int64_t score)
{
    m_score = score;
    return true;
}

bool VZHighScore::initWithGkScore(const platform::GameScore& score, int rank)
{
    // The platform score identifies its player only by the id stored below, so a user left from
    // earlier use must not remain attached.
    m_user = nullptr;
    m_displayText = score.formattedValue();
    m_score = score.value();
    m_rank = rank;
    m_gameCenterId = score.playerID();
    return true;
}

bool VZHighScore::initWithOfScore(const VZHighScore& score, int rank)
{
    *this = score;
    // Must follow the assignment, which copies the other score's rank too.
    m_rank = rank;
    return true;
}

std::string VZHighScore::description() const
{
    char text[96];
    // The text is cut to fit the buffer and always terminated. The cast is needed because %lld
    // expects long long, and std::int64_t is a different type on some platforms.
    std::snprintf(text, sizeof text, "<VZHighScore %p> score %lld", static_cast<const void*>(this),
                  static_cast<long long>(m_score));
    return text;
}

// Builds the score from the current row; the user and the rank come from the caller because they
// are not read from the row. Empty text and an empty blob are not stored, so on a new object those
// members stay unset.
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
    // Tested for null and not for emptiness, so an empty string in the database remains present.
    // This differs from _setCustomData, where empty text from the server means none.
    if (!row.isNull("custom_data"))
        m_customData.emplace(row.getText("custom_data"));
    m_rank = rank;
    // Every score read from a row gets this same id, so the resource id cannot be used to tell
    // such scores apart.
    setResourceId(std::string("1"));
    return true;
}

std::string VZHighScore::displayText() const
{
    // Stored text wins over the number, so a game's own format, such as "1:05" for a score of 65,
    // is kept.
    return m_displayText ? *m_displayText : vz::offline::int64Text(m_score);
}

std::string VZHighScore::toHighRankText() const
{
    return m_toHighRankText ? *m_toHighRankText : std::string(kDefaultToHighRankText);
}

// True when the data is in memory or when there is an address to fetch it from. downloadBlob
// relies on this to fail early when there is neither.
bool VZHighScore::hasBlob() const
{
    return m_blob.has_value() || (m_blobUrl && !m_blobUrl->empty());
}

bool VZLeaderboard::initWithLocalSQL(const VZSqlQuery& row, platform::Ref<VZHighScore> localUserScore,
                                     platform::Ref<VZHighScore> comparedUserScore)
{
    m_name = row.getText("name");
    setResourceId(row.getText("id"));
    // The column is a number: 0 gives ascending order and any other value descending.
    // highScoreForCurrentUser passes the flag on when it looks up the user's score.
    m_descendingScoreOrder = row.getInt("descending_sort_order") != 0;
    m_currentUserScore = std::move(localUserScore);
    m_comparedUserScore = std::move(comparedUserScore);
    return true;
}

namespace
{

// Turns an empty field into no value: "" gives nullopt and "abc" gives "abc". Setters that assign
// the result therefore also clear what was stored before, and the fallback texts apply again.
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
    // Only the low 32 bits are kept, so the largest value that survives unchanged is 4294967295.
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
    // Same rule as for the full score: the number is shown only if no text was supplied.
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
    // setRank is overloaded, so its bare address would be ambiguous here. The cast selects the
    // version that takes the reply's text.
    m.addField("rank", static_cast<void (VZHighScore::*)(const std::string&)>(&VZHighScore::setRank));
    m.addField("leaderboard_id", &VZHighScore::setLeaderboardId);
    m.addField("display_text", &VZHighScore::_setDisplayText);
    m.addField("custom_data", &VZHighScore::_setCustomData);
    m.addField("blob_url", &VZHighScore::setBlobUrl);
    // The upload parameters are a resource of their own, built from the nested element and passed
    // to the setter as an object.
    m.addNestedResourceField("blob_upload_parameters", &VZHighScore::setBlobUploadParameters,
                             VZS3UploadParameters::resourceClassRecord());
    m.addField("to_high_rank_text", &VZHighScore::setToHighRankText);
    m.addField("gamecenter_timestamp", &VZHighScore::setGameCenterSeconds);
    m.addField("lat", &VZHighScore::setLatitude);
    m.addField("lng", &VZHighScore::setLongitude);
    m.addField("distance", &VZHighScore::setDistance);
}

// The user's id, name, picture and points are flat fields of the row here, where the full score
// nests a whole user object.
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
    // Both scores are nested elements of the same type, so the field name alone decides whether
    // one belongs to the current or the compared user.
    m.addNestedResourceField("current_user_high_score", &VZLeaderboard::setCurrentUsersScore,
                             VZHighScore::resourceClassRecord());
    m.addNestedResourceField("compared_user_high_score", &VZLeaderboard::setComparedToUsersScore,
                             VZHighScore::resourceClassRecord());
}

// The game's operations on the score classes: class-wide delegates, the blob download and
// submission of a score, a leaderboard's first page, and the picture of an abridged score row.

namespace
{

// These names are the keys under which handles are filed and later cancelled. Filing and
// cancelling must use the same constant, or clearing a delegate would leave its requests running.
constexpr const char* kHighScoreModule = "VZHighScore";
constexpr const char* kLeaderboardModule = "VZLeaderboard";
constexpr const char* kAbridgedModule = "VZAbridgedHighScore";

// Each delegate type gets its own static pointer, so the three classes do not disturb one another.
// Returning a reference to the pointer lets the same function read and set it. The delegate is not
// owned.
template <class D> D*& sharedDelegate()
{
    static D* delegate = nullptr;
    return delegate;
}

// Passes the handle through, so it can wrap a request directly in a return statement. A null
// handle is not filed, since there is nothing to cancel.
platform::Ref<VZRequestHandle> registered(platform::Ref<VZRequestHandle> handle, const char* module)
{
    if (handle)
        VZRequestHandlesForModule::addHandle(handle, module);
    return handle;
}

// The target of one score's request callbacks; the delegate is read when the answer arrives.
class ScoreCallbacks : public platform::Object, public VZCallbackable
{
public:
    // The reference held here keeps the score alive as long as the callback object, even if the
    // game drops its own.
    explicit ScoreCallbacks(platform::Ref<VZHighScore> score) : m_score(std::move(score)) {}
    bool canReceiveCallbacksNow() override { return true; }

    // The reply object is ignored, because the delegate is given the score itself. That is why
    // downloadBlob can call this with null when no request was made.
    void blobDownloaded(platform::Object*)
    {
        if (auto* d = sharedDelegate<VZHighScoreDelegate>())
            d->didDownloadBlob(*m_score);
    }
    void blobFailed(platform::Object*)
    {
        if (auto* d = sharedDelegate<VZHighScoreDelegate>())
            d->didFailDownloadBlob(*m_score);
    }
    void submitted(platform::Object*)
    {
        if (auto* d = sharedDelegate<VZHighScoreDelegate>())
            d->didSubmit(*m_score);
    }
    void submitFailed(platform::Object*)
    {
        if (auto* d = sharedDelegate<VZHighScoreDelegate>())
            d->didFailSubmit(*m_score);
    }

private:
    platform::Ref<VZHighScore> m_score;
};

// Holds no score or leaderboard, since the request belongs to no single score and the delegate
// receives just the list.
class NearUserCallbacks : public platform::Object, public VZCallbackable
{
public:
    bool canReceiveCallbacksNow() override { return true; }
    void received(platform::Object* page)
    {
        if (auto* d = sharedDelegate<VZHighScoreDelegate>())
            d->didGetHighScoresNearCurrentUser(vz::scoresOfPage(page));
    }
    void failed(platform::Object*)
    {
        if (auto* d = sharedDelegate<VZHighScoreDelegate>())
            d->didFailGetHighScoresNearCurrentUser();
    }
};

class LeaderboardCallbacks : public platform::Object, public VZCallbackable
{
public:
    explicit LeaderboardCallbacks(platform::Ref<VZLeaderboard> board) : m_board(std::move(board)) {}
    bool canReceiveCallbacksNow() override { return true; }
    // A sectioned page gives the scores of its last section.
    void received(platform::Object* page)
    {
        if (auto* d = sharedDelegate<VZLeaderboardDelegate>())
            d->didDownloadHighScores(vz::scoresOfPage(page), *m_board);
    }
    void failed(platform::Object*)
    {
        // The delegate is given the leaderboard on failure too, so a game with several downloads
        // running can tell which one failed.
        if (auto* d = sharedDelegate<VZLeaderboardDelegate>())
            d->didFailDownloadHighScoresVZLeaderboard(*m_board);
    }

private:
    platform::Ref<VZLeaderboard> m_board;
};

} // namespace

// --- VZHighScore

void VZHighScore::setDelegate(VZHighScoreDelegate* delegate)
{
    // The slot is emptied before the cancelling, so a callback that fires meanwhile finds no
    // delegate. The other two setDelegate methods keep the same order.
    sharedDelegate<VZHighScoreDelegate>() = delegate;
    if (!delegate)
        VZRequestHandlesForModule::cancelAllRequestsForModule(kHighScoreModule);
}

VZHighScoreDelegate* VZHighScore::delegate()
{
    return sharedDelegate<VZHighScoreDelegate>();
}

// Has three outcomes. With no data and no address it reports failure at once; with the data in
// memory it reports success at once; with only an address it starts a download. The first two call
// the delegate before returning null, so the game must be ready for the callback before it calls
// this.
platform::Ref<VZRequestHandle> VZHighScore::downloadBlob()
{
    auto callbacks = platform::make<ScoreCallbacks>(platform::Ref<VZHighScore>(this));
    if (!hasBlob())
    {
        callbacks->blobFailed(nullptr);
        return nullptr;
    }
    // hasBlob has already held, so if this test fails an address is all there is, and the download
    // below has something to fetch.
    if (m_blob)
    {
        callbacks->blobDownloaded(nullptr);
        return nullptr;
    }
    return registered(VZHighScoreQueries::downloadBlobForHighScore(
                          platform::Ref<VZHighScore>(this),
                          VZDelegate(callbacks.get(), &ScoreCallbacks::blobDownloaded),
                          VZDelegate(callbacks.get(), &ScoreCallbacks::blobFailed)),
                      kHighScoreModule);
}

// The target is the leaderboard passed in; the score's own leaderboard id is not consulted. The
// stored text is passed as it is, so an unset text stays unset instead of being replaced by the
// formatted number.
void VZHighScore::submitTo(const VZLeaderboard& leaderboard)
{
    auto callbacks = platform::make<ScoreCallbacks>(platform::Ref<VZHighScore>(this));
    VZHighScoreService::setHighScore(m_score, m_displayText, m_customData, m_blob,
                                     leaderboard.leaderboardId(), false, false,
                                     VZDelegate(callbacks.get(), &ScoreCallbacks::submitted),
                                     VZDelegate(callbacks.get(), &ScoreCallbacks::submitFailed));
}

platform::Ref<VZRequestHandle>
VZHighScore::getHighScoresNearCurrentUserForLeaderboard(const VZLeaderboard& leaderboard,
                                                        unsigned betterCount, unsigned worseCount)
{
    auto callbacks = platform::make<NearUserCallbacks>();
    return registered(VZHighScoreQueries::getHighScoreNearCurrentUserForLeaderboard(
                          leaderboard.leaderboardId(), betterCount, worseCount,
                          VZDelegate(callbacks.get(), &NearUserCallbacks::received),
                          VZDelegate(callbacks.get(), &NearUserCallbacks::failed)),
                      kHighScoreModule);
}

// Leaderboards without a score for the user are left out, so positions here do not match those in
// leaderboards(). With no local user the list is empty.
std::vector<platform::Ref<VZHighScore>> VZHighScore::allHighScoresForCurrentUser()
{
    std::vector<platform::Ref<VZHighScore>> scores;
    for (const auto& board : VZLeaderboard::leaderboards())
        if (auto score = board->highScoreForCurrentUser())
            scores.push_back(score);
    return scores;
}

// --- VZLeaderboard

void VZLeaderboard::setDelegate(VZLeaderboardDelegate* delegate)
{
    sharedDelegate<VZLeaderboardDelegate>() = delegate;
    if (!delegate)
        VZRequestHandlesForModule::cancelAllRequestsForModule(kLeaderboardModule);
}

VZLeaderboardDelegate* VZLeaderboard::delegate()
{
    return sharedDelegate<VZLeaderboardDelegate>();
}

std::vector<platform::Ref<VZLeaderboard>> VZLeaderboard::leaderboards()
{
    return VZLeaderboardService::getLeaderboardsLocal();
}

platform::Ref<VZLeaderboard> VZLeaderboard::leaderboard(const std::string& leaderboardId)
{
    return VZLeaderboardService::getLeaderboard(leaderboardId);
}

void VZLeaderboard::submitScore(const VZHighScore& score)
{
    // Unlike submitTo, this passes no blob and uses empty delegates, so the score delegate hears
    // of neither success nor failure.
    VZHighScoreService::setHighScore(score.score(), score.storedDisplayText(), score.customData(),
                                     leaderboardId(), false, false, VZDelegate(), VZDelegate());
}

platform::Ref<VZRequestHandle> VZLeaderboard::downloadHighScoresWithFilter(int filter)
{
    // Remembered on the leaderboard for later use; the request itself takes the filter from the
    // parameter.
    m_filter = filter;
    auto callbacks = platform::make<LeaderboardCallbacks>(platform::Ref<VZLeaderboard>(this));
    // Always asks for the first page. Only filter 1 sets the flag, so 0, 2 and any other value
    // produce the same request.
    return registered(VZHighScoreQueries::getPage(
                          1, VZHighScoreQueries::kDefaultPageSize, leaderboardId(), std::nullopt, filter == 1,
                          true, 0, VZDelegate(callbacks.get(), &LeaderboardCallbacks::received),
                          VZDelegate(callbacks.get(), &LeaderboardCallbacks::failed)),
                      kLeaderboardModule);
}

// Null means either that there is no local user or that the service found no score;
// allHighScoresForCurrentUser skips the leaderboard in both cases.
platform::Ref<VZHighScore> VZLeaderboard::highScoreForCurrentUser() const
{
    auto user = VadoZidor::localUser();
    if (!user)
        return nullptr;
    return VZHighScoreService::getHighScoreForUser(*user, leaderboardId(), m_descendingScoreOrder);
}

std::vector<platform::Ref<VZHighScore>> VZLeaderboard::locallySubmittedScores() const
{
    return VZHighScoreService::getHighScoresLocal(leaderboardId());
}

// --- VZAbridgedHighScore

void VZAbridgedHighScore::setDelegate(VZAbridgedHighScoreDelegate* delegate)
{
    sharedDelegate<VZAbridgedHighScoreDelegate>() = delegate;
    if (!delegate)
        VZRequestHandlesForModule::cancelAllRequestsForModule(kAbridgedModule);
}

VZAbridgedHighScoreDelegate* VZAbridgedHighScore::delegate()
{
    return sharedDelegate<VZAbridgedHighScoreDelegate>();
}

// An unset picture address is passed on as an empty string. The handle is kept in the row's own
// m_imageDownload and the request runs under the abridged module, which setDelegate(nullptr)
// cancels.
platform::Ref<VZRequestHandle> VZAbridgedHighScore::getProfilePicture()
{
    VZAbridgedHighScore* self = this; // kept alive by the download until it has answered
    return vz::downloadPicture(platform::Ref<VZAbridgedHighScore>(this), m_imageDownload,
                               m_userProfilePictureUrl.value_or(std::string()), kAbridgedModule,
                               [self](platform::PlatformImage* picture)
                               {
                                   // Looked up on arrival, so a delegate changed in the meantime
                                   // gets the answer. A null picture is reported as a failure, and
                                   // with no delegate nothing is reported.
                                   auto* d = sharedDelegate<VZAbridgedHighScoreDelegate>();
                                   if (d && picture)
                                       d->didGetProfilePicture(*picture, *self);
                                   else if (d)
                                       d->didFailGetProfilePictureVZAbridgedHighScore(*self);
                               });
}
