/*
 * Lists friends and pending requests, imports friends from social networks and searches users by
 * name. Both lists send their requests through doIndexActionWithPage, and the friends page reads
 * its reply in onResourcesDownloaded. There mCurTabType decides which request goes out and how the
 * reply is read, so a tab change sets it before reloading. Friend changes and visits to other
 * pages raise refreshOnNextDidAppear, which viewDidAppear turns into one forced refresh. The
 * importer asks for the user's credentials first, then either starts the import or opens the page
 * that links an account.
 */
#include "kit/pages/social/VZFriendsPages.h"

#include "kit/core/VZTableSectionDescription.h"
#include "kit/core/VadoZidor.h"
#include "kit/core/VadoZidorNames.h"
#include "kit/pages/common/VZProfileLink.h"
#include "kit/services/VZFriendsService.h"
#include "kit/services/VZUserService.h"
#include "kit/ui/VZCommonScreens.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZViewHelper.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

#include <set>

using platform::Ref;

namespace vz::pages::social
{

// Falls back to the local player in two cases: the page is not inside a framed navigation
// controller (a null controller fails the cast too), or the frame has no current user.
Ref<VZUser> pageContextUser(const platform::ViewController& page)
{
    if (auto* framed = dynamic_cast<VZFramedNavigationController*>(page.navigationController()))
        if (VZUser* user = framed->currentUser())
            return Ref<VZUser>(user);
    return VadoZidor::localUser();
}

} // namespace vz::pages::social

namespace
{

using vz::pages::social::pageContextUser;

void showLoadingOn(platform::ViewController* page)
{
    // The two page classes each have their own loading screen, so both casts are tried. A null
    // page fails both and nothing happens, which is why importFromSocialNetwork can pass its
    // controller unchecked.
    if (auto* plain = dynamic_cast<VZViewController*>(page))
        plain->showLoadingScreen();
    else if (auto* table = dynamic_cast<VZTableControllerHelper*>(page))
        table->showLoadingScreen();
}

void hideLoadingOn(platform::ViewController* page)
{
    if (auto* plain = dynamic_cast<VZViewController*>(page))
        plain->hideLoadingScreen();
    else if (auto* table = dynamic_cast<VZTableControllerHelper*>(page))
        table->hideLoadingScreen();
}

// The objects of a reply, those inside its sections included, in order.
template <class T> std::vector<Ref<T>> objectsOfType(const VZPaginatedSeries& series)
{
    // Looks one level deep: a section's page is searched, but a section nested inside that page is
    // not. An object that appears in two sections is returned twice, so callers that count must
    // remove duplicates themselves.
    std::vector<Ref<T>> found;
    for (const auto& o : series.objects())
    {
        if (auto t = platform::ref_cast<T>(o))
            found.push_back(t);
        else if (auto section = platform::ref_cast<VZTableSectionDescription>(o); section && section->page)
            for (const auto& inner : section->page->objects())
                if (auto t2 = platform::ref_cast<T>(inner))
                    found.push_back(t2);
    }
    return found;
}

} // namespace

// ---- The friends page

VZFriendsController::VZFriendsController()
{
    // These three stay observed for the page's whole life, even while it is off screen, so that
    // the friend count and the refresh flag follow changes made on other pages. The presence
    // observer is separate and lasts only while the page is shown.
    auto& center = platform::NotificationCenter::defaultCenter();
    for (std::string_view name :
         {VZNSNotificationPendingFriendCountChanged, VZNSNotificationAddFriend, VZNSNotificationRemoveFriend})
        center.addObserver(this, &VZFriendsController::_notificationCallback, name);
}

VZFriendsController::~VZFriendsController()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

bool VZFriendsController::localUsersFriends() const
{
    // With no user at all this is false, so the page then has no header, no editing and no import
    // page.
    Ref<VZUser> user = pageContextUser(*this);
    return user && user->isLocalUser();
}

VZFriendsHeaderController* VZFriendsController::header() const
{
    return dynamic_cast<VZFriendsHeaderController*>(tableHeaderController());
}

Ref<VZService> VZFriendsController::getService()
{
    return VZFriendsService::sharedInstance();
}

