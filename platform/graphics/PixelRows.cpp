/*
 * Converts and composites rows of 8-bit pixels in plain memory: grey to and from Cairo's 32-bit
 * words, coverage onto coverage, and a solid premultiplied colour through coverage onto grey,
 * alpha-only or 32-bit destinations. Painting scales the colour by the coverage, then by the
 * context's alpha, and adds the destination scaled by the remaining alpha. With SSE2, several of
 * the loops work in blocks and finish the row one pixel at a time. Both forms use the same
 * rounding, so a change to one has to be made in the other. No state is kept between calls, and
 * the buffers belong to the caller.
 */
#include "platform/graphics/PixelRows.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::pixelrows
{

void greyToCairo(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, int n)
{
    // out needs four bytes for each input byte. Grey 0x80 becomes the word 0xFF808080, and memcpy
    // stores it in native byte order without requiring out to be aligned.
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
        // The weights 77, 150 and 29 add up to 256, so equal components come back unchanged and a
        // grey that went through greyToCairo returns exactly. Adding 128 rounds to nearest: pure
        // red gives (255 * 77 + 128) >> 8 = 77. The top byte of the word is ignored.
        out[x] = static_cast<std::uint8_t>((r * 77 + g * 150 + b * 29 + 128) >> 8);
    }
}

void addCoverageRect(const std::uint8_t* in, int inStride, std::uint8_t* out, int outStride, int width,
                     int height)
{
    for (int y = 0; y < height; ++y)
    {
        // The row offset is computed as ptrdiff_t, since y * stride could overflow an int in a
        // large bitmap.
        const std::uint8_t* __restrict i = in + std::ptrdiff_t(y) * inStride;
        std::uint8_t* __restrict o = out + std::ptrdiff_t(y) * outStride;
        int x = 0;
#if defined(__SSE2__)
        // Blocks of 16, then 8, then single bytes: a width of 29 is done as 16 + 8 + 5. The loads
        // and stores accept unaligned addresses, so rows may start anywhere.
        for (; x + 16 <= width; x += 16)
        {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(i + x));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(o + x));
            // The unsigned saturating add stops at 255 as the scalar loop does: 200 + 100 gives
            // 255, not 44.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + x), _mm_adds_epu8(a, b));
        }
        for (; x + 8 <= width; x += 8)
        {
            const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(i + x));
            const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(o + x));
            // Stores just the low 8 bytes, so nothing past the block is written.
            _mm_storel_epi64(reinterpret_cast<__m128i*>(o + x), _mm_adds_epu8(a, b));
        }
#endif
        for (; x < width; ++x)
        {
            const unsigned sum = unsigned(o[x]) + i[x];
            o[x] = static_cast<std::uint8_t>(sum > 255 ? 255 : sum);
        }
    }
}

namespace
{

// x * a / 255, rounded as Cairo's pixel arithmetic rounds it.
inline unsigned mul(unsigned x, unsigned a)
{
    // Divides by 255 without a division. For 200 * 128, t is 25728, and (25728 + 100) >> 8 = 100,
    // where the exact quotient is about 100.4. Multiplying by 255 returns x itself, and
    // multiplying by 0 gives 0.
    const unsigned t = x * a + 0x80;
    return (t + (t >> 8)) >> 8;
}

// The colour as painted through coverage m: the source scaled by the coverage, then by the group's
// alpha when there is one.
struct Painted
{
    unsigned r, g, b, a;
};

inline Painted painted(const SolidOver& s, unsigned m)
{
    // The coverage and the group's alpha are applied as two separately rounded steps. Merging them
    // into one product would change some results by one. Leaving out the second step at alpha 255
    // changes nothing, as mul(x, 255) is x.
    Painted p{mul(s.r, m), mul(s.g, m), mul(s.b, m), mul(s.a, m)};
    if (s.alpha != 255)
        p = {mul(p.r, s.alpha), mul(p.g, s.alpha), mul(p.b, s.alpha), mul(p.a, s.alpha)};
    return p;
}

// c over d for one component, saturating as Cairo does.
inline unsigned over(unsigned c, unsigned d, unsigned ca)
{
    // Colour 100 with alpha 128 over 200 gives 100 + mul(200, 127) = 100 + 100 = 200. The sum can
    // pass 255 only when c is larger than ca, that is, when the source is not properly
    // premultiplied.
    const unsigned v = c + mul(d, 255 - ca);
    return v > 255 ? 255 : v;
}

inline std::uint8_t luminance(unsigned r, unsigned g, unsigned b)
{
    // The same weights and rounding as cairoToGrey, so painting straight onto grey bytes matches
    // drawing on a Cairo surface and converting back. The two formulas have to stay identical.
    return static_cast<std::uint8_t>((r * 77 + g * 150 + b * 29 + 128) >> 8);
}

} // namespace

