#pragma once
// The platform's font table: the fonts the phone has built in, by name, mapped onto DejaVu files
// (fonts-dejavu-core). Names the table lacks answer nothing, so callers take their own bundle fonts.

#include <optional>
#include <string>
#include <vector>

namespace platform
{

// The folder of the platform font files (a setting; default /usr/share/fonts/truetype/dejavu).
[[nodiscard]] std::string platformFontDirectory();
void setPlatformFontDirectory(const std::string& dir);

// The file of a platform font name ("Helvetica", "Helvetica-Bold", …), or nothing.
[[nodiscard]] std::optional<std::string> platformFontPath(const std::string& name);
// The names the table knows.
[[nodiscard]] std::vector<std::string> platformFontNames();

// The names the system font goes by.
inline constexpr const char* SystemFontName = "Helvetica";
inline constexpr const char* BoldSystemFontName = "Helvetica-Bold";
inline constexpr const char* ItalicSystemFontName = "Helvetica-Oblique";

} // namespace platform
