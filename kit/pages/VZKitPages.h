#pragma once
// Every page of the kit, registered with the kit's class registry by its class name, so that the
// controller loader finds it by its short name. Run once at start-up, before the dashboard is made
// (its tabbed dashboard replaces the screen framework's stand-in); running it again does nothing.

namespace vz::pages
{

void registerKitPages();

} // namespace vz::pages
