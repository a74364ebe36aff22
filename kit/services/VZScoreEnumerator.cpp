/*
 * Turns a page number into a high-score query, stores the scores of the reply and then calls the
 * delegate of the enumerator's class. Requests use an EnumeratorHook as callback target, so the
 * hook has to exist before the first setCurrentPage, which init itself calls. Replies come back
 * through _downloadFinished or _downloadFailed, which drop the request handle before telling the
 * delegate. VZScoreEnumerator holds one page and learns the total from the reply's header;
 * VZDistributedScoreEnumerator keeps a map of pages and finds the end by meeting an empty one.
 */
#include "kit/services/VZScoreEnumerator.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VZTableSectionDescription.h"
#include "kit/core/VadoZidor.h"
#include "kit/services/VZScoreQueries.h"

#include <algorithm>
#include <atomic>

namespace
{
// One pointer serves the whole class, so a new delegate also takes over for enumerators already
// running. The atomic covers the pointer, not the lifetime of the object behind it: whoever sets a
// delegate must clear it before that object dies.
std::atomic<VZScoreEnumeratorDelegate*> sScoreDelegate{nullptr};
std::atomic<VZDistributedScoreEnumeratorDelegate*> sDistributedDelegate{nullptr};

bool isLocalUser(const platform::Ref<VZUser>& user)
{
    if (!user)
        return false;
    // An empty local id counts as no match; otherwise two users without ids would compare equal.
    auto local = VadoZidor::localUser();
    return local && !local->userId().empty() && local->userId() == user->userId();
}
} // namespace

namespace vz
{
VZScoreList scoresOfPage(platform::Object* page, platform::Ref<platform::Object>* header)
{
    VZScoreList scores;
    // A null page or an object of another type fails the cast and yields an empty list, with
    // header left as it was.
    auto* series = dynamic_cast<VZPaginatedSeries*>(page);
    if (!series)
        return scores;
    if (series->count() > 0)
        if (auto* section = dynamic_cast<VZTableSectionDescription*>(series->objectAtIndex(0).get()))
        {
            // The first object decides whether the page is sectioned. With three sections, index 2
            // supplies the scores; if that one has no page, section 0 is used instead, and if
            // neither has one the list stays empty.
            auto* last =
                dynamic_cast<VZTableSectionDescription*>(series->objectAtIndex(series->count() - 1).get());
            series = last && last->page ? last->page.get() : (section->page ? section->page.get() : nullptr);
            if (!series)
                return scores;
        }
    // By now series may be a section's own page, so the header belongs to the scores returned and
    // not to the outer list.
    if (header)
        *header = series->header();
    for (const auto& object : *series)
        if (auto* score = dynamic_cast<VZHighScore*>(object.get()))
            scores.emplace_back(score);
    return scores;
}
} // namespace vz

// --- VZScoreEnumerator

void VZScoreEnumerator::setDelegate(VZScoreEnumeratorDelegate* delegate)
{
    sScoreDelegate = delegate;
}

VZScoreEnumeratorDelegate* VZScoreEnumerator::delegate()
{
    return sScoreDelegate.load();
}

platform::Ref<VZScoreEnumerator>
VZScoreEnumerator::scoreEnumeratorForLeaderboard(const VZLeaderboard& leaderboard, int pageSize, int filter)
{
    auto e = platform::make<VZScoreEnumerator>();
    if (!e->initWithLeaderboardId(leaderboard.resourceId(), pageSize, filter))
        return nullptr;
    return e;
}

bool VZScoreEnumerator::initWithLeaderboardId(const std::string& leaderboardId, int pageSize, int filter)
{
    m_hook = platform::make<vz::EnumeratorHook<VZScoreEnumerator>>(this);
    m_leaderboardId = leaderboardId;
    m_pageSize = pageSize;
    m_filter = filter;
    m_totalPages = 0;
    // m_currentPage is 0 in a new object, so 1 counts as a change and sends the first request.
    setCurrentPage(1);
    return true;
}

VZScoreEnumerator::~VZScoreEnumerator()
{
    // The hook is cut off before the cancel, so a callback run during or after it cannot reach the
    // object being destroyed.
    if (m_hook)
        m_hook->forget();
    if (m_activeRequest)
        m_activeRequest->cancel();
}

void VZScoreEnumerator::setActiveRequest(platform::Ref<VZRequestHandle> handle)
{
    if (m_activeRequest && m_activeRequest != handle)
        m_activeRequest->cancel();
    m_activeRequest = std::move(handle);
}

