#pragma once
// The chat rooms: the room kinds (with the last visited room on top), the instances of one kind,
// the room itself fed by the kit's activity poller, and its one-line message box. Main thread.

#include "kit/services/VZChatService.h"
#include "kit/services/VZEndpointTable.h"
#include "kit/ui/VZFormControllerHelper.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "kit/ui/VZImageView.h"
#include "kit/ui/VZRootController.h"
#include "kit/ui/VZTableCellHelper.h"
#include "kit/ui/VZTableSequenceControllerHelper.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

#include <string>
#include <vector>

namespace vz::pages::social
{
// Shared by both room lists.
void pushRoomFullScreen(platform::NavigationController* nav);
void pushChatRoom(const platform::Ref<VZChatRoomInstance>& room, platform::NavigationController* nav);
} // namespace vz::pages::social

// What both room lists do to join a room and after.
class VZChatRoomJoiningList : public VZTableSequenceControllerHelper
{
public:
    void attemptToJoinRoom(const platform::Ref<VZChatRoomInstance>& room);
    void onJoinedRoom();
    void onFailedToJoinRoom();
    std::optional<std::string> getTableHeaderControllerName() override { return std::nullopt; }
};

class VZSelectChatRoomDefinitionController : public VZChatRoomJoiningList
{
public:
    platform::Ref<VZService> getService() override;
    void populateResourceMap(VZResourceControllerMap& map) override;
    void doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure) override;
    std::string getNoDataFoundMessage() override { return "There are no available chat rooms"; }
    bool usePlainTableSectionHeaders() override { return true; }
    // The last visited room goes on top: it replaces a first section of one room, else gets its own.
    void viewWillAppear(bool animated) override;
    void onCellWasClicked(const platform::Ref<platform::Object>& resource,
                          const platform::IndexPath& indexPathInTable) override;
    void onLoadedInstances(platform::Ref<VZPaginatedSeries> instances);
    void onFailedLoadingInstances();
    void onClickedButton();

    void setIncludeGlobalRooms(bool v) { includeGlobalRooms = v; }
    void setIncludeApplicationRooms(bool v) { includeApplicationRooms = v; }
    void setIncludeDeveloperRooms(bool v) { includeDeveloperRooms = v; }
    bool includeGlobalRooms = false, includeApplicationRooms = false, includeDeveloperRooms = false;
};

class VZSelectChatRoomInstanceController : public VZChatRoomJoiningList
{
public:
    platform::Ref<VZService> getService() override;
    void populateResourceMap(VZResourceControllerMap& map) override;
    void doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure) override;
    std::string getNoDataFoundMessage() override { return "There are no available chat room instances"; }
    void onCellWasClicked(const platform::Ref<platform::Object>& resource,
                          const platform::IndexPath& indexPathInTable) override;

    std::vector<platform::Ref<VZChatRoomInstance>> preLoadedChatRoomInstances;
};

class VZChatRoomMessageBoxController : public VZFormControllerHelper
{
public:
    void loadView() override;
    std::string singularResourceName() override { return VZChatMessage::kResourceName; }
    void populateViewDataMap(VZViewDataMap& map) override;
    std::string getFormSubmissionUrl() override { return vz::endpoint(vz::Api::chatMessage).path; }
    [[nodiscard]] std::string getLoadingScreenText() const override { return "Sending Chat Message"; }
    bool shouldShowLoadingScreenWhileSubmitting() override { return false; }
    bool shouldDismissKeyboardWhenSubmitting() override { return false; }
    bool canReceiveCallbacksNow() override { return true; }
    // The field empties as the message leaves (its text is already in the request).
    void onBeforeFormSubmitted() override;
    void onFormSubmitted() override { m_unsent.clear(); }
    // A message the service refused goes back into the field, before anything typed since.
    void onPresentingErrorDialog() override;
    void send() { onSubmitForm(textEntryField.get()); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // The hide-keyboard button: the keyboard goes down when up, else comes up for the field.
    void toggleKeyboardNow();
    // The button shows which way the keyboard will go.
    void keyboardWillShow(const platform::Notification& n);
    void keyboardWillHide(const platform::Notification& n);
    [[nodiscard]] bool isBoxKeyboardShown() const { return m_keyboardShown; }

    platform::Ref<platform::TextField> textEntryField;
    platform::Ref<platform::Button> hideKeyboardButton;
    platform::Ref<platform::ImageView> backgroundView;

private:
    void fadeControls(float alpha, bool animated);
    void stopObservingKeyboard();
    std::string m_unsent;
    bool m_keyboardShown = false;
    std::vector<platform::NotificationCenter::Token> m_keyboardTokens;
};

class VZChatRoomController : public VZTableSequenceControllerHelper,
                             public VZCustomBottomView,
                             public VZKeyboardAdjustment
{
public:
    ~VZChatRoomController() override;
    // How far a large screen moves the room up while the keyboard shows.
    float _keyboardAdjustment() override { return 85.0f; }
    platform::Ref<VZService> getService() override;
    void populateResourceMap(VZResourceControllerMap& map) override;
    void doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure) override;
    std::string getNoDataFoundMessage() override
    {
        return "We're downloading messages in the background or no one has said anything yet.";
    }
    bool shouldRefreshAfterNotification() override { return true; }
    std::string getNotificationToRefreshAfter() override { return VZChatMessage::kDiscoveredNotification; }
    bool isNewContentShownAtBottom() override { return true; }
    platform::Ref<platform::View> getBottomView() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // First time: the kit polls at the chat interval; later: the room is joined again.
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void onRejoinedRoom();
    void onFailedToRejoinRoom();
    // The keyboard comes up: the newest messages stay in view above it (and above the box).
    void keyboardWillShow(const platform::Notification& n);
    void keyboardWillHide(const platform::Notification& n);
    // Shows or hides the navigation bar (landscape, while the keyboard shows).
    void setTopBarsVisible(bool visible);

