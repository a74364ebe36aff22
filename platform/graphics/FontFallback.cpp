/*
 * Finds an installed font for a character by asking fontconfig, and remembers the answers at two
 * levels: by code point and weight, and by file and face index. A request first passes needsGlyph,
 * then goes to one table shared by the process. A single lock covers the search and the font
 * loading as well, so a character seen for the first time can hold up other threads.
 */
#include "platform/graphics/FontFallback.h"

#include "platform/foundation/Log.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace platform
{
namespace
{

class FallbackFaces
{
public:
    static FallbackFaces& shared()
    {
        // Never destroyed: faces outlive the exit's destructors of other statics that draw.
        static auto* faces = new FallbackFaces;
        return *faces;
    }

    Ref<Typeface> faceFor(char32_t c, bool bold)
    {
        // The lowest bit is the weight, so regular and bold have separate entries: U+4E2D in bold
        // gives 0x4E2D * 2 + 1 = 0x9C5B.
        const std::uint64_t key = (std::uint64_t(c) << 1) | (bold ? 1u : 0u);
        // Held through lookUp and loaded, which change m_byFile without taking a lock themselves.
        std::lock_guard<std::mutex> guard(m_lock);
        auto known = m_byCodePoint.find(key);
        if (known != m_byCodePoint.end())
            return known->second;
        Ref<Typeface> face = lookUp(c, bold);
        // An empty answer is kept too, so a character that no font has is searched for only once.
        m_byCodePoint.emplace(key, face);
        return face;
    }

private:
    FallbackFaces() : m_config(FcInitLoadConfigAndFonts()) {}

    // The first font of fontconfig's sorted list for sans-serif text that has the character.
    Ref<Typeface> lookUp(char32_t c, bool bold)
    {
        if (!m_config)
            return {};
        FcPattern* pattern = FcPatternCreate();
        FcCharSet* chars = FcCharSetCreate();
        FcCharSetAddChar(chars, static_cast<FcChar32>(c));
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        FcPatternAddCharSet(pattern, FC_CHARSET, chars);
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        // Both substitutions must come before the sort: they apply the configuration's rules, then
        // fill in the properties still unset.
        FcConfigSubstitute(m_config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // FcFalse turns trimming off, so fonts that add no new characters to those before them
        // stay in the list as further candidates.
        FcFontSet* sorted = FcFontSort(m_config, pattern, FcFalse, nullptr, &result);
        Ref<Typeface> face;
        // A font that has the character but does not load leaves face empty, and the loop goes on
        // to the next one.
        for (int i = 0; sorted && i < sorted->nfont && !face; ++i)
        {
            FcCharSet* has = nullptr;
            FcChar8* file = nullptr;
            int index = 0;
            FcPattern* font = sorted->fonts[i];
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch ||
                !FcCharSetHasChar(has, static_cast<FcChar32>(c)) ||
                FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
                continue;
            // The index stays 0, the first face, if the pattern has none. The file string belongs
            // to the pattern, so it is used before the set is destroyed.
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            face = loaded(reinterpret_cast<const char*>(file), index);
        }
        if (sorted)
            FcFontSetDestroy(sorted);
        FcCharSetDestroy(chars);
        FcPatternDestroy(pattern);
        return face;
    }

    // One typeface per face of a file; a file that does not load is not tried again.
    Ref<Typeface> loaded(const std::string& path, int index)
    {
        auto key = std::make_pair(path, index);
        auto it = m_byFile.find(key);
        if (it != m_byFile.end())
            return it->second;
        Ref<Typeface> face = Typeface::createWithFile(path, index);
        if (!face)
            logf("Font: cannot load the fallback font %s (face %d)", path.c_str(), index);
        m_byFile.emplace(key, face);
        return face;
    }

    FcConfig* m_config;
    std::mutex m_lock;
    std::unordered_map<std::uint64_t, Ref<Typeface>> m_byCodePoint;
    std::map<std::pair<std::string, int>, Ref<Typeface>> m_byFile;
};

} // namespace

Ref<Typeface> fallbackTypefaceFor(char32_t c, bool bold)
{
    if (!needsGlyph(c))
        return {};
    return FallbackFaces::shared().faceFor(c, bold);
}

bool needsGlyph(char32_t c)
{
    // Plain space (0x20) and no-break space (0xA0) lie just outside these ranges and do count as
    // needing a glyph.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return false;
    // Variation selectors, joiners and marks of direction shape their neighbours; they draw nothing.
    if ((c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) ||
        (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || (c >= 0xE0100 && c <= 0xE01EF))
        return false;
    // Surrogates and values above U+10FFFF are not characters, so no font is searched for them.
    return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

} // namespace platform
