#pragma once
// The platform's font table: the fonts the phone has built in, by name, mapped onto DejaVu files
// (fonts-dejavu-core, and fonts-dejavu-extra for the oblique faces). Names the table lacks answer
// nothing, so callers take their own bundle fonts. The table answers for what is installed: a face
// whose file is missing answers its fallback face, or nothing, and says so once in the log.

#include <optional>
#include <string>
#include <vector>

namespace platform
{

// The folder of the platform font files (a setting; default /usr/share/fonts/truetype/dejavu).
[[nodiscard]] std::string platformFontDirectory();
void setPlatformFontDirectory(const std::string& dir);

// The file of a platform font name ("Helvetica", "Helvetica-Bold", …) as installed, or nothing.
[[nodiscard]] std::optional<std::string> platformFontPath(const std::string& name);
// The names the table knows.
[[nodiscard]] std::vector<std::string> platformFontNames();

// The names the system font goes by.
inline constexpr const char* SystemFontName = "Helvetica";
inline constexpr const char* BoldSystemFontName = "Helvetica-Bold";
inline constexpr const char* ItalicSystemFontName = "Helvetica-Oblique";

} // namespace platform