void VZScoreEnumerator::request()
{
    // Only kFriendsFilter narrows the query; other filter values ask for everyone. The true makes
    // the query silent and the 0 leaves out the time scope.
    setActiveRequest(VZHighScoreQueries::getPage(
        m_currentPage, m_pageSize, m_leaderboardId, std::nullopt, m_filter == kFriendsFilter, true, 0,
        VZDelegate(m_hook.get(), &vz::EnumeratorHook<VZScoreEnumerator>::onSuccess),
        VZDelegate(m_hook.get(), &vz::EnumeratorHook<VZScoreEnumerator>::onFailure)));
}

void VZScoreEnumerator::setCurrentPage(int page)
{
    if (page == m_currentPage)
        return;
    m_currentPage = page;
    m_isCurrentUserPage = false;
    m_scores.clear();
    request();
}

void VZScoreEnumerator::jumpToPage(int page)
{
    // The total is 0 until a header has been read. The page is not limited here; nextPage and
    // previousPage do that before calling.
    if (m_totalPages == 0)
        return;
    setCurrentPage(page);
}

bool VZScoreEnumerator::nextPage()
{
    // Taken before the jump, which can change m_currentPage. On page 3 of 3 the target is min(4,
    // 3) = 3, which setCurrentPage ignores, and the result is false.
    const bool below = m_currentPage < m_totalPages;
    jumpToPage(std::min(m_currentPage + 1, m_totalPages));
    return below;
}

bool VZScoreEnumerator::previousPage()
{
    const bool above = m_currentPage > 1;
    jumpToPage(std::max(m_currentPage - 1, 1));
    return above;
}

void VZScoreEnumerator::pageWithCurrentUser()
{
    // m_currentPage keeps its old value until the reply's header says which page holds the player.
    m_isCurrentUserPage = false;
    m_scores.clear();
    setActiveRequest(VZHighScoreQueries::getPageWithLoggedInUserWithPageSize(
        m_pageSize, m_leaderboardId, true,
        VZDelegate(m_hook.get(), &vz::EnumeratorHook<VZScoreEnumerator>::onSuccess),
        VZDelegate(m_hook.get(), &vz::EnumeratorHook<VZScoreEnumerator>::onFailure)));
}

void VZScoreEnumerator::setPageSize(int pageSize)
{
    if (pageSize == m_pageSize)
        return;
    m_pageSize = pageSize;
    m_totalPages = 0;
    setCurrentPage(1);
}

void VZScoreEnumerator::_downloadFinished(platform::Object* page)
{
    platform::Ref<platform::Object> header;
    m_scores = vz::scoresOfPage(page, &header);
    m_isCurrentUserPage =
        std::any_of(m_scores.begin(), m_scores.end(), [](const auto& s) { return isLocalUser(s->user()); });
    // The header's numbers replace the requested page. Without such a header both values stay as
    // they were.
    if (auto* h = dynamic_cast<VZPaginatedSeriesHeader*>(header.get()))
    {
        m_currentPage = static_cast<int>(h->currentPage);
        m_totalPages = static_cast<int>(h->totalPages);
    }
    // Cleared directly and not through setActiveRequest, which would cancel the request that has
    // just finished.
    m_activeRequest = nullptr;
    // Keeps the enumerator alive through the callback, since the delegate may drop the last other
    // reference.
    platform::Ref<VZScoreEnumerator> keep(this);
    if (auto* d = delegate())
        d->didReceiveScoresVZScoreEnumerator(this);
}

void VZScoreEnumerator::_downloadFailed()
{
    m_activeRequest = nullptr;
    platform::Ref<VZScoreEnumerator> keep(this);
    if (auto* d = delegate())
        d->didFailReceiveScoresVZScoreEnumerator(this);
}

// --- VZDistributedScoreEnumerator

void VZDistributedScoreEnumerator::setDelegate(VZDistributedScoreEnumeratorDelegate* delegate)
{
    sDistributedDelegate = delegate;
}

VZDistributedScoreEnumeratorDelegate* VZDistributedScoreEnumerator::delegate()
{
    return sDistributedDelegate.load();
}

