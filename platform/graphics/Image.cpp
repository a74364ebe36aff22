/*
 * Validates raw pixel layouts, stores them as tightly packed images and converts them to 8-bit
 * RGBA. Image::create is the gate: cropping and the JPEG decoder pass through it, so rgba8 can
 * rely on the component counts and row sizes it has checked. Bytes keep the caller's component
 * order and byte order in storage; rgba8 sorts those out when it reads. File loading runs from
 * contentsOfFile to decode, which picks a codec by the leading bytes. The size limits are
 * process-wide atomics shared by create and the JPEG decoder.
 */
#include "platform/graphics/Image.h"

#include "platform/foundation/Log.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace platform
{
namespace
{

// The two side limits repeat the ImageLimits defaults as literals, so a new default in the struct
// must be made here too; the byte budget is taken from the struct.
std::atomic<std::uint32_t> g_maxWidth{16384};
std::atomic<std::uint32_t> g_maxHeight{16384};
std::atomic<std::uint64_t> g_maxDecodedBytes{ImageLimits{}.maxDecodedBytes};

} // namespace

ImageLimits imageLimits()
{
    return {g_maxWidth.load(), g_maxHeight.load(), g_maxDecodedBytes.load()};
}

// Affects later checks only: images that already exist stay valid, though cropping one goes
// through create and so meets the new side limits.
void setImageLimits(ImageLimits limits)
{
    g_maxWidth = limits.maxWidth;
    g_maxHeight = limits.maxHeight;
    g_maxDecodedBytes = limits.maxDecodedBytes;
}

Ref<ColorSpace> ColorSpace::deviceRGB()
{
    // Built once on first use and then shared, which is what makes comparison by identity work.
    static Ref<ColorSpace> s(new ColorSpace(Model::RGB));
    return s;
}

Ref<ColorSpace> ColorSpace::deviceGray()
{
    static Ref<ColorSpace> s(new ColorSpace(Model::Monochrome));
    return s;
}

Ref<Image> Image::create(std::uint32_t width, std::uint32_t height, std::uint32_t bpc, std::uint32_t bpp,
                         std::uint32_t bytesPerRow, Ref<ColorSpace> colorSpace, std::uint32_t bitmapInfo,
                         const void* pixels, std::size_t length)
{
    auto limits = imageLimits();
    // Refusing a zero height here also keeps height - 1 below from wrapping around.
    if (width == 0 || height == 0 || width > limits.maxWidth || height > limits.maxHeight)
        return {};
    if (bpc != 8 && bpc != 16 && bpc != 5)
        return {};
    // The mask lets through values up to 31, but only 0 to 7 name an alpha layout.
    auto alpha = static_cast<ImageAlphaInfo>(bitmapInfo & BitmapAlphaInfoMask);
    if (static_cast<std::uint32_t>(alpha) > 7)
        return {};
    std::uint32_t colour = colorSpace ? static_cast<std::uint32_t>(colorSpace->numberOfComponents()) : 0;
    // A skipped byte counts as a component because it takes up space: RGB with NoneSkipLast gives
    // 4, so 8 bpc needs 32 bpp.
    std::uint32_t components = colour + (alpha == ImageAlphaInfo::None ? 0 : 1);
    if (!colorSpace && alpha != ImageAlphaInfo::Only)
        return {};
    if (colorSpace && alpha == ImageAlphaInfo::Only)
        return {};
    bool skip = alpha == ImageAlphaInfo::NoneSkipLast || alpha == ImageAlphaInfo::NoneSkipFirst;
    if (bpc == 5)
    {
        // 16-bit words x-R-G-B, 5 bits each: the platform's only 5-bit layout.
        if (colour != 3 || alpha != ImageAlphaInfo::NoneSkipFirst || bpp != 16)
            return {};
    }
    else if (components == 0 || components > 4 || bpp != bpc * components)
        return {};
    // Skipped components only in 4-byte RGB words, as the platform allows.
    if (skip && bpc != 5 && (colour != 3 || bpc != 8))
        return {};
    // Computed in 64 bits. Once bytesPerRow, a 32-bit value, is known to be at least this large,
    // the narrowing cast further down cannot lose anything.
    std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * bpp + 7) / 8;
    if (bytesPerRow < rowBytes)
        return {};
    // The last row need not carry its padding. Three 24-bit pixels by two rows with a stride of 12
    // need 12 + 9 = 21 bytes, not 24.
    std::uint64_t need = static_cast<std::uint64_t>(bytesPerRow) * (height - 1) + rowBytes;
    if (!pixels || length < need)
        return {};
    Ref<Image> img(new Image);
    img->m_width = width;
    img->m_height = height;
    img->m_bpc = bpc;
    img->m_bpp = bpp;
    img->m_alphaInfo = alpha;
    // The whole word is kept, byte-order flags included, because the pixels are copied without
    // swapping and rgba8 needs the flags to read them.
    img->m_bitmapInfo = bitmapInfo;
    img->m_colorSpace = std::move(colorSpace);
    // Stored tightly packed, whatever the caller's stride was.
    img->m_bytesPerRow = static_cast<std::uint32_t>(rowBytes);
    img->m_data.setLength(static_cast<std::size_t>(rowBytes * height));
    auto src = static_cast<const std::uint8_t*>(pixels);
    for (std::uint32_t y = 0; y < height; ++y)
        std::memcpy(img->m_data.mutableBytes() + y * rowBytes,
                    src + static_cast<std::size_t>(y) * bytesPerRow, static_cast<std::size_t>(rowBytes));
    return img;
}

