/*
 * Feeds a table of games from one of three sources picked by m_scope, and turns a tap on a row
 * into the page it leads to. Each load asks doIndexActionWithPage for a page of results,
 * onBeforeResourcesProcessed takes the banner section out of the reply, and the resource map
 * chooses the cell class for what remains. The tab handlers, the shake and the Shuffle button
 * change state first and then call reloadDataFromServer, because the request reads that state when
 * it is built. While a shuffle page is on screen it borrows the shared accelerometer, saving the
 * previous delegate and interval on appearing and restoring them on disappearing. The game row
 * builds its views once and is refilled for each game it shows.
 */
#include "kit/pages/dashboard/VZPlayedGameController.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VZTableSectionDescription.h"
#include "kit/core/VZUser.h"
#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/pages/dashboard/VZCommunityPages.h"
#include "kit/pages/dashboard/VZFeaturedGameCell.h"
#include "kit/pages/dashboard/VZGameProfileController.h"
#include "kit/services/VZClientApplicationService.h"
#include "kit/services/VZGameDiscoveryService.h"
#include "kit/services/VZProfileService.h"
#include "kit/ui/VZCommonTableCells.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "kit/ui/VZSegmentedView.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Font.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/TableView.h"

#include <algorithm>
#include <cstdio>

using platform::Ref;
using platform::ViewController;

// --- shake ---

namespace
{
// Index 0 holds the newest value, so pushing d into {a, b, c} gives {d, a, b}. N must be at least
// 1.
template <std::size_t N> void push(std::array<float, N>& window, float value)
{
    // The source and target ranges overlap by all but one element. Copying from the back keeps
    // each value until it has been moved; a forward copy would spread window[0] over the whole
    // array.
    std::move_backward(window.begin(), window.end() - 1, window.end());
    window[0] = value;
}

template <std::size_t N> bool shaken(const std::array<float, N>& window)
{
    // Starting both at 0 is enough because the thresholds lie on either side of it. A window of
    // only positive values leaves smallest at 0, which fails the second test.
    float largest = 0, smallest = 0;
    for (float v : window)
    {
        largest = std::max(largest, v);
        smallest = std::min(smallest, v);
    }
    return largest > 1.0f && smallest < -1.0f;
}
} // namespace

bool VZShakeDetector::addReading(float x, float y, float z)
{
    // All three windows are pushed before any is tested. Pushing inside the || chain would skip
    // the later axes once one matched, and the windows would no longer cover the same readings.
    push(m_x, x);
    push(m_y, y);
    push(m_z, z);
    return shaken(m_x) || shaken(m_y) || shaken(m_z);
}

// Zero passes neither threshold, so after this a shake needs fresh readings in both directions.
// Without it, one pair of peaks would keep reporting a shake until either had left the window.
void VZShakeDetector::clear()
{
    m_x.fill(0);
    m_y.fill(0);
    m_z.fill(0);
}

// --- the page ---

VZPlayedGameController::~VZPlayedGameController()
{
    // The delayed enableShakeAgain call captures this page by bare pointer, so a pending one has
    // to be dropped before the page is gone.
    platform::cancelPreviousPerformRequests(this);
    platform::Accelerometer* acc = platform::Accelerometer::sharedAccelerometer();
    // Covers a page destroyed while it still holds the accelerometer, since viewDidDisappear
    // clears the flag. The delegate is put back only if it is still this page, so that a later
    // owner is not displaced.
    if (m_ownsAccelerometer && acc->delegate() == this)
        acc->setDelegate(m_defaultDelegate);
}

void VZPlayedGameController::setTargetDiscoveryPageName(const std::string& name)
{
    m_targetDiscoveryPageName = name;
    m_scope = 2;
}

void VZPlayedGameController::customLoader(const platform::Dictionary& params)
{
    // The name is applied first because its setter forces scope 2. A scope given in the same
    // dictionary is read afterwards and therefore wins.
    if (const platform::Value* v = params.find("targetDiscoveryPageName"); v && v->isString())
        setTargetDiscoveryPageName(v->string());
    if (const platform::Value* v = params.find("scope"); v && v->isNumber())
        setScope(v->intValue());
}

