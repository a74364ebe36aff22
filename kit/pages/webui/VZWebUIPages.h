#pragma once

#include <array>

namespace vz::pages
{

// The native screens a legacy web page may open with a "controller" link.
inline constexpr std::array<const char*, 4> kWebLinkedScreens = {"ChangeEmail", "ChangeName",
                                                                 "ChangePassword", "ResetPassword"};

// Registers this area's pages, headers and cells with the kit's class registry, and the screens web
// pages may open.
void registerWebUIPages();

} // namespace vz::pages
