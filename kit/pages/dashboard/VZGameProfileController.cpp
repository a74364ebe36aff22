/*
 * Shows a game's page as a panel of feature buttons and opens the feature pages with the game's
 * data handed over. The profile info is requested when the page appears without it; success,
 * failure and a change of online status all end in _refreshView, which rebuilds the panel from
 * m_gameProfileInfo. That field may be null, and the page then offers just the features that do
 * not depend on it. There are two sets of buttons, a grid and a single column of long ones, and
 * m_usingLongButtons tells which is in use. m_wasOfflineLastRefresh carries the state of the last
 * refresh over to viewDidAppear, which uses it to decide on a switch of dashboard.
 */
#include "kit/pages/dashboard/VZGameProfileController.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VZUser.h"
#include "kit/core/VadoZidor.h"
#include "kit/core/VadoZidorNames.h"
#include "kit/kernel/VZClass.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/services/VZAchievementService.h"
#include "kit/services/VZAnnouncementService.h"
#include "kit/services/VZClientApplicationService.h"
#include "kit/services/VZLeaderboardService.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "kit/ui/VZUIContext.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Font.h"
#include "platform/ui/AlertView.h"

#include <cstdio>

using platform::Ref;
using platform::Size;
using platform::ViewController;

namespace
{
// One flag for the whole process, shared by all pages of this class. It is returned by reference
// so that callers can set and clear it, and it starts as false at each launch.
bool& forumWarningFlag()
{
    static bool shown = false;
    return shown;
}

// Gives null when the image cannot be loaded, so the result may be null where it is used as a
// button background.
Ref<platform::PlatformImage> stretched(const std::string& name, int left, int top)
{
    auto image = VZImageLoader::loadImage(name);
    return image ? image->stretchableImageWithLeftCapWidth(left, top) : Ref<platform::PlatformImage>();
}

// The 10 by 10 frame is a placeholder; _refreshView gives a button its real size when it places
// it. B is either the plain button or the one with a badge.
template <class B> Ref<B> makeButton(const std::string& title)
{
    auto b = platform::make<B>();
    (void)b->initWithFrame({0, 0, 10, 10});
    b->setTitleForAllStates(title);
    b->setTitleColor(platform::Color::whiteColor(), platform::ControlStateNormal);
    b->setTitleColor(platform::Color::colorWithWhite(0.6f, 1), platform::ControlStateDisabled);
    b->setFont(platform::Font::boldSystemFontOfSize(16));
    b->setAccessibilityLabel(title);
    return b;
}

Ref<VZBadgeButton> makeBadgeButton(const std::string& title)
{
    auto b = makeButton<VZBadgeButton>(title);
    auto badge = VZBadgeView::redBadge();
    // If no badge view can be had, the button is still made, only without one.
    if (badge)
    {
        badge->setFrame({0, 0, VZBadgeView::minimumSize().width, VZBadgeView::minimumSize().height});
        b->addSubview(badge.get());
        b->setBadgeView(badge);
    }
    // A button loaded from a nib gets this call from the loader; one built in code has to be given
    // it by hand. It comes after the badge is attached, so the badge is already there when it
    // runs.
    b->awakeFromNib();
    b->setBadgeNumber(0);
    return b;
}

// A notification without the key counts as zero.
unsigned notificationCount(const platform::Notification& n, std::string_view key)
{
    const platform::Value* v = n.userInfo.find(key);
    return v ? static_cast<unsigned>(v->integerValue()) : 0;
}
} // namespace

// The badge observers and the delayed dashboard switch are registered under this pointer. Both
// have to be withdrawn here, or they would call into a destroyed page.
VZGameProfileController::~VZGameProfileController()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    platform::cancelPreviousPerformRequests(this);
}

// --- opening ---

