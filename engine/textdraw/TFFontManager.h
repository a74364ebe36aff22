#pragma once
// The process-wide loader and cache of the TrueType fonts of the application bundle. A font file
// is loaded once (by name or by path) and stays loaded while the manager lives; a name is recorded
// only after its file loaded. Made on first use from any thread; used from the main thread.

#include "engine/textdraw/TFFont.h"

#include "platform/foundation/Object.h"
#include "platform/graphics/Typeface.h"

#include <map>
#include <string>
#include <vector>

class TFFontManager : public platform::Object
{
public:
    [[nodiscard]] static TFFontManager* sharedManager();

    // The bundle resource "name.ttf", else the resource named exactly name; false when neither
    // exists, the name would leave the bundle, or the file is not a font.
    bool loadFont(const std::string& name);
    // Loads (or loads again, replacing the stored face) the font file at the path; false when it
    // cannot be read or is not a font.
    bool loadFontURL(const std::string& path);

    // A font of the name at the size (loading it on first use); empty when it cannot be had.
    [[nodiscard]] platform::Ref<TFFont> tfFontWithName(const std::string& name, float pointSize);
    [[nodiscard]] platform::Ref<TFFont> tfFontWithURL(const std::string& path, float pointSize);
    // The cached face itself (the manager keeps it); null when it cannot be had.
    [[nodiscard]] platform::Typeface* fontWithName(const std::string& name);
    // Every loaded face, in the order the files were first loaded.
    [[nodiscard]] std::vector<platform::Ref<platform::Typeface>> copyAllFonts() const;

private:
    std::map<std::string, platform::Ref<platform::Typeface>> fonts_; //!< file path → face
    std::vector<std::string> order_;                                 //!< paths in loading order
    std::map<std::string, std::string> urls_;                        //!< name as asked → file path
};
