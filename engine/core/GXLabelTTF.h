#pragma once
// A sprite showing a text rendered in a named font: every change of the text renders a new A8
// texture and puts it on the sprite. The font is the platform's font of that name when there is
// one, else the application bundle's font file of that name. Sizes are given in points and kept
// in pixels (multiplied once by the content scale factor).

#include "engine/base/GXProtocols.h"
#include "engine/core/GXSprite.h"

#include "platform/graphics/StringDrawing.h"

#include <string>

class GXLabelTTF : public GXSprite, public GXLabelProtocol
{
public:
    [[nodiscard]] static platform::Ref<GXLabelTTF>
    labelWithString(const std::string& string, const std::string& fontName, float fontSize);
    [[nodiscard]] static platform::Ref<GXLabelTTF>
    labelWithString(const std::string& string, CGSize dimensions, platform::TextAlignment alignment,
                    const std::string& fontName, float fontSize);

    // Plain initialisation is refused: a label needs a text and a font.
    bool init() override { return false; }
    // The texture is sized to the text, each line centred.
    [[nodiscard]] bool initWithString(const std::string& string, const std::string& fontName, float fontSize);
    // The text is laid out in a box (in points) with the alignment.
    [[nodiscard]] bool initWithString(const std::string& string, CGSize dimensions,
                                      platform::TextAlignment alignment, const std::string& fontName,
                                      float fontSize);

    // Renders the text anew. When the font cannot be had the label has no texture and shows
    // nothing; the text is kept all the same.
    void setString(const std::string& string) override;
    [[nodiscard]] std::string string() const override { return string_; }

    [[nodiscard]] const std::string& fontName() const { return fontName_; }
    [[nodiscard]] float fontSizeInPixels() const { return fontSize_; }
    [[nodiscard]] CGSize dimensionsInPixels() const { return dimensions_; }
    [[nodiscard]] platform::TextAlignment alignment() const { return alignment_; }

    // "<GXLabelTTF = %08X | FontName = %@, FontSize = %.1f>"
    [[nodiscard]] std::string description() const override;

private:
    CGSize dimensions_{}; //!< pixels; zero: the texture is sized to the text
    platform::TextAlignment alignment_ = platform::TextAlignment::Left;
    std::string fontName_;
    float fontSize_ = 0; //!< pixels
    std::string string_;
};