Ref<VZGameProfileController>
VZGameProfileController::showGameProfileWithClientApplicationId(const std::optional<std::string>& gameId,
                                                                VZUser* compareToUser)
{
    const bool large = vz::ui::isLargeScreen();
    Ref<ViewController> loaded =
        VZControllerLoader::load(large ? "GameProfileWithNavBar" : "GameProfile", nullptr);
    // A load that fails, or that yields another class, ends here with null before anything is
    // pushed.
    auto page = platform::ref_cast<VZGameProfileController>(loaded);
    if (!page)
        return nullptr;
    // The id has to be in place before the push, because viewDidAppear starts the download with
    // it. An empty optional is passed on as it is.
    page->setClientApplicationId(gameId);
    if (large && page->buttonPanel())
        page->buttonPanel()->setWithNavBar(true);
    platform::NavigationController* nav = VZDashboard::getActiveNavigationController();
    // With no active navigation controller the page is handed back unpushed, and showing it is up
    // to the caller.
    if (!nav)
        return page;
    auto* framed = dynamic_cast<VZFramedNavigationController*>(nav);
    // A comparison needs another user and a framed navigation controller. If either is lacking,
    // for instance when the user given is the local one, the page is pushed plainly and the
    // comparison is dropped.
    if (compareToUser && !compareToUser->isLocalUser() && framed)
        framed->pushViewControllerInContextOfLocalUserComparedTo(page, true, Ref<VZUser>(compareToUser));
    else
        nav->pushViewController(page, true);
    return page;
}

Ref<VZGameProfileController> VZGameProfileController::showGameProfileWithLocalApplication()
{
    return showGameProfileWithClientApplicationId(VadoZidor::clientApplicationId());
}

void VZGameProfileController::setPushControllerData(ViewController& page, VZGameProfilePageInfo* info)
{
    // The feature pages belong to other areas and are reached by name: each takes the game's data
    // as a parameter dictionary (a page that loads itself from one) or through the key setters its
    // class registers; a page that answers none gets nothing.
    if (!info)
        return;
    // The game's id goes out under both applicationId and clientApplicationId, so a page finds it
    // under whichever of the two keys it knows.
    const std::pair<const char*, platform::Value> values[] = {
        {"applicationName", info->name},
        {"applicationId", info->resourceId()},
        {"applicationIconUrl", info->iconUrl},
        {"doesUserHaveApplication", info->ownedByLocalPlayer},
        {"clientApplicationId", info->resourceId()},
        {"listType", 0},
    };
    // A page with its own loader gets the whole dictionary at once, and the registered setters are
    // then not tried.
    if (auto* loader = dynamic_cast<VZCustomLoader*>(&page))
    {
        platform::Dictionary params;
        for (const auto& [key, value] : values)
            params.set(key, value);
        loader->customLoader(params);
        return;
    }
    const VZClass* cls = vz::ClassRegistry::shared().classOf(page);
    if (!cls)
        return;
    // Keys for which the class has no setter are skipped, so a page may register just the ones it
    // needs.
    for (const auto& [key, value] : values)
        if (const VZClass::PropertySetter* setter = cls->setterFor(key))
            (*setter)(page, value);
}

// --- the page ---

void VZGameProfileController::loadView()
{
    auto v = platform::View::viewWithFrame(vz::ui::dashboardBounds());
    v->setBackgroundColor(platform::Color::colorWithRed(44 / 255.0f, 48 / 255.0f, 56 / 255.0f, 1));
    v->setAutoresizesSubviews(true);
    // The panel is made before setView, since viewDidLoad and _refreshView use m_buttonPanel
    // without a null test.
    m_buttonPanel =
        VZButtonPanel::panelWithFrame(v->bounds(), 6, _buttonSizeForMaxButtons(6), {0, 0}, nullptr);
    m_buttonPanel->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                       platform::AutoresizingFlexibleHeight);
    v->addSubview(m_buttonPanel.get());
    setView(v);
}

