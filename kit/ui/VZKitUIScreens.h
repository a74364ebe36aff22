#pragma once
// The screen framework's side of the facade's screen subsystem: the names that start-up gives the
// controller loader reach it. The host installs it with VadoZidor::setSubsystems before start-up.

#include "kit/core/VZKitSubsystems.h"

class VZKitUIScreens : public vz::KitScreens
{
public:
    void setAssetFileSuffix(const std::string& suffix) override;
    void setClassNamePrefix(const std::string& prefix) override;
    void setOverrideAssetFileSuffix(const std::optional<std::string>& suffix) override;
    void setOverrideClassNamePrefix(const std::optional<std::string>& prefix) override;
};
