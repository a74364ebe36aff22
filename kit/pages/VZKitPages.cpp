#include "kit/pages/VZKitPages.h"

#include "kit/pages/account/VZAccountPages.h"
#include "kit/pages/compete/VZCompetePages.h"
#include "kit/pages/dashboard/VZDashboardPages.h"
#include "kit/pages/social/VZSocialPages.h"
#include "kit/pages/webui/VZWebUIPages.h"

namespace vz::pages
{

void registerKitPages()
{
    registerWebUIPages();
    registerAccountPages();
    registerDashboardPages();
    registerCompetePages();
    registerSocialPages();
}

} // namespace vz::pages
