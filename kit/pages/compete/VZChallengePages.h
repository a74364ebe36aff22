#pragma once
// The local player's challenges for one game ("ChallengeList": pending challenges, a type's history,
// the types with win/loss statistics) and one challenge ("ChallengeDetail": who received it, and the
// start button that hands the challenge to the game).
//
// Accepting a challenge: a single-attempt challenge first shows the one-shot alert; a challenge with
// data downloads it. The game gets the challenge once both the alert is gone and the data is in, in
// whichever order they come. Data beyond vz::compete::kMaxUntrustedDataLength never reaches the game
// (it fails as a download would). Main thread.

#include "kit/services/VZChallenge.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "kit/ui/VZImageView.h"
#include "kit/ui/VZTableSequenceControllerHelper.h"

#include "platform/foundation/Data.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <optional>
#include <string>

class VZChallengeListController : public VZTableSequenceControllerHelper, public VZProfileFrame
{
public:
    // 0 pending challenges, 1 the history of one type, 2 the types with statistics.
    int listType = 0;
    // The game whose challenges are shown (none: the running game).
    std::optional<std::string> clientApplicationId;
    platform::Ref<VZChallengeDefinitionStats> challengeDefinitionStats;

    platform::Ref<VZService> getService() override;
    void populateResourceMap(VZResourceControllerMap& map) override;
    [[nodiscard]] std::optional<std::string> getTableHeaderControllerName() override;
    void onTableHeaderCreated(platform::Object& header) override;
    void onPendingSelected();
    void onHistorySelected();
    [[nodiscard]] bool usePlainTableSectionHeaders() override { return true; }
    platform::Ref<platform::View> createPlainTableSectionHeader(std::size_t section) override;
    void onSectionsCreated(SectionList& sections) override;
    void doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure) override;
    void doIndexActionWithPage(unsigned page, const VZDelegate& onSuccess,
                               const VZDelegate& onFailure) override;
    [[nodiscard]] std::string getNoDataFoundMessage() override;
    void onCellWasClicked(const platform::Ref<platform::Object>& resource,
                          const platform::IndexPath& indexPathInTable) override;
    [[nodiscard]] bool supportsComparison() override { return true; }
    void profileUsersChanged(VZUser*, VZUser*) override { reloadDataFromServer(); }
    [[nodiscard]] VZUser* getComparisonUser() const;
};

class VZChallengeDetailController : public VZTableSequenceControllerHelper
{
public:
    platform::Ref<VZChallengeToUser> userChallenge;
    std::string challengeId;
    std::optional<std::string> clientApplicationId;
    int list = 0;
    bool challengeCompleted = false;
    platform::Ref<platform::AlertView> oneShotAlertView;
    std::optional<platform::Data> challengeData;

    platform::Ref<VZService> getService() override;
    void populateResourceMap(VZResourceControllerMap& map) override;
    [[nodiscard]] std::optional<std::string> getTableHeaderControllerName() override
    {
        return std::string("ChallengeDetailHeader");
    }
    [[nodiscard]] bool usePlainTableSectionHeaders() override { return true; }
    void viewWillAppear(bool animated) override;
    void onSectionsCreated(SectionList& sections) override;
    [[nodiscard]] std::string getNoDataFoundMessage() override;
    void doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure) override;
    void doIndexActionWithPage(unsigned page, const VZDelegate& onSuccess,
                               const VZDelegate& onFailure) override;
    void onResourcesDownloaded(const platform::Ref<VZPaginatedSeries>& series) override;
    void onTableHeaderCreated(platform::Object& header) override;
    void onCellWasClicked(const platform::Ref<platform::Object>& resource,
                          const platform::IndexPath& indexPathInTable) override;
    // Also while the page is not shown: the challenge data may arrive after the page was left.
    bool canReceiveCallbacksNow() override { return true; }

    // The start button.
    void acceptChallenge();
    void _challengeDataDownloaded(platform::Ref<platform::Object> data);
    void _challengeDataDownloadFailed();
    void willDismissWithButtonIndex(platform::AlertBase& alert, int index) override;
    void startChallenge();
    // Whether the challenge's data is still on its way.
    [[nodiscard]] bool isWaitingForData() const { return m_waitingForData; }

private:
    bool m_waitingForData = false;
};

// The description block of one challenge, shared with the result screen.
class VZChallengeDetailFrame : public platform::View
{
public:
    [[nodiscard]] bool initWithFrame(platform::Rect frame) override;
    void awakeFromNib();
    void setChallengeToUser(const VZChallengeToUser& record);

    bool hasChallengeToUserBeenSet = false;
    platform::Ref<platform::Label> descriptionLabel, resultLabel, titleLabel, challengerNameLabel,
        challengerUserMessageLabel;
    platform::Ref<platform::ImageView> resultIcon, speechBubble, speechBubbleArrow, frameArrow;
    platform::Ref<VZImageView> challengeIconPictureView, challengerProfilePictureView;
};

class VZChallengeDetailHeaderController : public platform::ViewController, public VZTableControllerHeader
{
public:
    VZChallengeDetailController* challengeDetailController = nullptr; // not retained (the owner)
    platform::Ref<platform::Button> startChallengeButton;
    platform::Ref<VZChallengeDetailFrame> challengeDescriptionContainer;

    void loadView() override;
    void viewDidLoad() override;
    void setChallengeToUser(const VZChallengeToUser& record);
    void resizeView(platform::View& pageView) override;
};

// Cells that find their views by tag.
class VZChallengeToUserCell : public VZTableCellHelper
{
public:
    void initVZTableCellHelper(const std::string& name) override;
    void onResourceChanged(const platform::Ref<platform::Object>& resource) override;
    // The picture name the status icon (tag 5) shows, empty when hidden.
    std::string statusIconName;
};

class VZChallengeSentCell : public VZTableCellHelper
{
public:
    void initVZTableCellHelper(const std::string& name) override;
    void onResourceChanged(const platform::Ref<platform::Object>& resource) override;
};

class VZChallengeDetailCell : public VZTableCellHelper
{
public:
    void initVZTableCellHelper(const std::string& name) override;
    void onResourceChanged(const platform::Ref<platform::Object>& resource) override;
    // "%d try" / "%d tries".
    [[nodiscard]] static std::string attemptsText(unsigned attempts);
};

class VZChallengeDefinitionStatsCell : public VZTableCellHelper
{
public:
    void initVZTableCellHelper(const std::string& name) override;
    void onResourceChanged(const platform::Ref<platform::Object>& resource) override;
    platform::Ref<platform::Label> titleLabel, winsLabel, winsHeader, lossesOrComparisonLabel, tiesLabel,
        lossesOrComparisonHeader, tiesHeader;
    platform::Ref<VZImageView> challengeIcon;
    platform::Ref<platform::ImageView> winnerIcon;
};

namespace vz::compete
{
// The result seen from the challenger's side for a record the local player did not receive: a win
// and a loss swap.
[[nodiscard]] std::int32_t resultSeenByChallenger(std::int32_t result);
void registerChallengePages();
} // namespace vz::compete
