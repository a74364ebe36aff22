/*
 * Declares two list pages, their headers, the import page and the importer behind it. The list
 * pages answer questions from VZTableSequenceControllerHelper through overrides, and their answers
 * depend on a few fields such as mCurTabType and alwaysRefresh. The importer is an object apart
 * from the import page, so it can work for another page that shows the import page inside itself.
 * Pages are held by plain pointer there, which makes clearing that pointer part of a page's
 * destruction.
 */
#pragma once
// The player's friends: the friends page with its "Friends" and "Pending" tabs (friends are users
// the player follows; pending friends follow the player without being followed back), the import
// page that finds friends through a linked social network or sends the player to link one, the
// search for users by name, and the full-screen message shown when no social network is linked.
// Main thread.

#include "kit/core/VZUser.h"
#include "kit/kernel/VZDelegate.h"
#include "kit/pages/common/VZFullScreenImportFriendsMessage.h"
#include "kit/services/VZUsersCredentialService.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "kit/ui/VZSegmentedView.h"
#include "kit/ui/VZTableSequenceControllerHelper.h"
#include "kit/ui/VZViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/SearchBar.h"

#include <optional>
#include <string>
#include <vector>

namespace vz::pages::social
{
// The user a page is about: its framed navigation controller's user, else the local player.
[[nodiscard]] platform::Ref<VZUser> pageContextUser(const platform::ViewController& page);
using vz::pages::importFriendsMessage;
} // namespace vz::pages::social

// The tabs themselves come from the base class; VZFriendsController adds them and sets the flag
// each time a header is created.
class VZFriendsHeaderController : public VZTabbedPageHeaderController
{
public:
    void setIsDisplayingForLocalUser(bool local) { m_isForLocalUser = local; }
    [[nodiscard]] bool isForLocalUser() const { return m_isForLocalUser; }

private:
    bool m_isForLocalUser = false;
};

class VZFriendsController : public VZTableSequenceControllerHelper, public VZProfileFrame
{
public:
    // The names are both the visible titles and the keys: adding a tab, showing it and setting its
    // badge must all use the same constant.
    static constexpr const char* kFollowingTabName = "Friends";
    static constexpr const char* kFollowersTabName = "Pending";

    VZFriendsController();
    ~VZFriendsController() override;

    // ---- Table hooks
    platform::Ref<VZService> getService() override;
    void populateResourceMap(VZResourceControllerMap& map) override;
    void doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure) override;
    void doIndexActionWithPage(unsigned page, const VZDelegate& onSuccess,
                               const VZDelegate& onFailure) override;
    // Only the pending request can be asked for page by page; the friends request brings one reply
    // without a page number.
    bool allowPagination() override { return mCurTabType == 1; }
    // Removing friends or requests is for the player's own lists, never for another user's.
    bool allowEditing() override { return localUsersFriends(); }
    bool shouldConfirmResourceDeletion() override { return false; }
    bool usePlainTableSectionHeaders() override { return true; }
    std::optional<std::string> getTableHeaderControllerName() override;
    void onTableHeaderCreated(platform::Object& header) override;
    // Read while the page appears; viewDidAppear raises the flag for just that call when a refresh
    // is due.
    bool shouldAlwaysRefreshWhenShown() override { return alwaysRefresh; }
    std::string getNoDataFoundMessage() override;
    // The import page (working for this page) in place of the local player's empty Friends tab.
    platform::Ref<platform::ViewController> getNoDataFoundViewController() override;
    void onResourcesDownloaded(const platform::Ref<VZPaginatedSeries>& series) override;
    void onResourceWasDeleted(const platform::Ref<platform::Object>& resource) override;
    void onCellWasClicked(const platform::Ref<platform::Object>& resource,
                          const platform::IndexPath& indexPathInTable) override;

    // ---- Controller
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    // The arguments are not needed, because the reload finds the page's user again through
    // pageContextUser.
    void profileUsersChanged(VZUser* user, VZUser* comparedToUser) override { reloadDataFromServer(); }

    // ---- Steps
    void onFollowingSelected();
    void onFollowersSelected();
    void findFriendsPressed();
    void _toggleEditing();
    void _updateEditButtonState();
    void _removedPendingFriend();
    void _removedFriend(platform::Object* reply, VZUser* user);
    // After a failed removal the list is fetched again, so it shows what the server still holds.
    void _removeFailed() { reloadDataFromServer(); }
    // Registered only between viewWillAppear and viewDidDisappear, so a hidden page does not
    // reload each time a friend comes or goes.
    void friendPresenceDidChange(const platform::Notification&) { reloadDataFromServer(); }
    void _notificationCallback(const platform::Notification& notification);

    [[nodiscard]] bool localUsersFriends() const;
    [[nodiscard]] VZFriendsHeaderController* header() const;

    // 0 is the "Friends" tab and 1 is "Pending". Set it before reloadDataFromServer, since both
    // the request and the handling of its reply depend on it.
    int mCurTabType = 0;
    // Distinct users in the last friends reply, moved up or down by the add and remove
    // notifications in between. Loading the pending tab does not touch it.
    int friendCount = 0;
    bool alwaysRefresh = false;
    // Asks for one forced refresh the next time the page appears; viewDidAppear clears it.
    bool refreshOnNextDidAppear = false;

