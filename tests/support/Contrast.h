#pragma once
// Colour contrast as WCAG 2 defines it (relative luminance of sRGB colours, the contrast ratio of
// two of them, the threshold for a text's size and weight), and what a snapshot shows under a
// text: the colour behind it, read from the pixels of the text's frame. For the page audit and
// its tests; independent of the drawing code under test.

#include "platform/gl/Frame.h"

#include <cstdint>
#include <optional>

namespace bdtest
{

struct RGB
{
    double r = 0, g = 0, b = 0; // 0..255
    friend bool operator==(const RGB&, const RGB&) = default;
};

// WCAG 2's relative luminance: each channel linearised from sRGB (c/255 <= 0.04045: c/12.92, else
// ((c + 0.055)/1.055)^2.4), then 0.2126 R + 0.7152 G + 0.0722 B. 0 for black, 1 for white.
double relativeLuminance(const RGB& c);
// (L1 + 0.05) / (L2 + 0.05) with L1 the lighter: 1 (the same) to 21 (black on white).
double contrastRatio(const RGB& a, const RGB& b);
double contrastRatioOfLuminances(double a, double b);
// The ratio a text must reach: 3 for large text (18 points or more, or bold of 14 or more), 4.5
// for the rest.
double requiredContrast(double pointSize, bool bold);
// A colour drawn with an opacity (0..1) over another.
RGB blend(const RGB& over, double alpha, const RGB& under);

// A rectangle of a frame's pixels (x, y from the top-left).
struct PixelBox
{
    int x = 0, y = 0, w = 0, h = 0;
};

// What lies behind a text of colour ink drawn into the box: the pixels of the box that do not look
// like the ink (each channel within 24 of it), with the one of median luminance standing for
// them. When nearly all of the box looks like the ink (fewer than a tenth of its pixels differ),
// the text has nothing to stand out from and the ink itself is the background. Nothing for a box
// with no pixel inside the frame.
std::optional<RGB> backgroundBehindText(const platform::RGBAFrame& frame, PixelBox box, const RGB& ink);

// The pixel at (x, y) (no check of the bounds).
RGB pixelAt(const platform::RGBAFrame& frame, int x, int y);

} // namespace bdtest