namespace
{

// The loops below are written without branches on the pixel so that they vectorise: coverage 0
// paints nothing (c = 0, ca = 0) and leaves the destination as it was (d * 255 / 255 = d). The
// 16-bit lanes hold every step: x * a + 0x80 + its top byte stays below 65536.
inline std::uint16_t mul16(std::uint16_t x, std::uint16_t a)
{
    // The largest case is 255 * 255 + 128 = 65153; adding its top byte, 254, gives 65407, which
    // still fits and shifts down to 255. Both arguments must therefore be at most 255.
    const std::uint16_t t = static_cast<std::uint16_t>(x * a + 0x80);
    return static_cast<std::uint16_t>((t + (t >> 8)) >> 8);
}

#if defined(__SSE2__)
// mul16 on eight 16-bit lanes: (t * 257) >> 16 equals (t + (t >> 8)) >> 8 for every 16-bit t.
inline __m128i mul16x8(__m128i x, __m128i a)
{
    // The low half of the product is the whole product here, since both factors are at most 255.
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, a), _mm_set1_epi16(0x80));
    return _mm_mulhi_epu16(t, _mm_set1_epi16(0x0101));
}
#endif

// Requires s.r, s.g and s.b to be equal, as only s.r is read. kGroup settles at compile time
// whether the second scaling by s.alpha is done, which keeps that test out of the pixel loops;
// with false, s.alpha is ignored.
template <bool kGroup>
void overGreyOfGrey(const std::uint8_t* coverageRows, int coverageStride, std::uint8_t* greyRows,
                    int greyStride, int n, int height, const SolidOver& s)
{
    const std::uint16_t sv = s.r, sa = s.a, alpha = s.alpha;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
    const __m128i vv = _mm_set1_epi16(static_cast<short>(sv)), va = _mm_set1_epi16(static_cast<short>(sa));
    const __m128i valpha = _mm_set1_epi16(static_cast<short>(alpha));
    // The source alone, for blocks whose destination is zero, where the destination term drops
    // out.
    auto colour = [&](__m128i m)
    {
        __m128i c = mul16x8(vv, m);
        if constexpr (kGroup)
            c = mul16x8(c, valpha);
        return c;
    };
    // Composites eight pixels widened to 16 bits. Sums above 255 are left in the lanes and are
    // clamped when the caller packs them back to bytes.
    auto half = [&](__m128i m, __m128i d)
    {
        __m128i c = mul16x8(vv, m), ca = mul16x8(va, m);
        if constexpr (kGroup)
            c = mul16x8(c, valpha), ca = mul16x8(ca, valpha);
        return _mm_add_epi16(c, mul16x8(d, _mm_sub_epi16(full, ca)));
    };
    // With colour and alpha both 255, scaling by the coverage returns the coverage, so m serves as
    // both c and ca and two multiplications are saved. There is no tail loop here, so n has to be
    // a multiple of 16. Blocks without coverage are written back unchanged.
    if (!kGroup && sv == 255 && sa == 255 && n % 16 == 0)
    {
        // Opaque white in whole blocks (a glyph's padded rows): the coverage over what is there,
        // in a loop kept small, as a glyph's rows are short (most are one block).
        auto white = [&](const __m128i* c, __m128i* g)
        {
            const __m128i m = _mm_loadu_si128(c), d = _mm_loadu_si128(g);
            const __m128i mlo = _mm_unpacklo_epi8(m, zero), mhi = _mm_unpackhi_epi8(m, zero);
            const __m128i lo =
                _mm_add_epi16(mlo, mul16x8(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(full, mlo)));
            const __m128i hi =
                _mm_add_epi16(mhi, mul16x8(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(full, mhi)));
            _mm_storeu_si128(g, _mm_packus_epi16(lo, hi));
        };
        for (int y = 0; y < height; ++y)
        {
            const auto* c =
                reinterpret_cast<const __m128i*>(coverageRows + std::ptrdiff_t(y) * coverageStride);
            auto* g = reinterpret_cast<__m128i*>(greyRows + std::ptrdiff_t(y) * greyStride);
            if (n == 16)
                white(c, g);
            else
                for (int block = 0; block < n / 16; ++block)
                    white(c + block, g + block);
        }
        return;
    }
#endif
    for (int y = 0; y < height; ++y)
    {
        const std::uint8_t* __restrict coverage = coverageRows + std::ptrdiff_t(y) * coverageStride;
        std::uint8_t* __restrict grey = greyRows + std::ptrdiff_t(y) * greyStride;
        int x = 0;
#if defined(__SSE2__)
        for (; x + 16 <= n; x += 16)
        {
            const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage + x));
            // All 16 comparison bits set means that all 16 coverage bytes are zero, so the
            // destination need not be loaded.
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(m, zero)) == 0xFFFF)
                continue; // nothing covered here
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(grey + x));
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(d, zero)) == 0xFFFF)
            {
                // Over nothing the result is the colour through the coverage, and an opaque white
                // through coverage is the coverage itself.
                if (!kGroup && sv == 255 && sa == 255)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(grey + x), m);
                else
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(grey + x),
                                     _mm_packus_epi16(colour(_mm_unpacklo_epi8(m, zero)),
                                                      colour(_mm_unpackhi_epi8(m, zero))));
                continue;
            }
            const __m128i lo = half(_mm_unpacklo_epi8(m, zero), _mm_unpacklo_epi8(d, zero));
            const __m128i hi = half(_mm_unpackhi_epi8(m, zero), _mm_unpackhi_epi8(d, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(grey + x), _mm_packus_epi16(lo, hi));
        }
        // A plain test is enough, since fewer than 16 pixels remain after the loop above.
        if (x + 8 <= n)
        {
            const __m128i m =
                _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(coverage + x)), zero);
            const __m128i d =
                _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(grey + x)), zero);
            // Packing against zero fills the upper half, and the store writes just the lower 8
            // bytes, leaving the pixels beyond for the scalar loop.
            _mm_storel_epi64(reinterpret_cast<__m128i*>(grey + x), _mm_packus_epi16(half(m, d), zero));
            x += 8;
        }
