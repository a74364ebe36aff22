#pragma once
// The platform's label view: a text in a font and colour, aligned and broken into lines inside the
// view's bounds. One line by default; a text too wide for one line truncates at its tail. With
// font-size adjustment on, a single line shrinks its font (not below the minimum size) to fit the
// width. The text is drawn vertically centred in the rectangle it is given, over its shadow when a
// shadow colour is set. Labels take no touches unless interaction is turned on.
//
// Drawing happens into the current graphics context (y down from the top-left of the bounds),
// through drawRect; subclasses change the text's rectangle or its drawing by overriding
// textRectForBounds and drawTextInRect. Setters that change what is shown ask for redisplay.

#include "platform/foundation/Geometry.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/View.h"

#include <string>

namespace platform
{

enum class BaselineAdjustment
{
    AlignBaselines = 0,
    AlignCenters = 1,
    None = 2,
};

class Label : public View
{
public:
    static Ref<Label> labelWithFrame(Rect frame);

    // Black text in the system font at the label size, left aligned, one line, tail truncation,
    // no shadow, interaction off.
    bool initWithFrame(Rect frame) override;

    [[nodiscard]] const std::string& text() const { return m_text; }
    void setText(const std::string& text);
    // Never empty: setting an empty font keeps the current one.
    [[nodiscard]] const Ref<Font>& font() const { return m_font; }
    void setFont(Ref<Font> font);
    // Empty: black when drawn.
    [[nodiscard]] const Ref<Color>& textColor() const { return m_textColor; }
    void setTextColor(Ref<Color> color);
    // Empty: white when drawn highlighted.
    [[nodiscard]] const Ref<Color>& highlightedTextColor() const { return m_highlightedTextColor; }
    void setHighlightedTextColor(Ref<Color> color);
    // Empty (the default): no shadow. The offset is in points, y down; (0, -1) unless set.
    [[nodiscard]] const Ref<Color>& shadowColor() const { return m_shadowColor; }
    void setShadowColor(Ref<Color> color);
    [[nodiscard]] Size shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(Size offset);
    [[nodiscard]] bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    [[nodiscard]] TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    [[nodiscard]] LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(LineBreakMode mode);
    // 0: as many lines as the height holds.
    [[nodiscard]] int numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int lines);
    [[nodiscard]] bool adjustsFontSizeToFitWidth() const { return m_adjustsFontSize; }
    void setAdjustsFontSizeToFitWidth(bool adjusts) { m_adjustsFontSize = adjusts; }
    [[nodiscard]] float minimumFontSize() const { return m_minimumFontSize; }
    void setMinimumFontSize(float size) { m_minimumFontSize = size; }
    [[nodiscard]] BaselineAdjustment baselineAdjustment() const { return m_baselineAdjustment; }
    void setBaselineAdjustment(BaselineAdjustment adjustment) { m_baselineAdjustment = adjustment; }

    // The rectangle the text takes inside bounds with at most that many lines (0: no limit); its
    // origin is the bounds' origin.
    [[nodiscard]] virtual Rect textRectForBounds(Rect bounds, int numberOfLines) const;
    // Draws the text into the current context inside rect.
    virtual void drawTextInRect(Rect rect);
    // Draws the label's content: its text in its bounds. Clears the redisplay request.
    void drawRect(Rect rect) override;
    // The measured text: one line at its full width, or wrapped within size's width (0: no limit)
    // up to the line limit; nothing for an empty text.
    [[nodiscard]] Size sizeThatFits(Size size) const override;
    [[nodiscard]] const char* className() const override { return "Label"; }
    [[nodiscard]] std::string displayedText() const override { return m_text; }

    // Asks for drawRect at the next compose (the view's request) and marks the label as changed.
    void setNeedsDisplay();
    // The text or its look changed since the label last drew.
    [[nodiscard]] bool needsDisplay() const { return m_needsDisplay; }

protected:
    // The colour the text is filled with now (highlighted or not, with the defaults).
    [[nodiscard]] Ref<Color> currentTextColor() const;

private:
    std::string m_text;
    Ref<Font> m_font;
    Ref<Color> m_textColor;
    Ref<Color> m_highlightedTextColor;
    Ref<Color> m_shadowColor;
    Size m_shadowOffset{0, -1};
    bool m_highlighted = false;
    TextAlignment m_alignment = TextAlignment::Left;
    LineBreakMode m_lineBreakMode = LineBreakMode::TailTruncation;
    int m_numberOfLines = 1;
    bool m_adjustsFontSize = false;
    float m_minimumFontSize = 0;
    BaselineAdjustment m_baselineAdjustment = BaselineAdjustment::AlignBaselines;
    bool m_needsDisplay = true;
};

} // namespace platform