    // The first download scrolls to the newest message, once, on a small screen.
    void onResourcesDownloaded(const platform::Ref<VZPaginatedSeries>& series) override;

    platform::Ref<VZChatRoomInstance> roomInstance;
    bool mIsKeyboardShown = false;
    bool mDidScrollToBottom = false;
    platform::Ref<VZChatRoomMessageBoxController> mChatRoomMessageBoxController;
    bool mHasAppearedBefore = false;

private:
    void stopObservingKeyboard();
    std::vector<platform::NotificationCenter::Token> m_keyboardTokens;
};

class VZChatRoomInstanceCell : public VZTableCellHelper
{
public:
    void initVZTableCellHelper(const std::string& name) override;
    void onResourceChanged(const platform::Ref<platform::Object>& resource) override;
    platform::Ref<platform::Label> nameLabel, countLabel;
    platform::Ref<platform::ImageView> iconView; // tag 4
    [[nodiscard]] const char* className() const override { return "VZChatRoomInstanceCell"; }
};

class VZChatRoomDefinitionCell : public VZTableCellHelper
{
public:
    void initVZTableCellHelper(const std::string& name) override;
    void onResourceChanged(const platform::Ref<platform::Object>& resource) override;
    // "VZIconChat.png", or "VZIconChatFull.png" for a full room, whatever the room's type.
    [[nodiscard]] static platform::Ref<platform::PlatformImage>
    getChatIconForChatType(const std::string& type, bool full);
    platform::Ref<platform::Label> nameLabel;
    platform::Ref<platform::ImageView> iconView; // tag 5
    [[nodiscard]] const char* className() const override { return "VZChatRoomDefinitionCell"; }
};

// One message of a room: the sender's picture and the picture of the game they play, "name | " and
// the game's name on one line, the message under them on as many lines as it needs. The row is at
// least 59 points high.
class VZChatRoomChatMessageCell : public VZTableCellHelper
{
public:
    static constexpr float kMinimumHeight = 59.0f;
    void initVZTableCellHelper(const std::string& name) override;
    void onResourceChanged(const platform::Ref<platform::Object>& resource) override;
    [[nodiscard]] bool respondsToSetOwner() const override { return true; }
    void setOwner(platform::Object* o) override { owner = o; }
    // The sender's name: their profile opens.
    void onClickedDedirName();
    // Whether the game's name may open the game: a known game the player owns or has an icon of.
    [[nodiscard]] static bool shouldGameNameLink(const VZChatMessage& message);
    // The game's name: its profile when the local player owns it, else its store page.
    void onClickedGameName();

    VZPointer<VZImageView> profilePictureView, gamePictureView;
    platform::Ref<platform::Label> playerNameLabel, gameNameLabel, chatMessageLabel;
    // Over the two names, taking their taps.
    platform::Ref<platform::Button> playerNameButton, gameNameButton;
    platform::Object* owner = nullptr; // the room page; not retained
    [[nodiscard]] const char* className() const override { return "VZChatRoomChatMessageCell"; }

private:
    platform::Ref<VZChatMessage> m_message;
};