std::vector<std::uint8_t> Image::rgba8(bool premultiplied) const
{
    std::vector<std::uint8_t> out(static_cast<std::size_t>(m_width) * m_height * 4);
    const int colour = m_colorSpace ? m_colorSpace->numberOfComponents() : 0;
    const int bytesPerComp = static_cast<int>(m_bpc / 8);
    const int pixelBytes = static_cast<int>(m_bpp / 8);
    const bool little32 = (m_bitmapInfo & BitmapByteOrderMask) == BitmapByteOrder32Little && pixelBytes == 4;
    const bool alphaFirst = m_alphaInfo == ImageAlphaInfo::PremultipliedFirst ||
                            m_alphaInfo == ImageAlphaInfo::First ||
                            m_alphaInfo == ImageAlphaInfo::NoneSkipFirst;
    const bool hasAlphaComp = m_alphaInfo != ImageAlphaInfo::None;
    const bool alphaReal = hasAlpha();
    const bool srcPremul = isPremultiplied();
    const bool little16 =
        (m_bitmapInfo & BitmapByteOrderMask) == BitmapByteOrder16Little && bytesPerComp == 2;
    const int comps = colour + (hasAlphaComp ? 1 : 0);

    // Five-bit pixels need their own path, since m_bpc / 8 is 0 for them and components do not
    // start on byte boundaries.
    if (m_bpc == 5)
    {
        const bool little = (m_bitmapInfo & BitmapByteOrderMask) == BitmapByteOrder16Little;
        // Repeats the top bits in the low ones so the full range is reached: 31 becomes 248 | 7 =
        // 255, 16 becomes 132 and 0 stays 0.
        auto expand = [](unsigned v) { return static_cast<std::uint8_t>((v << 3) | (v >> 2)); };
        for (std::uint32_t y = 0; y < m_height; ++y)
        {
            const std::uint8_t* row = m_data.bytes() + static_cast<std::size_t>(y) * m_bytesPerRow;
            for (std::uint32_t x = 0; x < m_width; ++x)
            {
                const std::uint8_t* p = row + x * 2;
                unsigned w = little ? (p[1] << 8 | p[0]) : (p[0] << 8 | p[1]);
                std::uint8_t* o = &out[(static_cast<std::size_t>(y) * m_width + x) * 4];
                o[0] = expand((w >> 10) & 31), o[1] = expand((w >> 5) & 31), o[2] = expand(w & 31),
                o[3] = 255;
            }
        }
        return out;
    }
    for (std::uint32_t y = 0; y < m_height; ++y)
    {
        const std::uint8_t* row = m_data.bytes() + static_cast<std::size_t>(y) * m_bytesPerRow;
        for (std::uint32_t x = 0; x < m_width; ++x)
        {
            std::uint8_t px[4] = {0, 0, 0, 0};
            const std::uint8_t* p = row + static_cast<std::size_t>(x) * pixelBytes;
            std::uint8_t word[4];
            // Reversing the four bytes restores the order that the alpha info describes: B, G, R,
            // A in memory becomes A, R, G, B, which matches an alpha-first layout.
            if (little32)
            {
                word[0] = p[3], word[1] = p[2], word[2] = p[1], word[3] = p[0];
                p = word;
            }
            // Sixteen-bit components are cut to their high byte, so 0x1234 gives 0x12. create
            // allows at most four components, so px cannot overflow.
            for (int i = 0; i < comps; ++i)
                px[i] = bytesPerComp == 2 ? p[i * 2 + (little16 ? 1 : 0)] : p[i];
            int firstColour = (hasAlphaComp && alphaFirst) ? 1 : 0;
            std::uint8_t a = 255;
            // Skipped bytes were read into px as well, but alpha stays 255 for them. For
            // alpha-only images comps is 1, so px[0] is the alpha and the colour stays black.
            if (alphaReal)
                a = alphaFirst ? px[0] : px[comps - 1];
            std::uint8_t r = 0, g = 0, b = 0;
            if (colour == 3)
                r = px[firstColour], g = px[firstColour + 1], b = px[firstColour + 2];
            else if (colour == 1)
                r = g = b = px[firstColour];
            if (premultiplied && !srcPremul && a != 255)
            {
                // Rounded division: 200 at alpha 128 gives 25727 / 255 = 100.
                r = static_cast<std::uint8_t>((r * a + 127) / 255);
                g = static_cast<std::uint8_t>((g * a + 127) / 255);
                b = static_cast<std::uint8_t>((b * a + 127) / 255);
            }
            else if (!premultiplied && srcPremul && a != 255)
            {
                // Zero alpha has no recoverable colour and would divide by zero below.
                if (a == 0)
                    r = g = b = 0;
                else
                {
                    // Going back is not exact: 100 at alpha 128 gives 25564 / 128 = 199. The clamp
                    // matters because create does not check pixel values, so a colour may exceed
                    // its alpha: 200 at alpha 100 would give 510.
                    r = static_cast<std::uint8_t>(std::min(255, (r * 255 + a / 2) / a));
                    g = static_cast<std::uint8_t>(std::min(255, (g * 255 + a / 2) / a));
                    b = static_cast<std::uint8_t>(std::min(255, (b * 255 + a / 2) / a));
                }
            }
            std::uint8_t* o = &out[(static_cast<std::size_t>(y) * m_width + x) * 4];
            o[0] = r, o[1] = g, o[2] = b, o[3] = a;
        }
    }
    return out;
}

