#pragma once
// Sending a challenge to friends ("SendChallenge") and the result of an attempt at one: the send page
// lists the player's friends as selectable rows; its table header is "SendChallengeHeader" for a new
// challenge, or "CompletedChallengeHeader" for a result, which also stands alone as the whole result
// screen. After the first friends load, every refresh shows the loading screen and waits 5 seconds
// first. Main thread.

#include "kit/pages/compete/VZChallengePages.h"
#include "kit/ui/VZDefaultButton.h"
#include "kit/ui/VZTextFields.h"

#include "platform/foundation/RunLoop.h"

#include <vector>

class VZSendChallengeController : public VZTableSequenceControllerHelper
{
public:
    static constexpr double kStallSeconds = 5.0;

    std::optional<std::string> challengeDefinitionId;
    std::string challengeText;
    std::string hiddenText;
    std::optional<platform::Data> challengeData, resultData;
    std::vector<platform::Ref<VZUser>> mSelectedUsers;
    platform::Ref<VZChallengeToUser> userChallenge;
    bool isCompleted = false;
    bool stallNextRefresh = false;

    ~VZSendChallengeController() override;

    platform::Ref<VZService> getService() override;
    void populateResourceMap(VZResourceControllerMap& map) override;
    [[nodiscard]] std::optional<std::string> getTableHeaderControllerName() override;
    void onTableHeaderCreated(platform::Object& header) override;
    void onSectionsCreated(SectionList& sections) override;
    [[nodiscard]] bool usePlainTableSectionHeaders() override { return true; }
    bool canReceiveCallbacksNow() override { return true; }
    [[nodiscard]] std::string getNoDataFoundMessage() override;
    platform::Ref<platform::ViewController> getNoDataFoundViewController() override;
    void doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure) override;
    void doIndexActionWithPage(unsigned page, const VZDelegate& onSuccess,
                               const VZDelegate& onFailure) override;
    void _refreshData() override;
    void _refreshDataNow();
    void onCellWasClicked(const platform::Ref<platform::Object>& resource,
                          const platform::IndexPath& indexPathInTable) override;
    void onCellResourceChanged(VZTableCellHelper& cell,
                               const platform::Ref<platform::Object>& resource) override;

    void submitChallenge() { submit(false); }
    void submitChallengeBack() { submit(true); }
    void cancel();
    void tryChallengeAgain();
    void challengeSubmittedSuccess();
    void challengeSubmittedFailure();
    // The field's text, or its placeholder when the text is empty.
    [[nodiscard]] static std::string getUserMessage(const platform::TextField* field);
    void toggleSelectionOfUser(const platform::Ref<VZUser>& user);
    [[nodiscard]] bool isSelected(const VZUser& user) const;
    // The timer of a put-off refresh while it waits.
    [[nodiscard]] platform::Timer* stallTimer() const { return m_stall.get(); }

private:
    void submit(bool back);
    platform::Ref<platform::Timer> m_stall;
};

class VZSendChallengeHeaderController : public platform::ViewController,
                                        public VZTableControllerHeader,
                                        public VZCallbackable
{
public:
    bool finishedDownloadingChallenge = false;
    VZSendChallengeController* sendChallengeController = nullptr; // not retained (the owner)
    platform::Ref<platform::Label> titleLabel, descriptionLabel;
    platform::Ref<platform::Button> sendChallengeButton, tryAgainButton;
    platform::Ref<VZImageView> challengeIconImageView;
    platform::Ref<platform::View> descriptionContainer;
    platform::Ref<VZDefaultTextField> userMessageTextField;

    void loadView() override;
    void viewDidLoad() override;
    bool canReceiveCallbacksNow() override { return true; }
    void setChallenge(const VZChallengeDefinition& definition);
    void onDefinitionLoaded(platform::Ref<VZPaginatedSeries> series);
    void onDefinitionFailed();
    [[nodiscard]] static bool allowCreateStrongerChallenge();
    void createStrongerChallenge();
    void cancel();
    void resizeView(platform::View& pageView) override;

private:
    void dropHolds();
    platform::Ref<platform::Object> m_selfRetainer, m_parentRetainer;
};

class VZCompletedChallengeHeaderController : public platform::ViewController,
                                             public VZTableControllerHeader,
                                             public VZCallbackable
{
public:
    VZSendChallengeController* sendChallengeController = nullptr; // not retained; none when standing alone
    platform::Ref<VZChallengeDetailFrame> challengeDescriptionContainer;
    platform::Ref<VZDefaultButton> actionButton;
    platform::Ref<VZDefaultTextField> userMessageTextField;
    platform::Ref<platform::Label> personalMessageLabel;
    std::function<void()> action;

    void loadView() override;
    bool canReceiveCallbacksNow() override { return true; }
    void setChallenge(const platform::Ref<VZChallengeToUser>& record);
    void onActionButtonPressed();
    void tryAgainPressed();
    void cancel();
    void resizeView(platform::View& pageView) override;
};

namespace vz::compete
{
void registerSendChallengePages();
} // namespace vz::compete
