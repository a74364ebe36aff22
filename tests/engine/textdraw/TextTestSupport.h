#pragma once
// Shared pieces of the text-drawing tests: the fonts make_text_fonts.py builds with fonttools (made
// once per process), what fonttools read from them, and a y-down bitmap context to draw into.

#include "engine/textdraw/TFFont.h"

#include "platform/graphics/GraphicsContext.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace texttest
{

// The folder of the fixture fonts; empty when the script failed (the tests then fail, not skip:
// fonttools is one of the packages the build installs).
[[nodiscard]] std::string fontDir();
[[nodiscard]] std::vector<std::uint8_t> readBytes(const std::string& path);

// The lines of facts.txt split into words, e.g. {"cmap", "Box4", "65", "5"}.
[[nodiscard]] const std::vector<std::vector<std::string>>& facts();

// A fixture font at a size (empty when it cannot be loaded).
[[nodiscard]] platform::Ref<TFFont> fixtureFont(const std::string& stem, float size);

// An RGBA context of width × height pixels flipped to y down, made current until the object goes.
class DrawingSurface
{
public:
    DrawingSurface(std::uint32_t width, std::uint32_t height);
    ~DrawingSurface();
    DrawingSurface(const DrawingSurface&) = delete;
    DrawingSurface& operator=(const DrawingSurface&) = delete;

    [[nodiscard]] platform::GraphicsContext& context() { return *m_context; }
    // R, G, B, A of pixel (x, y), y counted from the top.
    [[nodiscard]] std::array<std::uint8_t, 4> pixel(int x, int y) const;
    // The number of pixels in the rectangle (top-left inclusive, bottom-right exclusive) with alpha
    // above half.
    [[nodiscard]] int inkIn(int x0, int y0, int x1, int y1) const;

private:
    platform::Ref<platform::GraphicsContext> m_context;
};

} // namespace texttest
