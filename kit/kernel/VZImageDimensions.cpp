/*
 * Reads the pixel size from the first bytes of a PNG or JPEG and lets the platform decode the
 * picture only if that size is acceptable. The PNG reader looks at fixed offsets, while the JPEG
 * reader walks from segment to segment until it meets a frame header. Both check the length before
 * they read, and an empty result means that no size was found. The decoding function relies on
 * that result and hands the data on only after both sides have passed.
 */
#include "kit/kernel/VZImageDimensions.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/PlatformImage.h"

#include <cstring>

namespace vz
{

namespace
{

std::uint32_t be32(const std::uint8_t* p)
{
    // Each byte is widened to unsigned before its shift; a plain int would overflow when a first
    // byte of 0x80 or more moves up 24 bits.
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::uint32_t be16(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 8) | p[1];
}

std::optional<ImageDimensions> png(const std::uint8_t* p, std::size_t n)
{
    // The 24 bytes needed are 8 of signature, 4 of chunk length, 4 of chunk type and 4 each for
    // width and height, which therefore start at offsets 16 and 20.
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The signature, then the IHDR chunk (length 13) with width and height first.
    if (n < 24 || std::memcmp(p, signature, 8) != 0 || be32(p + 8) != 13 ||
        std::memcmp(p + 12, "IHDR", 4) != 0)
        return std::nullopt;
    return ImageDimensions{be32(p + 16), be32(p + 20)};
}

std::optional<ImageDimensions> jpeg(const std::uint8_t* p, std::size_t n)
{
    if (n < 4 || p[0] != 0xff || p[1] != 0xd8)
        return std::nullopt;
    std::size_t i = 2;
    // Each turn needs a marker and a length, 4 bytes together, and every path that continues moves
    // i forward, so the walk ends on truncated data too.
    while (i + 4 <= n)
    {
        if (p[i] != 0xff)
            return std::nullopt;
        const std::uint8_t marker = p[i + 1];
        if (marker == 0xff)
        {
            // Moves one byte only, as the second 0xff may itself be the start of the marker.
            ++i; // fill byte
            continue;
        }
        if (marker == 0xd8 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7))
        {
            i += 2; // no length
            continue;
        }
        const std::size_t length = be16(p + i + 2);
        // The length counts its own two bytes, so less than 2 is malformed. With a segment at 2
        // and a length of 16, the next marker is at 2 + 2 + 16 = 20.
        if (length < 2)
            return std::nullopt;
        // A start-of-frame segment (not DHT, JPG or DAC): precision, height, width.
        const bool frame =
            marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame)
        {
            if (i + 9 > n)
                return std::nullopt;
            // Height is stored before width. In ff c0 00 11 08 02 58 03 20 the height is 0x0258 =
            // 600 and the width 0x0320 = 800.
            return ImageDimensions{be16(p + i + 7), be16(p + i + 5)};
        }
        if (marker == 0xda || marker == 0xd9)
            return std::nullopt; // image data before any frame header
        i += 2 + length;
    }
    return std::nullopt;
}

} // namespace

std::optional<ImageDimensions> encodedImageDimensions(const platform::Data& data)
{
    const std::uint8_t* p = data.bytes();
    const std::size_t n = data.length();
    if (!p)
        return std::nullopt;
    if (auto d = png(p, n))
        return d;
    return jpeg(p, n);
}

platform::Ref<platform::PlatformImage> decodeDownloadedImage(const platform::Data& data,
                                                             std::uint32_t maxSide)
{
    const auto size = encodedImageDimensions(data);
    if (!size)
    {
        platform::log("VZImage: the downloaded data is not a PNG or JPEG picture");
        return {};
    }
    // The cap is inclusive: with maxSide 2048 a side of 2048 passes and 2049 is refused. A zero
    // side is refused as well.
    if (size->width == 0 || size->height == 0 || size->width > maxSide || size->height > maxSide)
    {
        platform::logf("VZImage: a downloaded picture of %ux%u pixels is refused (at most %u a side)",
                       size->width, size->height, maxSide);
        return {};
    }
    return platform::PlatformImage::imageWithData(data);
}

} // namespace vz