// An explicitly set user takes precedence over the navigation's current one. The result is null
// when neither exists, and it is a borrowed pointer the caller must not keep beyond its owner.
VZUser* VZPlayedGameController::getPageContextUser() const
{
    if (m_contextUser)
        return m_contextUser.get();
    if (auto* framed = dynamic_cast<VZFramedNavigationController*>(navigationController()))
        return framed->currentUser();
    return nullptr;
}

bool VZPlayedGameController::localUsersPage() const
{
    VZUser* user = getPageContextUser();
    // Having no user at all counts as the local player. Titles, messages and the Edit button rely
    // on this, so a null user does not reach their other-player wording.
    return !user || user->isLocalUser();
}

Ref<VZService> VZPlayedGameController::getService()
{
    return VZClientApplicationService::sharedInstance();
}

std::optional<std::string> VZPlayedGameController::getTableHeaderControllerName()
{
    // Only a player's own list is split into tabs. onTableHeaderCreated fills this header, so in
    // the other scopes m_inFavoriteTab keeps its initial false.
    if (m_scope == 0)
        return std::string("TabbedPageHeader");
    return std::nullopt;
}

std::optional<std::string> VZPlayedGameController::getLeadingCellControllerNameForSection(std::size_t)
{
    if (m_scope == 2)
        return std::nullopt;
    return std::string("DefaultLeading");
}

void VZPlayedGameController::onLeadingCellWasLoaded(platform::TableViewCell& cell, VZTableSectionDescription&)
{
    auto* leading = dynamic_cast<VZDefaultLeadingCell*>(&cell);
    if (!leading)
        return;
    VZUser* user = getPageContextUser();
    // The icons are set before the label is checked, so a leading cell without a header label
    // still gets them.
    leading->populateRightIconsAsComparison(user);
    if (!leading->headerLabel())
        return;
    if (m_scope == 0)
        leading->headerLabel()->setText(localUsersPage()
                                            ? std::string("Dedir Games")
                                            : (user ? user->name() : std::string()) + "'s Games");
    else if (m_scope == 1)
        leading->headerLabel()->setText("Friends' Games");
}

// The tests run from the most specific case to the least. An empty list outside the favourites tab
// and the friends scope is reported as a failed download, so by the last two messages the page is
// known to be on the favourites tab.
std::string VZPlayedGameController::getNoDataFoundMessage()
{
    if (m_scope == 1)
        return "You have not added any VadoZidor friends yet. Find friends on the friends tab.";
    if (!m_inFavoriteTab)
        return "Failed to download games list";
    if (localUsersPage())
        return "You don't have any favorite games. To favorite this game go to the game tab and press the "
               "Fan "
               "Club button.";
    VZUser* user = getPageContextUser();
    return (user ? user->name() : std::string()) + " has not added any favorite games yet.";
}

// The services answer through the two delegates, and their direct return values are dropped. Scope
// and tab must be set before this runs, as nothing is re-read when the reply arrives.
void VZPlayedGameController::doIndexActionWithPage(unsigned page, const VZDelegate& onSuccess,
                                                   const VZDelegate& onFailure)
{
    if (m_scope == 1)
    {
        (void)VZClientApplicationService::getPlayedGamesForLocalUsersFriends(int(page), onSuccess, onFailure);
        return;
    }
    if (m_scope == 2)
    {
        (void)VZGameDiscoveryService::getDiscoveryPageNamed(m_targetDiscoveryPageName, int(page), onSuccess,
                                                            onFailure);
        return;
    }
    VZUser* user = getPageContextUser();
    // Without a context user the request carries no id at all instead of an empty one.
    const std::optional<std::string> id =
        user ? std::optional<std::string>(user->resourceId()) : std::nullopt;
    (void)VZClientApplicationService::getPlayedGamesForUser(id, m_inFavoriteTab, int(page), 10, onSuccess,
                                                            onFailure);
}