#endif
        // Finishes up to 7 pixels after the SSE2 blocks, or does the whole row without SSE2. For
        // opaque white at coverage 128 over grey 100, c and ca are 128 and the result is 128 +
        // mul16(100, 127) = 128 + 50 = 178.
        for (; x < n; ++x)
        {
            const std::uint16_t m = coverage[x];
            std::uint16_t c = mul16(sv, m), ca = mul16(sa, m);
            if constexpr (kGroup)
                c = mul16(c, alpha), ca = mul16(ca, alpha);
            const std::uint16_t v =
                static_cast<std::uint16_t>(c + mul16(grey[x], static_cast<std::uint16_t>(255 - ca)));
            grey[x] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
        }
    }
}

// The first position from x on where 16 coverage bytes in a row are not all zero (or the last
// stretch shorter than 16), so the pixel loops pass over the uncovered stretches quickly.
inline int skipUncovered(const std::uint8_t* coverage, int x, int n)
{
#if defined(__SSE2__)
    // The returned position may itself be uncovered, so callers still test each byte. With 40 zero
    // bytes from x = 0 the result is 32, because the last 8 do not fill a block. Without SSE2, x
    // is returned as it came.
    const __m128i zero = _mm_setzero_si128();
    while (x + 16 <= n &&
           _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage + x)),
                                            zero)) == 0xFFFF)
        x += 16;
