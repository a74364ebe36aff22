#pragma once
// Grids turn a node's 2D drawing into a deformable mesh. While a node's grid is active, the node
// draws itself and its children into an off-screen texture of the window's size (through a frame
// grabber); the grid then draws that texture as a mesh of textured triangles under a perspective
// projection. GXGrid3D is a continuous mesh (neighbouring tiles share vertices); GXTiledGrid3D gives
// every tile four vertices of its own, so tiles can separate.

#include "engine/base/GXTypes.h"
#include "engine/core/GXNode.h"
#include "engine/core/GXTexture2D.h"

#include "platform/gl/GL.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gx
{
// Whether the current context can draw into textures (the OES framebuffer-object extension).
// Logs once per call that answers no.
[[nodiscard]] bool framebufferObjectsAvailable(const char* who);
} // namespace gx

// Redirects GL drawing into a texture through a framebuffer object.
class GXGrabber : public platform::Object
{
public:
    // Empty when the framebuffer-object extension is missing.
    static platform::Ref<GXGrabber> grabber();
    ~GXGrabber() override;

    [[nodiscard]] bool init();
    // Raises "Frame Grabber" / "Could not attach texture to framebuffer" when the framebuffer is
    // incomplete.
    void grab(GXTexture2D* texture);
    void beforeRender(GXTexture2D* texture);
    void afterRender(GXTexture2D* texture);

    [[nodiscard]] GLuint fbo() const { return fbo_; }

private:
    GLuint fbo_ = 0;
    GLint oldFBO_ = 0;
};

class GXGridBase : public gx::NodeGrid
{
public:
    ~GXGridBase() override;

    // A window-sized texture. Refused for a size with a dimension below 1, for a mesh too large for
    // 16-bit indices, and where the GL context cannot draw into textures.
    [[nodiscard]] bool initWithSize(gxGridSize size);
    [[nodiscard]] virtual bool initWithSize(gxGridSize size, GXTexture2D* texture, bool flipped);

    [[nodiscard]] bool active() const override { return active_; }
    void setActive(bool active);
    [[nodiscard]] int reuseGrid() const { return reuseGrid_; }
    void setReuseGrid(int n) { reuseGrid_ = n; }
    [[nodiscard]] gxGridSize gridSize() const { return gridSize_; }
    [[nodiscard]] GXTexture2D* texture() const { return texture_.get(); }
    void setTexture(GXTexture2D* texture) { texture_ = platform::Ref<GXTexture2D>(texture); }
    [[nodiscard]] CGPoint step() const { return step_; }
    void setStep(CGPoint step) { step_ = step; }
    [[nodiscard]] GXGrabber* grabber() const { return grabber_.get(); }
    [[nodiscard]] bool isTextureFlipped() const { return isTextureFlipped_; }
    void setIsTextureFlipped(bool flipped);

    void beforeDraw() override;
    void afterDraw(GXNode* target) override;
    void set2DProjection();
    void set3DProjection();
    void applyLandscape();

    // Per mesh kind; the base raises "GridBase" / "Abstract class needs implementation".
    virtual void blit();
    virtual void reuse();
    virtual void calculateVertexPoints();

    [[nodiscard]] std::string description() const;

protected:
    // Whether a mesh of this size fits 16-bit indices.
    [[nodiscard]] virtual bool fits(gxGridSize size) const = 0;
    // The t coordinate of a height in pixels.
    [[nodiscard]] float texT(float y) const;
    void drawMesh(const void* vertices, const void* texCoords, const std::vector<GLushort>& indices);

    bool active_ = false;
    int reuseGrid_ = 0;
    gxGridSize gridSize_{0, 0};
    platform::Ref<GXTexture2D> texture_;
    CGPoint step_{};
    platform::Ref<GXGrabber> grabber_;
    bool isTextureFlipped_ = false;
};

class GXGrid3D : public GXGridBase
{
public:
    static platform::Ref<GXGrid3D> gridWithSize(gxGridSize size);
    static platform::Ref<GXGrid3D> gridWithSize(gxGridSize size, GXTexture2D* texture, bool flipped);

    // Grid point (pos.x, pos.y), 0 <= x <= X, 0 <= y <= Y; no bounds check.
    [[nodiscard]] gxVertex3F vertex(gxGridSize pos) const { return vertices_[index(pos)]; }
    [[nodiscard]] gxVertex3F originalVertex(gxGridSize pos) const { return originalVertices_[index(pos)]; }
    void setVertex(gxGridSize pos, gxVertex3F v) { vertices_[index(pos)] = v; }

    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

    [[nodiscard]] const std::vector<gxVertex2F>& texCoordinates() const { return texCoordinates_; }
    [[nodiscard]] const std::vector<gxVertex3F>& vertices() const { return vertices_; }
    [[nodiscard]] const std::vector<GLushort>& indices() const { return indices_; }

protected:
    [[nodiscard]] bool fits(gxGridSize size) const override;
    [[nodiscard]] std::size_t index(gxGridSize pos) const
    {
        return std::size_t(pos.x) * std::size_t(gridSize_.y + 1) + std::size_t(pos.y);
    }

    std::vector<gxVertex2F> texCoordinates_;
    std::vector<gxVertex3F> vertices_;
    std::vector<gxVertex3F> originalVertices_;
    std::vector<GLushort> indices_;
};

class GXTiledGrid3D : public GXGridBase
{
public:
    static platform::Ref<GXTiledGrid3D> gridWithSize(gxGridSize size);
    static platform::Ref<GXTiledGrid3D> gridWithSize(gxGridSize size, GXTexture2D* texture, bool flipped);

    // Tile (pos.x, pos.y), 0 <= x < X, 0 <= y < Y; no bounds check.
    [[nodiscard]] gxQuad3 tile(gxGridSize pos) const { return vertices_[index(pos)]; }
    [[nodiscard]] gxQuad3 originalTile(gxGridSize pos) const { return originalVertices_[index(pos)]; }
    void setTile(gxGridSize pos, const gxQuad3& q) { vertices_[index(pos)] = q; }

    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

    [[nodiscard]] const std::vector<gxVertex2F>& texCoordinates() const { return texCoordinates_; }
    [[nodiscard]] const std::vector<gxQuad3>& vertices() const { return vertices_; }
    [[nodiscard]] const std::vector<GLushort>& indices() const { return indices_; }

protected:
    [[nodiscard]] bool fits(gxGridSize size) const override;
    [[nodiscard]] std::size_t index(gxGridSize pos) const
    {
        return std::size_t(pos.x) * std::size_t(gridSize_.y) + std::size_t(pos.y);
    }

    std::vector<gxVertex2F> texCoordinates_;
    std::vector<gxQuad3> vertices_;
    std::vector<gxQuad3> originalVertices_;
    std::vector<GLushort> indices_;
};