void VZFriendsController::populateResourceMap(VZResourceControllerMap& map)
{
    map.addResource(VZUser::resourceClassRecord(), "User");
}

void VZFriendsController::doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    doIndexActionWithPage(1, onSuccess, onFailure);
}

void VZFriendsController::doIndexActionWithPage(unsigned page, const VZDelegate& onSuccess,
                                                const VZDelegate& onFailure)
{
    // The user is looked up on each request, so a frame that switched to another user is followed
    // by a simple reload. Without a user the id sent is empty.
    Ref<VZUser> user = pageContextUser(*this);
    const std::string id = user ? user->resourceId() : std::string();
    // Only the pending request takes the page number. The friends request has no such argument,
    // which matches allowPagination returning true just for tab 1.
    if (mCurTabType == 1)
        VZFriendsService::getUsersFollowingUser(id, true, static_cast<int>(page), onSuccess, onFailure);
    else
        VZFriendsService::getAllUsersFollowedByUserAlphabetical(id, onSuccess, onFailure);
}

std::optional<std::string> VZFriendsController::getTableHeaderControllerName()
{
    if (localUsersFriends())
        return "FriendsHeader";
    // Another user's page gets no header and therefore no tabs, so it stays on tab 0, the friends
    // list.
    return std::nullopt;
}

void VZFriendsController::onTableHeaderCreated(platform::Object& object)
{
    // Runs for every new header, and onResourcesDownloaded drops the old one after each load. All
    // header state is therefore set again here from the page and from the shared pending count.
    auto* tabs = dynamic_cast<VZFriendsHeaderController*>(&object);
    if (!tabs)
        return;
    // Both tabs are added before the badge and the selection, which refer to them by name.
    tabs->addTab(kFollowingTabName, [this] { onFollowingSelected(); });
    tabs->addTab(kFollowersTabName, [this] { onFollowersSelected(); });
    tabs->setIsDisplayingForLocalUser(localUsersFriends());
    tabs->setBadgeValue(static_cast<int>(VadoZidor::pendingFriendsCount()), kFollowersTabName);
    // mCurTabType lives on the page and outlasts the header, so the new header comes up on the tab
    // the player was on.
    tabs->showTab(mCurTabType == 1 ? kFollowersTabName : kFollowingTabName);
}

std::string VZFriendsController::getNoDataFoundMessage()
{
    const bool local = localUsersFriends();
    if (mCurTabType == 1)
        return local ? "Here's where you'll find any pending friend requests.  You can choose to either add "
                       "them "
                       "to your Friends list or delete the request."
                     : "This user has no pending friends.";
    return local ? "You have not added any VadoZidor friends yet. Check the Pending tab to see who wants to "
                   "friend you!"
                 : "This user has not added any VadoZidor friends yet.";
}

Ref<platform::ViewController> VZFriendsController::getNoDataFoundViewController()
{
    // All three conditions are needed: a visitor must not be offered an import, the pending tab
    // has its own text for an empty list, and friendCount may still be above 0 from an earlier
    // load or a notification.
    if (!localUsersFriends() || friendCount != 0 || mCurTabType != 0)
        return {};
    // The import page has no rows to edit, so edit mode must not stay on behind it.
    leaveEditing();
    alwaysRefresh = true;
    auto import =
        platform::ref_cast<VZImportFriendsController>(VZControllerLoader::load("ImportFriends", this));
    // The import page is shown inside this one, so its importer is pointed here: loading screens
    // and pushed pages then go through this page and its navigation controller.
    if (import)
        import->setController(this);
    return import;
}

