#pragma once
// An array of textured quads of one texture with the index array that draws them in one call.
// Quad i is drawn as the triangles (tl, bl, tr) and (br, tr, bl) through the indices 4i .. 4i+3.
// The indices are 16-bit, so an atlas holds at most kGXTextureAtlasMaxCapacity quads; larger
// capacities are refused.

#include "engine/base/GXTypes.h"
#include "engine/core/GXTexture2D.h"

#include "platform/foundation/Object.h"

#include <cstdint>
#include <string>

inline constexpr std::uint32_t kGXTextureAtlasMaxCapacity = 16384;

namespace gx
{
// GL draw calls made by the engine's quad drawing (atlases and self-drawn sprites), for tests.
[[nodiscard]] std::uint64_t drawCallCount();
void resetDrawCallCount();
void countDrawCall();
} // namespace gx

class GXTextureAtlas : public platform::Object
{
public:
    static platform::Ref<GXTextureAtlas> textureAtlasWithTexture(GXTexture2D* texture,
                                                                 std::uint32_t capacity);
    static platform::Ref<GXTextureAtlas> textureAtlasWithFile(const std::string& file,
                                                              std::uint32_t capacity);

    GXTextureAtlas() = default;
    ~GXTextureAtlas() override;
    GXTextureAtlas(const GXTextureAtlas&) = delete;
    GXTextureAtlas& operator=(const GXTextureAtlas&) = delete;

    // False when the memory cannot be had or the capacity is above kGXTextureAtlasMaxCapacity.
    bool initWithTexture(GXTexture2D* texture, std::uint32_t capacity);
    // False when the image cannot be loaded.
    bool initWithFile(const std::string& file, std::uint32_t capacity);

    void initIndices();
    // The caller keeps index below capacity.
    void updateQuad(const gxV3F_C4B_T2F_Quad* quad, std::uint32_t index);
    // The caller keeps totalQuads below capacity and index at most totalQuads.
    void insertQuad(const gxV3F_C4B_T2F_Quad* quad, std::uint32_t index);
    void insertQuadFromIndex(std::uint32_t from, std::uint32_t to);
    void removeQuadAtIndex(std::uint32_t index);
    void removeAllQuads() { totalQuads_ = 0; }
    // A capacity above kGXTextureAtlasMaxCapacity is refused and changes nothing. When memory
    // cannot be had the atlas is left empty with capacity 0 and the answer is false.
    bool resizeCapacity(std::uint32_t capacity);

    void drawQuads() { drawNumberOfQuads(totalQuads_); }
    void drawNumberOfQuads(std::uint32_t count);

    [[nodiscard]] std::uint32_t totalQuads() const { return totalQuads_; }
    [[nodiscard]] std::uint32_t capacity() const { return capacity_; }
    [[nodiscard]] gxV3F_C4B_T2F_Quad* quads() const { return quads_; }
    void setQuads(gxV3F_C4B_T2F_Quad* quads) { quads_ = quads; }
    [[nodiscard]] const GLushort* indices() const { return indices_; }
    [[nodiscard]] GXTexture2D* texture() const { return texture_.get(); }
    void setTexture(GXTexture2D* texture) { texture_ = platform::Ref<GXTexture2D>(texture); }

    // "<GXTextureAtlas = %08X | totalQuads =  %i>"
    [[nodiscard]] std::string description() const;

private:
    std::uint32_t totalQuads_ = 0;
    std::uint32_t capacity_ = 0;
    gxV3F_C4B_T2F_Quad* quads_ = nullptr;
    GLushort* indices_ = nullptr;
    platform::Ref<GXTexture2D> texture_;
};
