/*
 * Builds the player's own tab in code and supplies the request paths and parameters of
 * server-rendered pages. The tab's buttons load pages by name and push them on the navigation
 * controller. Two of the buttons carry badges, filled once from VadoZidor's counts and then kept
 * current by notifications, and each change also refreshes the tab's badge with the sum of both.
 * The application page reads its id and placement when its path and parameters are asked for, so
 * both have to be set before that.
 */
#include "kit/pages/dashboard/VZCommunityPages.h"

#include "kit/core/VZUser.h"
#include "kit/core/VadoZidor.h"
#include "kit/core/VadoZidorNames.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/pages/common/VZProfileLink.h"
#include "kit/services/VZProfileService.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZTabBar.h"
#include "kit/ui/VZUIContext.h"
#include "platform/graphics/Font.h"

#include <cstdio>

using platform::Ref;
using platform::ViewController;

// --- the player's tab ---

VZDuDodozController::~VZDuDodozController()
{
    // Takes back both registrations made in awakeFromNib, so that no count change is delivered to
    // a destroyed page.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void VZDuDodozController::loadView()
{
    const platform::Rect b = vz::ui::dashboardBounds();
    auto v = platform::View::viewWithFrame({0, 0, b.size.width, b.size.height});
    v->setBackgroundColor(platform::Color::colorWithRed(44 / 255.0f, 48 / 255.0f, 56 / 255.0f, 1));
    v->setAutoresizesSubviews(true);
    // The action does double duty: it is what a tap runs, and it also decides below which rows get
    // a badge.
    struct Row
    {
        const char* title;
        void (VZDuDodozController::*action)();
    };
    const Row rows[] = {
        {"My Friends", &VZDuDodozController::onMyFriends},
        {"Message Center", &VZDuDodozController::onMessageCenter},
        {"My Games", &VZDuDodozController::onMyGames},
        {"Settings", &VZDuDodozController::onSettings},
        {"Help", &VZDuDodozController::onHelp},
    };
    // Leaves 10 points on each side, so a 320-point width gives 300-point buttons. Rows start 56
    // apart, 48 of button and 8 of gap: y is 12, 68, 124, 180 and 236.
    const float w = b.size.width - 20;
    float y = 12;
    for (const Row& row : rows)
    {
        auto button = platform::Button::buttonWithType(platform::ButtonType::Custom);
        button->setFrame({10, y, w, 48});
        button->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
        button->setTitleForAllStates(row.title);
        button->setAccessibilityLabel(row.title);
        button->setFont(platform::Font::boldSystemFontOfSize(17));
        button->setTitleColor(platform::Color::whiteColor(), platform::ControlStateNormal);
        // A background that can't be loaded is skipped, and the button still works with its title
        // alone.
        if (auto bg = VZImageLoader::loadImage("VZButtonBevel.png"))
            button->setBackgroundImage(bg->stretchableImageWithLeftCapWidth(0, 1),
                                       platform::ControlStateNormal);
        if (auto hit = VZImageLoader::loadImage("VZButtonBevelHit.png"))
            button->setBackgroundImage(hit->stretchableImageWithLeftCapWidth(0, 1),
                                       platform::ControlStateHighlighted);
        // Copied out so that the lambda holds the member pointer by value; the table of rows is
        // gone once loadView returns, long before a tap.
        const auto action = row.action;
        button->addTarget(
            this, [this, action](platform::Control&, platform::Event*) { (this->*action)(); },
            platform::ControlEventTouchUpInside);
        v->addSubview(button.get());
        // Stays null for rows without a count, which then skip the block below.
        Ref<VZBadgeView> badge;
        if (row.action == &VZDuDodozController::onMyFriends)
            badge = m_friendsBadge = VZBadgeView::redBadge();
        else if (row.action == &VZDuDodozController::onMessageCenter)
            badge = m_inboxBadge = VZBadgeView::redBadge();
        if (badge)
        {
            badge->setFrame(
                {w - 30, 10, VZBadgeView::minimumSize().width, VZBadgeView::minimumSize().height});
            // Lets a touch on the badge reach the button beneath it.
            badge->setUserInteractionEnabled(false);
            button->addSubview(badge.get());
        }
        y += 56;
    }
    setView(v);
    // Called by hand because the view is built here in code. It comes last because the badges must
    // exist before their counts are filled in.
    awakeFromNib();
}

void VZDuDodozController::awakeFromNib()
{
    // A repeated call would add the observers again and report another profile view.
    if (m_awake)
        return;
    m_awake = true;
    // The notifications only tell of later changes, so the starting values are read directly.
    if (m_friendsBadge)
        m_friendsBadge->setValue(int(VadoZidor::pendingFriendsCount()));
    if (m_inboxBadge)
        m_inboxBadge->setValue(int(VadoZidor::unreadInboxTotal()));
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, &VZDuDodozController::_pendingFriendsChanged,
                       VZNSNotificationPendingFriendCountChanged);
    center.addObserver(this, &VZDuDodozController::_inboxCountChanged,
                       VZNSNotificationUnreadInboxCountChanged);
    // The profile view is reported only for a local user that has an id; the call's result is not
    // used.
    Ref<VZUser> local = VadoZidor::localUser();
    if (local && !local->resourceId().empty())
        (void)VZProfileService::viewedOwnProfilePage();
}

