#pragma once
// Rasterised glyph coverage for drawing text: each glyph of a typeface, under one device-space
// linear transform and one sixteenth-of-a-pixel offset, is filled once as a path by Cairo into an A8 mask
// and kept, so a label drawn again composites its glyphs instead of filling their outlines.
// Per thread (contexts draw on worker threads too); bounded by clearing when full.

#include "platform/graphics/Typeface.h"

#include <cairo.h>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform
{

// A glyph's coverage, placed relative to the whole device pixel of the glyph's origin: rows of width
// bytes at data, stride apart, cut to the pixels the glyph covers at all. Each row is followed by
// zero bytes up to the stride, a multiple of kRowPadding, so a row may be read in whole blocks of
// that size.
struct GlyphMask
{
    static constexpr int kRowPadding = 16;
    const std::uint8_t* data = nullptr; // nullptr for a glyph that covers nothing (a space)
    int left = 0;
    int top = 0;
    int width = 0, height = 0, stride = 0;
};

class GlyphMaskCache
{
public:
    // Origins are kept to a sixteenth of a device pixel: at most 1/32 of a pixel from exact, so the
    // glyphs' edges come out within a few levels of filling their outlines in place.
    static constexpr int kSubpixelSteps = 16;
    // Masks kept per thread before the cache starts afresh.
    static constexpr std::size_t kCapacity = 4096;

    static GlyphMaskCache& forThisThread();

    GlyphMaskCache() = default;
    ~GlyphMaskCache();
    GlyphMaskCache(const GlyphMaskCache&) = delete;
    GlyphMaskCache& operator=(const GlyphMaskCache&) = delete;

    // Starts afresh if count more masks would not fit. Masks handed out stay valid until the next
    // call of this (so a run of glyphs is placed, then drawn, after one call).
    void makeRoomFor(std::size_t count);

    // The mask of glyph g of font drawn with the glyph-space-to-device linear transform
    // (xx, yx, xy, yy; glyph space in font units, y up) at origin offset (subX, subY) steps of
    // 1/kSubpixelSteps past a whole pixel.
    const GlyphMask& mask(const Ref<Typeface>& font, Glyph g, const cairo_matrix_t& linear, int subX,
                          int subY, cairo_antialias_t antialias);

    // A zeroed scratch buffer of at least size bytes for summing a run's coverage, kept between runs.
    std::vector<std::uint8_t>& coverageBuffer(std::size_t size);

    [[nodiscard]] std::size_t size() const { return m_masks.size(); }
    // How many masks were rasterised (each miss), for tests of the reuse.
    [[nodiscard]] std::uint64_t rasterised() const { return m_rasterised; }
    void clear();

    // Whether text in a plain solid colour, without shadow, under no clip or a clip of whole device
    // pixels, is painted straight into the bitmap's memory (the default) rather than through Cairo.
    // Both give the same pixels; turning it off lets tests compare the two on this thread.
    void setFillsMemoryDirectly(bool on) { m_fillsMemoryDirectly = on; }
    [[nodiscard]] bool fillsMemoryDirectly() const { return m_fillsMemoryDirectly; }

private:
    struct Key
    {
        const Typeface* font;
        Glyph glyph;
        std::int32_t xx, yx, xy, yy; // the linear part in 1/65536 steps
        std::int8_t subX, subY;
        std::int8_t antialias;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash
    {
        std::size_t operator()(const Key& k) const;
    };
    struct Entry
    {
        Ref<Typeface> font; // keeps the typeface (and so the key's address) alive while cached
        GlyphMask mask;
        std::unique_ptr<std::uint8_t[]> bytes; // the mask's rows
    };

    Entry rasterise(const Typeface& font, Glyph g, const cairo_matrix_t& linear, double dx, double dy,
                    cairo_antialias_t antialias);

    struct Recent
    {
        Key key{};
        const GlyphMask* mask = nullptr; // into m_masks, whose entries stay put until cleared
    };

    std::unordered_map<Key, Entry, KeyHash> m_masks;
    std::array<Recent, 512> m_recent{};
    std::uint64_t m_rasterised = 0;
    std::vector<std::uint8_t> m_coverage;
    bool m_fillsMemoryDirectly = true;
    cairo_matrix_t m_lastLinear{};
    bool m_haveLastLinear = false;
    std::array<std::int32_t, 4> m_lastFixed{};
};

} // namespace platform
