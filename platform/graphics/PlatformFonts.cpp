/*
 * Answers font names with file paths, by joining a fixed table to a folder that can be changed at
 * run time. A lookup asks the disk at each call, so nothing found is cached, and it steps down to
 * the entry's fallback file when the first one is absent. The folder and the set of names already
 * logged share one mutex, which is not held during disk checks or logging.
 */
#include "platform/graphics/PlatformFonts.h"

#include "platform/foundation/Log.h"

#include <filesystem>
#include <mutex>
#include <set>

namespace platform
{
namespace
{

struct Entry
{
    const char* name;
    const char* file;
    const char* fallback; // the face to take when `file` is not installed (the oblique faces come
                          // in a package of their own); nullptr: none
};

// The phone's own sans-serif family and the menu font that the engine defaults to.
constexpr Entry kFonts[] = {
    {"Helvetica", "DejaVuSans.ttf", nullptr},
    {"Helvetica-Bold", "DejaVuSans-Bold.ttf", nullptr},
    {"Helvetica-Oblique", "DejaVuSans-Oblique.ttf", "DejaVuSans.ttf"},
    {"Helvetica-BoldOblique", "DejaVuSans-BoldOblique.ttf", "DejaVuSans-Bold.ttf"},
    {"Marker Felt", "DejaVuSans.ttf", nullptr},
    {"MarkerFelt-Thin", "DejaVuSans.ttf", nullptr},
    {"MarkerFelt-Wide", "DejaVuSans-Bold.ttf", "DejaVuSans.ttf"},
};

bool installed(const std::string& path)
{
    // With an error code, a missing folder or a denied access answers false instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::mutex g_lock;
std::string g_dir = "/usr/share/fonts/truetype/dejavu";
std::set<std::string> g_reported; // names whose missing face was logged, for g_dir

} // namespace

std::string platformFontDirectory()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_dir;
}

void setPlatformFontDirectory(const std::string& dir)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_dir = dir;
    // Names logged against the old folder must be able to log again for the new one.
    g_reported.clear();
}

std::optional<std::string> platformFontPath(const std::string& name)
{
    for (const auto& e : kFonts)
    {
        if (name != e.name)
            continue;
        // One copy serves both candidate paths. The call takes g_lock itself, and std::mutex is
        // not recursive, so it must stay outside the guard below.
        const std::string dir = platformFontDirectory();
        const std::string path = dir + "/" + e.file;
        if (installed(path))
            return path;
        const std::string fallback = e.fallback ? dir + "/" + e.fallback : std::string();
        const bool haveFallback = !fallback.empty() && installed(fallback);
        bool first = false;
        {
            std::lock_guard<std::mutex> guard(g_lock);
            // insert answers true for the first caller only, so concurrent lookups of one name log
            // once.
            first = g_reported.insert(name).second;
        }
        if (first && haveFallback)
            logf("Font: %s is not installed; the platform font %s uses %s", path.c_str(), name.c_str(),
                 e.fallback);
        else if (first)
            logf("Font: %s is not installed; there is no platform font %s", path.c_str(), name.c_str());
        if (haveFallback)
            return fallback;
        return std::nullopt;
    }
    return std::nullopt;
}

std::vector<std::string> platformFontNames()
{
    std::vector<std::string> out;
    for (const auto& e : kFonts)
        out.emplace_back(e.name);
    return out;
}

} // namespace platform
