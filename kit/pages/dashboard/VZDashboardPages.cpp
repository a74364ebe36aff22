/*
 * Fills the shared class registry with the dashboard's controllers, views and cells, each under a
 * string name, and connects the game profile page to the code that asks for it through a handler.
 * It also runs the registration of the import-friends pages and of the default badge functions.
 * All of it has to run before the dashboard looks up one of these names.
 */
#include "kit/pages/dashboard/VZDashboardPages.h"

#include "kit/kernel/VZClass.h"
#include "kit/pages/common/VZFullScreenImportFriendsMessage.h"
#include "kit/pages/common/VZGameProfileLink.h"
#include "kit/pages/dashboard/VZCommunityPages.h"
#include "kit/pages/dashboard/VZFanClubController.h"
#include "kit/pages/dashboard/VZFavoriteThisGameController.h"
#include "kit/pages/dashboard/VZFeaturedGameCell.h"
#include "kit/pages/dashboard/VZGameDiscoveryController.h"
#include "kit/pages/dashboard/VZGameProfileController.h"
#include "kit/pages/dashboard/VZPlayedGameController.h"
#include "kit/pages/dashboard/VZTabbedDashboardController.h"
#include "kit/pages/dashboard/VZTicker.h"
#include "kit/pages/dashboard/VZWhosPlayingController.h"
#include "kit/ui/VZTabBar.h"

namespace vz::pages
{

void registerDashboardPages()
{
    auto& r = vz::ClassRegistry::shared();
    // The string is the lookup key and is independent of the C++ type name, so renaming a class
    // must leave it alone unless those who look it up change too.
    r.define<VZTabbedDashboardController>("VZTabbedDashboardController");
    r.define<VZTabbedDashboardPageController>("VZTabbedDashboardPageController");
    r.define<VZTickerView>("VZTickerView");
    r.define<VZGameProfileController>("VZGameProfileController");
    // The large screen's name of the same page.
    r.define<VZGameProfileController>("VZGameProfileWithNavBarController");
    vz::pages::registerImportFriendsMessagePages();
    // The handler lets code that knows only VZGameProfileLink.h open the page without depending on
    // its controller. The user to compare with is passed on as a plain pointer, which the caller's
    // reference keeps alive during the call; the result is dropped.
    vz::pages::setShowGameProfileHandler(
        [](const std::string& gameId, const platform::Ref<VZUser>& compareTo)
        { (void)VZGameProfileController::showGameProfileWithClientApplicationId(gameId, compareTo.get()); });
    r.define<VZGameDiscoveryImageHyperlinkCell>("VZGameDiscoveryImageHyperlinkCell");
    r.define<VZFeaturedGameCell>("VZFeaturedGameCell");
    r.define<VZPlayedGameController>("VZPlayedGameController");
    r.define<VZPlayedGameCell>("VZPlayedGameCell");
    r.define<VZGameDiscoveryController>("VZGameDiscoveryController");
    r.define<VZGameDiscoveryCategoryCell>("VZGameDiscoveryCategoryCell");
    r.define<VZGameDiscoveryNewsItemCell>("VZGameDiscoveryNewsItemCell");
    r.define<VZGameDiscoveryNewsItemController>("VZGameDiscoveryNewsItemController");
    r.define<VZDuDodozController>("VZDuDodozController");
    // VZApplicationDescriptionController::applicationDescriptionForId accepts only an object of
    // this type from the loader and returns null for others.
    r.define<VZApplicationDescriptionController>("VZApplicationDescriptionController");
    r.define<VZFeaturedGamesController>("VZFeaturedGamesController");
    r.define<VZHelpController>("VZHelpController");
    r.define<VZFanClubController>("VZFanClubController");
    r.define<VZFanClubCell>("VZFanClubCell");
    r.define<VZWhosPlayingController>("VZWhosPlayingController");
    r.define<VZWhosPlayingCell>("VZWhosPlayingCell");
    r.define<VZFavoriteThisGameController>("VZFavoriteThisGameController");
    // The badges the tab set may name.
    VZBadgeFunctions::registerDefaults();
}

} // namespace vz::pages
