#pragma once
// A one-line text view for the kit's screens: text, font, colours, shadow and alignment, drawn
// through the graphics platform's string drawing, sized to its text by sizeToFit. It stands where
// the platform's label view will be used once that exists (same property names), so the screens
// that hold one change only their type.

#include "platform/graphics/Font.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/View.h"

#include <string>

namespace vz::ui
{

class TextLabel : public platform::View
{
public:
    TextLabel();
    static platform::Ref<TextLabel> lineWithFrame(platform::Rect frame);

    [[nodiscard]] const std::string& text() const { return m_text; }
    void setText(std::string text);
    [[nodiscard]] const platform::Ref<platform::Font>& font() const { return m_font; }
    void setFont(platform::Ref<platform::Font> font);
    [[nodiscard]] const platform::Ref<platform::Color>& textColor() const { return m_textColor; }
    void setTextColor(platform::Ref<platform::Color> color);
    [[nodiscard]] const platform::Ref<platform::Color>& shadowColor() const { return m_shadowColor; }
    void setShadowColor(platform::Ref<platform::Color> color);
    [[nodiscard]] platform::Size shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(platform::Size offset);
    [[nodiscard]] platform::TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(platform::TextAlignment alignment);

    // The measured text (one line).
    [[nodiscard]] platform::Size sizeThatFits(platform::Size size) const override;
    void drawRect(platform::Rect rect) override;
    [[nodiscard]] const char* className() const override { return "Label"; }
    [[nodiscard]] std::string displayedText() const override { return m_text; }

private:
    std::string m_text;
    platform::Ref<platform::Font> m_font;
    platform::Ref<platform::Color> m_textColor;
    platform::Ref<platform::Color> m_shadowColor;
    platform::Size m_shadowOffset{0, -1};
    platform::TextAlignment m_alignment = platform::TextAlignment::Left;
};

} // namespace vz::ui