// Creates just the buttons that are still null, so it can be called any number of times: existing
// buttons keep their targets and badge numbers. Page loading, refreshing and both badge handlers
// call it, because any of them may be the first to need the buttons.
void VZGameProfileController::makeMissingButtons()
{
    // Ties a button's touch-up to a member function. The lambda holds a plain this, so the button
    // must not fire after the page is gone.
    auto wire = [this](platform::Button* b, void (VZGameProfileController::*action)())
    {
        b->addTarget(
            this, [this, action](platform::Control&, platform::Event*) { (this->*action)(); },
            platform::ControlEventTouchUpInside);
    };
    if (!leaderboardsButton)
        wire((leaderboardsButton = makeButton<platform::Button>("Leaderboards")).get(),
             &VZGameProfileController::pressedLeaderboards);
    if (!achievementsButton)
        wire((achievementsButton = makeButton<platform::Button>("Achievements")).get(),
             &VZGameProfileController::pressedAchievements);
    if (!challengesButton)
        wire((challengesButton = makeBadgeButton("Challenges")).get(),
             &VZGameProfileController::pressedChallenges);
    if (!discussionsButton)
        wire((discussionsButton = makeButton<platform::Button>("Forums")).get(),
             &VZGameProfileController::pressedDiscussions);
    if (!fanClubButton)
        wire((fanClubButton = makeBadgeButton("Fan Club")).get(), &VZGameProfileController::pressedFanClub);
    if (!whosPlayingButton)
        wire((whosPlayingButton = makeButton<platform::Button>("Who's Playing")).get(),
             &VZGameProfileController::pressedWhosPlaying);
    // The long buttons carry the same titles and actions as their grid counterparts; they are
    // separate objects because size, background and badge are set for each layout.
    if (!discussionsLongButton)
        wire((discussionsLongButton = makeButton<platform::Button>("Forums")).get(),
             &VZGameProfileController::pressedDiscussions);
    if (!fanClubLongButton)
        wire((fanClubLongButton = makeBadgeButton("Fan Club")).get(),
             &VZGameProfileController::pressedFanClub);
    if (!whosPlayingLongButton)
        wire((whosPlayingLongButton = makeButton<platform::Button>("Who's Playing")).get(),
             &VZGameProfileController::pressedWhosPlaying);
}

void VZGameProfileController::viewDidLoad()
{
    VZViewController::viewDidLoad();
    makeMissingButtons();
    m_buttonPanel->configureMaxButtonCount(6, _buttonSizeForMaxButtons(6), {0, 0}, nullptr);
}

// More than three buttons means the grid, otherwise the single column. On a small screen the
// widths agree: two grid columns of 154 make the long button's 308 in portrait, three of 156 make
// 468 in landscape.
Size VZGameProfileController::_buttonSizeForMaxButtons(int maxButtons)
{
    const bool large = vz::ui::isLargeScreen();
    const bool landscape = vz::ui::isInLandscapeMode();
    if (maxButtons > 3)
        return large ? Size{210, 149} : (landscape ? Size{156, 97} : Size{154, 118});
    return large ? Size{628, 99} : (landscape ? Size{468, 65} : Size{308, 65});
}

// Fan club and who's playing are on for each game. Leaderboards, achievements and challenges need
// the downloaded info, while forums depend on the application's setting and not on the game.
// Without info at most three flags are set, which leads _refreshView to the long buttons.
unsigned VZGameProfileController::featureFlags() const
{
    unsigned flags = FanClub | WhosPlaying;
    if (m_gameProfileInfo)
    {
        if (m_gameProfileInfo->hasLeaderboards)
            flags |= Leaderboards;
        if (m_gameProfileInfo->hasAchievements)
            flags |= Achievements;
        if (m_gameProfileInfo->hasChallenges)
            flags |= Challenges;
    }
    if (VadoZidor::allowUserGeneratedContent())
        flags |= Forums;
    return flags;
}

// Compares ids, not pointers, since the two infos may be separate objects for the same game. If
// either is unknown the answer is false. _refreshView uses it to put the local game's counts on
// the badges of that game's page only.
bool VZGameProfileController::isOwnGame() const
{
    Ref<VZGameProfilePageInfo> local = VadoZidor::localGameProfileInfo();
    return m_gameProfileInfo && local && m_gameProfileInfo->resourceId() == local->resourceId();
}