// These are the same four classes that onCellWasClicked tests for. A new kind of row needs an
// entry here to get a cell and a branch there to react to a tap.
void VZPlayedGameController::populateResourceMap(VZResourceControllerMap& map)
{
    map.addResource(VZPlayedGame::resourceClassRecord(), "PlayedGame");
    map.addResource(VZGameDiscoveryImageHyperlink::resourceClassRecord(), "GameDiscoveryImageHyperlink");
    map.addResource(VZGameDiscoveryCategory::resourceClassRecord(), "GameDiscoveryCategory");
    map.addResource(VZGameDiscoveryNewsItem::resourceClassRecord(), "GameDiscoveryNewsItem");
}

void VZPlayedGameController::onBeforeResourcesProcessed(const Ref<VZPaginatedSeries>& series)
{
    // Cleared before the reply is examined, so a reload that brings no banner, or no series, also
    // removes the previous one.
    m_headerBannerResource = nullptr;
    if (series)
    {
        // This is a working copy of the list; the series changes only when setObjects hands the
        // shortened list back.
        VZObjectList objects = series->objects();
        for (auto it = objects.begin(); it != objects.end(); ++it)
        {
            auto* section = dynamic_cast<VZTableSectionDescription*>(it->get());
            if (!section || section->identifier != "banner_frame_content")
                continue;
            // The section leaves the table even when its page is empty. In that case there is
            // simply no banner.
            if (section->page && section->page->count() > 0)
                m_headerBannerResource = platform::ref_cast<VZResource>(section->page->objectAtIndex(0));
            // Erasing invalidates the iterator and the list is moved away just below, so the loop
            // has to stop here. Only the first matching section is taken out.
            objects.erase(it);
            // The header is read before setObjects and written back after it, so the series keeps
            // its header whatever replacing the objects does to it.
            const auto header = series->header();
            series->setObjects(std::move(objects));
            series->setHeader(header);
            break;
        }
    }
    // Asked for on every reply, after m_headerBannerResource has its final value, because
    // isBannerAvailableNow and getBannerResource read that field.
    if (auto* framed = dynamic_cast<VZFramedNavigationController*>(navigationController()))
        framed->refreshBanner();
}

Ref<platform::Object> VZPlayedGameController::getBannerResource()
{
    return Ref<platform::Object>(m_headerBannerResource.get());
}

void VZPlayedGameController::onBannerClicked()
{
    if (m_headerBannerResource)
        onCellWasClicked(Ref<platform::Object>(m_headerBannerResource.get()), platform::IndexPath{0, 0});
}

// Accepts a null page, so callers can pass a loader's result straight in. Without a navigation
// controller nothing is pushed.
void VZPlayedGameController::pushAnimated(const Ref<ViewController>& page)
{
    if (page)
        if (platform::NavigationController* nav = navigationController())
            nav->pushViewController(page, true);
}

