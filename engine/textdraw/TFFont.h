#pragma once
// A TrueType font at a point size: the platform font handle, the size, the ratio that turns font
// units into points, the metrics the text layout needs (in points, rounded outwards) and the
// names of its naming table. Immutable apart from the names, which are read on first use.
//
// Metrics: ascender = ceil(ratio × ascent), descender = floor(ratio × descent) (negative below the
// baseline), capHeight and xHeight rounded up likewise, leading = ascender − descender (the line
// height of the text layout; no line gap is added).

#include "engine/textdraw/TFFontTables.h"

#include "platform/foundation/Object.h"
#include "platform/graphics/Typeface.h"

#include <mutex>
#include <optional>
#include <string>

namespace platform
{
class Font;
}

class TFFont : public platform::Object
{
public:
    // Empty for a null font handle or a font that reports no units per em.
    [[nodiscard]] static platform::Ref<TFFont> fontWithCGFont(const platform::Ref<platform::Typeface>& font,
                                                              float size);
    // The platform font of the UI font's name at its size; empty when the platform cannot make it.
    [[nodiscard]] static platform::Ref<TFFont> fontWithUIFont(const platform::Font* font);

    [[nodiscard]] bool initWithCGFont(const platform::Ref<platform::Typeface>& font, float size);

    // The receiver when size is its own, else a new font of the same face.
    [[nodiscard]] platform::Ref<TFFont> fontWithSize(float size) const;

    [[nodiscard]] const platform::Ref<platform::Typeface>& cgFont() const { return cgFont_; }
    [[nodiscard]] float pointSize() const { return pointSize_; }
    [[nodiscard]] float ratio() const { return ratio_; }
    [[nodiscard]] float ascender() const;
    [[nodiscard]] float descender() const;
    [[nodiscard]] float leading() const { return ascender() - descender(); }
    [[nodiscard]] float xHeight() const;
    [[nodiscard]] float capHeight() const;

    // Name ids 1, 4 and 6; nothing when the font has no such record (asked again next time).
    [[nodiscard]] std::optional<std::string> familyName() const;
    [[nodiscard]] std::optional<std::string> fontName() const;
    [[nodiscard]] std::optional<std::string> postScriptName() const;
    // The name record's text, read from the font's 'name' table; nothing when absent or malformed.
    [[nodiscard]] std::optional<std::string> copyNameTableEntryForID(std::uint16_t nameID) const;

    // The same face (handle identity) at an equal size.
    [[nodiscard]] bool isEqual(const TFFont& other) const
    {
        return cgFont_ == other.cgFont_ && pointSize_ == other.pointSize_;
    }

private:
    std::optional<std::string> cachedName(std::optional<std::string>& slot, std::uint16_t id) const;

    platform::Ref<platform::Typeface> cgFont_; //!< the face, shared by every size of it
    float pointSize_ = 0;
    float ratio_ = 0; //!< points per font unit
    mutable std::mutex namesLock_;
    mutable std::optional<std::string> familyName_;
    mutable std::optional<std::string> fontName_;
    mutable std::optional<std::string> postScriptName_;
};
