// The platform label: its defaults, the text rectangle, and the text drawn in its colour, aligned,
// vertically centred, limited to its lines and shrunk to fit.

#include "platform/ui/Label.h"

#include "platform/graphics/GraphicsContext.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{

using platform::Color;
using platform::Font;
using platform::Label;
using platform::Rect;

// A y-down RGBA context made current while the object lives.
class Surface
{
public:
    Surface(std::uint32_t w, std::uint32_t h)
        : m_ctx(platform::GraphicsContext::createBitmap(
              nullptr, w, h, 8, 0, platform::ColorSpace::deviceRGB(),
              static_cast<std::uint32_t>(platform::ImageAlphaInfo::PremultipliedLast)))
    {
        m_ctx->translateCTM(0, static_cast<float>(h));
        m_ctx->scaleCTM(1, -1);
        platform::pushContext(m_ctx);
    }
    ~Surface() { platform::popContext(); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // The box of the pixels with alpha over half: {x0, y0, x1, y1}, all −1 when there are none.
    [[nodiscard]] std::array<int, 4> inkBox() const
    {
        std::array<int, 4> box{-1, -1, -1, -1};
        for (std::uint32_t y = 0; y < m_ctx->height(); ++y)
            for (std::uint32_t x = 0; x < m_ctx->width(); ++x)
                if (pixel(x, y)[3] > 127)
                {
                    const int X = static_cast<int>(x), Y = static_cast<int>(y);
                    box = box[0] < 0 ? std::array<int, 4>{X, Y, X + 1, Y + 1}
                                     : std::array<int, 4>{std::min(box[0], X), std::min(box[1], Y),
                                                          std::max(box[2], X + 1), std::max(box[3], Y + 1)};
                }
        return box;
    }
    [[nodiscard]] const std::uint8_t* pixel(std::uint32_t x, std::uint32_t y) const
    {
        return m_ctx->data() + y * m_ctx->bytesPerRow() + x * 4;
    }

private:
    platform::Ref<platform::GraphicsContext> m_ctx;
};

TEST(Label, DefaultsAreBlackSystemTextOnOneLineTruncatedAtItsTail)
{
    auto label = Label::labelWithFrame({0, 0, 200, 40});
    ASSERT_TRUE(label);
    EXPECT_EQ(label->font()->pointSize(), Font::labelFontSize());
    EXPECT_EQ(label->font()->fontName(), "Helvetica");
    EXPECT_TRUE(label->textColor()->isEqual(*Color::blackColor()));
    EXPECT_EQ(label->textAlignment(), platform::TextAlignment::Left);
    EXPECT_EQ(label->lineBreakMode(), platform::LineBreakMode::TailTruncation);
    EXPECT_EQ(label->numberOfLines(), 1);
    EXPECT_FALSE(label->isHighlighted());
    label->setFont(nullptr); // refused: a label always has a font
    EXPECT_TRUE(label->font());
}

TEST(Label, TextRectangleIsTheTextsSizeInsideTheBounds)
{
    auto label = Label::labelWithFrame({0, 0, 60, 100});
    label->setText("A fairly long line of words");
    const auto font = label->font();
    const platform::Size line = platform::sizeWithFont(label->text(), *font);
    const Rect one = label->textRectForBounds({5, 6, 60, 100}, 1);
    EXPECT_EQ(one.origin, (platform::Point{5, 6}));
    EXPECT_EQ(one.size.width, 60);
    EXPECT_EQ(one.size.height, line.height);
    const Rect two = label->textRectForBounds({0, 0, 60, 100}, 2);
    EXPECT_LE(two.size.height, std::ceil(2 * font->lineHeight()));
    EXPECT_GT(two.size.height, font->lineHeight());
    const Rect all = label->textRectForBounds({0, 0, 60, 1000}, 0);
    EXPECT_GT(all.size.height, two.size.height);
}

TEST(Label, DrawsItsTextCentredVerticallyInItsColourAndAlignment)
{
    const struct
    {
        platform::TextAlignment alignment;
    } cases[] = {
        {platform::TextAlignment::Left}, {platform::TextAlignment::Center}, {platform::TextAlignment::Right}};
    std::array<int, 4> previous{};
    for (const auto& c : cases)
    {
        auto label = Label::labelWithFrame({0, 0, 200, 40});
        label->setText("Sea");
        label->setTextColor(Color::redColor());
        label->setTextAlignment(c.alignment);
        EXPECT_TRUE(label->needsDisplay());
        Surface surface(200, 40);
        label->drawRect(label->bounds());
        EXPECT_FALSE(label->needsDisplay());
        const auto box = surface.inkBox();
        ASSERT_GE(box[0], 0);
        int red = 0;
        for (int x = box[0]; x < box[2]; ++x)
            for (int y = box[1]; y < box[3]; ++y)
            {
                const std::uint8_t* p =
                    surface.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
                red += p[0] == 255 && p[1] == 0 && p[2] == 0 && p[3] == 255;
            }
        EXPECT_GT(red, 10);
        // The line is centred: as much room above the ink as below, within the font's descent.
        EXPECT_GT(box[1], 5);
        EXPECT_LT(box[3], 35);
        if (c.alignment == platform::TextAlignment::Left)
        {
            EXPECT_LT(box[0], 4);
        }
        else if (c.alignment == platform::TextAlignment::Center)
        {
            EXPECT_NEAR((box[0] + box[2]) / 2, 100, 4);
        }
        else
        {
            EXPECT_GT(box[2], 194);
        }
        EXPECT_NE(box[0], previous[0]);
        previous = box;
    }
}

TEST(Label, HighlightedColoursAndTheShrinkingLine)
{
    auto label = Label::labelWithFrame({0, 0, 60, 40});
    label->setText("A long line for the box");
    label->setHighlighted(true);
    {
        Surface surface(200, 40);
        label->drawRect(label->bounds());
        const auto box = surface.inkBox();
        ASSERT_GE(box[0], 0);
        EXPECT_LE(box[2], 60); // clipped (truncated) to the bounds
        bool white = false;
        for (int x = box[0]; x < box[2] && !white; ++x)
            for (int y = box[1]; y < box[3] && !white; ++y)
            {
                const std::uint8_t* p =
                    surface.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
                white = p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 255;
            }
        EXPECT_TRUE(white);
    }
    label->setHighlighted(false);
    std::array<int, 4> plain{}, shrunk{};
    {
        Surface surface(200, 40);
        label->drawRect(label->bounds());
        plain = surface.inkBox();
    }
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumFontSize(6);
    {
        Surface surface(200, 40);
        label->drawRect(label->bounds());
        shrunk = surface.inkBox();
    }
    EXPECT_LT(shrunk[3] - shrunk[1], plain[3] - plain[1]); // smaller glyphs
    EXPECT_LE(shrunk[2], 60);
}

} // namespace
