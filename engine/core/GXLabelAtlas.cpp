/*
 * Turns each byte of a text into one textured quad, side by side on a single line. The factories
 * build a label, and initWithString sets up the base atlas before the text goes in. From then on
 * setString makes room, stores the text and has updateAtlasValues rewrite the quads. draw passes
 * the text's byte count, so quads left over from a longer text are not asked for.
 */
#include "engine/core/GXLabelAtlas.h"

#include <algorithm>

using platform::Ref;

Ref<GXLabelAtlas> GXLabelAtlas::labelWithString(const std::string& string, const std::string& charMapFile,
                                                int itemWidth, int itemHeight, char startCharMap)
{
    auto label = platform::make<GXLabelAtlas>();
    return label->initWithString(string, charMapFile, itemWidth, itemHeight, startCharMap) ? label : nullptr;
}

Ref<GXLabelAtlas> GXLabelAtlas::labelAtlasWithString(const std::string& string,
                                                     const std::string& charMapFile, int itemWidth,
                                                     int itemHeight, char startCharMap)
{
    return labelWithString(string, charMapFile, itemWidth, itemHeight, startCharMap);
}

bool GXLabelAtlas::initWithString(const std::string& string, const std::string& charMapFile, int itemWidth,
                                  int itemHeight, char startCharMap)
{
    // Tested before the size is narrowed to 32 bits, so an overlong text fails before the image is
    // loaded.
    if (string.size() > kGXTextureAtlasMaxCapacity)
        return false;
    if (!initWithTileFile(charMapFile, itemWidth, itemHeight, static_cast<std::uint32_t>(string.size())))
        return false;
    // Must be set before setString, which works out the cells from it; the unsigned type keeps
    // codes above 127 from turning negative.
    mapStartChar_ = static_cast<unsigned char>(startCharMap);
    setString(string);
    return true;
}

void GXLabelAtlas::setString(const std::string& text)
{
    if (!textureAtlas_)
        return;
    // Capping at one above the maximum keeps a huge size from wrapping in the cast, yet still asks
    // for more than the maximum.
    const auto length =
        static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), kGXTextureAtlasMaxCapacity + 1));
    if (textureAtlas_->totalQuads() < length && !textureAtlas_->resizeCapacity(length))
        return;
    // Stored only once there is room, so a failed resize leaves the old text with its matching
    // quads.
    string_ = text;
    updateAtlasValues();
    setContentSizeInPixels(CGSizeMake(static_cast<float>(string_.size()) * static_cast<float>(itemWidth_),
                                      static_cast<float>(itemHeight_)));
}

void GXLabelAtlas::updateAtlasValues()
{
    GXTexture2D* texture = textureAtlas_ ? textureAtlas_->texture() : nullptr;
    if (!texture || itemsPerRow_ <= 0)
        return;
    const auto W = static_cast<float>(texture->pixelsWide());
    const auto H = static_cast<float>(texture->pixelsHigh());
    const auto w = static_cast<float>(itemWidth_);
    const auto h = static_cast<float>(itemHeight_);
    const auto n = static_cast<std::uint32_t>(string_.size());
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const auto code = static_cast<unsigned char>(string_[i]);
        // The difference wraps within 0 to 255. With start character 32 and 16 cells per row, code
        // 65 gives 33, so column 1 of row 2; a code below the start wraps round to a high cell.
        const auto k = static_cast<unsigned char>(code - mapStartChar_);
        const int column = k % itemsPerRow_;
        const int row = k / itemsPerRow_;
        const float left = w * static_cast<float>(column) / W;
        const float right = left + w / W;
        const float top = h * static_cast<float>(row) / H;
        const float bottom = top + h / H;
        const float x = static_cast<float>(i) * w;

        gxV3F_C4B_T2F_Quad quad{};
        quad.tl.vertices = {x, h, 0.f};
        quad.tl.texCoords = {left, top};
        quad.bl.vertices = {x, 0.f, 0.f};
        quad.bl.texCoords = {left, bottom};
        quad.tr.vertices = {x + w, h, 0.f};
        quad.tr.texCoords = {right, top};
        quad.br.vertices = {x + w, 0.f, 0.f};
        quad.br.texCoords = {right, bottom};
        textureAtlas_->updateQuad(&quad, i);
    }
}

void GXLabelAtlas::draw()
{
    drawQuadsInColor(static_cast<std::uint32_t>(string_.size()));
}