void VZFriendsController::onResourcesDownloaded(const Ref<VZPaginatedSeries>& series)
{
    VZTableSequenceControllerHelper::onResourcesDownloaded(series);
    // A fresh header (tabs and badge) for the new data.
    _releaseTableHeaderController();
    // The pending branch returns early and leaves friendCount as the friends tab last set it.
    // _removedPendingFriend relies on that value while the pending tab is showing.
    if (mCurTabType == 1)
    {
        // The list arrives in pages, so the total comes from the reply's header and not from the
        // number of rows: 20 rows with a header total of 45 store 45. A reply without a header
        // stores 0, and a null reply leaves the count alone.
        if (series)
            VadoZidor::setPendingFriendsCount(series->header() ? series->header()->totalObjects : 0u);
        // Edit mode is offered only when there is a request to delete.
        if (VadoZidor::pendingFriendsCount() > 0)
            _updateEditButtonState();
        else
            navigationItem()->setRightBarButtonItem(nullptr);
        return;
    }
    // A user listed in two sections ("Online Now" and the alphabetical one) is one friend.
    std::set<std::string> ids;
    // With user 7 in both "Online Now" and the alphabetical section and user 9 in one,
    // objectsOfType returns three objects, the set holds two ids and friendCount becomes 2. A null
    // reply gives 0.
    if (series)
        for (const auto& user : objectsOfType<VZUser>(*series))
            ids.insert(user->resourceId());
    friendCount = static_cast<int>(ids.size());
    // Only the local player's list can grow from here, so another user's page gets no Add button.
    // This also replaces an Edit or Done button left over from the pending tab.
    if (localUsersFriends())
        navigationItem()->setRightBarButtonItem(platform::BarButtonItem::itemWithSystemItem(
            platform::BarButtonSystemItem::Add, [this](platform::BarButtonItem&) { findFriendsPressed(); }));
    else
        navigationItem()->setRightBarButtonItem(nullptr);
}

void VZFriendsController::_updateEditButtonState()
{
    // Reads the mode from the table instead of keeping a copy, so it must run after setEditing.
    // The button is created anew because Edit and Done are different system items.
    platform::TableView* table = tableView();
    const bool editing = table && table->isEditing();
    navigationItem()->setRightBarButtonItem(platform::BarButtonItem::itemWithSystemItem(
        editing ? platform::BarButtonSystemItem::Done : platform::BarButtonSystemItem::Edit,
        [this](platform::BarButtonItem&) { _toggleEditing(); }));
}

void VZFriendsController::_toggleEditing()
{
    if (platform::TableView* table = tableView())
        table->setEditing(!table->isEditing(), true);
    _updateEditButtonState();
}

void VZFriendsController::leaveEditing()
{
    // Does nothing when there is no table or it is not in edit mode, so callers need not check
    // first.
    if (platform::TableView* table = tableView(); table && table->isEditing())
        table->setEditing(false, true);
}

void VZFriendsController::onResourceWasDeleted(const Ref<platform::Object>& resource)
{
    auto user = platform::ref_cast<VZUser>(resource);
    if (!user)
        return;
    // Deletion is not confirmed, so the request starts at once. Success and failure both lead to a
    // reload, which brings the list back in line with the server.
    showLoadingScreen();
    // Deleting a row means different things on the two tabs: on Pending the other user stops
    // following the player, on Friends the player stops following the other user.
    if (mCurTabType == 1)
        VZFriendsService::removeLocalUsersFollower(
            user->resourceId(), VZDelegate(this, &VZFriendsController::_removedPendingFriend),
            VZDelegate(this, &VZFriendsController::_removeFailed));
    else
        VZFriendsService::makeLocalUserStopFollowing(
            user->resourceId(),
            VZDelegate(this, &VZFriendsController::_removedFriend, Ref<platform::Object>(user)),
            VZDelegate(this, &VZFriendsController::_removeFailed));
}

void VZFriendsController::_removedPendingFriend()
{
    const unsigned pending = VadoZidor::pendingFriendsCount();
    // The last request is gone and there are no friends either. Switching to tab 0 before the
    // reload lets the empty friends list bring up the import page instead of an empty pending tab.
    if (friendCount == 0 && pending == 1)
    {
        mCurTabType = 0;
        leaveEditing();
    }
    // The count is unsigned, so 0 has to stay 0; subtracting from it would wrap to a huge number.
    // From 3 it goes to 2.
    VadoZidor::setPendingFriendsCount(pending > 0 ? pending - 1 : 0u);
    reloadDataFromServer();
}

void VZFriendsController::_removedFriend(platform::Object*, VZUser* user)
{
    // The user was bound to the delegate when the request was sent, since the removed friend is
    // needed here after the reply.
    if (!user)
        return;
    // Someone who follows the player becomes a pending friend once no longer followed back.
    if (user->followsLocalUser())
        VadoZidor::setPendingFriendsCount(VadoZidor::pendingFriendsCount() + 1);
    // Tells the rest of the program. This page observes the removal as well, and
    // _notificationCallback is where friendCount goes down, so it is not lowered here.
    VadoZidor::postRemoveFriend(Ref<VZUser>(user));
    reloadDataFromServer();
}