private:
    void leaveEditing();
    // Zero while the presence observer is not registered.
    platform::NotificationCenter::Token m_presenceToken = 0;
};

// Runs one import at a time: the fields below describe the import in progress and are read again
// when its replies arrive.
class VZFriendImporter : public platform::Object, public VZCallbackable
{
public:
    [[nodiscard]] static platform::Ref<VZFriendImporter>
    friendImporterWithController(platform::ViewController* page);
    // The importer is not a page and has no visible state to wait for. Its reply methods check for
    // a null controller themselves.
    bool canReceiveCallbacksNow() override { return true; }

    void importFromFacebook();
    void importFromTwitter();
    void findByName();
    void controllerDealloced() { mController = nullptr; }
    // Redirects later loading screens and pushed pages to another page. The importer does not own
    // that page, so the pointer must not outlive it.
    void setController(platform::ViewController* page) { mController = page; }
    [[nodiscard]] platform::ViewController* controller() const { return mController; }

    void importFromSocialNetwork();
    void onUsersCredentialsDownloaded(platform::Ref<VZPaginatedSeries> credentials);
    void importFriendsSucceeded();
    void importFriendsFailed();
    void pushCompleteControllerWithMessage(const std::string& message, const std::string& title);

    // The type and page name are set when an import starts. The message is set only once a
    // matching credential is found, so it is empty before that.
    std::optional<std::string> mImportCompleteMessage, mCredentialType, mLinkCredentialControllerName;

private:
    platform::ViewController* mController = nullptr; // not retained; cleared when the page goes
};

// Passes its buttons on to the importer, which it creates for itself and keeps for its whole life.
class VZImportFriendsController : public VZViewController
{
public:
    VZImportFriendsController();
    ~VZImportFriendsController() override;
    void loadView() override;
    void onImportFromFacebook() { mImporter->importFromFacebook(); }
    void onImportFromTwitter() { mImporter->importFromTwitter(); }
    void onFindByName() { mImporter->findByName(); }
    // Makes the importer work for a page that shows this one inside itself, as the friends page
    // does.
    void setController(platform::ViewController* page) { mImporter->setController(page); }
    [[nodiscard]] VZFriendImporter* importer() const { return mImporter.get(); }

private:
    platform::Ref<VZFriendImporter> mImporter;
};

class VZFindUserHeaderController : public platform::ViewController, public VZTableControllerHeader
{
public:
    void loadView() override;
    // At the top left, as wide as the table, down to the search bar's bottom.
    void resizeView(platform::View& tableView) override;
    // Asking for the view first makes sure loadView has run; before that m_searchBar is null.
    [[nodiscard]] platform::SearchBar* searchBar() { return (void)view(), m_searchBar.get(); }

private:
    platform::Ref<platform::SearchBar> m_searchBar;
};

class VZFindUserController : public VZTableSequenceControllerHelper, public platform::SearchBarDelegate
{
public:
    platform::Ref<VZService> getService() override;
    void populateResourceMap(VZResourceControllerMap& map) override;
    // There is no name to search for until the player enters one, so the page opens with the "not
    // loaded yet" message instead of sending a request.
    bool autoLoadData() override { return false; }
    std::optional<std::string> getTableHeaderControllerName() override { return "FindUserHeader"; }
    // The header's search bar reports its search button here.
    void onTableHeaderCreated(platform::Object& header) override;
    std::string getDataNotLoadedYetMessage() override { return "Search for friends by their Dedir name."; }
    std::string getNoDataFoundMessage() override { return "No user with that name was found."; }
    void doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure) override;
    void doIndexActionWithPage(unsigned page, const VZDelegate& onSuccess,
                               const VZDelegate& onFailure) override;
    void onCellWasClicked(const platform::Ref<platform::Object>& resource,
                          const platform::IndexPath& indexPathInTable) override;
    void searchBarSearchButtonClicked(platform::SearchBar& bar) override;

    // The name last searched for, shared by all pages of that search.
    std::string mCurrentName;
};
