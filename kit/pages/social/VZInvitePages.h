/*
 * Declares a chain of table pages that passes invitees from one page to the next. The type page
 * loads the invitation's definition and keeps one selection list per source, so choices outlive
 * the picker that made them. The picker holds a counted reference to the type page, edits its own
 * list of users and returns it through updateSelectedType. The compose page looks nothing up on
 * the type page: it works from the users, definition and closing function given to its setters,
 * which therefore have to run before it is shown. Header controllers and cells carry the views,
 * and the pages reach several of them through plain, non-owning pointers.
 */
#pragma once
// Inviting people to play: the page with the game's invitation offer and the two sources of invitees
// (kit friends and address-book contacts), the picker of kit friends, the compose page that sends
// the invitation, and its confirmation.

#include "kit/pages/common/VZCheckableCell.h"
#include "kit/services/VZInviteService.h"
#include "kit/ui/VZCommonScreens.h"
#include "kit/ui/VZImageView.h"
#include "kit/ui/VZTableCellHelper.h"
#include "kit/ui/VZTableSequenceControllerHelper.h"
#include "kit/ui/VZTableSimpleControllers.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

// Needed ahead of the full class because the cell's callback below names the page in its
// signature.
class VZSelectInviteTypeController;

namespace vz::pages
{
// The two sources of invitees, as array slots.
inline constexpr int kInviteKitFriends = 0;
// Both values index m_selected and m_cells directly, so they must stay 0 and 1; a third source
// would need both arrays enlarged.
inline constexpr int kInviteContacts = 1;
} // namespace vz::pages

class VZSelectInviteTypeHeaderController : public platform::ViewController, public VZTableControllerHeader
{
public:
    void loadView() override;
    void awakeFromNib();
    void resizeView(platform::View& pageView) override;

    platform::Ref<platform::Label> enticeLabel;
    VZPointer<VZImageView> inviteIcon;
    platform::Ref<platform::ImageView> inviteIconFrame;
};

class VZSelectInviteTypeCell : public VZTableCellHelper
{
public:
    void initVZTableCellHelper(const std::string& name) override;

    platform::Ref<platform::ImageView> iconView;
    platform::Ref<platform::Label> titleLabel, amountSelectedLabel;
    // Receives the page as an argument, so a cell can start an action without storing a pointer
    // back to the page that shows it.
    std::function<void(VZSelectInviteTypeController&)> createControllerSelector;

    [[nodiscard]] const char* className() const override { return "VZSelectInviteTypeCell"; }
};

class VZSelectInviteTypeController : public VZTableStaticControllerHelper, public VZCustomLoader
{
public:
    using ObjectList = std::vector<platform::Ref<platform::Object>>;

    // Loaded by name, titled "Invite", with the "Invite" button; "" is the same as no identifier.
    [[nodiscard]] static platform::Ref<VZSelectInviteTypeController>
    inviteTypeControllerWithInviteIdentifier(const std::optional<std::string>& inviteId);

    // Over the game, closing the dashboard on cancel.
    void openAsModal();
    // Over the dashboard, closing the modal on cancel.
    void openAsModalInDashboard();

    // The pickers hand their selection back here.
    void updateSelectedType(int type, const ObjectList& selection);
    // Returns a reference to the page's own list, not a copy; a caller that needs the old
    // selection after an update has to copy it first.
    [[nodiscard]] const ObjectList& getSelectedListForType(int type) const;
    void setAddedContacts(ObjectList contacts) { m_addedContacts = std::move(contacts); }
    [[nodiscard]] const ObjectList& addedContacts() const { return m_addedContacts; }
    void setInviteId(std::optional<std::string> id) { m_inviteId = std::move(id); }
    [[nodiscard]] const std::optional<std::string>& inviteId() const { return m_inviteId; }
    [[nodiscard]] const platform::Ref<VZInviteDefinition>& definition() const { return m_definition; }
    // The index is not checked: type must be 0 or 1. A value such as -1 becomes a huge std::size_t
    // and reads outside the array. The result is null for a slot that has not been filled yet, so
    // test it before use.
    [[nodiscard]] VZSelectInviteTypeCell* cellForType(int type) const { return m_cells[std::size_t(type)]; }
    [[nodiscard]] VZSelectInviteTypeHeaderController* header() const { return m_header; }
    // The offer is being asked for.
    [[nodiscard]] bool isLoadingOffer() const { return m_loadingOffer; }

    void advance();
    // This and inviteContacts take no arguments and return nothing, so a pointer to either fits
    // the std::function taking a page reference that createCell accepts.
    void inviteVadoZidorFriends();
    void inviteContacts();