void VZFriendsController::onCellWasClicked(const Ref<platform::Object>& resource, const platform::IndexPath&)
{
    auto user = platform::ref_cast<VZUser>(resource);
    if (!user)
        return;
    // The profile may change the friendship, so the list is loaded again when the player comes
    // back.
    refreshOnNextDidAppear = true;
    vz::pages::showProfileForUser(user);
}

void VZFriendsController::viewWillAppear(bool animated)
{
    VZTableSequenceControllerHelper::viewWillAppear(animated);
    setTitle(localUsersFriends() ? "Dedir Friends" : "Friends");
    // The token shows whether the observer is registered. Without the check, a second
    // viewWillAppear before viewDidDisappear would register it twice and lose the first token.
    if (!m_presenceToken)
        m_presenceToken = platform::NotificationCenter::defaultCenter().addObserver(
            this, &VZFriendsController::friendPresenceDidChange, VZNSNotificationFriendPresenceChanged);
}

void VZFriendsController::viewDidAppear(bool animated)
{
    // shouldAlwaysRefreshWhenShown returns alwaysRefresh, so the flag is raised around the base
    // call to force one refresh. Lowering it afterwards also ends the refresh that
    // getNoDataFoundViewController asked for.
    if (refreshOnNextDidAppear)
    {
        alwaysRefresh = true;
        VZTableSequenceControllerHelper::viewDidAppear(animated);
        alwaysRefresh = false;
    }
    else
        VZTableSequenceControllerHelper::viewDidAppear(animated);
    refreshOnNextDidAppear = false;
}

void VZFriendsController::viewDidDisappear(bool animated)
{
    VZTableSequenceControllerHelper::viewDidDisappear(animated);
    if (m_presenceToken)
        platform::NotificationCenter::defaultCenter().removeObserver(m_presenceToken);
    // Zero marks the observer as gone, so the next viewWillAppear registers it again.
    m_presenceToken = 0;
}

void VZFriendsController::onFollowingSelected()
{
    // The tab is set first because the reload picks its request by it. Edit mode ends because the
    // friends tab shows Add in place of Done, which would leave the player no button to finish
    // editing.
    mCurTabType = 0;
    leaveEditing();
    reloadDataFromServer();
}

void VZFriendsController::onFollowersSelected()
{
    mCurTabType = 1;
    reloadDataFromServer();
}

void VZFriendsController::findFriendsPressed()
{
    if (platform::NavigationController* nav = navigationController())
        if (auto import = VZControllerLoader::load("ImportFriends", this))
            nav->pushViewController(import, true);
    // Whatever tab the search began on, the player returns to a freshly loaded friends list, where
    // new friends show up.
    mCurTabType = 0;
    leaveEditing();
    refreshOnNextDidAppear = true;
}

void VZFriendsController::_notificationCallback(const platform::Notification& n)
{
    // A new pending count only changes the badge and needs no reload. A null header, as on another
    // user's page, is skipped.
    if (n.name == VZNSNotificationPendingFriendCountChanged)
    {
        if (VZFriendsHeaderController* tabs = header())
            tabs->setBadgeValue(static_cast<int>(VadoZidor::pendingFriendsCount()), kFollowersTabName);
    }
    else if (n.name == VZNSNotificationAddFriend)
    {
        // Keeps the count usable until the next load of the friends tab, which replaces it with an
        // exact one.
        ++friendCount;
        refreshOnNextDidAppear = true;
    }
    else if (n.name == VZNSNotificationRemoveFriend)
    {
        --friendCount;
        refreshOnNextDidAppear = true;
    }
}

// ---- The importer

Ref<VZFriendImporter> VZFriendImporter::friendImporterWithController(platform::ViewController* page)
{
    auto importer = platform::make<VZFriendImporter>();
    // The importer keeps a plain pointer to the page, so the page must call controllerDealloced
    // before it goes.
    importer->mController = page;
    return importer;
}

