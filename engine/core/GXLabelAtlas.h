#pragma once
// A string shown with a fixed-width character map: one image of equal cells, one per character
// code from a start character on, row after row from the top. One quad per byte of the string.

#include "engine/base/GXProtocols.h"
#include "engine/core/GXAtlasNode.h"

#include <string>

class GXLabelAtlas : public GXAtlasNode, public GXLabelProtocol
{
public:
    static platform::Ref<GXLabelAtlas> labelWithString(const std::string& string,
                                                       const std::string& charMapFile, int itemWidth,
                                                       int itemHeight, char startCharMap);
    static platform::Ref<GXLabelAtlas> labelAtlasWithString(const std::string& string,
                                                            const std::string& charMapFile, int itemWidth,
                                                            int itemHeight, char startCharMap);

    // Cell sizes in points. False when the image cannot be loaded or holds no whole cell.
    bool initWithString(const std::string& string, const std::string& charMapFile, int itemWidth,
                        int itemHeight, char startCharMap);

    // A string longer than an atlas can draw is refused and the label keeps its text.
    void setString(const std::string& text) override;
    [[nodiscard]] std::string string() const override { return string_; }

    void updateAtlasValues() override;
    void draw() override;

    [[nodiscard]] char mapStartChar() const { return static_cast<char>(mapStartChar_); }

private:
    std::string string_;
    unsigned char mapStartChar_ = 0;
};
