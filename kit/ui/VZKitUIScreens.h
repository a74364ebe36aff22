#pragma once
// The screen framework's side of the facade's screen subsystem: the names that start-up gives the
// controller loader reach it, and its classes are registered when it is made. The host installs it
// with VadoZidor::setSubsystems before start-up.

#include "kit/core/VZKitSubsystems.h"

class VZKitUIScreens : public vz::KitScreens
{
public:
    // Registers the screen framework's classes with the kit's class registry.
    VZKitUIScreens();
    void setAssetFileSuffix(const std::string& suffix) override;
    void setClassNamePrefix(const std::string& prefix) override;
    void setOverrideAssetFileSuffix(const std::optional<std::string>& suffix) override;
    void setOverrideClassNamePrefix(const std::optional<std::string>& prefix) override;
};
