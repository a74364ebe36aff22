#pragma once
// A string shown in a bitmap font: a text file ("fnt") that gives glyph rectangles in one image,
// the line height and kerning pairs. The parsed font (GXBMFontConfiguration) is read once per file
// and kept in a process-wide cache; the label is a sprite batch node with one sprite per character,
// reused by index when the string changes.
//
// The reader takes the values of a line by position and checks the key names before each value it
// uses, so that a line with a missing, misplaced or non-numeric field refuses the whole file with a
// clear error instead of reading a neighbouring value. Glyph ids of 2048 or more do not fit the glyph
// table: they are ignored with one log line per file, and such characters in a label's string are
// skipped.

#include "engine/base/GXProtocols.h"
#include "engine/base/GXTypes.h"
#include "engine/core/GXSpriteBatchNode.h"

#include "platform/foundation/Object.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

struct gxBMFontDef
{
    std::uint32_t charID = 0;
    CGRect rect{}; // pixels of the image, y downwards from its top
    std::int32_t xOffset = 0;
    std::int32_t yOffset = 0;
    std::int32_t xAdvance = 0;
};

struct gxBMFontPadding
{
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class GXBMFontConfiguration : public platform::Object
{
public:
    static constexpr std::uint32_t kMaxChars = 2048;

    // Empty when the file is damaged (a missing file gives a configuration without glyphs).
    static platform::Ref<GXBMFontConfiguration> configurationWithFNTFile(const std::string& fntFile);
    bool initWithFNTfile(const std::string& fntFile);

    // Reads the text of a fnt file, named fntFile (the image's path is taken relative to it). On a
    // damaged line answers false with the reason in error ("line 3: ...") and keeps nothing of the
    // text. Pure: reads no file and logs nothing.
    bool parseConfigText(std::string_view text, const std::string& fntFile, std::string* error);

    [[nodiscard]] const gxBMFontDef& fontDef(std::uint32_t charID) const;
    [[nodiscard]] std::uint32_t commonHeight() const { return commonHeight_; }
    [[nodiscard]] const gxBMFontPadding& padding() const { return padding_; }
    [[nodiscard]] const std::string& atlasName() const { return atlasName_; }
    // Pairs keyed by first x 65536 + second.
    [[nodiscard]] const std::unordered_map<std::uint32_t, std::int32_t>& kerning() const { return kerning_; }
    // Glyph lines whose id did not fit the table.
    [[nodiscard]] std::uint32_t ignoredGlyphs() const { return ignoredGlyphs_; }
    void purgeKerningDictionary() { kerning_.clear(); }

    // "<GXBMFontConfiguration = 0012ABCD | Kernings:3 | Image = font.png>"
    [[nodiscard]] std::string description() const;

private:
    gxBMFontDef BMFontArray_[kMaxChars] = {};
    std::uint32_t commonHeight_ = 0;
    gxBMFontPadding padding_{};
    std::string atlasName_;
    std::unordered_map<std::uint32_t, std::int32_t> kerning_;
    std::uint32_t ignoredGlyphs_ = 0;
};

// The cached configuration of a fnt file, read on first request; empty when the file is damaged.
[[nodiscard]] GXBMFontConfiguration* FNTConfigLoadFile(const std::string& fntFile);

class GXLabelBMFont : public GXSpriteBatchNode, public GXLabelProtocol, public GXRGBAProtocol
{
public:
    static platform::Ref<GXLabelBMFont> labelWithString(const std::string& string,
                                                        const std::string& fntFile);
    static platform::Ref<GXLabelBMFont> bitmapFontAtlasWithString(const std::string& string,
                                                                  const std::string& fntFile);
    // Empty configurations cache.
    static void purgeCachedData();

    // False when the font cannot be read or its image cannot be loaded.
    bool initWithString(const std::string& string, const std::string& fntFile);

    void setString(const std::string& text) override;
    void setCString(const char* text) { setString(text ? text : ""); }
    [[nodiscard]] std::string string() const override { return string_; }

    [[nodiscard]] gxColor3B color() const override { return color_; }
    void setColor(gxColor3B color) override;
    [[nodiscard]] GLubyte opacity() const override { return opacity_; }
    void setOpacity(GLubyte opacity) override;
    void setOpacityModifyRGB(bool modify) override;
    [[nodiscard]] bool doesOpacityModifyRGB() const override { return opacityModifyRGB_; }
    // Lays the text out again only when the point changes.
    void setAnchorPoint(CGPoint point) override;

    [[nodiscard]] std::int32_t kerningAmountForFirst(std::uint16_t first, std::uint16_t second) const;
    void createFontChars();

    [[nodiscard]] GXBMFontConfiguration* configuration() const { return configuration_.get(); }

private:
    std::string string_;
    platform::Ref<GXBMFontConfiguration> configuration_;
    GLubyte opacity_ = 255;
    gxColor3B color_ = gxWHITE;
    bool opacityModifyRGB_ = false;
};
