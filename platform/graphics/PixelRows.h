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

// Adds n coverage bytes into out, saturating at full coverage; in and out never overlap.
void addCoverage(const std::uint8_t* in, std::uint8_t* out, int n);

} // namespace platform::pixelrows