// Rebuilds the panel from nothing each time. Calling view() first forces the view to load, so
// m_buttonPanel exists even when a reply or a status change arrives before the page was ever
// shown.
void VZGameProfileController::_refreshView()
{
    (void)view();
    makeMissingButtons();
    // The old value is saved before the reset, so that the offline part below can tell a page just
    // gone offline from one that already was. The online path returns with the flag left false.
    const bool alreadyOffline = m_wasOfflineLastRefresh;
    m_wasOfflineLastRefresh = false;
    // Both sets are hidden, whichever layout comes next, so that buttons of the set not used, or
    // of features now off, do not linger.
    for (platform::Button* b :
         {leaderboardsButton.get(), achievementsButton.get(), discussionsButton.get(),
          whosPlayingButton.get(), static_cast<platform::Button*>(challengesButton.get()),
          static_cast<platform::Button*>(fanClubButton.get()), discussionsLongButton.get(),
          whosPlayingLongButton.get(), static_cast<platform::Button*>(fanClubLongButton.get())})
        b->setHidden(true);
    m_buttonPanel->removeAllButtons();
    m_buttonPanel->setHeaderView(nullptr);
    const unsigned flags = featureFlags();
    const bool own = isOwnGame();
    const bool hasLongButtons = discussionsLongButton && fanClubLongButton && whosPlayingLongButton;
    // With no leaderboards, achievements or challenges, what remains is forums, fan club and who's
    // playing: at most three buttons, which fit the three slots of the single column. A page
    // without profile info ends up here too.
    if (hasLongButtons && !(flags & (Leaderboards | Achievements | Challenges)))
    {
        m_usingLongButtons = true;
        m_buttonPanel->configureMaxButtonCount(3, _buttonSizeForMaxButtons(3), {0, 0}, nullptr);
        m_buttonPanel->setFixedNumColumns(1);
        m_buttonPanel->setCenteredVertically(false);
        int position = 0;
        auto place = [&](platform::Button* b, unsigned flag)
        {
            // The position advances only for buttons that are shown, so no gaps arise: without
            // forums, the fan club takes slot 0 and who's playing slot 1.
            if (!(flags & flag))
                return;
            // Each button takes the size of the layout's slots.
            b->setFrame({b->frame().origin, _buttonSizeForMaxButtons(3)});
            b->setBackgroundImage(stretched("VZButtonBevel.png", 0, 1), platform::ControlStateNormal);
            b->setBackgroundImage(stretched("VZButtonBevelHit.png", 0, 1), platform::ControlStateHighlighted);
            m_buttonPanel->setButton(Ref<platform::View>(b), position++);
        };
        place(discussionsLongButton.get(), Forums);
        if (own)
            fanClubLongButton->setBadgeNumber(int(VZAnnouncementService::unreadAnnouncements()));
        place(fanClubLongButton.get(), FanClub);
        place(whosPlayingLongButton.get(), WhosPlaying);
    }
    else
    {
        m_usingLongButtons = false;
        const bool landscape = vz::ui::isInLandscapeMode();
        // The column count also decides which background a button gets below, so the two have to
        // change together.
        const int columns = landscape ? 3 : 2;
        m_buttonPanel->configureMaxButtonCount(6, _buttonSizeForMaxButtons(6), {0, 0}, nullptr);
        m_buttonPanel->setFixedNumColumns(columns);
        m_buttonPanel->setCenteredVertically(true);
        int position = 0;
        auto place = [&](platform::Button* b, unsigned flag)
        {
            if (!(flags & flag))
                return;
            // The background depends on the slot's row. In portrait with two columns, slot 2 is
            // row 1 and takes "Middle", and slot 4 is row 2 and takes "Bottom". In landscape with
            // three columns, slot 4 is row 1 and takes "Bottom", since six slots fill just two
            // rows.
            const int row = position / columns;
            const char* word = row == 0 ? "Top" : (row == 1 && !landscape ? "Middle" : "Bottom");
            const std::string stem = std::string("VZGameProfileButton") + word;
            b->setFrame({b->frame().origin, _buttonSizeForMaxButtons(6)});
            b->setBackgroundImage(stretched(stem + ".png", 1, 1), platform::ControlStateNormal);
            b->setBackgroundImage(stretched(stem + "Hit.png", 1, 1), platform::ControlStateHighlighted);
            m_buttonPanel->setButton(Ref<platform::View>(b), position++);
        };
        place(leaderboardsButton.get(), Leaderboards);
        place(achievementsButton.get(), Achievements);
        // The count belongs to the running application, so it is shown only on that application's
        // own page.
        if (own)
            challengesButton->setBadgeNumber(int(VadoZidor::unviewedChallengesCount()));
        place(challengesButton.get(), Challenges);
        place(discussionsButton.get(), Forums);
        if (own)
            fanClubButton->setBadgeNumber(int(VZAnnouncementService::unreadAnnouncements()));
        place(fanClubButton.get(), FanClub);
        place(whosPlayingButton.get(), WhosPlaying);
    }
    // Everything below deals with being offline; online, the panel is finished at this point.
    if (VZDashboard::isOnline())
        return;
    for (platform::View* b : {static_cast<platform::View*>(challengesButton.get()),
                              static_cast<platform::View*>(discussionsButton.get()),
                              static_cast<platform::View*>(whosPlayingButton.get()),
                              static_cast<platform::View*>(fanClubButton.get())})
        m_buttonPanel->disableButton(b, nullptr);
    if (m_usingLongButtons)
        // The long buttons stand for the same server features as the grid's: greyed out as well.
        for (platform::View* b : {static_cast<platform::View*>(discussionsLongButton.get()),
                                  static_cast<platform::View*>(fanClubLongButton.get()),
                                  static_cast<platform::View*>(whosPlayingLongButton.get())})
            m_buttonPanel->disableButton(b, nullptr);
    // Unlike the features above, these two stay enabled offline as long as their services report
    // something to show.
    const bool noAchievements = !VZAchievementService::hasAchievements();
    const bool noLeaderboards = !VZLeaderboardService::hasLeaderboards();
    if (noAchievements)
        m_buttonPanel->disableButton(achievementsButton.get(), nullptr);
    if (noLeaderboards)
        m_buttonPanel->disableButton(leaderboardsButton.get(), nullptr);
    // Set after alreadyOffline was taken and read again by viewDidAppear, which compares it with
    // the current state.
    m_wasOfflineLastRefresh = true;
    // Said once as the page goes offline, not again at each refresh while it stays so, and only by
    // a page on screen (one let go may still be refreshed by a late reply).
    if (noAchievements && noLeaderboards && !alreadyOffline && isViewLoaded() && view()->window())
    {
        const std::string name = m_gameProfileInfo ? m_gameProfileInfo->shortName : std::string();
        auto alert = platform::AlertView::alertWithTitle(
            "No offline support", "No offline functionality has been enabled for " + name, nullptr, "OK", {});
        alert->show();
    }
}

