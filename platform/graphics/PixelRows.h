#pragma once
// Row conversions between a bitmap context's memory and the Cairo surface it draws on. They run
// over every pixel a drawing call touches, so they live in a file of their own that is compiled for
// vectorising.

#include <cstdint>

namespace platform::pixelrows
{

// n grey bytes as opaque Cairo RGB24 pixels (native-endian 32-bit words).
void greyToCairo(const std::uint8_t* in, std::uint8_t* out, int n);
// n Cairo pixels as grey bytes (luminance, Rec. 601 weights); in and out never overlap.
void cairoToGrey(const std::uint8_t* in, std::uint8_t* out, int n);

// Adds a rectangle of coverage bytes (rows of width bytes) into out, saturating at full coverage;
// in and out never overlap.
void addCoverageRect(const std::uint8_t* in, int inStride, std::uint8_t* out, int outStride, int width,
                     int height);

// A solid colour painted through coverage straight into a bitmap's memory, with the arithmetic
// Cairo's compositing uses (OVER of the colour through an 8-bit mask, then, with a context alpha
// below one, the result as a group painted at that alpha), so the pixels equal those of the same
// fill drawn through Cairo.
struct SolidOver
{
    std::uint8_t r = 0, g = 0, b = 0, a = 255; // premultiplied, as Cairo rounds its source colour
    std::uint8_t alpha = 255;                  // the context's alpha, as Cairo rounds a paint's alpha
};

// Rows of n pixels, height of them, each row of coverage and of pixels a stride after the one before;
// coverage 0 leaves a pixel as it was.
// Grey bytes (drawn as opaque RGB, then turned back to grey by luminance).
void overGrey(const std::uint8_t* coverage, int coverageStride, std::uint8_t* grey, int greyStride, int n,
              int height, const SolidOver& s);
// Alpha-only bytes.
void overAlpha(const std::uint8_t* coverage, int coverageStride, std::uint8_t* alpha, int alphaStride, int n,
               int height, const SolidOver& s);
// 32-bit pixels with R, G, B, A at byte offsets index[0..3]; skipAlpha: the fourth byte is unused,
// the pixel is opaque and the byte is written as 255. Premultiplied components above their alpha
// are clamped to it first, as loading them into Cairo does.
void overRGB32(const std::uint8_t* coverage, int coverageStride, std::uint8_t* pixels, int pixelStride, int n,
               int height, const SolidOver& s, const int index[4], bool skipAlpha);

} // namespace platform::pixelrows
