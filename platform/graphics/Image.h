#pragma once
// Decoded images (the platform's image reference) and the codecs: PNG over libpng, JPEG over
// libjpeg-turbo. An image is immutable once made: a width × height grid of pixels with the
// layout facts the platform answers (alpha info, bits per component and per pixel, bytes per row,
// colour space).
//
// What a decoded file looks like:
//   PNG grey                 grey space, alpha none,  8 or 16 bpc (1, 2, 4 bit depths expand to 8)
//   PNG grey + alpha, grey + tRNS   grey space, alpha last
//   PNG RGB                  RGB space, alpha none,   24 or 48 bpp
//   PNG RGBA, RGB + tRNS     RGB space, alpha last
//   PNG palette              expanded: RGB (alpha none), or RGBA (alpha last) when it has tRNS
//   JPEG                     RGB space (grey space for one-channel files), alpha none, 8 bpc
// Components are not premultiplied; 16-bit components are stored big-endian, as in the file.

#include "platform/foundation/Data.h"
#include "platform/foundation/Object.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform
{

// The platform's alpha info values (the low 5 bits of the bitmap info word).
enum class ImageAlphaInfo : std::uint32_t
{
    None = 0,
    PremultipliedLast = 1,
    PremultipliedFirst = 2,
    Last = 3,
    First = 4,
    NoneSkipLast = 5,
    NoneSkipFirst = 6,
    Only = 7,
};

// Bitmap info: alpha info in the low bits plus a byte-order flag for 16/32-bit words.
enum : std::uint32_t
{
    BitmapAlphaInfoMask = 0x1F,
    BitmapByteOrderMask = 0x7000,
    BitmapByteOrderDefault = 0,
    BitmapByteOrder16Little = 1u << 12,
    BitmapByteOrder32Little = 2u << 12,
    BitmapByteOrder16Big = 3u << 12,
    BitmapByteOrder32Big = 4u << 12,
};

[[nodiscard]] inline bool alphaInfoHasAlpha(ImageAlphaInfo a)
{
    return a == ImageAlphaInfo::PremultipliedLast || a == ImageAlphaInfo::PremultipliedFirst ||
           a == ImageAlphaInfo::Last || a == ImageAlphaInfo::First || a == ImageAlphaInfo::Only;
}

class ColorSpace : public Object
{
public:
    enum class Model
    {
        Monochrome = 0,
        RGB = 1,
    };
    // Shared instances; compare by identity or by model.
    static Ref<ColorSpace> deviceRGB();  // CGColorSpaceCreateDeviceRGB
    static Ref<ColorSpace> deviceGray(); // CGColorSpaceCreateDeviceGray
    [[nodiscard]] Model model() const { return m_model; }
    [[nodiscard]] int numberOfComponents() const { return m_model == Model::RGB ? 3 : 1; }

private:
    explicit ColorSpace(Model m) : m_model(m) {}
    Model m_model;
};

// Limits that decoding and context creation enforce (settings; defaults 16384 × 16384). A decoder
// also refuses, before it allocates the frame, an image whose decoded pixels would take more than
// maxDecodedBytes (default 256 MiB, an 8192 × 8192 RGBA image).
struct ImageLimits
{
    std::uint32_t maxWidth = 16384;
    std::uint32_t maxHeight = 16384;
    std::uint64_t maxDecodedBytes = std::uint64_t{256} << 20;
};
[[nodiscard]] ImageLimits imageLimits();
void setImageLimits(ImageLimits limits);

class Image : public Object
{
public:
    // CGImageCreate: copies the pixel bytes (height rows of bytesPerRow). Empty Ref when the
    // layout is not one this platform draws, the data is too short, or a side exceeds the limits.
    // Supported: 8 bpc with 1 (grey, or alpha-only with no colour space), 2 (grey+alpha),
    // 3 (RGB) or 4 (RGB+alpha or skip) components; 16 bpc big-endian with 1 to 4 components;
    // 5 bpc in 16-bit x-R-G-B words (none-skip-first).
    static Ref<Image> create(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerComponent,
                             std::uint32_t bitsPerPixel, std::uint32_t bytesPerRow,
                             Ref<ColorSpace> colorSpace, std::uint32_t bitmapInfo, const void* pixels,
                             std::size_t length);

    // Decoders. Empty Ref and one log line when the data is not a readable image of an accepted size.
    static Ref<Image> decode(const Data& data); // sniffs PNG or JPEG
    static Ref<Image> decodePNG(const Data& data);
    static Ref<Image> decodeJPEG(const Data& data);
    static Ref<Image> contentsOfFile(const std::string& path);

    [[nodiscard]] std::uint32_t width() const { return m_width; }             // CGImageGetWidth
    [[nodiscard]] std::uint32_t height() const { return m_height; }           // CGImageGetHeight
    [[nodiscard]] std::uint32_t bitsPerComponent() const { return m_bpc; }    // CGImageGetBitsPerComponent
    [[nodiscard]] std::uint32_t bitsPerPixel() const { return m_bpp; }        // CGImageGetBitsPerPixel
    [[nodiscard]] std::uint32_t bytesPerRow() const { return m_bytesPerRow; } // CGImageGetBytesPerRow
    [[nodiscard]] ImageAlphaInfo alphaInfo() const { return m_alphaInfo; }    // CGImageGetAlphaInfo
    [[nodiscard]] std::uint32_t bitmapInfo() const { return m_bitmapInfo; }   // CGImageGetBitmapInfo
    // Null for alpha-only (mask) images.
    [[nodiscard]] const Ref<ColorSpace>& colorSpace() const { return m_colorSpace; } // CGImageGetColorSpace
    [[nodiscard]] const Data& data() const { return m_data; }
    [[nodiscard]] bool hasAlpha() const { return alphaInfoHasAlpha(m_alphaInfo); }
    [[nodiscard]] bool isPremultiplied() const
    {
        return m_alphaInfo == ImageAlphaInfo::PremultipliedLast ||
               m_alphaInfo == ImageAlphaInfo::PremultipliedFirst;
    }

    // The pixels as 8-bit R, G, B, A per pixel, rows top first, tightly packed. Premultiplied or
    // straight as asked (opaque images are the same either way; alpha-only images are black).
    [[nodiscard]] std::vector<std::uint8_t> rgba8(bool premultiplied) const;

    // CGImageCreateWithImageInRect: the pixels inside a rectangle (in pixels, y down from the
    // top row, cut to the image); empty when nothing is left.
    [[nodiscard]] Ref<Image> createWithImageInRect(std::uint32_t x, std::uint32_t y, std::uint32_t w,
                                                   std::uint32_t h) const;

    // UIImagePNGRepresentation: straight (not premultiplied) components; grey stays grey, 16-bit
    // stays 16-bit. Empty when encoding fails.
    [[nodiscard]] std::optional<Data> pngRepresentation() const;
    // UIImageJPEGRepresentation: quality 0…1; alpha is dropped (premultiplied images are
    // written as composed over black).
    [[nodiscard]] std::optional<Data> jpegRepresentation(float quality) const;

private:
    Image() = default;
    std::uint32_t m_width = 0, m_height = 0, m_bpc = 8, m_bpp = 32, m_bytesPerRow = 0;
    ImageAlphaInfo m_alphaInfo = ImageAlphaInfo::None;
    std::uint32_t m_bitmapInfo = 0;
    Ref<ColorSpace> m_colorSpace;
    Data m_data;
};

} // namespace platform
