#include "kit/pages/social/VZSocialPages.h"

namespace vz::pages
{

void registerOutreachPages() {}

} // namespace vz::pages
