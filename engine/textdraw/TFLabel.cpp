/*
 * Measures and draws the label through the string-drawing functions, choosing attributed text
 * first, then plain text in the TFFont, and the platform label when neither is set. The
 * initializers converge on the one that takes a TFFont. Drawing centres the text vertically in the
 * rect, which requires measuring it first, and a single plain line may be shrunk to the width
 * before it is placed.
 */
#include "engine/textdraw/TFLabel.h"

#include "engine/textdraw/TFFontManager.h"
#include "engine/textdraw/TFStringDrawing.h"

#include "platform/graphics/GraphicsContext.h"

#include <algorithm>
#include <cmath>

using platform::Rect;
using platform::Ref;
using platform::Size;

bool TFLabel::initWithFrame(Rect frame, const Ref<TFFont>& font)
{
    if (!platform::Label::initWithFrame(frame))
        return false;
    (void)reserved_;
    tfFont_ = font;
    return true;
}

bool TFLabel::initWithFrame(Rect frame, const Ref<platform::Typeface>& font, float pointSize)
{
    return initWithFrame(frame, TFFont::fontWithCGFont(font, pointSize));
}

bool TFLabel::initWithFrame(Rect frame, const std::string& fontName, float pointSize)
{
    return initWithFrame(frame, TFFontManager::sharedManager()->tfFontWithName(fontName, pointSize));
}

void TFLabel::setTFAttributedText(const Ref<TFAttributedString>& text)
{
    // Compared by identity with the held object, not by content: an equal text in another object
    // is copied and drawn again.
    if (text == tfAttributedText_)
        return;
    // The copy keeps later edits to a mutable text from changing what the label shows without a
    // redisplay.
    tfAttributedText_ = text ? text->copy() : nullptr;
    setNeedsDisplay();
}

void TFLabel::setPointSize(float size)
{
    // Without a font there is no face to resize, so the size is dropped.
    if (!tfFont_ || size == tfFont_->pointSize())
        return;
    tfFont_ = tfFont_->fontWithSize(size);
}

Ref<platform::Typeface> TFLabel::cgFont() const
{
    return tfFont_ ? tfFont_->cgFont() : nullptr;
}

void TFLabel::setCGFont(const Ref<platform::Typeface>& font)
{
    if (tfFont_ && font == tfFont_->cgFont())
        return;
    tfFont_ = TFFont::fontWithCGFont(font, pointSize());
}

Rect TFLabel::textRectForBounds(Rect bounds, int numberOfLines) const
{
    if (!tfFont_ && !tfAttributedText_)
        return platform::Label::textRectForBounds(bounds, numberOfLines);
    Size size;
    if (numberOfLines == 1)
    {
        // One line is measured without limits and then cut to the bounds: a text 300 points wide
        // in bounds of 200 reports 200.
        size = tfAttributedText_ ? tfAttributedText_->size() : sizeWithTFFont(text(), *tfFont_);
        return {bounds.origin,
                {std::min(bounds.size.width, size.width), std::min(bounds.size.height, size.height)}};
    }
    // The line limit needs the font's leading; attributed text without a font is limited by the
    // bounds alone.
    float limit = bounds.size.height;
    // A leading of 15 and 3 lines give a limit of 45, or the height of the bounds when that is
    // smaller.
    if (numberOfLines > 0 && tfFont_)
        limit = std::min(limit, tfFont_->leading() * static_cast<float>(numberOfLines));
    size = tfAttributedText_
               ? tfAttributedText_->sizeConstrainedToSize({bounds.size.width, limit}, lineBreakMode())
               : sizeWithTFFont(text(), *tfFont_, {bounds.size.width, limit}, lineBreakMode());
    return {bounds.origin, size};
}