    std::optional<std::string> getTableHeaderControllerName() override { return "SelectInviteTypeHeader"; }
    void onTableHeaderCreated(platform::Object& header) override;
    std::optional<SectionList> buildTableSectionDescriptions() override;
    platform::Ref<platform::View> viewForHeaderInSection(platform::TableView& table, int section) override;
    void onCellWasClicked(const platform::Ref<platform::Object>& resource,
                          const platform::IndexPath& indexPathInTable) override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool canReceiveCallbacksNow() override { return true; }
    // The dashboard's launch: "inviteId", the invitation to offer ("" or none: the primary one).
    void customLoader(const platform::Dictionary& params) override;

private:
    // The returned Ref is what keeps the new cell alive, since m_cells holds only a plain pointer.
    // It has to be stored in a section before it is dropped, or the slot would point at a
    // destroyed cell.
    platform::Ref<VZSelectInviteTypeCell>
    createCell(int type, const std::string& title, const std::string& icon,
               std::function<void(VZSelectInviteTypeController&)> action);
    void updateCell(VZSelectInviteTypeCell* cell, std::size_t count);
    // This and _definitionFailed are the two ways the offer request can end; isLoadingOffer keeps
    // answering true until m_loadingOffer is lowered, whichever of them runs.
    void _definitionLoaded(platform::Ref<VZPaginatedSeries> series);
    void _definitionFailed();

    std::optional<std::string> m_inviteId;
    VZSelectInviteTypeHeaderController* m_header = nullptr; // the framework owns it
    platform::Ref<VZInviteDefinition> m_definition;
    // One list per source, so replacing the chosen contacts leaves the chosen kit friends
    // untouched.
    std::array<ObjectList, 2> m_selected;
    std::array<VZSelectInviteTypeCell*, 2> m_cells{nullptr, nullptr}; // the section owns them
    ObjectList m_addedContacts;
    bool m_loadingOffer = false;
};

class VZSelectFriendsToInviteController : public VZTableSequenceControllerHelper
{
public:
    // Negative because 0 is a real position in the selection. Compare with this constant rather
    // than testing for truth: the first selected user, at 0, would read as false.
    static constexpr int kUserNotSelected = -1;
    static constexpr double kStallSeconds = 5.0;
    ~VZSelectFriendsToInviteController() override;

    // The earlier selection arrives as plain objects while the picker stores VZUser references, so
    // the elements have to be users.
    [[nodiscard]] static platform::Ref<VZSelectFriendsToInviteController>
    inviteController(const platform::Ref<VZSelectInviteTypeController>& typePage,
                     const VZSelectInviteTypeController::ObjectList& alreadySelected);

    void done();
    void toggleSelectionOfUser(const platform::Ref<VZUser>& user);
    [[nodiscard]] int _userIsAtSelectedIndex(const VZUser& user) const;
    [[nodiscard]] const std::vector<platform::Ref<VZUser>>& selectedUsers() const { return m_selectedUsers; }
    // Holding the timer is itself the stalled state, so m_stallTimer must be reset when the wait
    // ends or is cancelled, or the page would go on reporting a stall.
    [[nodiscard]] bool isRefreshStalled() const { return bool(m_stallTimer); }

    // Differs from the compose page, which leaves the base helper's answer in place.
    bool autoLoadData() override { return false; }
    std::string getNoDataFoundMessage() override { return {}; }
    // No friend to invite: the headered import message, saying all are playing when the player
    // follows anyone.
    platform::Ref<platform::ViewController> getNoDataFoundViewController() override;
    std::string getDataNotLoadedYetMessage() override { return "Loading Invitation..."; }
    bool usePlainTableSectionHeaders() override { return true; }
    bool canReceiveCallbacksNow() override { return true; }
    platform::Ref<VZService> getService() override;
    void populateResourceMap(VZResourceControllerMap& map) override;
    void onSectionsCreated(SectionList& sections) override;
    void onCellWasClicked(const platform::Ref<platform::Object>& resource,
                          const platform::IndexPath& indexPathInTable) override;
    void onCellResourceChanged(VZTableCellHelper& cell,
                               const platform::Ref<platform::Object>& resource) override;
    void doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure) override;
    void doIndexActionWithPage(unsigned page, const VZDelegate& onSuccess,
                               const VZDelegate& onFailure) override;
    void hideLoadingScreen() override;
    void _onDataLoadedWrapperIsIncremental(const platform::Ref<VZPaginatedSeries>& series,
                                           bool isIncremental) override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The framework's refresh, after kStallSeconds once the list was asked for before.
    void refresh();

