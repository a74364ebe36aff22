// The TrueType label view: plain text in a TFFont (one line centred vertically, shrinking to fit, or
// several lines centred as a block), attributed text, and the platform label's own drawing when
// it has neither. Box4 at 20 points: letters 10 wide (boxes 1…9), 14 rows above the baseline,
// ascender 16, leading 20.

#include "engine/textdraw/TFLabel.h"
#include "engine/textdraw/TFFontManager.h"

#include "tests/engine/textdraw/TextTestSupport.h"

#include "platform/foundation/Bundle.h"

#include <gtest/gtest.h>

namespace
{

using platform::Color;
using platform::Ref;
using platform::TextAlignment;

// Makes a label whose font name is looked up among the fixture fonts. A null result means that the
// initialiser failed; a font that is not found still gives a label, with an empty tfFont().
Ref<TFLabel> labelWith(const std::string& fontName, float size, platform::Rect frame)
{
    // This has to come before initWithFrame, which resolves the font name. It is a setting of the
    // whole process and stays in force after the call, so later lookups by name in a test use it
    // too.
    platform::Bundle::setMainBundlePath(texttest::fontDir());
    auto label = platform::make<TFLabel>();
    return label->initWithFrame(frame, fontName, size) ? label : nullptr;
}

// The bitmap holds premultiplied colour, so the components are the plain colour only where alpha
// is 255. The pixel tested must therefore lie well inside a glyph and not on a blended edge.
bool isColour(const std::array<std::uint8_t, 4>& p, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return p[0] == r && p[1] == g && p[2] == b && p[3] == 255;
}

// "ab" is 20 wide in 100, which leaves 80: the text starts at 0, 40 or 80.
TEST(TFLabel, OneLineIsCentredVerticallyAndAlignedInTheRectangle)
{
    ASSERT_FALSE(texttest::fontDir().empty()) << "fonttools script failed";
    const struct
    {
        TextAlignment alignment;
        int left;
    } cases[] = {{TextAlignment::Left, 0}, {TextAlignment::Center, 40}, {TextAlignment::Right, 80}};
    for (const auto& c : cases)
    {
        auto label = labelWith("Box4", 20, {0, 0, 100, 40});
        // Without a TFFont the label would fall back to the platform label's drawing, and the
        // positions below would not apply.
        ASSERT_TRUE(label && label->tfFont());
        label->setText("ab");
        label->setTextColor(Color::redColor());
        label->setTextAlignment(c.alignment);
        texttest::DrawingSurface surface(100, 40);
        label->drawRect(label->bounds());
        // y = round((40 − 20) / 2) = 10: glyph rows 12…25.
        EXPECT_EQ(surface.inkIn(c.left, 12, c.left + 20, 26), 2 * 8 * 14) << int(c.alignment);
        // The same count over the whole surface shows that no ink lies outside the expected
        // rectangle. It is two boxes of 8 × 14, 224 pixels.
        EXPECT_EQ(surface.inkIn(0, 0, 100, 40), 2 * 8 * 14) << int(c.alignment);
        EXPECT_TRUE(isColour(surface.pixel(c.left + 4, 20), 255, 0, 0));
    }
}

// Highlighting replaces the text colour when drawing: white by default, or highlightedTextColor
// once it is set. The second drawing needs no new setHighlighted call.
TEST(TFLabel, HighlightedTextIsWhiteUnlessAColourIsGiven)
{
    ASSERT_FALSE(texttest::fontDir().empty());
    auto label = labelWith("Box4", 20, {0, 0, 40, 20});
    ASSERT_TRUE(label);
    label->setText("a");
    label->setHighlighted(true);
    {
        // The inner scope ends this surface before the next one is made, so the second drawing
        // starts on an empty bitmap and the contexts are popped in order.
        texttest::DrawingSurface surface(40, 20);
        label->drawRect(label->bounds());
        // Pixel (4, 10) is inside the box of "a", which covers columns 1 to 8 and rows 2 to 15.
        EXPECT_TRUE(isColour(surface.pixel(4, 10), 255, 255, 255));
    }
    label->setHighlightedTextColor(Color::greenColor());
    texttest::DrawingSurface surface(40, 20);
    label->drawRect(label->bounds());
    EXPECT_TRUE(isColour(surface.pixel(4, 10), 0, 255, 0));
}

// The font size is scaled by the available width over the text's width and then held at the
// minimum. The small text keeps the baseline of the label's full-size font, so it sits lower than
// if it were centred by its own height.
TEST(TFLabel, ATooWideLineShrinksItsFontButNotBelowTheMinimum)
{
    ASSERT_FALSE(texttest::fontDir().empty());
    const struct
    {
        float minimum;
        // At 12 points the glyph top is at 26 − 8.4 = 17.6. It covers only 0.4 of row 17, which
        // inkIn does not count, so the first counted row is 18.
        int firstRow; // the shrunk glyphs' top row, baseline aligned with the label font's
    } cases[] = {
        // 100 wide in 50: 10 points. y = 10 + (16 − 8); baseline 26; 7 rows of glyph.
        {6, 19},
        // Held at 12 points: ascender 10, y = 10 + 6, baseline 26, 8.4 rows of glyph.
        {12, 18},
    };
    for (const auto& c : cases)
    {
        auto label = labelWith("Box4", 20, {0, 0, 50, 40});
        ASSERT_TRUE(label);
        label->setText("abcdefghij");
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumFontSize(c.minimum);
        // Twice as wide as the label, so text running past its right edge would show up.
        texttest::DrawingSurface surface(100, 40);
        label->drawRect(label->bounds());
        EXPECT_EQ(surface.inkIn(0, 0, 100, c.firstRow), 0) << c.minimum;
        // Only the presence of ink is checked, since glyph edges fall within pixels at these sizes
        // and an exact count would depend on rounding.
        EXPECT_GT(surface.inkIn(0, c.firstRow, 50, 26), 0) << c.minimum;
        EXPECT_EQ(surface.inkIn(0, 26, 100, 40), 0) << c.minimum;
        // At 12 points the text is 60 wide, still more than the 50 available, so this also checks
        // that the rest is cut off.
        EXPECT_EQ(surface.inkIn(50, 0, 100, 40), 0) << c.minimum;
    }
}

// The wrapped lines are laid out first, and the block as a whole is then centred in the bounds:
// (60 − 40) / 2 = 10 above it.
TEST(TFLabel, SeveralLinesAreCentredAsABlock)
{
    ASSERT_FALSE(texttest::fontDir().empty());
    auto label = labelWith("Box4", 20, {0, 0, 25, 60});
    ASSERT_TRUE(label);
    label->setText("ab cd");
    label->setNumberOfLines(0);
    label->setLineBreakMode(platform::LineBreakMode::WordWrap);
    // In a width of 25, "ab" and its space just fit and c does not, so there are two lines of 20 ×
    // 20 each.
    EXPECT_EQ(label->textRectForBounds(label->bounds(), 0).size, (platform::Size{20, 40}));
    // Limited to one line, the text would be 45 wide; the result is held to the bounds' 25.
    EXPECT_EQ(label->textRectForBounds(label->bounds(), 1).size, (platform::Size{25, 20}));
    texttest::DrawingSurface surface(25, 60);
    label->drawRect(label->bounds());
    // A block 40 high in 60: lines at 10 and 30, glyph rows 12…25 and 32…45.
    EXPECT_EQ(surface.inkIn(0, 12, 25, 26), 2 * 8 * 14);
    EXPECT_EQ(surface.inkIn(0, 32, 25, 46), 2 * 8 * 14);
    EXPECT_EQ(surface.inkIn(0, 0, 25, 60), 4 * 8 * 14);
}

// Attributed text is drawn in place of the plain text. Highlighting recolours only the ranges that
// have no colour of their own.
TEST(TFLabel, AttributedTextTakesPrecedenceAndKeepsExplicitColoursWhenHighlighted)
{
    ASSERT_FALSE(texttest::fontDir().empty());
    auto label = labelWith("Box4", 20, {0, 0, 40, 20});
    ASSERT_TRUE(label);
    // At 40 wide this would fill the label, so drawing it by mistake would leave ink to the right
    // of the 20 that "ab" takes.
    label->setText("zzzz");
    const auto font = label->tfFont();
    auto text = TFMutableAttributedString::attributedString("ab", {{TFFontAttributeName, font}});
    text->addAttribute(TFForegroundColorAttributeName, Color::blueColor(), {1, 1});
    label->setTFAttributedText(text);
    ASSERT_TRUE(label->tfAttributedText());
    // Compares contents and not pointers, so it holds whether or not the label keeps the same
    // object.
    EXPECT_TRUE(label->tfAttributedText()->isEqualToAttributedString(*text));
    label->setHighlighted(true);
    texttest::DrawingSurface surface(40, 20);
    label->drawRect(label->bounds());
    // Drawing clears the flag. The checks after it depend on that, because they look for whether a
    // setter raises it again.
    EXPECT_FALSE(label->needsDisplay());
    EXPECT_TRUE(isColour(surface.pixel(4, 10), 255, 255, 255)); // 'a' had no colour
    EXPECT_TRUE(isColour(surface.pixel(14, 10), 0, 0, 255));    // 'b' keeps its blue
    EXPECT_EQ(surface.inkIn(20, 0, 40, 20), 0);                 // not the plain text

    // Setting the same (immutable) object again asks for nothing.
    const auto same = label->tfAttributedText();
    label->setTFAttributedText(same);
    EXPECT_FALSE(label->needsDisplay());
    label->setTFAttributedText(TFAttributedString::attributedString("x"));
    EXPECT_TRUE(label->needsDisplay());
}

// The point size and the face can be replaced separately, and each setter keeps the other value. A
// label without a TFFont uses the platform label's measuring and drawing.
TEST(TFLabel, SizeAndFaceReplaceTheFontAndAnUnknownFontDrawsAsThePlatformLabel)
{
    ASSERT_FALSE(texttest::fontDir().empty());
    auto label = labelWith("Box4", 20, {0, 0, 100, 40});
    ASSERT_TRUE(label);
    const auto face = label->cgFont();
    label->setPointSize(30);
    EXPECT_EQ(label->pointSize(), 30);
    EXPECT_EQ(label->cgFont(), face);
    const auto other = TFFontManager::sharedManager()->tfFontWithName("Box12", 10);
    label->setCGFont(other->cgFont());
    EXPECT_EQ(label->cgFont(), other->cgFont());
    // Still 30: only the face was taken from the other font, not its 10 points.
    EXPECT_EQ(label->pointSize(), 30);

    auto plain = labelWith("NoSuchFont", 20, {0, 0, 100, 40});
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->tfFont());
    plain->setText("Sea");
    // The expected value comes from a qualified call, which bypasses TFLabel's override and runs
    // the base class's own measuring.
    EXPECT_EQ(plain->textRectForBounds(plain->bounds(), 1),
              plain->platform::Label::textRectForBounds(plain->bounds(), 1));
    texttest::DrawingSurface surface(100, 40);
    plain->drawRect(plain->bounds());
    // A loose bound, because the glyphs come from a platform font whose shapes are not fixed by
    // the fixtures.
    EXPECT_GT(surface.inkIn(0, 0, 100, 40), 20);

    // Attributed text without a font: several lines are limited by the bounds alone.
    auto attributed = labelWith("NoSuchFont", 20, {0, 0, 25, 100});
    attributed->setTFAttributedText(TFAttributedString::attributedString(
        "ab cd", {{TFFontAttributeName, face ? TFFont::fontWithCGFont(face, 20) : nullptr}}));
    // The label has no font, so sizes come from the string's own attribute: two lines of 20 in a
    // width of 25. The one-line call is again held to the bounds' width.
    EXPECT_EQ(attributed->textRectForBounds(attributed->bounds(), 2).size, (platform::Size{20, 40}));
    EXPECT_EQ(attributed->textRectForBounds(attributed->bounds(), 1).size, (platform::Size{25, 20}));
}

} // namespace
