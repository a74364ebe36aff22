// The platform label: its defaults, the text rectangle, and the text drawn in its colour, aligned,
// vertically centred, limited to its lines and shrunk to fit.

#include "platform/ui/Label.h"

#include "platform/foundation/Clock.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"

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
        // Together the two calls map y to h − y: in a 40-high surface y 0 goes to 40 and y 40 to
        // 0, so label coordinates match the picture's rows from the top. The translation has to
        // come first, or the flipped drawing would fall outside the bitmap.
        m_ctx->translateCTM(0, static_cast<float>(h));
        m_ctx->scaleCTM(1, -1);
        // Pushed here and popped in the destructor, so drawRect must run while the object lives,
        // and surfaces must end in the reverse order of their making. Copying is deleted because a
        // copy would pop a second time.
        platform::pushContext(m_ctx);
    }
    ~Surface() { platform::popContext(); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // The box of the pixels with alpha over half: {x0, y0, x1, y1}, all −1 when there are none.
    [[nodiscard]] std::array<int, 4> inkBox() const
    {
        // The far edges are exclusive: a single inked pixel at (3, 7) gives {3, 7, 4, 8}, so x1 −
        // x0 is the width and the loops below can run with <.
        std::array<int, 4> box{-1, -1, -1, -1};
        for (std::uint32_t y = 0; y < m_ctx->height(); ++y)
            for (std::uint32_t x = 0; x < m_ctx->width(); ++x)
                if (pixel(x, y)[3] > 127)
                {
                    const int X = static_cast<int>(x), Y = static_cast<int>(y);
                    // The first inked pixel replaces the −1 values outright; taking the minimum
                    // with −1 would keep the near edges at −1 for good.
                    box = box[0] < 0 ? std::array<int, 4>{X, Y, X + 1, Y + 1}
                                     : std::array<int, 4>{std::min(box[0], X), std::min(box[1], Y),
                                                          std::max(box[2], X + 1), std::max(box[3], Y + 1)};
                }
        return box;
    }
    [[nodiscard]] const std::uint8_t* pixel(std::uint32_t x, std::uint32_t y) const
    {
        // Rows are stepped by bytesPerRow, not by width × 4, because a bitmap's rows may be
        // padded. There is no range check, so callers keep x and y inside the surface.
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

// The text is too wide for 60 points, so the result depends on the line limit: 1 gives the plain
// measured line, 2 a height above one line and up to two, and 0 lifts the limit.
TEST(Label, TextRectangleIsTheTextsSizeInsideTheBounds)
{
    auto label = Label::labelWithFrame({0, 0, 60, 100});
    label->setText("A fairly long line of words");
    const auto font = label->font();
    const platform::Size line = platform::sizeWithFont(label->text(), *font);
    // The bounds start at (5, 6) to show that the rectangle keeps their origin and does not fall
    // back to zero.
    const Rect one = label->textRectForBounds({5, 6, 60, 100}, 1);
    EXPECT_EQ(one.origin, (platform::Point{5, 6}));
    EXPECT_EQ(one.size.width, 60);
    EXPECT_EQ(one.size.height, line.height);
    const Rect two = label->textRectForBounds({0, 0, 60, 100}, 2);
    EXPECT_LE(two.size.height, std::ceil(2 * font->lineHeight()));
    EXPECT_GT(two.size.height, font->lineHeight());
    // The bounds are 1000 high here so that the height comes from the number of wrapped lines and
    // is not cut by the box.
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
    // Holds the last case's box, so that each alignment must move the ink's left edge. It starts
    // as zeros, which means the first case must not have ink in column 0.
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
        // Calling drawRect directly is enough to clear the flag; no window takes part in this
        // test.
        EXPECT_FALSE(label->needsDisplay());
        const auto box = surface.inkBox();
        // Stops the test when nothing was drawn, since a box of −1 values must not be used as
        // pixel coordinates.
        ASSERT_GE(box[0], 0);
        int red = 0;
        for (int x = box[0]; x < box[2]; ++x)
            for (int y = box[1]; y < box[3]; ++y)
            {
                const std::uint8_t* p =
                    surface.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
                // Only fully covered pixels pass. The smoothed edges of the glyphs have a lower
                // alpha, and their premultiplied red is lower with it, so they are left out of the
                // count.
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
            // The middle of the ink is compared with the middle of the 200-point label: ink from
            // 84 to 116 gives 100. The 4 points allow for the space glyphs leave at their sides.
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

// One label is drawn three times, each on a fresh surface: highlighted, plain at full size, then
// shrunk. Its text is too long for 60 points in the first two, so the last can differ by its
// smaller font.
TEST(Label, HighlightedColoursAndTheShrinkingLine)
{
    auto label = Label::labelWithFrame({0, 0, 60, 40});
    label->setText("A long line for the box");
    label->setHighlighted(true);
    {
        // The surface is wider than the 60-point label so that text running past the bounds would
        // leave ink there and show up in box[2].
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
                // The surface has no background of its own, so an opaque white pixel can come only
                // from the label, drawn here in its highlighted colour.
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
    // Allows the font to go down to the minimum set next, 6 points. Height is what gets compared,
    // as both drawings may fill the same width.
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

// Counts the window picture's pixels of one exact colour inside a rectangle of points (scale 1).
int countColour(platform::Window& window, Rect r, std::uint32_t rgba)
{
    // The picture is composed anew on each call, so a count taken after a change to a view shows
    // whether that change reached the window.
    const platform::RGBAFrame f = window.composedFrame();
    int n = 0;
    // The far edges are left out: the frame {10, 10, 100, 40} covers x 10 to 109 and y 10 to 49.
    // Colours are packed as red, green, blue, alpha from the top byte, so 0xFF0000FF is opaque
    // red.
    for (int y = int(r.origin.y); y < int(r.origin.y + r.size.height); ++y)
        for (int x = int(r.origin.x); x < int(r.origin.x + r.size.width); ++x)
            n += f.rgba(x, y) == rgba;
    return n;
}

class LabelInWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = platform::Window::windowWithFrame({0, 0, 120, 60});
        // White differs from the red, blue, green and black that the tests count, so the
        // background adds nothing to their totals.
        window->setBackgroundColor(Color::whiteColor());
        label = Label::labelWithFrame({10, 10, 100, 40});
        window->addSubview(label.get());
    }
    // Declared first so that it outlives the window and the label, as members are destroyed in
    // reverse order.
    platform::ScopedVirtualClock clock;
    platform::Ref<platform::Window> window;
    platform::Ref<Label> label;
};

TEST_F(LabelInWindow, ATextSetAfterTheLabelWasShownReachesTheWindowsPicture)
{
    label->setTextColor(Color::redColor());
    // This count also composes the picture once without text. The next one can then pass only if
    // setText makes the window draw the label again.
    EXPECT_EQ(countColour(*window, label->frame(), 0xFF0000FFu), 0);
    label->setText("Hello");
    EXPECT_GT(countColour(*window, label->frame(), 0xFF0000FFu), 10);
    label->setTextColor(Color::blueColor());
    // The old colour has to be gone entirely, which shows that the label was redrawn and not
    // painted over its former picture.
    EXPECT_EQ(countColour(*window, label->frame(), 0xFF0000FFu), 0);
    EXPECT_GT(countColour(*window, label->frame(), 0x0000FFFFu), 10);
}

TEST_F(LabelInWindow, TheShadowIsDrawnUnderTheTextAtItsOffsetOnlyWithAColour)
{
    const struct
    {
        bool shadow;
        platform::Size offset;
        bool redExpected;
    } cases[] = {
        {false, {0, -1}, false}, // the default: no shadow colour
        {true, {0, 0}, false},   // no offset: the text covers its shadow
        {true, {3, 3}, true},
        {true, {-2, 2}, true},
    };
    label->setText("Hello");
    label->setTextColor(Color::blackColor());
    for (const auto& c : cases)
    {
        // The label is shared by the rows, so each row sets both the colour and the offset; a null
        // colour takes the previous shadow away.
        label->setShadowColor(c.shadow ? Color::redColor() : platform::Ref<Color>{});
        label->setShadowOffset(c.offset);
        const int red = countColour(*window, label->frame(), 0xFF0000FFu);
        EXPECT_EQ(red > 10, c.redExpected) << c.offset.width << "," << c.offset.height;
        EXPECT_GT(countColour(*window, label->frame(), 0x000000FFu), 10);
        if (!c.redExpected)
        {
            // The comparison above would let through 1 to 10 stray red pixels, so rows without a
            // visible shadow are held to exactly none.
            EXPECT_EQ(red, 0);
        }
    }
}

TEST_F(LabelInWindow, SizeToFitMeasuresTheTextOnItsLines)
{
    const float line = label->font()->lineHeight();
    label->setText("");
    EXPECT_EQ(label->sizeThatFits({100, 40}), (platform::Size{}));
    label->setText("A line of words wider than the label");
    const platform::Size one = label->sizeThatFits({100, 40});
    EXPECT_GT(one.width, 100); // one line at its full width
    EXPECT_NEAR(one.height, line, 1);
    // With no line limit the 100-point width makes the text wrap, so the size gets narrower and
    // taller than the single line measured before.
    label->setNumberOfLines(0);
    const platform::Size wrapped = label->sizeThatFits({100, 40});
    EXPECT_LE(wrapped.width, 100);
    EXPECT_GT(wrapped.height, 2 * line - 1);
    label->setNumberOfLines(2);
    EXPECT_LE(label->sizeThatFits({100, 40}).height, 2 * line + 0.5f);
    label->setNumberOfLines(1);
    // The label takes the one-line size even though it is wider than its present 100 points, and
    // stays at (10, 10).
    label->sizeToFit();
    EXPECT_EQ(label->frame().size, one);
    EXPECT_EQ(label->frame().origin, (platform::Point{10, 10}));
}

TEST_F(LabelInWindow, TheDriverSeesALabelWithItsTextAndItTakesNoTouches)
{
    label->setText("Score");
    EXPECT_STREQ(label->className(), "Label");
    EXPECT_EQ(label->displayedText(), "Score");
    EXPECT_FALSE(label->isUserInteractionEnabled());
    // The point lies inside the label, which spans 10 to 110 across and 10 to 50 down, yet the
    // window itself is hit because the label has interaction turned off.
    EXPECT_EQ(window->hitTest({50, 30}, nullptr), window.get());
}

// Follows one button through its states: the title colour depends on the state, while the shadow
// colour is set for all of them and shows once there is an offset.
TEST(ButtonTitle, TheTitleLabelDrawsTheStatesTitleColourAndShadow)
{
    platform::ScopedVirtualClock clock;
    auto window = platform::Window::windowWithFrame({0, 0, 120, 60});
    window->setBackgroundColor(Color::whiteColor());
    auto button = platform::Button::buttonWithType(platform::ButtonType::Custom);
    button->setFrame({10, 10, 100, 40});
    button->setTitleForAllStates("Play");
    button->setTitleColor(Color::blueColor(), platform::ControlStateNormal);
    button->setTitleColor(Color::greenColor(), platform::ControlStateHighlighted);
    button->setTitleShadowColorForAllStates(Color::redColor());
    button->setFont(Font::boldSystemFontOfSize(20));
    window->addSubview(button.get());
    ASSERT_NE(button->titleLabel(), nullptr);
    EXPECT_EQ(button->titleLabel()->font()->pointSize(), 20);
    EXPECT_EQ(button->font(), button->titleLabel()->font());
    EXPECT_TRUE(button->subviews().empty()); // the title label is the button's own, not a subview
    const Rect f = button->frame();
    EXPECT_GT(countColour(*window, f, 0x0000FFFFu), 10);
    EXPECT_EQ(countColour(*window, f, 0xFF0000FFu), 0); // no offset, no shadow
    button->setTitleShadowOffset({2, 2});
    EXPECT_GT(countColour(*window, f, 0xFF0000FFu), 10);
    button->setHighlighted(true);
    // Highlighting swaps the title's colour, so blue must vanish and green appear, while the text
    // stays the same.
    EXPECT_EQ(countColour(*window, f, 0x0000FFFFu), 0);
    EXPECT_GT(countColour(*window, f, 0x00FF00FFu), 10);
    EXPECT_EQ(button->titleLabel()->text(), "Play");
}

} // namespace
