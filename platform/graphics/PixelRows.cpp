#include "platform/graphics/PixelRows.h"

#include <cstring>

namespace platform::pixelrows
{

void greyToCairo(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, int n)
{
    for (int x = 0; x < n; ++x)
    {
        const std::uint32_t g = in[x];
        const std::uint32_t v = 0xFF000000u | (g << 16) | (g << 8) | g;
        std::memcpy(out + x * 4, &v, 4);
    }
}

void cairoToGrey(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, int n)
{
    for (int x = 0; x < n; ++x)
    {
        std::uint32_t v;
        std::memcpy(&v, in + x * 4, 4);
        const std::uint32_t r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
        out[x] = static_cast<std::uint8_t>((r * 77 + g * 150 + b * 29 + 128) >> 8);
    }
}

void addCoverage(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, int n)
{
    for (int x = 0; x < n; ++x)
    {
        const unsigned sum = unsigned(out[x]) + in[x];
        out[x] = static_cast<std::uint8_t>(sum > 255 ? 255 : sum);
    }
}

} // namespace platform::pixelrows
