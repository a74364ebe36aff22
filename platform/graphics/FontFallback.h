#pragma once
// The faces that draw the characters a font lacks: for each code point, the system font that
// fontconfig's fallback order picks for sans-serif text holding it (a CJK face, the colour emoji
// face, …), regular or bold. Each code point is looked up once and kept; each face file is loaded
// once. Safe to use from several threads.

#include "platform/foundation/Object.h"
#include "platform/graphics/Typeface.h"

namespace platform
{

// The face that has a glyph for c, or empty when no installed font has one.
[[nodiscard]] Ref<Typeface> fallbackTypefaceFor(char32_t c, bool bold);

// Whether a character is drawn at all (controls, line breaks and the like are not): a font's
// missing glyph for such a character needs no fallback.
[[nodiscard]] bool needsGlyph(char32_t c);

} // namespace platform
