#include "kit/pages/webui/VZWebUIPages.h"

namespace vz::pages
{

void registerWebUIPages() {}

} // namespace vz::pages