platform::Ref<VZDistributedScoreEnumerator>
VZDistributedScoreEnumerator::scoreEnumeratorForLeaderboard(const VZLeaderboard& leaderboard, int pageSize,
                                                            int scoreDelta, std::int64_t startScore,
                                                            VZDistributedScoreEnumeratorDelegate* delegate)
{
    auto e = platform::make<VZDistributedScoreEnumerator>();
    if (!e->initWithLeaderboardId(leaderboard.resourceId(), pageSize, scoreDelta, startScore, delegate))
        return nullptr;
    return e;
}

bool VZDistributedScoreEnumerator::initWithLeaderboardId(const std::string& leaderboardId, int pageSize,
                                                         int scoreDelta, std::int64_t startScore,
                                                         VZDistributedScoreEnumeratorDelegate* delegate)
{
    m_hook = platform::make<vz::EnumeratorHook<VZDistributedScoreEnumerator>>(this);
    m_leaderboardId = leaderboardId;
    m_pageSize = pageSize;
    m_scoreDelta = scoreDelta;
    m_startScore = startScore;
    m_lastPage = INT_MAX;
    m_scores.clear();
    // Set before the first request so that an immediate answer finds it. A null argument also
    // replaces the class's delegate.
    setDelegate(delegate);
    setCurrentPage(1);
    return true;
}

VZDistributedScoreEnumerator::~VZDistributedScoreEnumerator()
{
    if (m_hook)
        m_hook->forget();
    if (m_activeRequest)
        m_activeRequest->cancel();
}

void VZDistributedScoreEnumerator::setActiveRequest(platform::Ref<VZRequestHandle> handle)
{
    if (m_activeRequest && m_activeRequest != handle)
        m_activeRequest->cancel();
    m_activeRequest = std::move(handle);
}

void VZDistributedScoreEnumerator::setCurrentPage(int page)
{
    if (page == m_currentPage || page < 1)
        return;
    m_currentPage = page;
    // A stored empty page counts too: going back to it reports the last page again without a
    // request. The running request is cancelled so that its reply does not follow this answer.
    if (m_scores.count(page) != 0)
    {
        setActiveRequest(nullptr);
        answerCurrentPage();
        return;
    }
    m_requestedPage = page;
    setActiveRequest(VZHighScoreQueries::getDistributedHighScoresAtPage(
        page, m_pageSize, m_scoreDelta, m_startScore, m_leaderboardId,
        VZDelegate(m_hook.get(), &vz::EnumeratorHook<VZDistributedScoreEnumerator>::onSuccess),
        VZDelegate(m_hook.get(), &vz::EnumeratorHook<VZDistributedScoreEnumerator>::onFailure)));
}

bool VZDistributedScoreEnumerator::nextPage()
{
    // m_lastPage is the lowest page found empty, so nextPage stops short of it. If page 4 was
    // empty, page 2 may go on (3 < 4) but page 3 may not (4 < 4 fails).
    if (!(m_currentPage + 1 < m_lastPage))
        return false;
    jumpToPage(m_currentPage + 1);
    return true;
}

bool VZDistributedScoreEnumerator::previousPage()
{
    const bool above = m_currentPage > 1;
    jumpToPage(std::max(m_currentPage - 1, 1));
    return above;
}

VZScoreList VZDistributedScoreEnumerator::scores() const
{
    auto it = m_scores.find(m_currentPage);
    return it == m_scores.end() ? VZScoreList{} : it->second;
}

void VZDistributedScoreEnumerator::answerCurrentPage()
{
    platform::Ref<VZDistributedScoreEnumerator> keep(this);
    auto* d = delegate();
    if (scores().empty())
    {
        m_lastPage = std::min(m_lastPage, m_currentPage);
        if (d)
            d->didReachLastPageVZDistributedScoreEnumerator(this);
        return;
    }
    if (d)
        d->didReceiveScoresVZDistributedScoreEnumerator(this);
}

void VZDistributedScoreEnumerator::_downloadFinished(platform::Object* page)
{
    // Stored before answerCurrentPage, which reads the map. A reply without usable scores stores
    // an empty list and is therefore taken as the end.
    m_scores[m_requestedPage] = vz::scoresOfPage(page);
    m_activeRequest = nullptr;
    answerCurrentPage();
}

void VZDistributedScoreEnumerator::_downloadFailed()
{
    // Nothing is stored for the page, so hasScores() stays false for it, unlike after an empty
    // reply.
    m_activeRequest = nullptr;
    platform::Ref<VZDistributedScoreEnumerator> keep(this);
    if (auto* d = delegate())
        d->didFailReceiveScoresVZDistributedScoreEnumerator(this);
}
