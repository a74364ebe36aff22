/*
 * Builds the fixture fonts by running a Python script, loads them as TFFont objects, and gives the
 * tests a bitmap to draw into and count pixels in. The script's output folder is the shared state:
 * fixtureFont and facts both reach it through fontDir, so whichever is called first sets off the
 * build. A DrawingSurface is the current context from construction to destruction, and drawing
 * calls made meanwhile land in its pixels.
 */
#include "tests/engine/textdraw/TextTestSupport.h"

#include "tests/support/TempDir.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>

namespace texttest
{

// A failed run is remembered as well: dir is already set, so later calls return the empty string
// without running the script again.
std::string fontDir()
{
    static std::mutex lock;
    static std::unique_ptr<bdtest::TempDir> dir;
    static bool ok = false;
    // Held while the script runs, so a second thread waits for finished fonts.
    std::lock_guard<std::mutex> guard(lock);
    if (!dir)
    {
        dir = std::make_unique<bdtest::TempDir>();
        const std::string cmd = "/usr/bin/python3 '" + bdtest::sourceDir() +
                                "/tests/engine/textdraw/make_text_fonts.py' '" + dir->path() + "/fonts'";
        ok = std::system(cmd.c_str()) == 0;
    }
    return ok ? dir->path() + "/fonts" : std::string();
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<std::uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Parsed on first use and kept; blank lines are skipped, so each fact has at least one word.
const std::vector<std::vector<std::string>>& facts()
{
    static const std::vector<std::vector<std::string>> all = []
    {
        std::vector<std::vector<std::string>> out;
        std::ifstream in(fontDir() + "/facts.txt");
        std::string line;
        while (std::getline(in, line))
        {
            std::istringstream words(line);
            std::vector<std::string> fact;
            for (std::string w; words >> w;)
                fact.push_back(w);
            if (!fact.empty())
                out.push_back(std::move(fact));
        }
        return out;
    }();
    return all;
}

platform::Ref<TFFont> fixtureFont(const std::string& stem, float size)
{
    const auto face = platform::Typeface::createWithFile(fontDir() + "/" + stem + ".ttf");
    return face ? TFFont::fontWithCGFont(face, size) : nullptr;
}

DrawingSurface::DrawingSurface(std::uint32_t width, std::uint32_t height)
{
    // A row length of 0 leaves the choice to the context, so pixel() asks for bytesPerRow()
    // instead of assuming width × 4.
    m_context = platform::GraphicsContext::createBitmap(
        nullptr, width, height, 8, 0, platform::ColorSpace::deviceRGB(),
        static_cast<std::uint32_t>(platform::ImageAlphaInfo::PremultipliedLast));
    // Together with the scale this maps y to height − y: in a height of 40, y = 0 goes to 40, the
    // top edge. The translation must come first.
    m_context->translateCTM(0, static_cast<float>(height));
    m_context->scaleCTM(1, -1);
    platform::pushContext(m_context);
}

DrawingSurface::~DrawingSurface()
{
    // Pops whatever context is current, so surfaces must end in the reverse order of their
    // creation.
    platform::popContext();
}

std::array<std::uint8_t, 4> DrawingSurface::pixel(int x, int y) const
{
    const std::uint8_t* p = m_context->data() + static_cast<std::size_t>(y) * m_context->bytesPerRow() +
                            static_cast<std::size_t>(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

int DrawingSurface::inkIn(int x0, int y0, int x1, int y1) const
{
    int n = 0;
    // The rectangle is clamped to the bitmap because pixel() does no bounds check of its own.
    for (int y = std::max(0, y0); y < std::min<int>(y1, static_cast<int>(m_context->height())); ++y)
        for (int x = std::max(0, x0); x < std::min<int>(x1, static_cast<int>(m_context->width())); ++x)
            if (pixel(x, y)[3] > 127)
                ++n;
    return n;
}

} // namespace texttest