void VZPlayedGameController::onCellWasClicked(const Ref<platform::Object>& resource,
                                              const platform::IndexPath& path)
{
    // Each tap starts from no pending reload; only the find-friends branch sets the flag again.
    // Coming back from another kind of page therefore keeps the rows already loaded.
    m_reloadWhenShownNext = false;
    char placement[256];
    // Row 3 of the page "dedir_five" gives "playedGameController_dedir_five_3". snprintf cuts a
    // longer name to fit the buffer and still terminates it.
    std::snprintf(placement, sizeof placement, "playedGameController_%s_%d",
                  m_targetDiscoveryPageName.c_str(), int(path.row));
    auto deselect = [&]
    {
        if (platform::TableView* table = tableView())
            table->deselectRowAtIndexPath(path, false);
    };
    if (auto link = platform::ref_cast<VZGameDiscoveryImageHyperlink>(resource))
    {
        // The cell performs this navigation itself. A table returns no cell for a row that is off
        // screen, and then the tap only clears the selection.
        auto* cell =
            tableView()
                ? dynamic_cast<VZGameDiscoveryImageHyperlinkCell*>(tableView()->cellForRowAtIndexPath(path))
                : nullptr;
        if (cell)
            cell->onCellWasClicked(navigationController());
        deselect();
        return;
    }
    if (auto game = platform::ref_cast<VZPlayedGame>(resource))
    {
        // An owned game opens its profile with the page's user as the one to compare to. A game
        // not owned goes to its description page instead.
        if (game->isOwnedByCurrentUser())
        {
            (void)VZGameProfileController::showGameProfileWithClientApplicationId(game->clientApplicationId,
                                                                                  getPageContextUser());
            deselect();
            return;
        }
        // Both values are required, and the loader may still return nothing. Either failure falls
        // through to the deselect below, so the row does not stay highlighted without a page
        // opening.
        if (!game->iconUrl.empty() && !game->clientApplicationId.empty())
            if (auto page = VZControllerLoader::loadWithParamsDictionary(
                    "ApplicationDescription",
                    platform::Dictionary{{"applicationId", game->clientApplicationId},
                                         {"appBannerPlacement", placement}},
                    nullptr))
            {
                pushAnimated(page);
                return;
            }
        deselect();
        return;
    }
    if (auto item = platform::ref_cast<VZGameDiscoveryNewsItem>(resource))
    {
        pushAnimated(VZControllerLoader::loadWithParamsDictionary(
            "GameDiscoveryNewsItem", platform::Dictionary{{"newsItemId", item->resourceId()}}, nullptr));
        return;
    }
    if (auto category = platform::ref_cast<VZGameDiscoveryCategory>(resource))
    {
        if (category->targetDiscoveryActionName == "what_are_my_friends_playing_find_friends")
        {
            pushAnimated(VZDashboard::loadPage("ImportFriends"));
            // Friends may be added on the page just pushed, so the list is fetched again when this
            // one reappears.
            m_reloadWhenShownNext = true;
        }
        else if (!category->targetDiscoveryActionName.empty())
        {
            // A category opens another page of this same class. setTargetDiscoveryPageName also
            // puts it in scope 2, and a category named "dedir_five" thereby gets the shake
            // behaviour.
            auto page = platform::make<VZPlayedGameController>();
            page->setTargetDiscoveryPageName(category->targetDiscoveryActionName);
            page->setTitle(category->targetDiscoveryPageTitle);
            pushAnimated(page);
        }
        return;
    }
    deselect();
}

std::string VZPlayedGameController::getResourceDeletePromptText(const Ref<platform::Object>& resource)
{
    if (auto game = platform::ref_cast<VZPlayedGame>(resource))
        return game->name +
               " will be removed from your games list but it will be added again the next time you play it.";
    return "Are you sure?";
}

void VZPlayedGameController::onResourceWasDeleted(const Ref<platform::Object>& resource)
{
    // The request names the list entry by its resource id, not by the client application id. Both
    // delegates are empty, so this page does not react to the outcome.
    if (auto game = platform::ref_cast<VZPlayedGame>(resource))
        (void)VZClientApplicationService::removeGameFromLocalUsersList(game->resourceId(), VZDelegate(),
                                                                       VZDelegate());
}

void VZPlayedGameController::onTableHeaderCreated(platform::Object& header)
{
    // The tab callbacks hold a bare pointer to this page, so the header must not outlive it. Any
    // other kind of header is left as it is.
    if (auto* tabs = dynamic_cast<VZTabbedPageHeaderController*>(&header))
    {
        tabs->addTab("All Games", [this] { onAllGamesSelected(); });
        tabs->addTab("Favorite Games", [this] { onFavoriteGamesSelected(); });
    }
}

void VZPlayedGameController::onAllGamesSelected()
{
    // The flag is set before the reload because doIndexActionWithPage passes it to the service.
    // The same order matters in onFavoriteGamesSelected.
    m_inFavoriteTab = false;
    if (localUsersPage())
        showEditButton();
    reloadDataFromServer();
}

void VZPlayedGameController::onFavoriteGamesSelected()
{
    m_inFavoriteTab = true;
    hideEditButton();
    reloadDataFromServer();
}

