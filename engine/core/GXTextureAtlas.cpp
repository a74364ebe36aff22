/*
 * Keeps quads in one growable block beside a matching block of 16-bit indices, and draws a leading
 * run of them with a single GL call. The indices depend only on a quad's position, so they are
 * written when the blocks are made or resized, while edits move quad data alone. Edits keep the
 * used quads packed at the front, and their count decides how much a full draw covers. A counter
 * shared by the whole program records the draw calls.
 */
#include "engine/core/GXTextureAtlas.h"

#include "engine/base/gxMacros.h"
#include "engine/core/GXTextureCache.h"

#include "platform/foundation/Log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using platform::Ref;

namespace gx
{
namespace
{
std::uint64_t drawCalls = 0;
}
std::uint64_t drawCallCount()
{
    return drawCalls;
}
void resetDrawCallCount()
{
    drawCalls = 0;
}
void countDrawCall()
{
    ++drawCalls;
}
} // namespace gx

Ref<GXTextureAtlas> GXTextureAtlas::textureAtlasWithTexture(GXTexture2D* texture, std::uint32_t capacity)
{
    // The new atlas is handed out only if its initialiser succeeds; otherwise the caller gets null
    // and the atlas is destroyed with its last reference.
    auto atlas = platform::make<GXTextureAtlas>();
    return atlas->initWithTexture(texture, capacity) ? atlas : nullptr;
}

Ref<GXTextureAtlas> GXTextureAtlas::textureAtlasWithFile(const std::string& file, std::uint32_t capacity)
{
    auto atlas = platform::make<GXTextureAtlas>();
    return atlas->initWithFile(file, capacity) ? atlas : nullptr;
}

GXTextureAtlas::~GXTextureAtlas()
{
    // Both blocks are released with free, so a block passed to setQuads must come from malloc,
    // calloc or realloc, and belongs to the atlas from then on.
    std::free(quads_);
    std::free(indices_);
}

bool GXTextureAtlas::initWithTexture(GXTexture2D* texture, std::uint32_t capacity)
{
    // At the limit of 16384 quads there are 65536 vertices, and the last index, 65535, is the
    // largest a GLushort holds.
    if (capacity > kGXTextureAtlasMaxCapacity)
        return false;
    capacity_ = capacity;
    totalQuads_ = 0;
    texture_ = Ref<GXTexture2D>(texture);
    // One element at least, so that a zero capacity still has valid (empty) blocks.
    quads_ = static_cast<gxV3F_C4B_T2F_Quad*>(
        std::calloc(std::max<std::uint32_t>(capacity, 1), sizeof(gxV3F_C4B_T2F_Quad)));
    indices_ =
        static_cast<GLushort*>(std::calloc(std::max<std::uint32_t>(capacity, 1) * 6, sizeof(GLushort)));
    // Either block may be the one that failed, and free accepts null. Clearing the pointers keeps
    // the destructor from freeing them again.
    if (!quads_ || !indices_)
    {
        std::free(quads_);
        std::free(indices_);
        quads_ = nullptr;
        indices_ = nullptr;
        capacity_ = 0;
        texture_.reset();
        return false;
    }
    initIndices();
    return true;
}

bool GXTextureAtlas::initWithFile(const std::string& file, std::uint32_t capacity)
{
    // This reference holds the texture until the atlas has taken its own.
    Ref<GXTexture2D> texture = GXTextureCache::sharedTextureCache()->addImage(file);
    if (!texture)
        return false;
    return initWithTexture(texture.get(), capacity);
}

void GXTextureAtlas::initIndices()
{
    for (std::uint32_t i = 0; i < capacity_; ++i)
    {
        // Quad 2 starts at vertex 8 and gets the indices 8, 9, 10, 11, 10, 9; the two triangles
        // share the edge between vertices 9 and 10.
        const auto base = static_cast<GLushort>(i * 4);
        GLushort* idx = indices_ + i * 6;
        idx[0] = base;
        idx[1] = static_cast<GLushort>(base + 1);
        idx[2] = static_cast<GLushort>(base + 2);
        idx[3] = static_cast<GLushort>(base + 3);
        idx[4] = static_cast<GLushort>(base + 2);
        idx[5] = static_cast<GLushort>(base + 1);
    }
}

void GXTextureAtlas::updateQuad(const gxV3F_C4B_T2F_Quad* quad, std::uint32_t index)
{
    if (index >= capacity_)
        return;
    quads_[index] = *quad;
    // Writing past the used quads extends the count over the gap: with 2 quads in use, an update
    // at index 4 makes it 5, and slots 2 and 3 are drawn with whatever they hold.
    totalQuads_ = std::max(totalQuads_, index + 1);
}

