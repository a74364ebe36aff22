/*
 * Renders a text into a texture and shows that texture as the sprite's whole image. Both factories
 * end in an initWithString, which stores the font and box in pixels and then calls setString.
 * setString reads those stored fields, so they must be set before it runs, and later text changes
 * reuse them.
 */
#include "engine/core/GXLabelTTF.h"

#include "engine/base/gxMacros.h"
#include "engine/core/GXTexture2D.h"

#include <cstdint>
#include <cstdio>

using platform::Ref;

Ref<GXLabelTTF> GXLabelTTF::labelWithString(const std::string& string, const std::string& fontName,
                                            float fontSize)
{
    auto label = platform::make<GXLabelTTF>();
    return label->initWithString(string, fontName, fontSize) ? label : nullptr;
}

Ref<GXLabelTTF> GXLabelTTF::labelWithString(const std::string& string, CGSize dimensions,
                                            platform::TextAlignment alignment, const std::string& fontName,
                                            float fontSize)
{
    auto label = platform::make<GXLabelTTF>();
    return label->initWithString(string, dimensions, alignment, fontName, fontSize) ? label : nullptr;
}

bool GXLabelTTF::initWithString(const std::string& string, const std::string& fontName, float fontSize)
{
    if (!GXSprite::init())
        return false;
    // The zero box makes setString choose the rendering sized to the text.
    dimensions_ = CGSizeZero;
    fontName_ = fontName;
    // Scaled once, here: at a content scale factor of 2, a 16 point font is kept as 32, and
    // setString passes it on as it is.
    fontSize_ = fontSize * __gxContentScaleFactor;
    setString(string);
    return true;
}

bool GXLabelTTF::initWithString(const std::string& string, CGSize dimensions,
                                platform::TextAlignment alignment, const std::string& fontName,
                                float fontSize)
{
    if (!GXSprite::init())
        return false;
    dimensions_ =
        CGSizeMake(dimensions.width * __gxContentScaleFactor, dimensions.height * __gxContentScaleFactor);
    alignment_ = alignment;
    fontName_ = fontName;
    fontSize_ = fontSize * __gxContentScaleFactor;
    setString(string);
    return true;
}

void GXLabelTTF::setString(const std::string& string)
{
    string_ = string;
    auto texture = platform::make<GXTexture2D>();
    bool made;
    // Both sides must be zero for this branch; a box of 100 by 0 is still laid out as a box.
    if (dimensions_.width == 0 && dimensions_.height == 0)
        made = texture->initWithString(string_, fontName_, fontSize_);
    else
        made = texture->initWithString(string_, dimensions_, alignment_, fontName_, fontSize_);
    // On failure the old texture and its rectangle are both dropped, so the previous text does not
    // stay on screen.
    setTexture(made ? texture.get() : nullptr);
    CGRect rect = CGRectZero;
    if (made)
        rect.size = texture->contentSize();
    setTextureRect(rect);
}

std::string GXLabelTTF::description() const
{
    char buffer[256];
    // Only the low 32 bits of the address are printed, and a long font name is cut to fit the
    // buffer.
    std::snprintf(buffer, sizeof buffer, "<GXLabelTTF = %08X | FontName = %s, FontSize = %.1f>",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this)), fontName_.c_str(),
                  double(fontSize_));
    return buffer;
}