void VZPlayedGameController::showEditButton()
{
    navigationItem()->setRightBarButtonItem(platform::BarButtonItem::itemWithSystemItem(
        platform::BarButtonSystemItem::Edit, [this](platform::BarButtonItem&) { _toggleEditing(); }));
}

void VZPlayedGameController::showDoneButton()
{
    navigationItem()->setRightBarButtonItem(platform::BarButtonItem::itemWithSystemItem(
        platform::BarButtonSystemItem::Done, [this](platform::BarButtonItem&) { _toggleEditing(); }));
}

void VZPlayedGameController::hideEditButton()
{
    // Clears whatever stands on the right of the bar, Done and Shuffle included.
    navigationItem()->setRightBarButtonItem(nullptr);
}

void VZPlayedGameController::_toggleEditing()
{
    // The table's own editing flag is the only record of the mode. It is flipped first so that the
    // button update reads the new state: after entering editing the button becomes Done.
    if (platform::TableView* table = tableView())
        table->setEditing(!table->isEditing(), true);
    _updateEditButtonState();
}

void VZPlayedGameController::_updateEditButtonState()
{
    platform::TableView* table = tableView();
    if (table && table->isEditing())
        showDoneButton();
    else
        showEditButton();
}

void VZPlayedGameController::hideLoadingScreen()
{
    VZTableSequenceControllerHelper::hideLoadingScreen();
    // Ends the pause that a shake begins: accelerometer() switches shaking off and reloads, the
    // loading screen goes, and kShakeRestDelay later readings count again. Waiting for the load
    // keeps one long shake from starting several.
    if (isShufflePage() && !m_enableShake)
        platform::performAfterDelay(
            this, "enableShakeAgain", [this] { enableShakeAgain(); }, kShakeRestDelay);
}

void VZPlayedGameController::viewWillAppear(bool animated)
{
    // A tab's stack can tell its page before the page's view exists; the table comes with it.
    (void)view();
    // Readings left from an earlier visit must not combine with new ones into a shake.
    m_shake.clear();
    VZTableSequenceControllerHelper::viewWillAppear(animated);
    if (m_reloadWhenShownNext)
        reloadDataFromServer();
    // This also removes the Shuffle button from a shuffle page; viewDidAppear, which runs later,
    // puts it back.
    if (m_scope == 0 && !m_inFavoriteTab && localUsersPage())
        showEditButton();
    else
        hideEditButton();
}

void VZPlayedGameController::viewDidAppear(bool animated)
{
    if (isShufflePage())
    {
        platform::Accelerometer* acc = platform::Accelerometer::sharedAccelerometer();
        // The previous settings are saved only when the accelerometer is not already held. A
        // second appearance without a disappearance would otherwise record this page as its own
        // default delegate and lose the real one.
        if (!m_ownsAccelerometer)
        {
            m_defaultUpdateInterval = acc->updateInterval();
            m_defaultDelegate = acc->delegate();
        }
        auto shuffle =
            platform::BarButtonItem::itemWithTitle("Shuffle", platform::BarButtonItemStyle::Plain,
                                                   [this](platform::BarButtonItem&) { dedirFiveShuffle(); });
        navigationItem()->setRightBarButtonItem(shuffle);
        // With this interval the detector's ten readings span about 1.0 in the same unit, so both
        // peaks of a shake must fall within that time.
        acc->setUpdateInterval(0.1);
        acc->setDelegate(this);
        m_ownsAccelerometer = true;
        m_enableShake = true;
    }
    VZTableSequenceControllerHelper::viewDidAppear(animated);
}

void VZPlayedGameController::viewDidDisappear(bool animated)
{
    if (isShufflePage() && m_ownsAccelerometer)
    {
        platform::Accelerometer* acc = platform::Accelerometer::sharedAccelerometer();
        acc->setUpdateInterval(m_defaultUpdateInterval);
        acc->setDelegate(m_defaultDelegate);
    }
    // Ownership is forgotten on any kind of page, so the next appearance saves the settings then
    // in force instead of old ones.
    m_ownsAccelerometer = false;
    m_defaultDelegate = nullptr;
    VZTableSequenceControllerHelper::viewDidDisappear(animated);
}

