#include "kit/pages/account/VZAccountPages.h"

namespace vz::pages
{

void registerAccountPages() {}

} // namespace vz::pages
