#pragma once
// Small kernel services: the system version tests and hardware model of the device profile, the save
// path of the kit's files, the kit's date formatters and its colours.

#include "platform/foundation/DateFormatter.h"
#include "platform/graphics/Color.h"

#include <string>

// YES when the system version's first "."-component is "2" (a 2.x system).
bool is2PointOhSystemVersion();
// YES when the system version is at least 3.0, 4.0, 4.1 (compared numerically).
bool is3PointOhSystemVersion();
bool is4PointOhSystemVersion();
bool is4Point1SystemVersion();
// The device's hardware model string.
std::string getHardwareVersion();

class VZTransactionalSaveFile
{
public:
    // The name appended to the application's documents folder.
    static std::string getSavePathForFile(const std::string& name);
};

// The server's date-time text "yyyy-MM-dd'T'HH:mm:ss'Z'" (GMT, en_US); shared.
const platform::DateFormatter& railsFormatter();
// HTTP header dates "ccc',' dd LLL yyyy HH:mm:ss ZZ" (GMT, en_US); shared.
const platform::DateFormatter& httpFormatter();
// A new formatter "LLL dd',' yyyy hh:mma" in the time zone "PST", locale "en_US".
platform::DateFormatter normalFormatter();

// The kit's colours, made at start-up (first use), all opaque.
class VZColors
{
public:
    static const platform::Ref<platform::Color>& navBarColor(); // grey 128/255
    static const platform::Ref<platform::Color>& darkGreen();   // (24, 81, 80)/255
    static const platform::Ref<platform::Color>& brightGreen(); // (174, 242, 184)/255
};

namespace vz
{
// Compares two dotted version texts numerically, component by component (a missing one counts 0).
int compareVersions(const std::string& a, const std::string& b);
} // namespace vz
