#include "platform/graphics/PlatformFonts.h"

#include <mutex>

namespace platform
{
namespace
{

struct Entry
{
    const char* name;
    const char* file;
};

// The phone's own sans-serif family and the menu font that the engine defaults to.
constexpr Entry kFonts[] = {
    {"Helvetica", "DejaVuSans.ttf"},
    {"Helvetica-Bold", "DejaVuSans-Bold.ttf"},
    {"Helvetica-Oblique", "DejaVuSans-Oblique.ttf"},
    {"Helvetica-BoldOblique", "DejaVuSans-BoldOblique.ttf"},
    {"Marker Felt", "DejaVuSans.ttf"},
    {"MarkerFelt-Thin", "DejaVuSans.ttf"},
    {"MarkerFelt-Wide", "DejaVuSans-Bold.ttf"},
};

std::mutex g_lock;
std::string g_dir = "/usr/share/fonts/truetype/dejavu";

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
}

std::optional<std::string> platformFontPath(const std::string& name)
{
    for (const auto& e : kFonts)
        if (name == e.name)
            return platformFontDirectory() + "/" + e.file;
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