void VZFriendImporter::importFromFacebook()
{
    // Both names are stored before the request because the reply needs them: the type to look for
    // among the credentials, and the page to open if it is not there.
    mCredentialType = "snclient";
    mLinkCredentialControllerName = "FacebookAccountLogin";
    importFromSocialNetwork();
}

void VZFriendImporter::importFromTwitter()
{
    mCredentialType = "twitter";
    mLinkCredentialControllerName = "TwitterAccountLogin";
    importFromSocialNetwork();
}

void VZFriendImporter::findByName()
{
    // There is no page to push on when the controller has gone or sits outside a navigation
    // controller.
    if (!mController || !mController->navigationController())
        return;
    auto page = VZControllerLoader::load("FindUser", nullptr);
    if (!page)
        return;
    page->setTitle("Find User");
    mController->navigationController()->pushViewController(page, true);
}

void VZFriendImporter::importFromSocialNetwork()
{
    // The loading screen stays up across both requests, the credentials and then the import. Each
    // way out of the replies takes it down while the page still exists.
    showLoadingOn(mController);
    VZUsersCredentialService::getIndexOnSuccess(
        VZDelegate(this, &VZFriendImporter::onUsersCredentialsDownloaded),
        VZDelegate(this, &VZFriendImporter::importFriendsFailed), true);
}

void VZFriendImporter::onUsersCredentialsDownloaded(Ref<VZPaginatedSeries> credentials)
{
    // The page may have gone while the request was under way, so each reply checks for it first.
    if (!mController)
        return;
    const std::string wanted = mCredentialType.value_or("");
    bool found = false;
    if (credentials)
        for (const auto& credential : objectsOfType<VZUsersCredential>(*credentials))
            if (credential->credentialType() == wanted)
                found = true;
    // The account is already linked, so the import can start. The message is built before the
    // request because importFriendsSucceeded shows it, and a type without a display name appears
    // in it as it is.
    if (found)
    {
        const std::string name = VZUsersCredential::getDisplayNameForCredentialType(wanted).value_or(wanted);
        mImportCompleteMessage = "Allow some time for us to find your " + name +
                                 " friends with VadoZidor. Any matches will appear in the friends tab.";
        VZUsersCredentialService::importFriendsFromCredentialType(
            wanted, VZDelegate(this, &VZFriendImporter::importFriendsSucceeded),
            VZDelegate(this, &VZFriendImporter::importFriendsFailed));
        return;
    }
    // Not linked yet, or the credentials came back null: the loading screen goes and the player is
    // sent to the linking page.
    hideLoadingOn(mController);
    platform::NavigationController* nav = mController->navigationController();
    if (!nav || !mLinkCredentialControllerName)
        return;
    platform::Dictionary params;
    params.set("addingAdditionalCredential", platform::Value(true));
    if (auto link =
            VZControllerLoader::loadWithParamsDictionary(*mLinkCredentialControllerName, params, nullptr))
        nav->pushViewController(link, true);
}

void VZFriendImporter::importFriendsSucceeded()
{
    if (!mController)
        return;
    hideLoadingOn(mController);
    pushCompleteControllerWithMessage(mImportCompleteMessage.value_or(""), "Finding Friends");
}

void VZFriendImporter::importFriendsFailed()
{
    // Serves as the failure reply for both the credentials request and the import itself.
    if (!mController)
        return;
    hideLoadingOn(mController);
    pushCompleteControllerWithMessage(
        "An error occured when trying to import your friends. Please try again later.", "Error");
}

void VZFriendImporter::pushCompleteControllerWithMessage(const std::string& message, const std::string& title)
{
    platform::NavigationController* nav = mController ? mController->navigationController() : nullptr;
    if (!nav)
        return;
    // The message page declares the texts it shows; a page that declares none shows its own.
    platform::Dictionary params;
    params.set("message", platform::Value(message));
    params.set("messageTitle", platform::Value(std::string("Find Friends")));
    params.set("continueButtonTitle", platform::Value(std::string("OK")));
    auto page = VZControllerLoader::loadWithParamsDictionary("ShowMessageAndReturn", params, nullptr);
    if (!page)
        return;
    page->setTitle(title);
    const auto& stack = nav->viewControllers();
    // The target is chosen before the push, while the last entry is still the current page. With a
    // stack of [friends, import] the index is 2 - 2 = 0, so the message returns to friends and
    // skips import. A stack of one has no page below, and the target is left unset.
    if (auto* done = dynamic_cast<VZShowMessageAndReturnController*>(page.get()); done && stack.size() > 1)
        done->controllerToPopTo = stack[stack.size() - 2];
    nav->pushViewController(page, true);
}

