#pragma once
// The platform's label extended to draw its text in a TrueType font of the application (a
// TFFont) or to draw an attributed text; the attributed text, when set, takes precedence over the
// font and the plain text. With neither it is the platform label unchanged.

#include "engine/textdraw/TFAttributedString.h"
#include "engine/textdraw/TFFont.h"

#include "platform/ui/Label.h"

#include <string>

class TFLabel : public platform::Label
{
public:
    [[nodiscard]] bool initWithFrame(platform::Rect frame, const platform::Ref<TFFont>& font);
    [[nodiscard]] bool initWithFrame(platform::Rect frame, const platform::Ref<platform::Typeface>& font,
                                     float pointSize);
    // Through the shared font manager; an unknown name leaves the label without a font.
    [[nodiscard]] bool initWithFrame(platform::Rect frame, const std::string& fontName, float pointSize);
    using platform::Label::initWithFrame;

    [[nodiscard]] const platform::Ref<TFFont>& tfFont() const { return tfFont_; }
    void setTFFont(platform::Ref<TFFont> font) { tfFont_ = std::move(font); } //!< no redisplay
    [[nodiscard]] const platform::Ref<TFAttributedString>& tfAttributedText() const
    {
        return tfAttributedText_;
    }
    // Keeps a copy and asks for redisplay; the current object again changes nothing.
    void setTFAttributedText(const platform::Ref<TFAttributedString>& text);

    // The font's size and face; setting them replaces the font by the same face at the new size, or
    // the new face at the current size. 0 and an empty handle without a font.
    [[nodiscard]] float pointSize() const { return tfFont_ ? tfFont_->pointSize() : 0.f; }
    void setPointSize(float size);
    [[nodiscard]] platform::Ref<platform::Typeface> cgFont() const;
    void setCGFont(const platform::Ref<platform::Typeface>& font);

    [[nodiscard]] platform::Rect textRectForBounds(platform::Rect bounds, int numberOfLines) const override;
    void drawTextInRect(platform::Rect rect) override;

private:
    void drawAttributed(platform::Rect rect);

    void* reserved_ = nullptr; //!< not used
    platform::Ref<TFFont> tfFont_;
    platform::Ref<TFAttributedString> tfAttributedText_; //!< an immutable copy
};
