/*
 * Makes a text menu item that opens the social kit's dashboard when tapped, or logs that the kit
 * is not started.
 */
#include "game/DashboardMenuItem.h"

#include "kit/core/VadoZidor.h"
#include "platform/foundation/Log.h"

namespace host
{

platform::Ref<GXMenuItem> makeDashboardMenuItem()
{
    auto item =
        GXMenuItemFont::itemFromString("Dashboard",
                                       [](GXMenuItem*)
                                       {
                                           platform::log("brinedash: menu item Dashboard");
                                           // Looked up at each tap, not when the item is made, so
                                           // the menu can be built before the kit starts.
                                           if (!VadoZidor::sharedInstance())
                                           {
                                               platform::log("brinedash: the social kit is not started");
                                               return;
                                           }
                                           VadoZidor::launchDashboard();
                                       });
    if (item)
        item->setPosition(CGPointMake(0, kDashboardItemY));
    // Empty when the item could not be made; the caller has to check.
    return item;
}

} // namespace host
