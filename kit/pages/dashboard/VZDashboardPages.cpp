#include "kit/pages/dashboard/VZDashboardPages.h"

namespace vz::pages
{

void registerDashboardPages() {}

} // namespace vz::pages