// ---- The import page

VZImportFriendsController::VZImportFriendsController()
    : mImporter(VZFriendImporter::friendImporterWithController(this))
{
}

VZImportFriendsController::~VZImportFriendsController()
{
    // A reply can still reach the importer after this page has gone; with the pointer cleared it
    // returns early.
    mImporter->controllerDealloced();
}

void VZImportFriendsController::loadView()
{
    auto root = platform::View::viewWithFrame({0, 0, 320, 416});
    const struct
    {
        const char* title;
        void (VZImportFriendsController::*action)();
    } buttons[] = {{"Import from Facebook", &VZImportFriendsController::onImportFromFacebook},
                   {"Import from Twitter", &VZImportFriendsController::onImportFromTwitter},
                   {"Find by Name", &VZImportFriendsController::onFindByName}};
    // Steps of 60 with buttons 44 high put the three at 20, 80 and 140, with 16 between them.
    float y = 20;
    for (const auto& b : buttons)
    {
        auto button = platform::Button::buttonWithType(platform::ButtonType::RoundedRect);
        button->setFrame({20, y, 280, 44});
        button->setTitleForAllStates(b.title);
        // The action is copied into the lambda because the buttons array is gone by the time a
        // button is tapped.
        button->addTarget(
            this, [this, action = b.action](platform::Control&, platform::Event*) { (this->*action)(); },
            platform::ControlEventTouchUpInside);
        root->addSubview(button.get());
        y += 60;
    }
    setView(root);
}

// ---- Finding users by name

void VZFindUserHeaderController::loadView()
{
    auto root = platform::View::viewWithFrame({0, 0, 320, 44});
    m_searchBar = platform::make<platform::SearchBar>();
    (void)m_searchBar->initWithFrame({0, 0, 320, 44});
    // As wide as the list the header heads.
    m_searchBar->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    root->addSubview(m_searchBar.get());
    setView(root);
}

void VZFindUserHeaderController::resizeView(platform::View& tableView)
{
    // Goes through searchBar(), which loads the view first, so this also works before the header
    // has been shown. With the bar at 0 and 44 high, the header is 44 high.
    platform::SearchBar* bar = searchBar();
    view()->setFrame({0, 0, tableView.frame().size.width, bar->frame().origin.y + bar->frame().size.height});
}

Ref<VZService> VZFindUserController::getService()
{
    return VZUserService::sharedInstance();
}

void VZFindUserController::populateResourceMap(VZResourceControllerMap& map)
{
    map.addResource(VZUser::resourceClassRecord(), "User");
}

void VZFindUserController::onTableHeaderCreated(platform::Object& header)
{
    if (auto* find = dynamic_cast<VZFindUserHeaderController*>(&header))
        find->searchBar()->setDelegate(this);
}

void VZFindUserController::doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    doIndexActionWithPage(1, onSuccess, onFailure);
}

void VZFindUserController::doIndexActionWithPage(unsigned page, const VZDelegate& onSuccess,
                                                 const VZDelegate& onFailure)
{
    // Uses the name stored at the last search and not the bar's present text, so later pages
    // belong to the same search even if the player has typed on.
    VZUserService::findUsersByName(mCurrentName, static_cast<int>(page), onSuccess, onFailure);
}

void VZFindUserController::onCellWasClicked(const Ref<platform::Object>& resource, const platform::IndexPath&)
{
    if (auto user = platform::ref_cast<VZUser>(resource))
        vz::pages::showProfileForUser(user);
}

void VZFindUserController::searchBarSearchButtonClicked(platform::SearchBar& bar)
{
    showLoadingScreen();
    VZViewHelper::resignFirstResponder(view());
    // The name must be stored before the reload, which reads it in doIndexActionWithPage.
    mCurrentName = bar.text();
    reloadDataFromServer();
}

// ---- The full-screen import message
