#pragma once
// A game's announcements: the browser that lists them (and marks the running game's as read) and
// the detail page, a forum thread page whose header shows the announcement's own post. Main thread.

#include "kit/pages/social/VZForumPages.h"
#include "kit/services/VZAnnouncementService.h"
#include "platform/ui/SegmentedControl.h"

class VZAnnouncementBrowserController : public VZTableSequenceControllerHelper
{
public:
    [[nodiscard]] static platform::Ref<VZAnnouncementBrowserController> announcementBrowser();
    platform::Ref<VZService> getService() override;
    void populateResourceMap(VZResourceControllerMap& map) override;
    std::optional<std::string> getTableHeaderViewName() override { return std::nullopt; }
    bool shouldAlwaysRefreshWhenShown() override { return true; }
    std::string getNoDataFoundMessage() override { return "There are no announcements"; }
    void viewWillAppear(bool animated) override;
    // Another game's announcements by request; the running game's as the service holds them,
    // downloaded first when it holds none yet.
    void doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure) override;
    // For the running game only: the newest date is kept and every announcement counts as read.
    void onResourcesDownloaded(const platform::Ref<VZPaginatedSeries>& series) override;
    void onCellWasClicked(const platform::Ref<platform::Object>& resource,
                          const platform::IndexPath& indexPathInTable) override;
    // The other game whose page is open, when it is not the running one.
    [[nodiscard]] std::optional<std::string> otherGameId() const;
};

class VZAnnouncementDetailController : public VZForumThreadViewController
{
public:
    [[nodiscard]] static platform::Ref<VZAnnouncementDetailController>
    announcementDetail(platform::Ref<VZAnnouncement> announcement);
    // The header's height: the body's height plus 12 below the body's top, at least 124; the
    // toolbar's height less 1 more when the announcement is open for replies.
    [[nodiscard]] static float headerHeight(float bodyHeight, float bodyWrapperY, bool locked,
                                            float toolbarHeight);

    void populateResourceMap(VZResourceControllerMap& map) override;
    platform::Ref<VZService> getService() override;
    void doIndexActionWithPage(unsigned page, const VZDelegate& onSuccess,
                               const VZDelegate& onFailure) override;
    bool usesHeaderResource() override { return true; }
    int getHeaderResourceSectionIndex() override { return 0; }
    void onHeaderResourceDownloaded(const platform::Ref<platform::Object>& resource) override;
    std::optional<std::string> getLeadingCellControllerNameForSection(std::size_t) override
    {
        return std::nullopt;
    }
    std::string getNoDataFoundMessage() override { return "No one is discussing this announcement."; }
    platform::Ref<platform::ViewController> getNoDataFoundViewController() override;
    void onResourcesDownloaded(const platform::Ref<VZPaginatedSeries>& series) override;
    void viewWillAppear(bool animated) override;
    void segmentTapped(int segment);
    // The linked game's store page.
    void pressedBuy();
    // Builds and lays out the header over the posts.
    void layoutHeader();

    platform::Ref<VZForumPost> firstPost;
    bool showCloseButton = false;
    platform::Ref<platform::View> headerView, bodyWrapperView, detailWrapperView, headerToolbarView;
    platform::Ref<platform::Label> titleLabel, bodyLabel;
    platform::Ref<platform::Button> buyButton;
    platform::Ref<platform::SegmentedControl> segments;
};