Ref<Image> Image::createWithImageInRect(std::uint32_t x, std::uint32_t y, std::uint32_t w,
                                        std::uint32_t h) const
{
    if (x >= m_width || y >= m_height || w == 0 || h == 0 || (m_bpp % 8) != 0)
        return {};
    // Cutting against the remaining width avoids computing x + w, which could wrap; the check
    // above guarantees the subtraction does not.
    w = std::min(w, m_width - x);
    h = std::min(h, m_height - y);
    const std::size_t offset =
        static_cast<std::size_t>(y) * m_bytesPerRow + static_cast<std::size_t>(x) * (m_bpp / 8);
    // The parent's stride is passed on, and create copies the rows into a packed image of their
    // own. Its length check fits exactly at the corner: a 2 × 2 crop at (2, 2) of a 4 × 4 8-bit
    // image starts at offset 10, leaving 6 bytes, and needs 4 + 2.
    return create(w, h, m_bpc, m_bpp, m_bytesPerRow, m_colorSpace, m_bitmapInfo, m_data.bytes() + offset,
                  m_data.length() - offset);
}

Ref<Image> Image::decode(const Data& data)
{
    static const std::uint8_t pngSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length is tested first so that short data is never read past its end.
    if (data.length() >= 8 && std::memcmp(data.bytes(), pngSig, 8) == 0)
        return decodePNG(data);
    if (data.length() >= 3 && data.bytes()[0] == 0xFF && data.bytes()[1] == 0xD8 && data.bytes()[2] == 0xFF)
        return decodeJPEG(data);
    log("Image: data is neither PNG nor JPEG");
    return {};
}

Ref<Image> Image::contentsOfFile(const std::string& path)
{
    // A missing file is an ordinary answer (callers probe for variants); bad contents are logged.
    auto data = Data::contentsOfFile(path);
    if (!data)
        return {};
    auto img = decode(*data);
    // decode sees only bytes, so the path is logged here.
    if (!img)
        logf("Image: cannot decode %s", path.c_str());
    return img;
}

} // namespace platform
