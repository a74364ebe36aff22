#pragma once
// Registers the dashboard's screens and views in the kit's class registry, under the names the
// controller loader and the interface files ask for ("VZRootController", "VZContentFrameView",
// ...). Idempotent; the kit's screen subsystem calls it, tests may too.

namespace vz::ui
{
void registerDashboardClasses();
} // namespace vz::ui
