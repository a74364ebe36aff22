/*
 * Turns a platform typeface and a point size into a font whose metrics are the face's font units
 * scaled by one stored ratio. The factories all end in initWithCGFont, which must have succeeded
 * before a metric or name is asked for, since those use the face without testing it.
 */
#include "engine/textdraw/TFFont.h"

#include "platform/graphics/Font.h"

#include <cmath>

using platform::Ref;

Ref<TFFont> TFFont::fontWithCGFont(const Ref<platform::Typeface>& font, float size)
{
    auto f = platform::make<TFFont>();
    return f->initWithCGFont(font, size) ? f : nullptr;
}

Ref<TFFont> TFFont::fontWithUIFont(const platform::Font* font)
{
    if (!font)
        return nullptr;
    auto face = platform::Typeface::createWithFontName(font->fontName());
    return face ? fontWithCGFont(face, font->pointSize()) : nullptr;
}

bool TFFont::initWithCGFont(const Ref<platform::Typeface>& font, float size)
{
    if (!font || font->unitsPerEm() <= 0)
        return false;
    cgFont_ = font;
    pointSize_ = size;
    // At 12 points and 2048 units per em the ratio is about 0.00586, so an ascent of 1900 units is
    // 11.13 points and ascender() answers 12.
    ratio_ = size / static_cast<float>(font->unitsPerEm());
    return true;
}

Ref<TFFont> TFFont::fontWithSize(float size) const
{
    if (size == pointSize_)
        return Ref<TFFont>(const_cast<TFFont*>(this));
    return fontWithCGFont(cgFont_, size);
}

float TFFont::ascender() const
{
    return std::ceil(ratio_ * static_cast<float>(cgFont_->ascent()));
}
float TFFont::descender() const
{
    // Floor moves a negative value away from the baseline: -2.3 becomes -3, which makes leading()
    // larger, not smaller.
    return std::floor(ratio_ * static_cast<float>(cgFont_->descent()));
}
float TFFont::xHeight() const
{
    return std::ceil(ratio_ * static_cast<float>(cgFont_->xHeight()));
}
float TFFont::capHeight() const
{
    return std::ceil(ratio_ * static_cast<float>(cgFont_->capHeight()));
}

std::optional<std::string> TFFont::copyNameTableEntryForID(std::uint16_t nameID) const
{
    const auto table = cgFont_->copyTableForTag(platform::tableTag("name"));
    if (!table)
        return std::nullopt;
    return tf::nameTableEntry({table->bytes(), table->length()}, nameID);
}

std::optional<std::string> TFFont::cachedName(std::optional<std::string>& slot, std::uint16_t id) const
{
    // One lock guards the three slots and stays held during the table read, so a second thread
    // waits and then finds the slot filled instead of writing it at the same time.
    std::lock_guard<std::mutex> guard(namesLock_);
    if (!slot)
        slot = copyNameTableEntryForID(id);
    return slot;
}

std::optional<std::string> TFFont::familyName() const
{
    return cachedName(familyName_, 1);
}
std::optional<std::string> TFFont::fontName() const
{
    return cachedName(fontName_, 4);
}
std::optional<std::string> TFFont::postScriptName() const
{
    return cachedName(postScriptName_, 6);
}