void VZPlayedGameController::accelerometer(platform::Accelerometer*, platform::Acceleration* a)
{
    // Readings that arrive during the pause are dropped, not stored, so they cannot complete a
    // shake once it ends.
    if (!m_enableShake || !a)
        return;
    if (m_shake.addReading(float(a->x()), float(a->y()), float(a->z())))
    {
        // Switched off before the reload, so that readings arriving during the load do not start
        // another. hideLoadingScreen brings it back.
        m_enableShake = false;
        dedirFiveShuffle();
    }
}

void VZPlayedGameController::dedirFiveShuffle()
{
    // The Shuffle button comes here too, without switching shaking off. Emptying the windows keeps
    // peaks gathered before the press from triggering a second load.
    m_shake.clear();
    reloadDataFromServer();
}

// --- the game row ---

void VZPlayedGameCell::initVZTableCellHelper(const std::string& name)
{
    // The base is initialised first because build() adds its views to the cell's content view.
    VZTableCellHelper::initVZTableCellHelper(name);
    build();
}

void VZPlayedGameCell::build()
{
    // The name label doubles as the sign that the views exist. Both the initialiser and
    // onResourceChanged call this method, and a second pass would stack duplicate views.
    if (nameLabel)
        return;
    auto label = [this](platform::Rect f, float size, bool bold)
    {
        auto l = platform::Label::labelWithFrame(f);
        l->setFont(bold ? platform::Font::boldSystemFontOfSize(size)
                        : platform::Font::systemFontOfSize(size));
        l->setBackgroundColor(platform::Color::clearColor());
        contentView()->addSubview(l.get());
        return l;
    };
    auto image = [](platform::View* parent, platform::Rect f)
    {
        auto v = platform::make<platform::ImageView>();
        (void)v->initWithFrame(f);
        parent->addSubview(v.get());
        return v;
    };
    iconView = VZImageView::imageViewWithFrame({6, 6, 44, 44});
    contentView()->addSubview(iconView.get());
    // The stats and the cart stand at the row's end (2 points in, on a 320-point row).
    const float w = contentView()->bounds().size.width;
    // On a 320-point row the name runs from 58 to 228. The two stat blocks follow at 230 to 274
    // and 274 to 318.
    nameLabel = label({58, 6, w - 150, 22}, 15, true);
    friendsWithAppLabel = label({58, 30, w - 150, 18}, 12, false);
    firstStatView = platform::View::viewWithFrame({w - 90, 6, 44, 44});
    secondStatView = platform::View::viewWithFrame({w - 46, 6, 44, 44});
    contentView()->addSubview(firstStatView.get());
    contentView()->addSubview(secondStatView.get());
    firstGamerScoreIcon = image(firstStatView.get(), {14, 0, 16, 16});
    firstFavoritedIcon = image(firstStatView.get(), {28, 28, 16, 16});
    secondGamerScoreIcon = image(secondStatView.get(), {14, 0, 16, 16});
    secondFavoritedIcon = image(secondStatView.get(), {28, 28, 16, 16});
    firstGamerScoreLabel = platform::Label::labelWithFrame({0, 16, 44, 14});
    secondGamerScoreLabel = platform::Label::labelWithFrame({0, 16, 44, 14});
    firstStatView->addSubview(firstGamerScoreLabel.get());
    secondStatView->addSubview(secondGamerScoreLabel.get());
    // At 320 points the divider covers 273 to 274, the last point of the first stat block, so it
    // has to be drawn above that block.
    comparisonDividerIcon = image(contentView(), {w - 47, 6, 1, 44});
    // The thin grey line between the two players' scores.
    comparisonDividerIcon->setImage(
        Ref<platform::PlatformImage>(VZImageLoader::loadImage("VZTabBarDivider.png").get()),
        "VZTabBarDivider.png");
    shoppingCartButton = platform::Button::buttonWithType(platform::ButtonType::Custom);
    // The cart has exactly the frame of the second stat block. onResourceChanged must therefore
    // show one or the other, not both.
    shoppingCartButton->setFrame({w - 46, 6, 44, 44});
    shoppingCartButton->setAccessibilityLabel("Buy");
    shoppingCartButton->addTarget(
        this, [this](platform::Control&, platform::Event*) { cartPressed(); },
        platform::ControlEventTouchUpInside);
    contentView()->addSubview(shoppingCartButton.get());
    // A row made narrower or wider later keeps them at its end; the names take what is left.
    for (platform::View* v : {firstStatView.get(), secondStatView.get(),
                              static_cast<platform::View*>(comparisonDividerIcon.get()),
                              static_cast<platform::View*>(shoppingCartButton.get())})
        v->setAutoresizingMask(platform::AutoresizingFlexibleLeftMargin);
    for (platform::View* v : {static_cast<platform::View*>(nameLabel.get()),
                              static_cast<platform::View*>(friendsWithAppLabel.get())})
        v->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    // Both screenshots start at 56, the height onResourceChanged gives the row, and it keeps them
    // hidden.
    miniScreenshotOneView = VZImageView::imageViewWithFrame({0, 56, 100, 60});
    miniScreenshotTwoView = VZImageView::imageViewWithFrame({100, 56, 100, 60});
    contentView()->addSubview(miniScreenshotOneView.get());
    contentView()->addSubview(miniScreenshotTwoView.get());
}

