#pragma once
// The host application's command line.

#include "platform/input/TouchInput.h"
#include "platform/location/Location.h"

#include <optional>
#include <string>
#include <vector>

namespace host
{

enum class DeviceFamily
{
    Phone,
    Tablet
};

struct HostOptions
{
    bool headless = false;
    long long frames = 0; // 0: until quit
    std::string screenshot;
    DeviceFamily device = DeviceFamily::Phone;
    int scale = 1;
    std::string dataDirectory;
    std::string resourcesDirectory;
    // The social kit's settings file (product key and secret); empty means the default place.
    std::string kitSettings;
    std::vector<platform::ScriptedTouch> touches;
    std::string transition; // the title menu opens its scene through it; empty: directly
    std::string uiScript;
    bool virtualClock = false;
    // Where the device's location manager says the device is (--location LAT,LON); none: it
    // reports nothing.
    std::optional<platform::LocationCoordinate2D> location;
    bool help = false;
};

// Reads the arguments (without the program name). On a mistake returns nothing and sets error.
[[nodiscard]] std::optional<HostOptions> parseHostOptions(const std::vector<std::string>& args,
                                                          std::string& error);

[[nodiscard]] const char* usage();

// Scripts the process's location manager from --location (a fixed position); without the option
// it stays silent, as a device whose position is not known.
void applyLocationOption(const HostOptions& options);

} // namespace host
