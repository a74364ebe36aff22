#include "kit/pages/compete/VZCompetePages.h"

namespace vz::pages
{

void registerCompetePages() {}

} // namespace vz::pages