#endif
    return x;
}

} // namespace

void overGrey(const std::uint8_t* coverage, int coverageStride, std::uint8_t* grey, int greyStride, int n,
              int height, const SolidOver& s)
{
    // A grey colour keeps the three components equal, and the luminance of equal components is
    // that component.
    if (s.r == s.g && s.g == s.b)
    {
        // At alpha 255 the group scaling would change nothing, so the variant without it gives the
        // same bytes with less work.
        if (s.alpha == 255)
            overGreyOfGrey<false>(coverage, coverageStride, grey, greyStride, n, height, s);
        else
            overGreyOfGrey<true>(coverage, coverageStride, grey, greyStride, n, height, s);
        return;
    }
    for (int y = 0; y < height; ++y)
    {
        const std::uint8_t* __restrict c = coverage + std::ptrdiff_t(y) * coverageStride;
        std::uint8_t* __restrict g = grey + std::ptrdiff_t(y) * greyStride;
        // Looks for uncovered stretches at the start and again after each 16th pixel, not at each
        // one. From x = 15 the search resumes at 16, so its blocks start at multiples of 16 within
        // the row.
        for (int x = skipUncovered(c, 0, n); x < n; x = (x & 15) == 15 ? skipUncovered(c, x + 1, n) : x + 1)
        {
            const unsigned m = c[x];
            if (m == 0)
                continue;
            const Painted p = painted(s, m);
            const unsigned d = g[x];
            // The grey byte stands for three equal components; each is composited by itself, and
            // the luminance is taken last. Opaque red at full coverage gives 255, 0, 0 and so grey
            // 77, whatever was there before.
            g[x] = luminance(over(p.r, d, p.a), over(p.g, d, p.a), over(p.b, d, p.a));
        }
    }
}

// Keeps just the alpha of the composite, so the colour components of s do not affect the result.
void overAlpha(const std::uint8_t* coverage, int coverageStride, std::uint8_t* alpha, int alphaStride, int n,
               int height, const SolidOver& s)
{
    for (int y = 0; y < height; ++y)
    {
        const std::uint8_t* __restrict c = coverage + std::ptrdiff_t(y) * coverageStride;
        std::uint8_t* __restrict out = alpha + std::ptrdiff_t(y) * alphaStride;
        for (int x = skipUncovered(c, 0, n); x < n; x = (x & 15) == 15 ? skipUncovered(c, x + 1, n) : x + 1)
        {
            const unsigned m = c[x];
            if (m == 0)
                continue;
            const Painted p = painted(s, m);
            // The alpha is both the source component and the factor for what remains: 128 over 128
            // gives 128 + mul(128, 127) = 128 + 64 = 192.
            out[x] = static_cast<std::uint8_t>(over(p.a, out[x], p.a));
        }
    }
}