void TFLabel::drawAttributed(Rect rect)
{
    Ref<TFAttributedString> shown = tfAttributedText_;
    if (isHighlighted())
    {
        // Highlighting works on a mutable copy, so the stored text keeps its colours. Ranges with
        // a colour of their own keep it and the others turn white.
        auto highlighted = tfAttributedText_->mutableCopy();
        const std::size_t length = highlighted->length();
        std::size_t index = 0;
        while (index < length)
        {
            platform::Range range;
            const auto color =
                highlighted->attribute(TFForegroundColorAttributeName, index, &range, {0, length});
            if (!color)
                highlighted->addAttribute(TFForegroundColorAttributeName, platform::Color::whiteColor(),
                                          range);
            // Taking at least index + 1 moves the loop forward whatever range came back.
            index = std::max(platform::maxRange(range), index + 1);
        }
        shown = highlighted;
    }
    const auto lines = static_cast<unsigned>(std::max(0, numberOfLines()));
    // The height has to be known before the text can be centred, so it is measured with the same
    // mode and line limit as the draw: 40 points of text in a rect of 100 start 30 points down.
    const Size size = shown->sizeConstrainedToSize(rect.size, lineBreakMode(), lines);
    const float y = rect.origin.y + std::round((rect.size.height - size.height) * 0.5f);
    shown->drawInRect({rect.origin.x, y, rect.size.width, size.height}, lineBreakMode(), textAlignment(),
                      lines);
}

void TFLabel::drawTextInRect(Rect rect)
{
    if (!tfFont_ && !tfAttributedText_)
    {
        platform::Label::drawTextInRect(rect);
        return;
    }
    platform::GraphicsContext* ctx = platform::currentContext();
    if (!ctx)
        return;
    if (tfAttributedText_)
    {
        drawAttributed(rect);
        return;
    }
    ctx->saveGState();
    // Plain text is drawn without colours of its own, so the glyphs take the fill colour set here;
    // the saved state keeps it from reaching later drawing.
    ctx->setFillColorWithColor(*currentTextColor());
    const TFFont& labelFont = *tfFont_;
    if (numberOfLines() == 1)
    {
        // Placed by the full-size font's leading; the baseline adjustments below are offsets from
        // this position.
        float y = rect.origin.y + std::round((rect.size.height - labelFont.leading()) * 0.5f);
        Ref<TFFont> font = tfFont_;
        Size size = sizeWithTFFont(text(), *font);
        if (adjustsFontSizeToFitWidth() && minimumFontSize() < font->pointSize())
        {
            if (size.width > rect.size.width && size.width > 0)
            {
                // Width grows in proportion to size, so 20 points measuring 250 in a rect of 200
                // become 16. The minimum size and then 1 point bound the result from below.
                float shrunk = font->pointSize() * rect.size.width / size.width;
                shrunk = std::max(shrunk, minimumFontSize());
                shrunk = std::max(shrunk, 1.0f);
                font = font->fontWithSize(shrunk);
                size = sizeWithTFFont(text(), *font);
            }
            if (rect.size.width != size.width || size.height != labelFont.leading())
            {
                // With ascenders of 19 before and 15 after shrinking, y moves down by 4 and the
                // baseline stays where the full-size text would have it. Centring moves by half
                // the difference in height: 24 against 18 gives 3.
                if (baselineAdjustment() == platform::BaselineAdjustment::AlignBaselines)
                    y += labelFont.ascender() - font->ascender();
                else if (baselineAdjustment() == platform::BaselineAdjustment::AlignCenters)
                    y += std::round((labelFont.leading() - size.height) * 0.5f);
            }
        }
        // drawAtPoint lays text out from the left, so alignment is done by moving x: 120 points of
        // text in 200 start at 40 when centred and at 80 on the right. The cap makes a text that
        // is still too wide start at the left edge.
        const float width = std::min(rect.size.width, size.width);
        float x = rect.origin.x;
        if (textAlignment() == platform::TextAlignment::Center)
            x += (rect.size.width - width) * 0.5f;
        else if (textAlignment() == platform::TextAlignment::Right)
            x += rect.size.width - width;
        drawAtPoint(text(), {x, y}, width, *font, lineBreakMode());
    }
    else
    {
        // A negative count becomes 0, which the layout takes as no line limit.
        const auto lines = static_cast<unsigned>(std::max(0, numberOfLines()));
        const Size size = sizeWithTFFont(text(), labelFont, rect.size, lineBreakMode(), lines);
        drawInRect(text(),
                   {rect.origin.x, rect.origin.y + std::round((rect.size.height - size.height) * 0.5f),
                    rect.size.width, size.height},
                   labelFont, lineBreakMode(), textAlignment(), lines);
    }
    ctx->restoreGState();
}
