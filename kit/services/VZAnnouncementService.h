#pragma once
// Announcements: forum threads posted for a game's players, the game's own and the developer's.
// The service downloads them, keeps the last download and the number of unread ones, and posts
// that number when it changes; VZAnnouncement is the resource and the game's public class.

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VZService.h"
#include "kit/services/VZForumService.h"
#include "kit/services/VZServiceSingleton.h"

#include <cstdint>
#include <vector>

class VZAnnouncement;
using VZAnnouncementList = std::vector<platform::Ref<VZAnnouncement>>;

class VZAnnouncementDelegate
{
public:
    virtual ~VZAnnouncementDelegate() = default;
    virtual void didDownloadAnnouncements(const VZAnnouncementList& /*appAnnouncements*/,
                                          const VZAnnouncementList& /*devAnnouncements*/)
    {
    }
    virtual void didFailDownloadAnnouncements() {}
    virtual void didGetPosts(const std::vector<platform::Ref<VZForumPost>>& /*posts*/, VZAnnouncement* /*a*/)
    {
    }
    virtual void didFailGetPosts(VZAnnouncement* /*announcement*/) {}
};

class VZAnnouncement : public VZForumThread, public VZCallbackable
{
public:
    static constexpr const char* kModule = "VZAnnouncement";
    [[nodiscard]] static const VZClass* resourceClassRecord();
    [[nodiscard]] const VZResourceDataMap& getDataMap() const override;

    [[nodiscard]] const std::string& body() const noexcept { return m_body; }
    // Keeps the post's text only.
    void setBodyFromPost(platform::Ref<VZForumPost> post);
    [[nodiscard]] const std::optional<platform::Date>& originalPostDate() const noexcept
    {
        return m_originalPostDate;
    }
    void setOriginalPostDateFromString(const std::string& v);
    [[nodiscard]] bool isImportant() const noexcept { return m_important; }
    void setImportantFromString(const std::string& v);
    [[nodiscard]] std::string importantAsString() const { return m_important ? "true" : "false"; }
    [[nodiscard]] bool isUnread() const noexcept { return m_unread; }
    void setUnreadFromString(const std::string& v);
    [[nodiscard]] std::string unreadAsString() const { return m_unread ? "true" : "false"; }
    [[nodiscard]] const std::string& linkedClientApplicationId() const noexcept
    {
        return m_linkedApplicationId;
    }
    void setLinkedClientApplicationId(const std::string& v) { m_linkedApplicationId = v; }

    // Not retained; clearing it drops the class's handles without cancelling their requests.
    static void setDelegate(VZAnnouncementDelegate* delegate);
    // Sort type 0: by creation date; 1: by update date; other: the server's order.
    static platform::Ref<VZRequestHandle> downloadAnnouncementsAndSortBy(unsigned sortType);
    platform::Ref<VZRequestHandle> getPosts();
    // An unread announcement becomes read: the unread count drops by one (when above 0) and the
    // local user's last announcement date moves to its creation date.
    void markAsRead();

    // Newer first.
    [[nodiscard]] static bool compareByCreationDate(const VZAnnouncement& a, const VZAnnouncement& b);
    [[nodiscard]] static bool compareByUpdateDate(const VZAnnouncement& a, const VZAnnouncement& b);
    // Sticky before not sticky, then newer first.
    [[nodiscard]] static bool compareByCreationDateAndSticky(const VZAnnouncement& a,
                                                             const VZAnnouncement& b);

    bool canReceiveCallbacksNow() override { return true; }
    void _downloadSucceeded(platform::Object* page, platform::Object* sortType);
    void _downloadFailed(platform::Object*);
    void _postsArrived(platform::Object* page);
    void _postsFailed(platform::Object*);

private:
    std::string m_body;
    std::optional<platform::Date> m_originalPostDate;
    bool m_important = false;
    bool m_unread = false;
    std::string m_linkedApplicationId;
};

class VZAnnouncementService : public VZService, public vz::ServiceSingleton<VZAnnouncementService>
{
public:
    // "since" = the local user's last announcement date; not requiring authentication.
    static platform::Ref<VZRequestHandle> downloadAnnouncementsOnSuccess(const VZDelegate& onSuccess,
                                                                         const VZDelegate& onFailure);
    // Combines, sorts sticky first and stores; the unread count is recounted and posted.
    static platform::Ref<VZRequestHandle> downloadAnnouncements();
    static platform::Ref<VZRequestHandle> recentAnnouncementsForApplication(const std::string& applicationId,
                                                                            const VZDelegate& onSuccess,
                                                                            const VZDelegate& onFailure);
    static void getIndexOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure);
    // The same once the service holds announcements; before the first download has been stored it
    // downloads and stores them first (the failure goes to onFailure).
    static void getIndexDownloadingFirstOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure);
    [[nodiscard]] static unsigned unreadAnnouncements();
    static platform::Ref<VZRequestHandle> getPostsForAnnouncement(const std::string& announcementId, int page,
                                                                  const VZDelegate& onSuccess,
                                                                  const VZDelegate& onFailure);
    static void markAllAnnouncementsAsRead();
    static void clearLocalAnnouncements();

    // A reply's announcements: a flat list as it is, or each section's page after the other.
    [[nodiscard]] static platform::Ref<VZPaginatedSeries> combineSections(platform::Object* reply);
    [[nodiscard]] const platform::Ref<VZPaginatedSeries>& announcements() const noexcept
    {
        return m_announcements;
    }
    // Lowers the unread count by one when above 0 and posts it.
    void decrementUnreadCount();

    void populateKnownResources(VZResourceNameMap& map) override;
    void _storeDownload(platform::Object* reply);
    void _storeDownloadThenAnswer(platform::Object* reply, VZDelegateChained* nextCall);
    void _combineByCreationDate(platform::Object* reply, VZDelegateChained* nextCall);

private:
    void setUnseenCount(std::uint32_t count);
    platform::Ref<VZPaginatedSeries> m_announcements;
    std::uint32_t m_unseenAnnouncementCount = 0;
};