namespace
{

// One pixel of overRGB32.
inline void overPixel(std::uint8_t* px, unsigned m, const SolidOver& s, int ri, int gi, int bi, int ai,
                      bool skipAlpha)
{
    const Painted p = painted(s, m);
    // With the fourth byte unused, 255 stands in for the destination alpha, so the clamp on the
    // next line has no effect. Otherwise a stored red of 200 with alpha 128 enters the blend as
    // 128.
    const unsigned da = skipAlpha ? 255u : px[ai];
    const unsigned dr = std::min<unsigned>(px[ri], da), dg = std::min<unsigned>(px[gi], da),
                   db = std::min<unsigned>(px[bi], da);
    // The destination values were copied to locals beforehand, so writing one component cannot
    // disturb the others.
    px[ri] = static_cast<std::uint8_t>(over(p.r, dr, p.a));
    px[gi] = static_cast<std::uint8_t>(over(p.g, dg, p.a));
    px[bi] = static_cast<std::uint8_t>(over(p.b, db, p.a));
    px[ai] = skipAlpha ? std::uint8_t(255) : static_cast<std::uint8_t>(over(p.a, da, p.a));
}

#if defined(__SSE2__)
// Four pixels at a time, the alpha (or skipped) byte at kAlpha (0 or 3) of each pixel: the same
// arithmetic as overPixel on 16-bit lanes, two pixels to a register.
template <int kAlpha, bool kSkip, bool kGroup>
void overRGB32Blocks(const std::uint8_t* coverage, int coverageStride, std::uint8_t* pixels, int pixelStride,
                     int n, int height, const SolidOver& s, const int index[4])
{
    // The shuffle constant holds four 2-bit lane numbers. For kAlpha 3 it is 0xFF, picking lane 3
    // four times; for 0 it is 0, picking lane 0 four times.
    constexpr int kSpread = kAlpha * 0x55; // every lane of a pixel from its alpha lane
    const int ri = index[0], gi = index[1], bi = index[2];
    std::int16_t colour[8] = {};
    // Lays out the source twice, in the byte order of the destination, to fill a register that
    // covers two pixels. index[3] must equal kAlpha; otherwise the alpha would overwrite a colour
    // lane or leave one unset.
    for (int p = 0; p < 2; ++p)
    {
        colour[p * 4 + ri] = s.r, colour[p * 4 + gi] = s.g, colour[p * 4 + bi] = s.b;
        colour[p * 4 + kAlpha] = s.a;
    }
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
    const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colour));
    const __m128i alpha = _mm_set1_epi16(static_cast<short>(s.alpha));
    alignas(16) static constexpr std::uint8_t kSkipBytes[16] = {
        kAlpha == 0 ? 255 : 0, 0, 0, kAlpha == 3 ? 255 : 0,
        kAlpha == 0 ? 255 : 0, 0, 0, kAlpha == 3 ? 255 : 0,
        kAlpha == 0 ? 255 : 0, 0, 0, kAlpha == 3 ? 255 : 0,
        kAlpha == 0 ? 255 : 0, 0, 0, kAlpha == 3 ? 255 : 0};
    const __m128i skipBytes = _mm_load_si128(reinterpret_cast<const __m128i*>(kSkipBytes));
    auto spread = [](__m128i v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, kSpread), kSpread); };
    // The alpha lane goes through the same formula as the colour lanes, so the new alpha needs no
    // separate step.
    auto two = [&](__m128i m, __m128i d)
    {
        __m128i c = mul16x8(source, m);
        if constexpr (kGroup)
            c = mul16x8(c, alpha);
        // Taken after the group scaling, so the destination is reduced by the alpha actually
        // painted, as in painted and over.
        const __m128i ca = spread(c);
        if constexpr (!kSkip)
            d = _mm_min_epi16(d, spread(d)); // premultiplied components no higher than their alpha
        return _mm_add_epi16(c, mul16x8(d, _mm_sub_epi16(full, ca)));
    };
    for (int y = 0; y < height; ++y)
    {
        const std::uint8_t* __restrict cov = coverage + std::ptrdiff_t(y) * coverageStride;
        std::uint8_t* __restrict row = pixels + std::ptrdiff_t(y) * pixelStride;
        int x = 0;
        for (; x + 4 <= n; x += 4)
        {
            // Reads four coverage bytes as one integer, so that a single comparison passes over
            // four uncovered pixels. memcpy avoids any alignment requirement on the row.
            std::int32_t four;
            std::memcpy(&four, cov + x, 4);
            if (four == 0)
                continue;
            // Each pixel's coverage in all four of its lanes.
            __m128i m = _mm_cvtsi32_si128(four);
            // Two rounds of doubling turn coverage bytes a b c d into aaaa bbbb cccc dddd, one
            // copy for each component of its pixel.
            m = _mm_unpacklo_epi8(m, m);
            m = _mm_unpacklo_epi16(m, m);
            __m128i* at = reinterpret_cast<__m128i*>(row + x * 4);
            const __m128i d = _mm_loadu_si128(at);
            __m128i out = _mm_packus_epi16(two(_mm_unpacklo_epi8(m, zero), _mm_unpacklo_epi8(d, zero)),
                                           two(_mm_unpackhi_epi8(m, zero), _mm_unpackhi_epi8(d, zero)));
            // The unused byte went through the blend like a component, so its result is replaced
            // by 255 here.
            if constexpr (kSkip)
                out = _mm_or_si128(out, skipBytes);
            _mm_storeu_si128(at, out);
        }
        // Up to three pixels remain. They go through overPixel, as a four-pixel load would run
        // past the row.
        for (; x < n; ++x)
            if (cov[x] != 0)
                overPixel(row + x * 4, cov[x], s, index[0], index[1], index[2], kAlpha, kSkip);
    }
}