void VZGameProfileController::_downloadGameProfileInfo()
{
    const auto own = VadoZidor::clientApplicationId();
    // The loading screen is shown only for another game. With no id, an empty one or the running
    // application's own, the request goes out with the page left usable. Both reply handlers hide
    // the screen whether or not it was shown.
    if (m_clientApplicationId && !m_clientApplicationId->empty() && m_clientApplicationId != own)
        showLoadingScreen();
    (void)VZClientApplicationService::getGameProfilePageInfo(
        m_clientApplicationId, VZDelegate(this, &VZGameProfileController::_downloadedGameProfile),
        VZDelegate(this, &VZGameProfileController::_failedDownloadingGameProfile));
}

void VZGameProfileController::_downloadedGameProfile(Ref<VZPaginatedSeries> page)
{
    hideLoadingScreen();
    // Cleared first, so that an empty reply or an object of another type leaves null and the page
    // falls back, instead of keeping the previous info.
    m_gameProfileInfo = nullptr;
    if (page && !page->objects().empty())
        m_gameProfileInfo = platform::ref_cast<VZGameProfilePageInfo>(page->objects().front());
    // The framed controller is told even when the info is null, so its game context follows the
    // page.
    if (auto* framed = dynamic_cast<VZFramedNavigationController*>(navigationController()))
        framed->changeGameContext(m_gameProfileInfo);
    // A game without a short name leaves the present title in place.
    if (m_gameProfileInfo && !m_gameProfileInfo->shortName.empty())
        setTitle(m_gameProfileInfo->shortName);
    _refreshView();
}

