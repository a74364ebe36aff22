#include "kit/pages/social/VZSocialPages.h"

namespace vz::pages
{

void registerSocialPages()
{
    registerSocialListPages();
    registerOutreachPages();
}

} // namespace vz::pages
