#include "kit/pages/social/VZSocialPages.h"

namespace vz::pages
{

void registerSocialListPages() {}

} // namespace vz::pages