// The info is dropped and the panel redrawn with the features that do not need it. As the field is
// null again, the next viewDidAppear repeats the request.
void VZGameProfileController::_failedDownloadingGameProfile()
{
    hideLoadingScreen();
    m_gameProfileInfo = nullptr;
    _refreshView();
}

void VZGameProfileController::viewDidAppear(bool animated)
{
    // Asked for on each appearance until there is info; coming back from a feature page with the
    // info in hand costs no request.
    if (!m_gameProfileInfo)
        _downloadGameProfileInfo();
    const bool online = VZDashboard::isOnline();
    // Equality here means a mismatch, as one flag says online and the other offline. Online now
    // but offline at the last refresh: true == true, switch to the online dashboard. Offline now
    // but online then: false == false, switch to the offline one. The zero delay puts the switch
    // off to a later pass of the run loop, so the dashboard is not replaced while this page is
    // still appearing. The state is captured by value, so the direction is the one decided here.
    if (online == m_wasOfflineLastRefresh)
        platform::performAfterDelay(
            this, "switchDashboard",
            [online]
            {
                if (online)
                    VZDashboard::switchToOnlineDashboard();
                else
                    VZDashboard::switchToOfflineDashboard();
            },
            0);
    VZViewController::viewDidAppear(animated);
}

// The argument is ignored: _refreshView asks VZDashboard::isOnline() itself.
void VZGameProfileController::setOnlineStatus(bool)
{
    if (auto* framed = dynamic_cast<VZFramedNavigationController*>(navigationController()))
        framed->changeGameContext(m_gameProfileInfo);
    if (m_gameProfileInfo && !m_gameProfileInfo->shortName.empty())
        setTitle(m_gameProfileInfo->shortName);
    _refreshView();
}

void VZGameProfileController::setOwningTabBarItem(VZTabBarItem* item)
{
    VZViewController::setOwningTabBarItem(item);
    // The application's own name serves as the title until a profile with a short name arrives and
    // replaces it.
    if (auto name = VadoZidor::applicationShortDisplayName())
        setTitle(*name);
    // The item may be set more than once, but the observers are added only the first time;
    // otherwise each notification would be handled repeatedly.
    if (m_observingBadges)
        return;
    m_observingBadges = true;
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, &VZGameProfileController::unviewedChallengesChanged,
                       VZNSNotificationUnviewedChallengeCountChanged);
    center.addObserver(this, &VZGameProfileController::unreadAnnouncementsChanged,
                       VZNSNotificationUnreadAnnouncementCountChanged);
}

void VZGameProfileController::unviewedChallengesChanged(const platform::Notification& n)
{
    // For a game without challenges, or before its info is known, the notification changes neither
    // the button nor the tab.
    if (!m_gameProfileInfo || !m_gameProfileInfo->hasChallenges)
        return;
    // A notification can arrive before the view is loaded, so the buttons are made here if need
    // be; the badge numbers below are read without null tests.
    makeMissingButtons();
    const unsigned count = notificationCount(n, VZNSNotificationInfoUnviewedChallengeCount);
    challengesButton->setBadgeNumber(int(count));
    char text[32];
    // The tab shows the sum of both counts: 3 challenges with a fan club badge of 2 give "5". The
    // other count is taken from the button's badge, since the notification brings only its own.
    std::snprintf(text, sizeof text, "%u", count + unsigned(fanClubButton->badgeNumber()));
    setTabBadgeValue(*this, text);
}

