/*
 * Reads a picture's claimed size straight from the bytes of its header and hands the data to the
 * decoder only if that size is within the limits. decodeDownloadedImage depends on
 * claimedPixelSize for both the format check and the size. Each read is preceded by a length
 * check, so short data yields no size.
 */
#include "kit/ui/VZDownloadedImage.h"

#include "platform/foundation/Log.h"

namespace vz::ui
{

std::optional<PixelSize> claimedPixelSize(const platform::Data& data)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(data.bytes());
    std::size_t n = data.length();
    auto be32 = [&](std::size_t i)
    {
        return std::uint32_t(p[i]) << 24 | std::uint32_t(p[i + 1]) << 16 | std::uint32_t(p[i + 2]) << 8 |
               p[i + 3];
    };
    auto be16 = [&](std::size_t i) { return std::uint32_t(p[i]) << 8 | p[i + 1]; };
    static const std::uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 24 bytes cover the signature (8), the chunk's length and type (4 each), and the width and
    // height (4 each).
    if (n >= 24 && std::equal(png, png + 8, p))
    {
        // The first chunk is IHDR: width and height follow its length and type.
        if (p[12] != 'I' || p[13] != 'H' || p[14] != 'D' || p[15] != 'R')
            return std::nullopt;
        return PixelSize{be32(16), be32(20)};
    }
    if (n >= 4 && p[0] == 0xFF && p[1] == 0xD8)
    {
        // Walk the markers to the first start-of-frame.
        std::size_t i = 2;
        while (i + 4 <= n)
        {
            if (p[i] != 0xFF)
                return std::nullopt;
            std::uint8_t marker = p[i + 1];
            // Extra 0xFF bytes may pad the space before a marker; step over one at a time.
            if (marker == 0xFF)
            {
                ++i;
                continue;
            }
            // These markers stand alone, with no length field to read.
            if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            {
                i += 2;
                continue;
            }
            std::uint32_t len = be16(i + 2);
            if (len < 2)
                return std::nullopt;
            // C4, C8 and CC lie in the same range but don't start a frame.
            bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (sof)
            {
                // After the marker and length (2 bytes each) and the precision (1) come the height
                // at offset 5 and the width at offset 7, so 9 bytes are needed.
                if (i + 9 > n)
                    return std::nullopt;
                return PixelSize{be16(i + 7), be16(i + 5)};
            }
            // The length counts its own two bytes but not the marker's: a length of 16 moves 18
            // bytes on.
            i += 2 + len;
        }
    }
    return std::nullopt;
}

VZPointer<platform::PlatformImage> decodeDownloadedImage(const platform::Data& data)
{
    auto size = claimedPixelSize(data);
    if (!size)
    {
        platform::log("VZImageView: the downloaded data is not a PNG or JPEG picture");
        return {};
    }
    // The limits are inclusive, so 2048 by 2048 passes. The product is taken in 64 bits so that it
    // can't wrap.
    if (size->width == 0 || size->height == 0 || size->width > kMaxDownloadedImageSide ||
        size->height > kMaxDownloadedImageSide ||
        std::uint64_t(size->width) * size->height > kMaxDownloadedImagePixels)
    {
        platform::logf("VZImageView: a downloaded picture of %ux%u pixels is refused", size->width,
                       size->height);
        return {};
    }
    return platform::PlatformImage::imageWithData(data);
}

} // namespace vz::ui
