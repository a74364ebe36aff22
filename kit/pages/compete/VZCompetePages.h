#pragma once

namespace vz::pages
{

// Registers this area's pages, headers and cells with the kit's class registry.
void registerCompetePages();

} // namespace vz::pages