void VZPlayedGameCell::onResourceChanged(const Ref<platform::Object>& resource)
{
    build();
    auto game = platform::ref_cast<VZPlayedGame>(resource);
    // A resource of another kind leaves the row showing what it showed before.
    if (!game)
        return;
    m_clientApplicationId = game->clientApplicationId;
    m_appStoreUrl = game->iTunesAppStoreUrl;
    nameLabel->setText(game->name);
    if (game->friendsWithApp != 0)
    {
        char text[64];
        // A count of 1 reads "1 friend has this game" and 3 reads "3 friends have this game". Zero
        // hides the label.
        std::snprintf(text, sizeof text, "%d %s this game", int(game->friendsWithApp),
                      game->friendsWithApp == 1 ? "friend has" : "friends have");
        friendsWithAppLabel->setText(text);
        friendsWithAppLabel->setHidden(false);
    }
    else
        friendsWithAppLabel->setHidden(true);
    iconView->setDefaultImage(VZImageLoader::loadImage("VZDefaultApplicationIcon.png"));
    iconView->setImageUrl(game->iconUrl);

    // Rows are reused, so everything that depends on the stats is hidden first and the branches
    // below reveal only what this game needs. Anything left out here could carry over from the
    // previous game.
    firstStatView->setHidden(true);
    secondStatView->setHidden(true);
    shoppingCartButton->setHidden(true);
    firstFavoritedIcon->setHidden(true);
    secondFavoritedIcon->setHidden(true);
    comparisonDividerIcon->setHidden(true);

    m_cart = false;
    const auto& stats = game->userGameStats;
    if (!stats.empty())
    {
        const std::string me = VadoZidor::lastLoggedInUserId();
        // Only the first two entries are used, in either order: {me, A} and {A, me} both give mine
        // = me and other = A. The second entry is not checked by id; it is taken to be the
        // counterpart of the first. With {A} alone, mine stays null.
        Ref<VZUserGameStat> mine, other;
        if (stats[0]->userId == me)
        {
            mine = stats[0];
            other = stats.size() > 1 ? stats[1] : nullptr;
        }
        else
        {
            mine = stats.size() > 1 ? stats[1] : nullptr;
            other = stats[0];
        }
        auto points = [](platform::ImageView& v, const char* name)
        { v.setImage(Ref<platform::PlatformImage>(VZImageLoader::loadImage(name).get()), name); };
        // Both icons go back to the plain image, since the previous game may have left the
        // winner's image on one of them.
        points(*firstGamerScoreIcon, "VZTableDedirPoints.png");
        points(*secondGamerScoreIcon, "VZTableDedirPoints.png");
        firstStatView->setHidden(false);
        auto score = [](std::uint32_t v)
        {
            char text[16];
            std::snprintf(text, sizeof text, "%u", v);
            return std::string(text);
        };
        if (other && mine)
        {
            // The compared player stands on the left and the local one on the right. The cart
            // replaces the right-hand score when the local player lacks the game and it has an
            // icon address. A single stat does not lead to a cart.
            m_cart = !mine->userHasGame && !game->iconUrl.empty();
            secondStatView->setHidden(m_cart);
            firstGamerScoreLabel->setText(score(other->userGamerScore));
            secondGamerScoreLabel->setText(score(mine->userGamerScore));
            comparisonDividerIcon->superview()->bringSubviewToFront(comparisonDividerIcon.get());
            comparisonDividerIcon->setHidden(false);
            firstFavoritedIcon->setHidden(!other->userFavoritedGame);
            secondFavoritedIcon->setHidden(!mine->userFavoritedGame);
            // With the cart showing, the local score is hidden, so no winner is marked. Otherwise
            // 120 against 80 marks the player with 120, and 80 against 80 leaves both icons plain.
            if (!m_cart)
            {
                if (mine->userGamerScore > other->userGamerScore)
                    points(*secondGamerScoreIcon, "VZTableDedirPointsWin.png");
                else if (other->userGamerScore > mine->userGamerScore)
                    points(*firstGamerScoreIcon, "VZTableDedirPointsWin.png");
            }
        }
        else
        {
            // The list is not empty, so exactly one of the two is set here. Its score goes in the
            // first block, whoever it belongs to, and the second stays hidden.
            const Ref<VZUserGameStat>& only = mine ? mine : other;
            firstGamerScoreLabel->setText(score(only->userGamerScore));
            firstFavoritedIcon->setHidden(!only->userFavoritedGame);
        }
    }
    miniScreenshotOneView->setHidden(true);
    miniScreenshotTwoView->setHidden(true);
    platform::Rect f = frame();
    // Only the height is forced; position and width stay as the table set them.
    setFrame({f.origin, {f.size.width, 56}});
    shoppingCartButton->setHidden(!m_cart);
    shoppingCartButton->setUserInteractionEnabled(m_cart);
    // The arrow needs the row's end to be free, so it appears only for a game with no stats. It
    // also needs an icon address, one of the conditions for opening the description page of a game
    // not owned.
    setAccessoryType(shoppingCartButton->isHidden() && firstStatView->isHidden() && !game->iconUrl.empty()
                         ? platform::TableViewCellAccessoryType::DisclosureIndicator
                         : platform::TableViewCellAccessoryType::None);
}

void VZPlayedGameCell::cartPressed()
{
    if (!m_cart)
        return;
    // The ids and address were copied from the last game shown, so a press acts on the row's
    // current content.
    if (!m_clientApplicationId.empty())
        showIPurchasePage();
    else
        showAppStorePage();
}

void VZPlayedGameCell::showIPurchasePage()
{
    // The owner is a plain pointer this cell does not keep alive. If it is unset, is not a view
    // controller or stands outside a navigation stack, the press does nothing.
    auto* owner = dynamic_cast<platform::ViewController*>(m_owner);
    platform::NavigationController* nav = owner ? owner->navigationController() : nullptr;
    if (!nav)
        return;
    if (auto page = VZApplicationDescriptionController::applicationDescriptionForId(m_clientApplicationId,
                                                                                    "playedGameCell"))
        nav->pushViewController(page, true);
}

void VZPlayedGameCell::showAppStorePage()
{
    // A game may come without a store address, and then nothing is opened. The platform's answer
    // to the request is ignored.
    if (m_appStoreUrl.empty())
        return;
    (void)platform::Application::sharedApplication().openURL(m_appStoreUrl);
}
