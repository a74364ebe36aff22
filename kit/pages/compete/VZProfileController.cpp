/*
 * Shows one player's profile page and gives other code static ways to open it. The show functions
 * find the navigation controller, build a page unless that player is already on view, and push it
 * with the user as context; after that the page asks for its player through contextUser(). The
 * first appearance requests the profile, and the reply fills friendsInfo and gamesInfo, which
 * drive the two count lines and decide whether their rows take taps. Friend, message and report
 * buttons each start a service request, and most replies come back to a method here that first
 * takes the loading screen down.
 */
#include "kit/pages/compete/VZProfileController.h"

#include "kit/core/VZTableSectionDescription.h"
#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZClass.h"
#include "kit/pages/common/VZProfileLink.h"
#include "kit/pages/compete/VZCompeteContext.h"
#include "kit/pages/compete/VZCompetePageSupport.h"
#include "kit/services/VZAbuseReporter.h"
#include "kit/services/VZConversationService.h"
#include "kit/services/VZFriendsService.h"
#include "kit/services/VZProfileService.h"
#include "kit/services/VZUserService.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZFramedNavigationController.h"

#include "platform/graphics/Font.h"
#include "platform/ui/NavigationItem.h"

#include <functional>

using platform::Ref;

namespace
{

// The source is a function-local static handed out by reference, so the setter below replaces the
// same object that activeNavigationController reads. It starts empty.
std::function<platform::NavigationController*()>& navigationSource()
{
    static std::function<platform::NavigationController*()> source;
    return source;
}

platform::NavigationController* activeNavigationController()
{
    // An empty source falls back to the dashboard. A source that is set but returns null does not:
    // null goes back to the caller, and the show functions then open nothing.
    return navigationSource() ? navigationSource()() : VZDashboard::getActiveNavigationController();
}

// Receives the user look-up of showProfileForUserId.
class UserLookup : public platform::Object, public VZCallbackable
{
public:
    // The look-up belongs to no page, so there is no moment at which its reply would be unwelcome.
    bool canReceiveCallbacksNow() override { return true; }
    void succeeded(Ref<VZPaginatedSeries> series) { onSuccess(std::move(series)); }
    void failed() { onFailure(); }
    std::function<void(Ref<VZPaginatedSeries>)> onSuccess;
    std::function<void()> onFailure;
};

// Builds one sentence from parts, with "none" replacing the whole count when n is 0. For a player
// named Ann, gamesLine with 1 gives "Ann has played 1 game" and with 3 "Ann has played 3 games";
// friendsLine for the local player with 0 gives "You have not added any friends".
std::string countLine(bool localPlayer, const std::string& name, unsigned n, const char* none,
                      const char* verbBeforeCount, const char* one, const char* many)
{
    const std::string subject = localPlayer ? std::string("You") : name;
    const std::string verb = localPlayer ? "have" : "has";
    if (n == 0)
        return subject + " " + verb + " " + none;
    return subject + " " + verb + " " + verbBeforeCount + std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

void VZProfileController::setActiveNavigationControllerSource(
    std::function<platform::NavigationController*()> source)
{
    navigationSource() = std::move(source);
}

std::string VZProfileController::friendsLine(bool localPlayer, const std::string& name, unsigned friends)
{
    // The empty verb part makes the count follow "has" directly, as in "Ann has 3 friends". Parts
    // that are not empty must end in a space, because countLine adds none before the number.
    return countLine(localPlayer, name, friends, "not added any friends", "", "friend", "friends");
}

std::string VZProfileController::gamesLine(bool localPlayer, const std::string& name, unsigned games)
{
    return countLine(localPlayer, name, games, "not played any games", "played ", "game", "games");
}

void VZProfileController::showProfileForUser(const Ref<VZUser>& user)
{
    if (!user)
        return;
    platform::NavigationController* nav = activeNavigationController();
    if (!nav)
        return;
    auto page = getProfileControllerForUser(*user, nav);
    if (!page)
        return;
    // A framed controller takes the user along with the page, which is what makes that user the
    // page's context. A plain navigation controller gets the page alone.
    if (auto* framed = dynamic_cast<VZFramedNavigationController*>(nav))
        framed->pushViewControllerInContextOfUser(page, true, user);
    else
        nav->pushViewController(page, true);
}

void VZProfileController::showProfileForPostAuthor(const Ref<VZUser>& author,
                                                   const Ref<platform::Object>& post,
                                                   const Ref<platform::ViewController>& threadPage)
{
    if (!author)
        return;
    platform::NavigationController* nav = activeNavigationController();
    if (!nav)
        return;
    auto page = getProfileControllerForUser(*author, nav);
    if (!page)
        return;
    // Both are set before the push, so the page already knows its post when the player can first
    // press the report button. onFlag needs the two together to name the post.
    page->reportUserForumPost = post;
    page->forumThreadView = threadPage;
    if (auto* framed = dynamic_cast<VZFramedNavigationController*>(nav))
        framed->pushViewControllerInContextOfUser(page, true, author);
    else
        nav->pushViewController(page, true);
}

Ref<VZProfileController> VZProfileController::getProfileControllerForUser(const VZUser& user,
                                                                          platform::NavigationController* nav)
{
    // Players are compared by resource id, so two VZUser objects for the same player count as one.
    // Only the visible page is checked; a profile of that player deeper in the stack does not stop
    // a new one.
    if (nav)
        if (auto* shown = dynamic_cast<VZProfileController*>(nav->visibleViewController()))
            if (VZUser* context = shown->contextUser(); context && context->resourceId() == user.resourceId())
                return {};
    // The result is null here too when the screen does not load or is of another class, so callers
    // must test it whatever the reason.
    auto page = platform::ref_cast<VZProfileController>(VZControllerLoader::load("Profile", nullptr));
    // A first title from the user in hand. viewWillAppear later replaces it with the longer form,
    // such as "Ann's Profile".
    if (page)
        page->setTitle(user.name());
    return page;
}

void VZProfileController::showProfileForUserId(const std::string& userId)
{
    auto lookup = platform::make<UserLookup>();
    lookup->onSuccess = [](Ref<VZPaginatedSeries> series)
    { showProfileForPaginatedSeries(std::move(series)); };
    // A failed request ends in the same alert as a reply without a user, which
    // showProfileForPaginatedSeries checks for.
    lookup->onFailure = [] { failedToLoadUser(); };
    VZUserService::getUser(userId, VZDelegate(lookup.get(), &UserLookup::succeeded),
                           VZDelegate(lookup.get(), &UserLookup::failed));
}

void VZProfileController::showProfileForPaginatedSeries(Ref<VZPaginatedSeries> series)
{
    Ref<VZUser> user;
    // The first object is taken as the player. A null series, an empty one, or a first object of
    // another type leaves user null and leads to the alert.
    if (series && !series->objects().empty())
        user = platform::ref_cast<VZUser>(series->objects().front());
    if (user)
        showProfileForUser(user);
    else
        failedToLoadUser();
}

void VZProfileController::failedToLoadUser()
{
    vz::compete::showAlert("Failed to Load User",
                           "We encountered an error finding that user.  Please try again later.", "OK");
}

VZUser* VZProfileController::contextUser() const
{
    return vz::compete::pageContextUser(*this);
}

Ref<platform::Object> VZProfileController::getBannerResource()
{
    return Ref<platform::Object>(contextUser());
}

bool VZProfileController::bannerProfilePictureTouched()
{
    // Only the local player may choose a picture. A touch on someone else's picture opens nothing,
    // yet the method still returns true.
    VZUser* user = contextUser();
    if (user && user->isLocalUser())
        vz::compete::pushPage(*this, VZControllerLoader::load("SelectProfilePicture", nullptr));
    return true;
}

void VZProfileController::loadView()
{
    auto root = platform::make<platform::View>();
    (void)root->initWithFrame({0, 0, 320, 300});
    setView(root);
    // Makes one tappable row. The label comes in by reference because it is a member that the
    // profile reply fills with text later; the action is a member pointer, so both rows share this
    // code.
    auto rowButton =
        [&](float y, platform::Ref<platform::Label>& label, void (VZProfileController::*action)())
    {
        auto button = platform::Button::buttonWithType(platform::ButtonType::Custom);
        button->setFrame({10, y, 300, 40});
        // The rows follow the page's width, which the frame makes narrower than 320.
        button->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
        button->addTarget(
            this, [this, action](platform::Control&, platform::Event*) { (this->*action)(); },
            platform::ControlEventTouchUpInside);
        label = platform::Label::labelWithFrame({10, 10, 280, 20});
        label->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
        label->setBackgroundColor(platform::Color::clearColor());
        // On the page's grey backdrop (lighter at the top, darker below): white and bold, with a dark
        // shadow, reads on all of it.
        label->setFont(platform::Font::boldSystemFontOfSize(16));
        // A long player name makes the line shrink from 16 points down to 14 at the least, instead
        // of being cut at once.
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumFontSize(14);
        label->setTextColor(platform::Color::whiteColor());
        label->setShadowColor(platform::Color::colorWithWhite(0, 0.5f));
        label->setShadowOffset({0, 1});
        button->addSubview(label.get());
        root->addSubview(button.get());
        return button;
    };
    // Rows are 40 high at 10 and 55, so the second ends at 95 and leaves a gap of 10 above the
    // action panel at 105.
    friendsButton = rowButton(10, friendsSubtextLabel, &VZProfileController::onFriendsClicked);
    gamesButton = rowButton(55, gamesSubtextLabel, &VZProfileController::onGamesClicked);
    // A row opens its list only when the profile counts something in it: until the profile comes,
    // and while a count is 0, its row takes no taps.
    _updateListRows();

    // The three buttons share one container so that the local player's own profile can hide them
    // in a single call. Their positions count from the panel's top: the last runs from 100 to 140
    // inside its height of 150.
    actionPanelView = platform::make<platform::View>();
    (void)actionPanelView->initWithFrame({0, 105, 320, 150});
    root->addSubview(actionPanelView.get());
    auto panelButton = [&](float y, const std::string& title, void (VZProfileController::*action)())
    {
        auto button = VZDefaultButton::greenBoderedButton({20, y, 280, 40});
        button->setTitleForAllStates(title);
        button->addTarget(
            this, [this, action](platform::Control&, platform::Event*) { (this->*action)(); },
            platform::ControlEventTouchUpInside);
        actionPanelView->addSubview(button.get());
        return button;
    };
    toggleFriendButton = panelButton(0, "Add Friend", &VZProfileController::onToggleFollowing);
    instantMessageButton = panelButton(50, "Send Message", &VZProfileController::onInstantMessage);
    flagButton = panelButton(100, "Report Player", &VZProfileController::onFlag);
}

void VZProfileController::viewWillAppear(bool animated)
{
    VZViewController::viewWillAppear(animated);
    VZUser* user = contextUser();
    setTitle(user ? user->name() + "'s Profile" : std::string("Profile"));
}

void VZProfileController::viewDidAppear(bool animated)
{
    VZViewController::viewDidAppear(animated);
    // One header is enough to show that a profile has arrived, so coming back from a pushed list
    // sends no second request. After a failed download both are still null, and the next
    // appearance tries again.
    if (friendsInfo || gamesInfo)
        return;
    VZUser* user = contextUser();
    showLoadingScreen();
    VZProfileService::getProfileForUser(vz::compete::idOf(user),
                                        VZDelegate(this, &VZProfileController::_profileDownloadSucceeded),
                                        VZDelegate(this, &VZProfileController::_profileDownloadFailed));
}

void VZProfileController::_profileDownloadFailed()
{
    hideLoadingScreen();
}

void VZProfileController::_profileDownloadSucceeded(Ref<VZPaginatedSeries> sections)
{
    hideLoadingScreen();
    // Cleared first, so a section that is absent from this reply counts as 0 instead of keeping an
    // older total.
    friendsInfo = nullptr;
    gamesInfo = nullptr;
    if (sections)
        for (const auto& o : sections->objects())
            if (auto section = platform::ref_cast<VZTableSectionDescription>(o); section && section->page)
            {
                // Sections are told apart by identifier, not by position, and others are passed
                // over. Only the header is kept, since the page needs the total and not the listed
                // objects.
                if (section->identifier == "friends")
                    friendsInfo = section->page->header();
                else if (section->identifier == "games")
                    gamesInfo = section->page->header();
            }
    (void)view();
    VZUser* user = contextUser();
    const bool local = user && user->isLocalUser();
    // The local player cannot befriend, message or report themselves, so the whole panel goes.
    actionPanelView->setHidden(local);
    _updateFriendButtonState(user && user->followedByLocalUser());
    const std::string name = user ? user->name() : std::string();
    // A missing header gives 0 and with it the "not added any friends" wording. The same test in
    // _updateListRows then disables the row, so text and taps agree.
    friendsSubtextLabel->setText(friendsLine(local, name, friendsInfo ? friendsInfo->totalObjects : 0));
    gamesSubtextLabel->setText(gamesLine(local, name, gamesInfo ? gamesInfo->totalObjects : 0));
    _updateListRows();
}

// Reads the buttons directly, so the view must have been built: loadView calls it after making
// both rows, and the profile reply calls view() beforehand.
void VZProfileController::_updateListRows()
{
    friendsButton->setEnabled(friendsInfo && friendsInfo->totalObjects != 0);
    gamesButton->setEnabled(gamesInfo && gamesInfo->totalObjects != 0);
}

void VZProfileController::_updateFriendButtonState(bool followed)
{
    (void)view();
    // The same button is restyled in place, so its target from loadView stays and
    // onToggleFollowing serves both directions.
    if (followed)
    {
        VZRedBorderedButton::setupButton(toggleFriendButton.get());
        toggleFriendButton->setTitleForAllStates("Remove Friend");
    }
    else
    {
        VZGreenBorderedButton::setupButton(toggleFriendButton.get());
        toggleFriendButton->setTitleForAllStates("Add Friend");
    }
}

void VZProfileController::onToggleFollowing()
{
    VZUser* user = contextUser();
    if (!user || user->isLocalUser())
        return;
    showLoadingScreen();
    const VZDelegate ok(this, &VZProfileController::onFollowChangedState);
    const VZDelegate failed(this, &VZProfileController::onFollowFailedChangingState);
    // The user's current flag picks the request. The flag itself is not touched until
    // onFollowChangedState, so a failure needs nothing put back.
    if (user->followedByLocalUser())
        VZFriendsService::makeLocalUserStopFollowing(user->resourceId(), ok, failed);
    else
        VZFriendsService::makeLocalUserFollow(user->resourceId(), ok, failed);
}

void VZProfileController::onFollowChangedState()
{
    hideLoadingScreen();
    VZUser* user = contextUser();
    if (!user)
        return;
    // The reference keeps the user alive through the calls below and is what the two post
    // functions are given.
    Ref<VZUser> held(user);
    // The reply carries no state, so success is taken to mean that the flag flipped. The button
    // and the rest of the method then read the new value.
    user->setFollowedByLocalUser(!user->followedByLocalUser());
    _updateFriendButtonState(user->followedByLocalUser());
    if (user->followedByLocalUser())
    {
        VadoZidor::postAddFriend(held);
        // A player who follows the local player without being followed back counts as pending.
        // Adding such a player takes the count from 3 to 2, for example, and the test above 0
        // keeps it from going lower.
        if (user->followsLocalUser() && VadoZidor::pendingFriendsCount() > 0)
            VadoZidor::setPendingFriendsCount(VadoZidor::pendingFriendsCount() - 1);
    }
    else
    {
        VadoZidor::postRemoveFriend(held);
        // The reverse step: the removed player still follows the local player, so they become
        // pending again and the count goes up by one.
        if (user->followsLocalUser())
            VadoZidor::setPendingFriendsCount(VadoZidor::pendingFriendsCount() + 1);
    }
}

void VZProfileController::onFollowFailedChangingState()
{
    hideLoadingScreen();
}

void VZProfileController::onInstantMessage()
{
    VZUser* user = contextUser();
    if (!user)
        return;
    showLoadingScreen();
    VZConversationService::startConversationWithUser(
        user->resourceId(), VZDelegate(this, &VZProfileController::_conversationStarted),
        VZDelegate(this, &VZProfileController::_conversationError));
}

void VZProfileController::_conversationStarted(Ref<VZPaginatedSeries> page)
{
    hideLoadingScreen();
    // Exactly one conversation is expected. With none or several nothing opens and no alert is
    // shown, but the loading screen is already gone.
    if (!page || page->objects().size() != 1)
        return;
    auto conversation = platform::ref_cast<VZConversation>(page->objects().front());
    if (!conversation)
        return;
    // The conversation page is another area's: it is opened by name with the conversation's id and
    // the other player's id and name.
    platform::Dictionary params;
    params.set("conversationId", conversation->resourceId());
    // The other player's id and name are optional; without that user the page opens with the
    // conversation id alone.
    if (const auto& other = conversation->otherUser())
    {
        params.set("otherUserId", other->resourceId());
        params.set("otherUserName", other->name());
    }
    vz::compete::pushPage(*this,
                          VZControllerLoader::loadWithParamsDictionary("Conversation", params, nullptr));
}

void VZProfileController::_conversationError()
{
    hideLoadingScreen();
    vz::compete::showAlert("Error", "An error occurred. Please try again later.", "Ok");
}

void VZProfileController::onFlag()
{
    VZUser* user = contextUser();
    if (!user || user->isLocalUser())
        return;
    // The cast gives null when the profile was not opened from a post. Without both the post and
    // its thread page, the report names just the player and is given the root controller in place
    // of the thread page.
    auto post = platform::ref_cast<VZResource>(reportUserForumPost);
    if (post && forumThreadView)
        VZAbuseReporter::reportAbuseByUserForumPost(user->resourceId(), post->resourceId(), forumThreadView);
    else
        VZAbuseReporter::reportAbuseByUser(user->resourceId(),
                                           Ref<platform::Object>(VadoZidor::getRootController()));
}

void VZProfileController::onFriendsClicked()
{
    // Repeats the condition that enables the row, so a direct call cannot open an empty list
    // either.
    if (friendsInfo && friendsInfo->totalObjects != 0)
        vz::compete::pushPage(*this, VZControllerLoader::load("Friends", nullptr));
}

void VZProfileController::onGamesClicked()
{
    if (!gamesInfo || gamesInfo->totalObjects == 0)
        return;
    auto page = VZControllerLoader::load("PlayedGame", nullptr);
    // The title is set through this pointer, so a page that did not load has to be stopped here.
    if (!page)
        return;
    page->setTitle("Games Played");
    vz::compete::pushPage(*this, page);
}

namespace vz::compete
{

void registerProfilePage()
{
    // Registers the class by name and installs the handlers through which code in other areas can
    // open a profile without including this class.
    vz::ClassRegistry::shared().define<VZProfileController>("VZProfileController");
    vz::pages::setShowProfileHandler([](const Ref<VZUser>& user)
                                     { VZProfileController::showProfileForUser(user); });
    vz::pages::setShowPostAuthorProfileHandler(&VZProfileController::showProfileForPostAuthor);
}

} // namespace vz::compete
