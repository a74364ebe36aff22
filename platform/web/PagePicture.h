#pragma once
// The page engine's picture of a page as the platform's frame: the engine paints native-endian
// premultiplied ARGB words (rows of a given stride, which may be longer than a row), the platform
// wants straight RGBA bytes, packed. A page's pixels are nearly all opaque, so each row is first
// turned over as if it were (a byte shuffle of each word, four pixels to an instruction), and only
// a row that had another pixel goes over those again, dividing their colours by their alpha.

#include "platform/gl/Frame.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform::web
{

namespace detail
{

// Four pixels' words at once (the compiler's vector type: SIMD registers where there are some).
using Words4 = std::uint32_t __attribute__((vector_size(16)));

// A premultiplied ARGB word, as read from memory, to the word that puts R, G, B, A bytes into
// memory, alpha left as it is (so for an opaque pixel, the straight colour).
template <class W> W shuffleARGB(W p)
{
    if constexpr (std::endian::native == std::endian::little)
        return (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16); // B G R A -> R G B A
    else
        return (p << 8) | (p >> 24); // A R G B -> R G B A
}

} // namespace detail

// One premultiplied ARGB word as straight R, G, B, A bytes at out.
inline void unpremultiplyPixel(std::uint32_t p, std::uint8_t* out)
{
    const unsigned a = p >> 24;
    const unsigned r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
    if (a == 255)
    {
        out[0] = std::uint8_t(r), out[1] = std::uint8_t(g), out[2] = std::uint8_t(b), out[3] = 255;
        return;
    }
    auto un = [a](unsigned c) { return a ? std::uint8_t(std::min(255u, c * 255 / a)) : std::uint8_t(0); };
    out[0] = un(r), out[1] = un(g), out[2] = un(b), out[3] = std::uint8_t(a);
}

// The picture of width x height pixels at data (rows of stride bytes, top row first) as an
// RGBAFrame; empty when there is no data, the size is not positive or the stride is shorter than
// a row.
inline RGBAFrame pictureFromPremultipliedARGB(const unsigned char* data, int width, int height, int stride)
{
    RGBAFrame frame;
    if (!data || width <= 0 || height <= 0 || stride / 4 < width)
        return frame;
    frame.width = width;
    frame.height = height;
    const std::size_t rowBytes = std::size_t(width) * 4;
    frame.pixels.resize(rowBytes * std::size_t(height));
    for (int y = 0; y < height; ++y)
    {
        const unsigned char* row = data + std::size_t(y) * std::size_t(stride);
        std::uint8_t* out = frame.pixels.data() + rowBytes * std::size_t(y);
        // The AND of the row's words: its top byte is 255 only when every pixel was opaque.
        detail::Words4 all = {~0u, ~0u, ~0u, ~0u};
        int x = 0;
        for (; x + 4 <= width; x += 4)
        {
            detail::Words4 p;
            std::memcpy(&p, row + std::size_t(x) * 4, sizeof p);
            all &= p;
            const detail::Words4 q = detail::shuffleARGB(p);
            std::memcpy(out + std::size_t(x) * 4, &q, sizeof q);
        }
        std::uint32_t alpha = all[0] & all[1] & all[2] & all[3];
        for (; x < width; ++x)
        {
            std::uint32_t p;
            std::memcpy(&p, row + std::size_t(x) * 4, sizeof p);
            alpha &= p;
            const std::uint32_t q = detail::shuffleARGB(p);
            std::memcpy(out + std::size_t(x) * 4, &q, sizeof q);
        }
        if ((alpha >> 24) == 0xff)
            continue;
        for (x = 0; x < width; ++x)
        {
            std::uint32_t p;
            std::memcpy(&p, row + std::size_t(x) * 4, sizeof p);
            if ((p >> 24) != 0xff)
                unpremultiplyPixel(p, out + std::size_t(x) * 4);
        }
    }
    return frame;
}

} // namespace platform::web
