// The text initialisers of GXTexture2D: text drawn into an 8-bit grey bitmap that becomes an A8
// texture.

#include "engine/base/GXPointExtension.h"
#include "engine/core/GXTexture2D.h"

#include "engine/textdraw/TFFontManager.h"
#include "engine/textdraw/TFStringDrawing.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/StringDrawing.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace
{

// Draws with the given call into a zeroed grey bitmap of the dimensions' power-of-two size, flipped
// so that y grows downward, and uploads it as A8.
bool initWithDrawing(GXTexture2D& texture, CGSize dimensions,
                     const std::function<void(const platform::Rect&)>& drawText)
{
    // A negative side is raised to 0 before the cast, since converting a negative float to an
    // unsigned integer is undefined. A box of 100 by 20 gives a bitmap of 128 by 32.
    std::uint32_t width = gxNextPOT(static_cast<std::uint32_t>(std::max(0.f, dimensions.width)));
    std::uint32_t height = gxNextPOT(static_cast<std::uint32_t>(std::max(0.f, dimensions.height)));
    // The floor of 1 keeps a zero or negative limit from turning into 0 or a huge unsigned number.
    const auto maxSize = static_cast<std::uint32_t>(std::max(1, gx::effectiveMaxTextureSize()));
    if (width > maxSize || height > maxSize)
    {
        platform::logf("GXTexture2D: text texture of %ux%u pixels clipped to the largest texture side %u",
                       width, height, maxSize);
        // The bitmap and the content size are clipped together, so the content never reaches past
        // the texture. With a limit of 2048, a box of 3000 by 100 first gives 4096 by 128, then a
        // bitmap of 2048 by 128 with content of 2048 by 100.
        width = std::min(width, maxSize);
        height = std::min(height, maxSize);
        dimensions.width = std::min(dimensions.width, static_cast<float>(width));
        dimensions.height = std::min(dimensions.height, static_cast<float>(height));
    }
    if (width == 0 || height == 0)
        return false;
    const std::uint32_t rowBytes = width; // the upload reads tightly packed rows
    // Zeroed memory matters: pixels that no glyph touches must end up with alpha 0. The count is
    // widened to size_t before the multiplication.
    void* data = std::calloc(static_cast<std::size_t>(rowBytes) * height, 1);
    if (!data)
        return false;
    auto ctx = platform::GraphicsContext::createBitmap(
        data, width, height, 8, rowBytes, platform::ColorSpace::deviceGray(),
        static_cast<std::uint32_t>(platform::ImageAlphaInfo::None));
    if (!ctx)
    {
        std::free(data);
        return false;
    }
    // The grey byte of each pixel is later read as its alpha, so white text on the zeroed ground
    // gives full alpha inside a glyph and partial alpha on smoothed edges.
    ctx->setGrayFillColor(1, 1);
    // Together the two transforms send y to height - y: with a height of 32, 0 goes to 32 and 20
    // goes to 12. Their order matters, as does using the bitmap's height and not the content's.
    ctx->translateCTM(0, static_cast<float>(height));
    ctx->scaleCTM(1, -1);
    // The drawing calls take no context argument and draw into the pushed one, so the push and pop
    // must enclose them as a pair.
    platform::pushContext(ctx);
    drawText(platform::Rect{0, 0, dimensions.width, dimensions.height});
    platform::popContext();
    const bool ok = texture.initWithData(data, kGXTexture2DPixelFormat_A8, width, height, dimensions);
    // The context goes before the pixels it was created over. The buffer is freed whether or not
    // the upload succeeded, because initWithData leaves it with the caller.
    ctx.reset();
    texture.releaseData(data);
    return ok;
}

} // namespace

bool GXTexture2D::initWithString(const std::string& text, CGSize dimensions,
                                 platform::TextAlignment alignment, const platform::Font& font)
{
    return initWithDrawing(
        *this, dimensions,
        [&](const platform::Rect& rect)
        { platform::drawInRect(text, rect, font, platform::LineBreakMode::WordWrap, alignment); });
}

bool GXTexture2D::initWithString(const std::string& text, CGSize dimensions,
                                 platform::TextAlignment alignment, const TFFont& font)
{
    // The leading :: is needed because the member GXTexture2D::drawInRect would otherwise hide the
    // free function.
    return initWithDrawing(*this, dimensions,
                           [&](const platform::Rect& rect)
                           { ::drawInRect(text, rect, font, platform::LineBreakMode::WordWrap, alignment); });
}

bool GXTexture2D::initWithString(const std::string& text, CGSize dimensions,
                                 platform::TextAlignment alignment, const std::string& fontName,
                                 float fontSize)
{
    // Once a platform font is found its result is final: a failure while drawing with it does not
    // lead on to the font manager.
    if (const auto font = platform::Font::fontWithName(fontName, fontSize))
        return initWithString(text, dimensions, alignment, *font);
    if (const auto font = TFFontManager::sharedManager()->tfFontWithName(fontName, fontSize))
        return initWithString(text, dimensions, alignment, *font);
    return false;
}

bool GXTexture2D::initWithString(const std::string& text, const std::string& fontName, float fontSize)
{
    // The font that measures the text also draws it, so the box fits the glyphs. A measured side
    // of zero ends in false.
    if (const auto font = platform::Font::fontWithName(fontName, fontSize))
        return initWithString(text, platform::sizeWithFont(text, *font), platform::TextAlignment::Center,
                              *font);
    if (const auto font = TFFontManager::sharedManager()->tfFontWithName(fontName, fontSize))
        return initWithString(text, sizeWithTFFont(text, *font), platform::TextAlignment::Center, *font);
    return false;
}