private:
    void localUserFollowingAnyone(platform::Ref<platform::Object> answer);
    void localUserFollowingAnyoneFail();
    void stallEnded(platform::Timer& timer);

    std::vector<platform::Ref<VZUser>> m_selectedUsers;
    // A counted reference, so the type page is still there when the selection is handed back. The
    // type page keeps no reference to the picker, which avoids an ownership cycle.
    platform::Ref<VZSelectInviteTypeController> m_inviteTypeController;
    platform::Ref<platform::Timer> m_stallTimer;
    // Starts false, so the first refresh goes out at once and only later ones wait the 5 seconds.
    bool m_stallNextRefresh = false;
    bool m_friendsDownloadOutstanding = false;
    // Kept apart from the flag above because the friend list and the question whether the player
    // follows anyone have separate callbacks, and one can be answered while the other is still
    // pending.
    bool m_anyFriendsDownloadOutstanding = false;
    // False also means not answered yet, so it is meaningful only once the request has come back.
    bool m_followingAnyone = false;
};

class VZInviteFriendsController;

class VZInviteFriendsHeaderController : public platform::ViewController,
                                        public VZTableControllerHeader,
                                        public platform::TextViewDelegate
{
public:
    void loadView() override;
    void awakeFromNib();
    void resizeView(platform::View& pageView) override;
    bool textViewShouldBeginEditing(platform::TextView&) override { return true; }
    bool textViewShouldEndEditing(platform::TextView&) override { return true; }
    void textViewDidBeginEditing(platform::TextView& view) override;
    void textViewDidEndEditing(platform::TextView& view) override;

    platform::Ref<platform::Label> titleLabel;
    platform::Ref<platform::TextView> inviteText;
    // Null until assigned, and not cleared automatically if the page goes away, so the header must
    // not use it beyond the page's lifetime.
    VZInviteFriendsController* inviteFriendsController = nullptr; // not retained
    // Starts true since the player has typed nothing yet; it separates the supplied wording from
    // the player's own.
    bool inviteTextHasDefaultText = true;
};

class VZInviteFriendsController : public VZTableSequenceControllerHelper
{
public:
    using ObjectList = VZSelectInviteTypeController::ObjectList;

    // Takes the list by value and moves it in, so later changes to the caller's list don't reach
    // this page.
    void setSelectedUsers(ObjectList users) { m_selectedUsers = std::move(users); }
    [[nodiscard]] const ObjectList& selectedUsers() const { return m_selectedUsers; }
    void setDefinition(platform::Ref<VZInviteDefinition> d) { m_definition = std::move(d); }
    [[nodiscard]] const platform::Ref<VZInviteDefinition>& definition() const { return m_definition; }
    // What leaving the flow does, run by the page the player leaves from (on the navigation).
    using CloseInvocation = std::function<void(platform::ViewController& from)>;
    // Calling an unset std::function throws, so this has to be set before the player can leave.
    // The leaving page comes in as an argument; capturing a counted reference to this controller
    // instead would create a cycle that keeps it alive.
    void setCloseInvocation(CloseInvocation close) { m_closeInvocation = std::move(close); }
    // Unlike the type page, this class has no field for its header, so the header has to be found
    // at each call.
    [[nodiscard]] VZInviteFriendsHeaderController* header() const;
    // Borrowed from m_sendButton and null until the button is made.
    [[nodiscard]] platform::BarButtonItem* sendButton() const { return m_sendButton.get(); }

    void inviteFriends();
    void cancel();
    void showSubmitFailedMessage();
    void showNoConnectionMessage();
    void showNoFriendsSelectedMessage();

    void viewDidLoad() override;
    std::optional<std::string> getTableHeaderControllerName() override { return "InviteFriendsHeader"; }
    void onTableHeaderCreated(platform::Object& header) override;
    bool usePlainTableSectionHeaders() override { return true; }
    bool canReceiveCallbacksNow() override { return true; }
    platform::Ref<VZService> getService() override;
    void populateResourceMap(VZResourceControllerMap& map) override;
    // Only the unpaged request is overridden here, whereas the picker overrides the paged one as
    // well.
    void doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure) override;
    std::string getNoDataFoundMessage() override;
    // No one to invite: the import message.
    platform::Ref<platform::ViewController> getNoDataFoundViewController() override;
    void onSectionsCreated(SectionList& sections) override;
    // Deliberately empty: tapping a row on the compose page changes nothing, as selection is done
    // in the picker.
    void onCellWasClicked(const platform::Ref<platform::Object>&, const platform::IndexPath&) override {}

private:
    // The result of sending comes back through this or inviteFailure.
    void inviteSuccess();
    void inviteFailure();

    ObjectList m_selectedUsers;
    platform::Ref<VZInviteDefinition> m_definition;
    CloseInvocation m_closeInvocation;
    platform::Ref<platform::BarButtonItem> m_sendButton;
};

class VZInviteCompleteController : public VZShowMessageAndReturnController
{
public:
    void loadView() override;
    void awakeFromNib();

    VZPointer<VZImageView> inviteIcon;
    platform::Ref<platform::ImageView> inviteIconFrame;
    platform::Ref<platform::Label> messageTitleLabel, messageLabel;
    platform::Ref<platform::Button> continueButton;
};
