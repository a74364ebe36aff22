/*
 * Builds the fan club's rows into m_rows and hands the same cells to the table as one static
 * section, so a clicked row number indexes m_rows directly. A row carries either a page name,
 * which the click handler loads and pushes, or a closure that runs one of the controller's own
 * steps. Pages from both ways end in pushAnimated(), which ignores a null page. When the view
 * appears, the first visit is reported and the announcements row gets its unread badge.
 */
#include "kit/pages/dashboard/VZFanClubController.h"

#include "kit/core/VZTableSectionDescription.h"
#include "kit/core/VZUser.h"
#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/pages/dashboard/VZPlayedGameController.h"
#include "kit/services/VZAnnouncementService.h"
#include "kit/services/VZClientApplicationService.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "platform/ui/TableView.h"

using platform::Ref;
using platform::ViewController;

// The returned pointer is borrowed. A game set on the page wins over the framed stack's, and null
// means there is neither, so callers check it.
VZGameProfilePageInfo* VZFanClubController::getPageContextGame() const
{
    if (m_game)
        return m_game.get();
    if (auto* framed = dynamic_cast<VZFramedNavigationController*>(navigationController()))
        return framed->currentGameContext();
    return nullptr;
}

std::optional<VZTableControllerHelper::SectionList> VZFanClubController::buildTableSectionDescriptions()
{
    // m_rows must match the section row for row. Without the clear, a rebuild would leave old
    // cells in front and clicks would land on the wrong ones.
    m_rows.clear();
    auto add = [this](const char* title, const char* icon, std::optional<std::string> page,
                      std::function<void()> step)
    {
        Ref<platform::TableViewCell> loaded = VZControllerLoader::loadCell("FanClub", this);
        auto cell = platform::ref_cast<VZFanClubCell>(loaded);
        // A cell that doesn't load, or is of another type, is left out, and the rows after it move
        // up by one.
        if (!cell)
            return;
        cell->titleLabel->setText(title);
        cell->iconView->setImage(Ref<platform::PlatformImage>(VZImageLoader::loadImage(icon).get()), icon);
        cell->controllerName = std::move(page);
        cell->createControllerSelector = std::move(step);
        m_rows.push_back(cell);
    };
    add("Add Game as Favorite", "VZFanClubIconStar.png", std::string("FavoriteThisGame"), nullptr);
    // Optional rows shift those below them: the announcements are row 2 with the invitation and
    // row 1 without it, so no code may rely on fixed row numbers.
    if (Ref<VZGameProfilePageInfo> local = VadoZidor::localGameProfileInfo(); local && local->hasiPurchase)
        add("Invite a Friend to Play", "VZFanClubIconSendInvite.png", std::nullopt,
            [this] { inviteFriends(); });
    add("Developer Announcements", "VZFanClubIconDevAnnouncements.png", std::string("AnnouncementBrowser"),
        nullptr);
    add("Subscribe to Newsletter", "VZFanClubIconNewsLetter.png", std::string("NewsLetter"), nullptr);
    if (VadoZidor::allowUserGeneratedContent())
        add("Suggest a Feature", "VZFanClubIconIdea.png", std::nullopt,
            [this] { createSuggestionBrowser(); });
    if (VadoZidor::appHasFeaturedApplication())
        add("More Games", "VZFanClubIconMoreGames.png", std::nullopt,
            [this] { createDeveloperRecommendationsBrowser(); });
    std::vector<Ref<platform::Object>> cells(m_rows.begin(), m_rows.end());
    return SectionList{VZTableSectionDescription::sectionWithTitleAndStaticCells("", cells)};
}

void VZFanClubController::pushAnimated(const Ref<ViewController>& page)
{
    if (page)
        if (platform::NavigationController* nav = navigationController())
            nav->pushViewController(page, true);
}

void VZFanClubController::onCellWasClicked(const Ref<platform::Object>&, const platform::IndexPath& path)
{
    if (path.section != 0 || path.row < 0 || std::size_t(path.row) >= m_rows.size())
        return;
    VZFanClubCell& cell = *m_rows[std::size_t(path.row)];
    // A step takes precedence over a page name. Its row is deselected here because the step may
    // push nothing and leave the list on screen.
    if (cell.createControllerSelector)
    {
        cell.createControllerSelector();
        if (platform::TableView* table = tableView())
            table->deselectRowAtIndexPath(path, true);
        return;
    }
    if (cell.controllerName)
        pushAnimated(VZDashboard::loadPage(*cell.controllerName));
}

void VZFanClubController::viewWillAppear(bool animated)
{
    (void)view();
    VZTableStaticControllerHelper::viewWillAppear(animated);
    VZGameProfilePageInfo* game = getPageContextGame();
    // The flag is set before the call, so the visit is reported once per controller, whatever the
    // outcome of the request.
    if (!m_registeredView)
    {
        m_registeredView = true;
        (void)VZClientApplicationService::viewedFanClub(game ? std::optional<std::string>(game->resourceId())
                                                             : std::nullopt);
    }
    Ref<VZGameProfilePageInfo> local = VadoZidor::localGameProfileInfo();
    // The unread count is asked for without naming a game, so it is shown only if the page's game
    // is the local one, compared by resource id. The row is found by its page name because its
    // position varies.
    if (game && local && game->resourceId() == local->resourceId())
        for (const auto& row : m_rows)
            if (row->controllerName == "AnnouncementBrowser")
            {
                if (row->badgeView)
                    row->badgeView->setValue(int(VZAnnouncementService::unreadAnnouncements()));
                break;
            }
}

void VZFanClubController::inviteFriends()
{
    pushAnimated(VZDashboard::loadPage("SelectInviteType"));
}

void VZFanClubController::createSuggestionBrowser()
{
    // With no game the page still opens, with an empty forum id.
    VZGameProfilePageInfo* game = getPageContextGame();
    pushAnimated(VZControllerLoader::loadWithParamsDictionary(
        "ForumThreadList",
        platform::Dictionary{{"suggestionsForumId", game ? game->suggestionsForumId : std::string()}},
        nullptr));
}

void VZFanClubController::createDeveloperRecommendationsBrowser()
{
    auto page = platform::ref_cast<VZPlayedGameController>(VZControllerLoader::load("PlayedGame", nullptr));
    if (!page)
        return;
    // The page gets its scope, list name and title before the push, so they are in place when it
    // comes on screen.
    page->setScope(2);
    page->setTargetDiscoveryPageName("developers_picks");
    page->setTitle("More Games");
    pushAnimated(page);
}
