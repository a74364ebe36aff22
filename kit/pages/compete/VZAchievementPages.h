#pragma once
// A game's achievements ("AchievementList"): the player's own progress (a count of unlocked
// achievements, a progress bar per achievement and, online, a row leading to bragging), or, when the
// page compares with another player, both players' unlocks side by side; and the bragging list
// ("SelectAchievementToShare") of the running game's unlocked achievements. An achievement counts as
// unlocked only at exactly 100 percent. The running game's own list, not compared, comes from the
// local store without a request, online or not. Main thread.

#include "kit/services/VZAchievement.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "kit/ui/VZImageView.h"
#include "kit/ui/VZTableSequenceControllerHelper.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <string>
#include <vector>

class VZPlayedGame;

namespace vz::compete
{
// The achievements at exactly 100 percent.
[[nodiscard]] int countUnlocked(const std::vector<platform::Ref<VZAchievement>>& achievements);
void registerAchievementPages();
} // namespace vz::compete

class VZAchievementListController : public VZTableSequenceControllerHelper, public VZProfileFrame
{
public:
    std::string applicationName, applicationId, applicationIconUrl;
    bool doesUserHaveApplication = false;
    platform::Ref<platform::TableViewCell> achievementProgressionListLeading;

    [[nodiscard]] bool isComparingToOtherUser() const;
    // Chooses the achievement rows by the comparison state now (the opener calls it after the push).
    void postPushAchievementListController();
    void populateContextualDataFromPlayedGame(const VZPlayedGame& game);

    platform::Ref<VZService> getService() override;
    [[nodiscard]] std::string getNoDataFoundMessage() override;
    [[nodiscard]] std::optional<std::string> getLeadingCellControllerNameForSection(std::size_t) override;
    void onLeadingCellWasLoaded(platform::TableViewCell& cell, VZTableSectionDescription& section) override;
    [[nodiscard]] bool usePlainTableSectionHeaders() override;
    [[nodiscard]] bool supportsComparison() override { return true; }
    void profileUsersChanged(VZUser*, VZUser*) override { reloadDataFromServer(); }
    void doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure) override;
    void doIndexActionWithPage(unsigned page, const VZDelegate& onSuccess,
                               const VZDelegate& onFailure) override;
    void _onDataLoaded(const platform::Ref<VZPaginatedSeries>& series, bool isIncremental) override;
    std::string getCellControllerNameFromSection(const VZObjectList& objects, std::size_t row) override;
    void onCellWasClicked(const platform::Ref<platform::Object>& resource,
                          const platform::IndexPath& indexPathInTable) override;

private:
    std::string m_rowCellName;
};

class VZSelectAchievementToShareController : public VZTableSequenceControllerHelper
{
public:
    int totalAchievementCount = 0;
    int unlockedAchievementCount = 0;

    void populateResourceMap(VZResourceControllerMap& map) override;
    [[nodiscard]] std::optional<std::string> getLeadingCellControllerNameForSection(std::size_t) override
    {
        return std::string("SelectAchievementToShareLeading");
    }
    [[nodiscard]] std::string getNoDataFoundMessage() override
    {
        return "You should not have arrived here with no achievements unlocked.";
    }
    void configureCell(platform::TableViewCell* cell, bool asLeading, bool asTrailing, bool asOdd) override;
    void doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure) override;
    void onLeadingCellWasClickedForSection(VZTableSectionDescription& section) override;
    void onCellWasClicked(const platform::Ref<platform::Object>& resource,
                          const platform::IndexPath& indexPathInTable) override;
};

class VZAchievementCompareListCell : public VZTableCellHelper
{
public:
    void initVZTableCellHelper(const std::string& name) override;
    void onResourceChanged(const platform::Ref<platform::Object>& resource) override;

    platform::Ref<platform::Label> titleLabel, descriptionLabel, gamerScoreLabel;
    platform::Ref<platform::View> firstIconContainer, secondIconContainer, gamerScoreContainer;
    platform::Ref<VZImageView> firstUnlockedIcon, secondUnlockedIcon;
    // The picture names the icons were last given (a URL's default image when the icon is loaded).
    std::string firstIconName, secondIconName;
    [[nodiscard]] const char* className() const override { return "VZAchievementCompareListCell"; }
};

class VZAchievementProgressionList : public VZTableCellHelper
{
public:
    void initVZTableCellHelper(const std::string& name) override;
    void onResourceChanged(const platform::Ref<platform::Object>& resource) override;
    void layoutSubviews() override;

    platform::Ref<platform::Label> titleLabel, descriptionLabel, gamerScoreLabel, progressAmountBubbleLabel;
    platform::Ref<VZImageView> unlockedIcon, progressBackground, progressBar;
    platform::Ref<platform::View> progressionBubbleContainer, gamerScoreContainer;
    platform::Ref<platform::ImageView> disclosureIcon;
    bool textNeedsRearrangement = false;
    double percentComplete = 0;
    [[nodiscard]] const char* className() const override { return "VZAchievementProgressionList"; }

private:
    static constexpr float kProgressRowHeight = 82;
    // Sizes the title and the description to their texts at the row's text width and puts the
    // description under the title when the progress bar is hidden; answers the description's bottom.
    float placeTexts();
};

class VZSelectAchievementToShareLeadingCell : public VZTableCellHelper
{
public:
    void initVZTableCellHelper(const std::string& name) override;
    void onResourceChanged(const platform::Ref<platform::Object>& resource) override;
    platform::Ref<platform::Label> label;
    platform::Ref<VZImageView> gameIcon;
    [[nodiscard]] const char* className() const override { return "VZSelectAchievementToShareLeadingCell"; }
};
