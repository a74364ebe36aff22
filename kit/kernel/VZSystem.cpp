#include "kit/kernel/VZSystem.h"

#include "kit/kernel/VZHostFacts.h"
#include "platform/foundation/NumericText.h"

#include <mutex>
#include <vector>

namespace vz
{

namespace
{
std::vector<int> components(const std::string& version)
{
    std::vector<int> parts;
    std::size_t start = 0;
    while (start <= version.size())
    {
        std::size_t dot = version.find('.', start);
        parts.push_back(platform::intValue(std::string_view(version).substr(
            start, dot == std::string::npos ? std::string::npos : dot - start)));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return parts;
}
} // namespace

int compareVersions(const std::string& a, const std::string& b)
{
    auto x = components(a), y = components(b);
    for (std::size_t i = 0; i < std::max(x.size(), y.size()); ++i)
    {
        int p = i < x.size() ? x[i] : 0, q = i < y.size() ? y[i] : 0;
        if (p != q)
            return p < q ? -1 : 1;
    }
    return 0;
}

} // namespace vz

bool is2PointOhSystemVersion()
{
    // Worked out once per system version (the profile's version does not change on a device).
    static std::mutex mutex;
    static std::string cachedFor;
    static bool cached = false;
    static bool known = false;
    std::string version = vz::hostFacts().systemVersion;
    std::lock_guard lock(mutex);
    if (!known || cachedFor != version)
    {
        cached = version.substr(0, version.find('.')) == "2";
        cachedFor = version;
        known = true;
    }
    return cached;
}

bool is3PointOhSystemVersion()
{
    return vz::compareVersions(vz::hostFacts().systemVersion, "3.0") >= 0;
}

bool is4PointOhSystemVersion()
{
    return vz::compareVersions(vz::hostFacts().systemVersion, "4.0") >= 0;
}

bool is4Point1SystemVersion()
{
    return vz::compareVersions(vz::hostFacts().systemVersion, "4.1") >= 0;
}

std::string getHardwareVersion()
{
    return vz::hostFacts().hardwareMachine;
}

std::string VZTransactionalSaveFile::getSavePathForFile(const std::string& name)
{
    std::string dir = vz::hostFacts().documentsDirectory;
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir + name;
}

const platform::DateFormatter& railsFormatter()
{
    static const platform::DateFormatter formatter = []
    {
        platform::DateFormatter f("yyyy-MM-dd'T'HH:mm:ss'Z'", platform::TimeZone::gmt());
        f.setLocaleIdentifier("en_US");
        return f;
    }();
    return formatter;
}

const platform::DateFormatter& httpFormatter()
{
    static const platform::DateFormatter formatter = []
    {
        platform::DateFormatter f("ccc',' dd LLL yyyy HH:mm:ss ZZ", platform::TimeZone::gmt());
        f.setLocaleIdentifier("en_US");
        return f;
    }();
    return formatter;
}

platform::DateFormatter normalFormatter()
{
    platform::DateFormatter f("LLL dd',' yyyy hh:mma", platform::TimeZone::withAbbreviation("PST").value_or(
                                                           platform::TimeZone::gmt()));
    f.setLocaleIdentifier("en_US");
    return f;
}

const platform::Ref<platform::Color>& VZColors::navBarColor()
{
    static const auto c = platform::Color::colorWithRed(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1.0f);
    return c;
}

const platform::Ref<platform::Color>& VZColors::darkGreen()
{
    static const auto c = platform::Color::colorWithRed(24 / 255.0f, 81 / 255.0f, 80 / 255.0f, 1.0f);
    return c;
}

const platform::Ref<platform::Color>& VZColors::brightGreen()
{
    static const auto c = platform::Color::colorWithRed(174 / 255.0f, 242 / 255.0f, 184 / 255.0f, 1.0f);
    return c;
}
