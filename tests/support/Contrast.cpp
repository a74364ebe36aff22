/*
 * Turns colours into luminances and contrast ratios, and picks out of a frame the colour that a
 * text has to stand out from. The parts meet in relativeLuminance: contrastRatio reduces both its
 * colours with it, and backgroundBehindText ranks the pixels unlike the ink by it. No state is
 * kept between calls.
 */
#include "tests/support/Contrast.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace bdtest
{
namespace
{
double linear(double channel)
{
    const double c = channel / 255.0;
    // Channels up to 10 take the straight branch (10/255 = 0.039), those from 11 (0.043) the power
    // curve.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
} // namespace

double relativeLuminance(const RGB& c)
{
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrastRatioOfLuminances(double a, double b)
{
    const double lighter = std::max(a, b), darker = std::min(a, b);
    return (lighter + 0.05) / (darker + 0.05);
}

double contrastRatio(const RGB& a, const RGB& b)
{
    return contrastRatioOfLuminances(relativeLuminance(a), relativeLuminance(b));
}

double requiredContrast(double pointSize, bool bold)
{
    return pointSize >= 18 || (bold && pointSize >= 14) ? 3.0 : 4.5;
}

RGB blend(const RGB& over, double alpha, const RGB& under)
{
    // Results stay fractional: 0 at alpha 0.25 over 255 gives 191.25.
    alpha = std::clamp(alpha, 0.0, 1.0);
    return {over.r * alpha + under.r * (1 - alpha), over.g * alpha + under.g * (1 - alpha),
            over.b * alpha + under.b * (1 - alpha)};
}

RGB pixelAt(const platform::RGBAFrame& frame, int x, int y)
{
    const std::uint8_t* p = frame.pixel(x, y);
    return p ? RGB{double(p[0]), double(p[1]), double(p[2])} : RGB{};
}

std::optional<RGB> backgroundBehindText(const platform::RGBAFrame& frame, PixelBox box, const RGB& ink)
{
    // Clips the box to the frame, with x1 and y1 exclusive: x = -5 and w = 20 leave columns 0 to
    // 14.
    const int x0 = std::max(0, box.x), y0 = std::max(0, box.y);
    const int x1 = std::min(frame.width, box.x + box.w), y1 = std::min(frame.height, box.y + box.h);
    if (x1 <= x0 || y1 <= y0)
        return std::nullopt;
    struct Sample
    {
        double luminance;
        RGB colour;
    };
    std::vector<Sample> behind;
    std::size_t all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            ++all;
            const RGB c = pixelAt(frame, x, y);
            const bool likeInk =
                std::abs(c.r - ink.r) <= 24 && std::abs(c.g - ink.g) <= 24 && std::abs(c.b - ink.b) <= 24;
            if (!likeInk)
                behind.push_back({relativeLuminance(c), c});
        }
    // Of 100 pixels, 9 unlike the ink give the ink, 10 go on to the median. An empty list always
    // returns here, so middle below points at a real element.
    if (behind.size() * 10 < all)
        return ink;
    const auto middle = behind.begin() + std::ptrdiff_t(behind.size() / 2);
    std::nth_element(behind.begin(), middle, behind.end(),
                     [](const Sample& a, const Sample& b) { return a.luminance < b.luminance; });
    return middle->colour;
}

} // namespace bdtest
