#pragma once
// Paging through a leaderboard without the dashboard. VZScoreEnumerator walks the board's pages
// (everyone or friends) and can jump to the page that holds the player; VZDistributedScoreEnumerator
// walks score ranges of a fixed width from a start score and keeps every page it fetched. Both
// report to one delegate set on their class. Dropping an enumerator cancels its running request.

#include "kit/core/VZRequestHandle.h"
#include "kit/kernel/VZDelegate.h"
#include "kit/services/VZHighScore.h"

#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class VZScoreEnumerator;
class VZDistributedScoreEnumerator;

class VZScoreEnumeratorDelegate
{
public:
    virtual ~VZScoreEnumeratorDelegate() = default;
    virtual void didReceiveScoresVZScoreEnumerator(VZScoreEnumerator* /*enumerator*/) {}
    virtual void didFailReceiveScoresVZScoreEnumerator(VZScoreEnumerator* /*enumerator*/) {}
};

class VZDistributedScoreEnumeratorDelegate
{
public:
    virtual ~VZDistributedScoreEnumeratorDelegate() = default;
    virtual void didReceiveScoresVZDistributedScoreEnumerator(VZDistributedScoreEnumerator* /*enumerator*/) {}
    virtual void
    didFailReceiveScoresVZDistributedScoreEnumerator(VZDistributedScoreEnumerator* /*enumerator*/)
    {
    }
    virtual void didReachLastPageVZDistributedScoreEnumerator(VZDistributedScoreEnumerator* /*enumerator*/) {}
};

using VZScoreList = std::vector<platform::Ref<VZHighScore>>;

namespace vz
{
// The target of an enumerator's request callbacks; it forgets its owner when the owner goes, so a
// late reply reaches nothing.
template <class Owner> class EnumeratorHook : public platform::Object, public VZCallbackable
{
public:
    explicit EnumeratorHook(Owner* owner) : m_owner(owner) {}
    bool canReceiveCallbacksNow() override { return true; }
    void forget() noexcept { m_owner = nullptr; }
    void onSuccess(platform::Object* page)
    {
        if (m_owner)
            m_owner->_downloadFinished(page);
    }
    void onFailure(platform::Object*)
    {
        if (m_owner)
            m_owner->_downloadFailed();
    }

private:
    Owner* m_owner;
};

// The scores of a reply page: its objects, or those of its last section when it is sectioned.
VZScoreList scoresOfPage(platform::Object* page, platform::Ref<platform::Object>* header = nullptr);
} // namespace vz

class VZScoreEnumerator : public platform::Object
{
public:
    static constexpr int kFriendsFilter = 1;

    // Not retained.
    static void setDelegate(VZScoreEnumeratorDelegate* delegate);
    [[nodiscard]] static VZScoreEnumeratorDelegate* delegate();

    [[nodiscard]] static platform::Ref<VZScoreEnumerator>
    scoreEnumeratorForLeaderboard(const VZLeaderboard& leaderboard, int pageSize, int filter);
    // Stores the values and asks for page 1.
    [[nodiscard]] bool initWithLeaderboardId(const std::string& leaderboardId, int pageSize, int filter);
    ~VZScoreEnumerator() override;

    void setCurrentPage(int page);
    // Only once a page has arrived (the total is known).
    void jumpToPage(int page);
    bool nextPage();
    bool previousPage();
    void pageWithCurrentUser();
    void setPageSize(int pageSize);
    [[nodiscard]] bool hasScores() const noexcept { return !m_scores.empty(); }

    [[nodiscard]] bool isCurrentUserPage() const noexcept { return m_isCurrentUserPage; }
    [[nodiscard]] int pageSize() const noexcept { return m_pageSize; }
    [[nodiscard]] int currentPage() const noexcept { return m_currentPage; }
    [[nodiscard]] int totalPages() const noexcept { return m_totalPages; }
    [[nodiscard]] const VZScoreList& scores() const noexcept { return m_scores; }
    [[nodiscard]] int filter() const noexcept { return m_filter; }
    [[nodiscard]] const std::string& leaderboardId() const noexcept { return m_leaderboardId; }
    [[nodiscard]] const platform::Ref<VZRequestHandle>& activeRequest() const noexcept
    {
        return m_activeRequest;
    }

    void _downloadFinished(platform::Object* page);
    void _downloadFailed();

private:
    void request();
    void setActiveRequest(platform::Ref<VZRequestHandle> handle);

    bool m_isCurrentUserPage = false;
    int m_pageSize = 0;
    int m_currentPage = 0;
    int m_totalPages = 0;
    VZScoreList m_scores;
    int m_filter = 0;
    std::string m_leaderboardId;
    platform::Ref<VZRequestHandle> m_activeRequest;
    platform::Ref<vz::EnumeratorHook<VZScoreEnumerator>> m_hook;
};

class VZDistributedScoreEnumerator : public platform::Object
{
public:
    static void setDelegate(VZDistributedScoreEnumeratorDelegate* delegate);
    [[nodiscard]] static VZDistributedScoreEnumeratorDelegate* delegate();

    [[nodiscard]] static platform::Ref<VZDistributedScoreEnumerator>
    scoreEnumeratorForLeaderboard(const VZLeaderboard& leaderboard, int pageSize, int scoreDelta,
                                  std::int64_t startScore, VZDistributedScoreEnumeratorDelegate* delegate);
    // Makes the delegate the class's and asks for page 1.
    [[nodiscard]] bool initWithLeaderboardId(const std::string& leaderboardId, int pageSize, int scoreDelta,
                                             std::int64_t startScore,
                                             VZDistributedScoreEnumeratorDelegate* delegate);
    ~VZDistributedScoreEnumerator() override;

    // Pages below 1 and the current page are ignored; a page fetched before is answered from memory.
    void setCurrentPage(int page);
    void jumpToPage(int page) { setCurrentPage(page); }
    bool nextPage();
    bool previousPage();
    // The current page's scores (empty when it has none yet).
    [[nodiscard]] VZScoreList scores() const;
    [[nodiscard]] bool hasScores() const { return m_scores.count(m_currentPage) != 0; }

    [[nodiscard]] int pageSize() const noexcept { return m_pageSize; }
    [[nodiscard]] int currentPage() const noexcept { return m_currentPage; }
    [[nodiscard]] int scoreDelta() const noexcept { return m_scoreDelta; }
    [[nodiscard]] std::int64_t startScore() const noexcept { return m_startScore; }
    [[nodiscard]] int lastPage() const noexcept { return m_lastPage; }
    [[nodiscard]] const std::string& leaderboardId() const noexcept { return m_leaderboardId; }
    [[nodiscard]] const platform::Ref<VZRequestHandle>& activeRequest() const noexcept
    {
        return m_activeRequest;
    }
    [[nodiscard]] const std::map<int, VZScoreList>& pageMap() const noexcept { return m_scores; }

    void _downloadFinished(platform::Object* page);
    void _downloadFailed();

private:
    void answerCurrentPage();
    void setActiveRequest(platform::Ref<VZRequestHandle> handle);

    int m_pageSize = 0;
    int m_currentPage = 0;
    int m_scoreDelta = 0;
    std::int64_t m_startScore = 0;
    int m_lastPage = INT_MAX;
    std::map<int, VZScoreList> m_scores;
    std::string m_leaderboardId;
    platform::Ref<VZRequestHandle> m_activeRequest;
    platform::Ref<vz::EnumeratorHook<VZDistributedScoreEnumerator>> m_hook;
    int m_requestedPage = 0;
};
