#pragma once
// The leaderboard list ("Leaderboard") and a leaderboard's high scores ("HighScore") with their rows.
//
// The high-score page shows one time scope at a time (tabs "All Time", "Today", "This week"; offline
// the single tab "My Scores" with the locally stored scores). Online, one load is two requests, the
// friends' page and everyone's, merged with the Game Center scores of the same scope once all three
// are in. Each load carries the scope it asked for: when the player changes the tab while a load is
// out, its replies are dropped and the tab now shown loads instead, so scores of one scope never
// appear under another scope's tab. Main thread.

#include "kit/core/VZPaginatedSeries.h"
#include "kit/services/VZHighScore.h"
#include "kit/ui/VZDrawnViews.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "kit/ui/VZImageView.h"
#include "kit/ui/VZTableSequenceControllerHelper.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cstdint>
#include <optional>
#include <string>

class VZLeaderboardController : public VZTableSequenceControllerHelper, public VZProfileFrame
{
public:
    platform::Ref<VZGameProfilePageInfo> gameProfileInfo;
    bool isComparison = false;

    platform::Ref<VZService> getService() override;
    void populateResourceMap(VZResourceControllerMap& map) override;
    [[nodiscard]] std::string getNoDataFoundMessage() override;
    [[nodiscard]] bool supportsComparison() override { return false; }
    void profileUsersChanged(VZUser* user, VZUser* comparedTo) override { reloadDataFromServer(); }
    void doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure) override;
    void onCellWasClicked(const platform::Ref<platform::Object>& resource,
                          const platform::IndexPath& indexPathInTable) override;
};

class VZLeaderboardCell : public VZTableCellHelper
{
public:
    void initVZTableCellHelper(const std::string& name) override;
    void onResourceChanged(const platform::Ref<platform::Object>& resource) override;
    [[nodiscard]] bool hasConstantHeight() const override { return true; }

    platform::Ref<platform::ImageView> leaderboardIcon;
    platform::Ref<platform::Label> titleLabel;
    [[nodiscard]] const char* className() const override { return "VZLeaderboardCell"; }
};

// The map page opened from the high-score page ("Mapping").
class VZScoreMapOpening
{
public:
    virtual ~VZScoreMapOpening() = default;
    virtual void setLeaderboard(const std::string& leaderboardId) = 0;
    virtual void getScores() = 0;
};

class VZHighScoreController : public VZTableSequenceControllerHelper, public VZProfileFrame
{
public:
    // The page's time scope (0 today, 1 this week, 2 all time) as the service's ("interval" in days;
    // 0 sends none).
    [[nodiscard]] static unsigned serviceTimeScope(unsigned timeScope);

    platform::Ref<VZLeaderboard> leaderboard;
    std::string noDataFoundMessage;
    platform::Ref<VZGameProfilePageInfo> gameProfileInfo;
    platform::Ref<VZPaginatedSeries> friendResources, globalResources;
    unsigned timeScope = 2;
    bool loadingInProcess = false;

    ~VZHighScoreController() override;

    // Framework hooks.
    platform::Ref<VZService> getService() override;
    void populateResourceMap(VZResourceControllerMap& map) override;
    [[nodiscard]] bool allowPagination() override { return false; }
    [[nodiscard]] bool usePlainTableSectionHeaders() override { return true; }
    [[nodiscard]] std::optional<std::string> getTableHeaderControllerName() override
    {
        return std::string("TabbedPageHeader");
    }
    void onTableHeaderCreated(platform::Object& header) override;
    [[nodiscard]] std::string getNoDataFoundMessage() override { return noDataFoundMessage; }
    [[nodiscard]] std::optional<std::string>
    getTrailingCellControllerNameForSection(std::size_t section) override;
    void onTrailingCellWasClickedForSection(VZTableSectionDescription& section) override;
    void onCellWasClicked(const platform::Ref<platform::Object>& resource,
                          const platform::IndexPath& indexPathInTable) override;
    void doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure) override;
    [[nodiscard]] bool supportsComparison() override { return true; }
    void profileUsersChanged(VZUser*, VZUser*) override {}

    void viewDidLoad() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;

    // Tabs.
    void setTimeScopingAll() { changeTimeScope(2); }
    void setTimeScopingDay() { changeTimeScope(0); }
    void setTimeScopingWeek() { changeTimeScope(1); }
    void nullyMethod() {}

    // Replies of one load; the user parameter tags the load.
    void onFriendsLoadSuccess(platform::Ref<VZPaginatedSeries> series, platform::Ref<platform::Object> tag);
    void onGlobalLoadSuccess(platform::Ref<VZPaginatedSeries> series, platform::Ref<platform::Object> tag);
    void onLoadFailed(platform::Ref<platform::Object> failure, platform::Ref<platform::Object> tag);
    void gameCenterScoresLoaded(const platform::Notification&);
    void checkLoadFinished();

    // Called by a score row's download button.
    void downloadBlobForHighScore(const platform::Ref<VZHighScore>& score);
    void onBlobDownloadedForHighScore(platform::Ref<VZHighScore> score);
    void onBlobFailedDownloading();
    void clickedMap();

    // The scope of the load now out (valid while loadingInProcess).
    [[nodiscard]] unsigned loadScope() const { return m_loadScope; }

private:
    void changeTimeScope(unsigned scope);
    [[nodiscard]] bool isCurrentLoad(const platform::Ref<platform::Object>& tag) const;

    std::uint64_t m_loadGeneration = 0;
    unsigned m_loadScope = 2;
    platform::NotificationCenter::Token m_gameCenterObserver{};
    bool m_observing = false;
};

class VZHighScoreCell : public VZTableCellHelper
{
public:
    static constexpr float kHeight = 60;
    // The service gives distances in miles; kilometres are miles times this.
    static constexpr double kKilometresPerMile = 1.6093444978925633;

    void initVZTableCellHelper(const std::string& name) override;
    void awakeFromNib();
    void onResourceChanged(const platform::Ref<platform::Object>& resource) override;
    [[nodiscard]] bool hasConstantHeight() const override { return true; }
    void downloadBlobClicked();

    // The texts of a kit score's row: online or not, in miles or kilometres.
    struct Texts
    {
        std::string name, score, distance;
    };
    [[nodiscard]] static Texts textsForScore(const VZHighScore& score, bool online, bool miles);

    platform::Ref<VZImageView> profilePictureView;
    platform::Ref<platform::Label> nameLabel, distLabel, scoreLabel;
    platform::Ref<platform::ImageView> disclosureIndicator;
    platform::Ref<platform::Button> downloadBlobButton;
    platform::Ref<VZUserRelationshipIndicator> relationshipIndicator;
    [[nodiscard]] const char* className() const override { return "VZHighScoreCell"; }

private:
    void fillGameCenterScore(const platform::Ref<VZHighScore>& score);
    void placeScoreLabelLeftOf(const platform::View& view);
};

// The brag row under the player's own score ("ShareHighScore").
class VZShareHighScoreCell : public VZTableCellHelper
{
public:
    void initVZTableCellHelper(const std::string& name) override;
    platform::Ref<platform::Label> label;
    [[nodiscard]] const char* className() const override { return "VZShareHighScoreCell"; }
};

namespace vz::compete
{
void registerHighScorePages();
} // namespace vz::compete