void GXTextureAtlas::insertQuad(const gxV3F_C4B_T2F_Quad* quad, std::uint32_t index)
{
    if (totalQuads_ >= capacity_ || index > totalQuads_)
        return;
    const gxV3F_C4B_T2F_Quad copy = *quad; // the quad may live in the moved block
    // The ranges overlap, hence memmove. An index equal to the count moves nothing and appends.
    std::memmove(quads_ + index + 1, quads_ + index, (totalQuads_ - index) * sizeof(gxV3F_C4B_T2F_Quad));
    ++totalQuads_;
    quads_[index] = copy;
}

// Moves one quad and shifts those between by one place, leaving the count alone. With A B C D,
// from 1 to 3 gives A C D B, and from 3 to 1 gives A D B C. Both positions are checked against the
// capacity, not the count.
void GXTextureAtlas::insertQuadFromIndex(std::uint32_t from, std::uint32_t to)
{
    if (from == to || from >= capacity_ || to >= capacity_)
        return;
    const gxV3F_C4B_T2F_Quad saved = quads_[from];
    if (to < from)
        std::memmove(quads_ + to + 1, quads_ + to, (from - to) * sizeof(gxV3F_C4B_T2F_Quad));
    else
        std::memmove(quads_ + from, quads_ + from + 1, (to - from) * sizeof(gxV3F_C4B_T2F_Quad));
    quads_[to] = saved;
}

void GXTextureAtlas::removeQuadAtIndex(std::uint32_t index)
{
    if (index >= totalQuads_)
        return;
    // Closing the gap keeps the drawing order of the remaining quads.
    std::memmove(quads_ + index, quads_ + index + 1, (totalQuads_ - index - 1) * sizeof(gxV3F_C4B_T2F_Quad));
    --totalQuads_;
}

bool GXTextureAtlas::resizeCapacity(std::uint32_t capacity)
{
    if (capacity == capacity_)
        return true;
    if (capacity > kGXTextureAtlasMaxCapacity)
        return false;
    const std::uint32_t blocks = std::max<std::uint32_t>(capacity, 1);
    // The results stay in locals because a failed realloc returns null and leaves the old block
    // allocated. On success the block may have moved, so pointers got earlier from quads() are
    // stale.
    auto* quads = static_cast<gxV3F_C4B_T2F_Quad*>(std::realloc(quads_, blocks * sizeof(gxV3F_C4B_T2F_Quad)));
    auto* indices =
        quads ? static_cast<GLushort*>(std::realloc(indices_, blocks * 6 * sizeof(GLushort))) : nullptr;
    if (!quads || !indices)
    {
        // Whichever block was reallocated is the new one; the other is still the old one.
        std::free(quads ? quads : quads_);
        std::free(indices ? indices : indices_);
        quads_ = nullptr;
        indices_ = nullptr;
        capacity_ = totalQuads_ = 0;
        return false;
    }
    quads_ = quads;
    indices_ = indices;
    // Shrinking drops the quads at the end: 10 quads cut to a capacity of 8 leave 8. The capacity
    // must be set before initIndices, which fills that many entries, including those added by
    // growth.
    totalQuads_ = std::min(totalQuads_, capacity);
    capacity_ = capacity;
    initIndices();
    return true;
}

void GXTextureAtlas::drawNumberOfQuads(std::uint32_t count)
{
    // The limit is the capacity, so a caller may draw more quads than the count says are in use.
    count = std::min(count, capacity_);
    if (count == 0 || !quads_)
        return;
    glBindTexture(GL_TEXTURE_2D, texture_ ? texture_->name() : 0);
    // The pointers are addresses in client memory, so no array or element buffer may be bound, and
    // the caller must have enabled the vertex, colour and texture coordinate arrays. The stride is
    // one vertex, as a quad is laid out as consecutive vertices.
    const auto* base = reinterpret_cast<const char*>(quads_);
    constexpr GLsizei stride = sizeof(gxV3F_C4B_T2F);
    glVertexPointer(3, GL_FLOAT, stride, base + offsetof(gxV3F_C4B_T2F, vertices));
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, base + offsetof(gxV3F_C4B_T2F, colors));
    glTexCoordPointer(2, GL_FLOAT, stride, base + offsetof(gxV3F_C4B_T2F, texCoords));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_SHORT, indices_);
    gx::countDrawCall();
    CHECK_GL_ERROR_DEBUG();
}

std::string GXTextureAtlas::description() const
{
    return gx::describePrefix(*this) +
           platform::format(" | totalQuads =  %i>", static_cast<int>(totalQuads_));
}