void VZDuDodozController::_pendingFriendsChanged(const platform::Notification& n)
{
    // A notification without the count is taken as zero, which clears an older value from the
    // badge.
    const platform::Value* v = n.userInfo.find(VZNSNotificationInfoPendingFriendCount);
    if (m_friendsBadge)
        m_friendsBadge->setValue(v ? v->intValue() : 0);
    updateTabBadge();
}

void VZDuDodozController::_inboxCountChanged(const platform::Notification& n)
{
    const platform::Value* v = n.userInfo.find(VZNSNotificationInfoUnreadInboxCount);
    if (m_inboxBadge)
        m_inboxBadge->setValue(v ? v->intValue() : 0);
    updateTabBadge();
}

void VZDuDodozController::updateTabBadge()
{
    // A badge that doesn't exist counts as zero. With 3 pending friends and 2 unread messages the
    // tab gets "5"; with none it gets the text "0", not an empty string.
    const int sum =
        (m_friendsBadge ? m_friendsBadge->value() : 0) + (m_inboxBadge ? m_inboxBadge->value() : 0);
    setTabBadgeValue(*this, std::to_string(sum));
}

Ref<platform::Object> VZDuDodozController::getBannerResource()
{
    return Ref<platform::Object>(VadoZidor::localUser().get());
}

void VZDuDodozController::onBannerClicked()
{
    vz::pages::showProfileForUser(VadoZidor::localUser());
}

Ref<ViewController> VZDuDodozController::push(const std::string& name)
{
    // Returns the page even when there is no navigation controller to push it on, and null when
    // the name can't be loaded.
    Ref<ViewController> page = VZDashboard::loadPage(name);
    if (page)
        if (platform::NavigationController* nav = navigationController())
            nav->pushViewController(page, true);
    return page;
}

void VZDuDodozController::onMyGames()
{
    // Doesn't go through push(), because the title is set before the page goes on the stack.
    Ref<ViewController> page = VZDashboard::loadPage("PlayedGame");
    if (!page)
        return;
    page->navigationItem()->setTitle("Dedir Games");
    if (platform::NavigationController* nav = navigationController())
        nav->pushViewController(page, true);
}

// --- web pages ---

Ref<VZApplicationDescriptionController>
VZApplicationDescriptionController::applicationDescriptionForId(const std::string& id,
                                                                const std::optional<std::string>& placement)
{
    // The cast gives null when the loader returns nothing or a page of another class, so callers
    // must check the result.
    auto page = platform::ref_cast<VZApplicationDescriptionController>(
        VZControllerLoader::load("ApplicationDescription", nullptr));
    if (!page)
        return nullptr;
    page->resourceId = id;
    page->appBannerPlacement = placement;
    return page;
}

void VZApplicationDescriptionController::customLoader(const platform::Dictionary& params)
{
    // A key that is absent leaves its field as it was. The placement is taken only from a string
    // value, while the id goes through stringValue().
    if (const platform::Value* v = params.find("applicationId"))
        resourceId = v->stringValue();
    if (const platform::Value* v = params.find("appBannerPlacement"); v && v->isString())
        appBannerPlacement = v->string();
}

std::string VZApplicationDescriptionController::getAction()
{
    // An id of "42" gives "client_applications/42/application_descriptions.iphone".
    return "client_applications/" + resourceId + "/application_descriptions.iphone";
}

std::optional<OAuthURLRequestParameter::List> VZApplicationDescriptionController::getParameters()
{
    // Without a placement there is no parameter list at all, rather than one holding an empty
    // value.
    if (!appBannerPlacement)
        return std::nullopt;
    return OAuthURLRequestParameter::List{
        OAuthURLRequestParameter::parameterWithName("app_banner_placement", *appBannerPlacement)};
}

std::optional<OAuthURLRequestParameter::List> VZFeaturedGamesController::getParameters()
{
    // The parameter is sent even when the game has no id, with an empty value.
    return OAuthURLRequestParameter::List{OAuthURLRequestParameter::parameterWithName(
        "client_application_id", VadoZidor::clientApplicationId().value_or(std::string()))};
}