void VZGameProfileController::unreadAnnouncementsChanged(const platform::Notification& n)
{
    makeMissingButtons();
    // The count goes to the fan club button of the layout in use; makeMissingButtons has ensured
    // that both exist.
    const unsigned count = notificationCount(n, VZNSNotificationInfoUnreadAnnouncementCount);
    (m_usingLongButtons ? fanClubLongButton : fanClubButton)->setBadgeNumber(int(count));
    char text[32];
    // The same sum from the other side: 4 unread announcements with a challenges badge of 1 give
    // "5".
    std::snprintf(text, sizeof text, "%u", count + unsigned(challengesButton->badgeNumber()));
    setTabBadgeValue(*this, text);
}

// --- actions ---

Ref<ViewController> VZGameProfileController::pushControllerByName(const std::string& name)
{
    // A name that cannot be loaded gives null, which pushController ignores and the caller gets
    // back.
    Ref<ViewController> page = VZDashboard::loadPage(name);
    pushController(page);
    return page;
}

void VZGameProfileController::pushController(const Ref<ViewController>& page)
{
    if (!page)
        return;
    // The data is handed over before the push, so the page already has it when it comes on screen.
    // Without profile info the page is still pushed, just without data.
    setPushControllerData(*page, m_gameProfileInfo.get());
    if (platform::NavigationController* nav = navigationController())
        nav->pushViewController(page, true);
}

void VZGameProfileController::pressedAchievements()
{
    (void)pushControllerByName("AchievementList");
}

void VZGameProfileController::pressedDiscussions()
{
    // The warning is shown at the first press of either forums button in the process, whatever
    // game the page is for. The forum page is pushed right away and does not wait for the alert to
    // be dismissed.
    if (!forumWarningFlag())
    {
        forumWarningFlag() = true;
        auto alert = platform::AlertView::alertWithTitle(
            "",
            "We will never ask for your password or contact information in forums or chat. Posting of "
            "profanity, hateful, or threatening material may result in account suspension or removal.",
            nullptr, "Ok", {});
        alert->show();
    }
    (void)pushControllerByName("ForumTopicList");
}

bool VZGameProfileController::forumWarningShown()
{
    return forumWarningFlag();
}

// After this the next press of a forums button shows the warning again.
void VZGameProfileController::resetForumWarning()
{
    forumWarningFlag() = false;
}

void VZGameProfileController::pressedEnableVadoZidor()
{
    showLoadingScreen();
    // The delegates are registered before the approval dialog is presented, so that they are in
    // place whatever the user answers and however soon the bootstrap ends.
    VadoZidor::addBootstrapDelegates(VZDelegate(this, &VZGameProfileController::_switchToOnlineMode),
                                     VZDelegate(this, &VZGameProfileController::_stayInOfflineMode));
    VZDashboard::presentUserDedirApprovalModal(
        VZDelegate(this, &VZGameProfileController::_approvedNothing),
        VZDelegate(this, &VZGameProfileController::_deniedHideLoading));
}

// The loading screen put up by pressedEnableVadoZidor is not hidden here; the handlers of the
// download started below do that, on success and on failure alike.
void VZGameProfileController::_switchToOnlineMode()
{
    VZDashboard::switchToOnlineDashboard();
    _downloadGameProfileInfo();
}

// Takes the loading screen away itself, as no download follows, and redraws the panel for the
// current state.
void VZGameProfileController::_stayInOfflineMode()
{
    hideLoadingScreen();
    _refreshView();
}

// True while the page stands alone: with no navigation controller, or with at most one page on its
// stack. Once a second page is there the answer is false.
bool VZGameProfileController::isBannerAvailableNow()
{
    platform::NavigationController* nav = navigationController();
    return !nav || nav->viewControllers().size() < 2;
}