template <int kAlpha>
bool overRGB32Vector(const std::uint8_t* coverage, int coverageStride, std::uint8_t* pixels, int pixelStride,
                     int n, int height, const SolidOver& s, const int index[4], bool skipAlpha)
{
    // Turns the two run-time choices into template arguments once per call, so the block loops do
    // not test them for each pixel.
    const bool group = s.alpha != 255;
    if (skipAlpha)
        (group ? overRGB32Blocks<kAlpha, true, true>
               : overRGB32Blocks<kAlpha, true, false>)(coverage, coverageStride, pixels, pixelStride, n,
                                                       height, s, index);
    else
        (group ? overRGB32Blocks<kAlpha, false, true>
               : overRGB32Blocks<kAlpha, false, false>)(coverage, coverageStride, pixels, pixelStride, n,
                                                        height, s, index);
    return true;
}
#endif

} // namespace

void overRGB32(const std::uint8_t* coverage, int coverageStride, std::uint8_t* pixels, int pixelStride, int n,
               int height, const SolidOver& s, const int index[4], bool skipAlpha)
{
#if defined(__SSE2__)
    // The block code handles the alpha byte at offset 0 or 3, the first or last of the pixel. The
    // colour bytes may be in any order, since they are placed through index.
    if (index[3] == 0)
    {
        overRGB32Vector<0>(coverage, coverageStride, pixels, pixelStride, n, height, s, index, skipAlpha);
        return;
    }
    if (index[3] == 3)
    {
        overRGB32Vector<3>(coverage, coverageStride, pixels, pixelStride, n, height, s, index, skipAlpha);
        return;
    }
#endif
    // Reached for other alpha positions, and for all layouts when SSE2 is not available. It
    // applies overPixel to the covered pixels one at a time, passing over uncovered stretches as
    // overAlpha does.
    const int ri = index[0], gi = index[1], bi = index[2], ai = index[3];
    for (int y = 0; y < height; ++y)
    {
        const std::uint8_t* __restrict c = coverage + std::ptrdiff_t(y) * coverageStride;
        std::uint8_t* __restrict row = pixels + std::ptrdiff_t(y) * pixelStride;
        for (int x = skipUncovered(c, 0, n); x < n; x = (x & 15) == 15 ? skipUncovered(c, x + 1, n) : x + 1)
            if (c[x] != 0)
                overPixel(row + x * 4, c[x], s, ri, gi, bi, ai, skipAlpha);
    }
}

} // namespace platform::pixelrows
