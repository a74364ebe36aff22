/*
 * Captures a node's drawing in a texture and puts it back on screen as a mesh. Initialising a grid
 * attaches the texture to a framebuffer object and builds the vertices. In a frame, beforeDraw()
 * redirects GL into the texture, the node draws, and afterDraw() restores the old framebuffer,
 * sets up the perspective view and calls blit(). The two calls must come as a pair, since the
 * grabber remembers the previous framebuffer between them. The mesh classes supply the size limit,
 * the vertex layout and the drawing, and effects move vertices in between.
 */
#include "engine/effects/GXGrid.h"

#include "engine/base/GXPointExtension.h"
#include "engine/base/gxGLU.h"
#include "engine/base/gxMacros.h"
#include "engine/core/EAGLView.h"
#include "engine/core/GXCamera.h"
#include "engine/core/GXDirector.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/Log.h"

#include <new>

using platform::Ref;

namespace
{
// Used by the base versions of blit(), reuse() and calculateVertexPoints(). These are ordinary
// virtuals, so a mesh class that leaves one out still compiles and throws when it is called.
void raiseAbstract()
{
    throw platform::Exception("GridBase", "Abstract class needs implementation");
}
} // namespace

bool gx::framebufferObjectsAvailable(const char* who)
{
    if (platform::gl::hasExtension("GL_OES_framebuffer_object"))
        return true;
    platform::logf("%s: the GL context cannot draw into textures (GL_OES_framebuffer_object is missing)",
                   who);
    return false;
}

// --- frame grabber ------------------------------------------------------------------------------------

Ref<GXGrabber> GXGrabber::grabber()
{
    auto g = platform::make<GXGrabber>();
    return g->init() ? g : nullptr;
}

// The extension is checked before any framebuffer call is made. Failure leaves fbo_ at 0, which
// the destructor takes to mean there is nothing to delete.
bool GXGrabber::init()
{
    if (!gx::framebufferObjectsAvailable("Frame Grabber"))
        return false;
    glGenFramebuffersOES(1, &fbo_);
    return fbo_ != 0;
}

GXGrabber::~GXGrabber()
{
    if (fbo_)
        glDeleteFramebuffersOES(1, &fbo_);
}

void GXGrabber::grab(GXTexture2D* texture)
{
    // The binding is read back rather than assumed to be 0, because on iOS the screen is itself
    // drawn through a framebuffer object.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &oldFBO_);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, fbo_);
    glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture->name(),
                              0);
    // The status has to be read while fbo_ is still bound. The old binding is then restored before
    // the throw, so a failed attach does not leave drawing redirected.
    const GLenum status = glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(oldFBO_));
    if (status != GL_FRAMEBUFFER_COMPLETE_OES)
        throw platform::Exception("Frame Grabber", "Could not attach texture to framebuffer");
}

// The texture argument is unused: the attachment made by grab() stays with the framebuffer object.
// Drawing into a different texture therefore takes another grab(). oldFBO_ holds one binding, so
// calls on the same grabber must not nest.
void GXGrabber::beforeRender(GXTexture2D*)
{
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &oldFBO_);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, fbo_);
    // Zero alpha leaves pixels the node does not cover transparent, in a texture format that has
    // alpha.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GXGrabber::afterRender(GXTexture2D*)
{
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(oldFBO_));
}

// --- grid base ----------------------------------------------------------------------------------------

GXGridBase::~GXGridBase()
{
    // Switching off here gives the director its projection back if the grid is destroyed while in
    // use.
    if (active_)
        setActive(false);
}

bool GXGridBase::initWithSize(gxGridSize size)
{
    // The other overload checks the size again, but refusing here avoids allocating a window-sized
    // texture for a mesh that cannot be built.
    if (size.x < 1 || size.y < 1 || !fits(size))
        return false;
    GXDirector* director = GXDirector::sharedDirector();
    const CGSize s = director->winSizeInPixels();
    const auto w = static_cast<unsigned>(s.width);
    const auto h = static_cast<unsigned>(s.height);
    // The casts drop fractions, so a window less than one pixel wide or high is refused too.
    if (w == 0 || h == 0)
        return false;
    // The texture is rounded up to powers of two while s is passed on as its content size. A
    // 320x480 window gets a 512x512 texture of which 320x480 is used.
    const unsigned potW = gxNextPOT(w);
    const unsigned potH = gxNextPOT(h);
    GXTexture2DPixelFormat format = kGXTexture2DPixelFormat_RGBA8888;
    // Matches a 16-bit view; without a view, or with another format, RGBA8888 stays.
    if (EAGLView* view = director->openGLView();
        view && view->pixelFormat() == platform::kEAGLColorFormatRGB565)
        format = kGXTexture2DPixelFormat_RGB565;
    std::vector<std::uint8_t> zeros;
    try
    {
        // Four bytes a pixel suits RGBA8888 and is more than RGB565 needs. For 512x512 that is
        // 1,048,576 bytes, and running out of memory becomes an ordinary refusal.
        zeros.assign(std::size_t(potW) * potH * 4, 0);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    auto texture = platform::make<GXTexture2D>();
    if (!texture->initWithData(zeros.data(), format, potW, potH, s))
        return false;
    return initWithSize(size, texture.get(), false);
}

// Can fail in two ways: it returns false for bad arguments or a missing grabber, while an
// incomplete framebuffer makes grab() throw. The size, texture, flip flag and step must be set
// before calculateVertexPoints(), which reads them.
bool GXGridBase::initWithSize(gxGridSize size, GXTexture2D* texture, bool flipped)
{
    if (size.x < 1 || size.y < 1 || !fits(size) || !texture)
        return false;
    active_ = false;
    reuseGrid_ = 0;
    gridSize_ = size;
    texture_ = Ref<GXTexture2D>(texture);
    isTextureFlipped_ = flipped;
    const CGSize content = texture->contentSizeInPixels();
    // Divides the content size, not the padded texture size, so the mesh covers just the used
    // part. Content of 320x480 on an 8x12 grid gives steps of 40 by 40.
    step_ =
        CGPointMake(content.width / static_cast<float>(size.x), content.height / static_cast<float>(size.y));
    grabber_ = GXGrabber::grabber();
    if (!grabber_)
        return false;
    grabber_->grab(texture);
    calculateVertexPoints();
    return true;
}

void GXGridBase::setActive(bool active)
{
    // Drawing through the grid overwrites the GL projection matrix, so switching off sets the
    // director's current projection again. Switching on changes no GL state here.
    active_ = active;
    if (!active)
    {
        GXDirector* director = GXDirector::sharedDirector();
        director->setProjection(director->projection());
    }
}

void GXGridBase::setIsTextureFlipped(bool flipped)
{
    if (flipped == isTextureFlipped_)
        return;
    // Rebuilding resets the current and the original vertices to the flat mesh, so any deformation
    // is lost. That is why an unchanged flag returns early.
    isTextureFlipped_ = flipped;
    calculateVertexPoints();
}

// Divides by the full texture height, padding included. With 480 used rows in a texture 512 high,
// y = 480 gives 0.9375 and y = 0 gives 0; flipped, the two results change places.
float GXGridBase::texT(float y) const
{
    const auto h = static_cast<float>(texture_->pixelsHigh());
    return isTextureFlipped_ ? (texture_->contentSizeInPixels().height - y) / h : y / h;
}

void GXGridBase::beforeDraw()
{
    set2DProjection();
    grabber_->beforeRender(texture_.get());
}

void GXGridBase::afterDraw(GXNode* target)
{
    // The old framebuffer must be back before blit(), or the mesh would be drawn into the texture
    // it reads from.
    grabber_->afterRender(texture_.get());
    set3DProjection();
    applyLandscape();
    if (GXCamera* camera = target->existingCamera(); camera && camera->dirty())
    {
        // GL applies the last transform to the vertices first: they move so that the anchor point
        // is at the origin, the camera acts, and they move back. The camera thus turns the mesh
        // about the anchor.
        const CGPoint o = target->anchorPointInPixels();
        glTranslatef(o.x, o.y, 0);
        camera->locate();
        glTranslatef(-o.x, -o.y, 0);
    }
    glBindTexture(GL_TEXTURE_2D, texture_->name());
    blit();
}

// Maps one unit to one pixel of the window, so the node lands in the texture undistorted. The
// first glLoadIdentity() acts on whichever matrix is current; the modelview matrix is expected,
// and both projection methods leave it selected.
void GXGridBase::set2DProjection()
{
    const CGSize s = GXDirector::sharedDirector()->winSizeInPixels();
    glLoadIdentity();
    glViewport(0, 0, static_cast<GLsizei>(s.width), static_cast<GLsizei>(s.height));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, s.width, 0, s.height, -1024, 1024);
    glMatrixMode(GL_MODELVIEW);
}

// Uses the display size, not the window size, because the mesh goes to the physical screen;
// applyLandscape() then makes up for the rotation. The eye looks straight down at the centre of
// the z = 0 plane. With a 60 degree field, that plane exactly fills a display 480 high from about
// 416 away (240 / tan 30).
void GXGridBase::set3DProjection()
{
    GXDirector* director = GXDirector::sharedDirector();
    const CGSize s = director->displaySizeInPixels();
    glViewport(0, 0, static_cast<GLsizei>(s.width), static_cast<GLsizei>(s.height));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60, s.width / s.height, 0.5f, 1500.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(s.width / 2, s.height / 2, director->getZEye(), s.width / 2, s.height / 2, 0, 0, 1, 0);
}

void GXGridBase::applyLandscape()
{
    GXDirector* director = GXDirector::sharedDirector();
    const auto* ios = dynamic_cast<GXDirectorIOS*>(director);
    // Other directors have no device orientation to correct for.
    if (!ios)
        return;
    const CGSize s = director->displaySizeInPixels();
    const float w = s.width / 2;
    const float h = s.height / 2;
    switch (ios->deviceOrientation())
    {
    // The last translation swaps w and h because the window lies sideways on the display. On a
    // 320x480 display w is 160 and h is 240: window point (0, 0) moves to (-240, -160), turns to
    // (-160, 240) and ends at (0, 480), the top left corner.
    case kGXDeviceOrientationLandscapeLeft:
        glTranslatef(w, h, 0);
        glRotatef(-90, 0, 0, 1);
        glTranslatef(-h, -w, 0);
        break;
    case kGXDeviceOrientationLandscapeRight:
        glTranslatef(w, h, 0);
        glRotatef(90, 0, 0, 1);
        glTranslatef(-h, -w, 0);
        break;
    // A half turn keeps width and height in place, so nothing is swapped here.
    case kGXDeviceOrientationPortraitUpsideDown:
        glTranslatef(w, h, 0);
        glRotatef(180, 0, 0, 1);
        glTranslatef(-w, -h, 0);
        break;
    default:
        break;
    }
}

void GXGridBase::blit()
{
    raiseAbstract();
}
void GXGridBase::reuse()
{
    raiseAbstract();
}
void GXGridBase::calculateVertexPoints()
{
    raiseAbstract();
}

// Expects tightly packed floats, three per vertex and two per texture coordinate, in client
// memory. The mesh has no colours, so the colour array is switched off for the call and on again
// for later drawing. The vertex and texture coordinate arrays must already be enabled.
void GXGridBase::drawMesh(const void* vertices, const void* texCoords, const std::vector<GLushort>& indices)
{
    glDisableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, indices.data());
    glEnableClientState(GL_COLOR_ARRAY);
}

std::string GXGridBase::description() const
{
    return gx::describePrefix(*this) + platform::format(" | Dimensions = %ix%i>", gridSize_.x, gridSize_.y);
}

// --- continuous mesh ----------------------------------------------------------------------------------

Ref<GXGrid3D> GXGrid3D::gridWithSize(gxGridSize size)
{
    auto g = platform::make<GXGrid3D>();
    return g->initWithSize(size) ? g : nullptr;
}

Ref<GXGrid3D> GXGrid3D::gridWithSize(gxGridSize size, GXTexture2D* texture, bool flipped)
{
    // A refused grid is dropped and the caller gets an empty reference; an exception from grab()
    // passes through.
    auto g = platform::make<GXGrid3D>();
    return g->initWithSize(size, texture, flipped) ? g : nullptr;
}

bool GXGrid3D::fits(gxGridSize size) const
{
    // Neighbours share points, so X by Y tiles need (X + 1) * (Y + 1) vertices, and 16-bit indices
    // reach 65536. A 255x255 grid just fits; 256x255 needs 65792 and is refused. The 64-bit
    // arithmetic keeps huge sizes from overflowing.
    return (std::int64_t(size.x) + 1) * (std::int64_t(size.y) + 1) <= 65536;
}

void GXGrid3D::calculateVertexPoints()
{
    const auto W = static_cast<float>(texture_->pixelsWide());
    const int X = gridSize_.x;
    const int Y = gridSize_.y;
    const std::size_t points = std::size_t(X + 1) * std::size_t(Y + 1);
    texCoordinates_.assign(points, gxVertex2F{0, 0});
    vertices_.assign(points, gxVertex3F{0, 0, 0});
    indices_.assign(std::size_t(6) * X * Y, 0);
    for (int x = 0; x < X; ++x)
    {
        for (int y = 0; y < Y; ++y)
        {
            const float x1 = static_cast<float>(x) * step_.x;
            const float x2 = x1 + step_.x;
            const float y1 = static_cast<float>(y) * step_.y;
            const float y2 = y1 + step_.y;
            // Points are numbered column by column, and this must agree with index(). With Y = 3,
            // tile (1, 2) has corners a = 6, b = 10, c = 11 and d = 7, giving triangles 6, 10, 7
            // and 10, 11, 7.
            const auto a = static_cast<GLushort>(x * (Y + 1) + y);
            const auto b = static_cast<GLushort>((x + 1) * (Y + 1) + y);
            const auto c = static_cast<GLushort>(b + 1);
            const auto d = static_cast<GLushort>(a + 1);
            // Triangles are stored row by row, unlike the points, which is harmless because the
            // indices name their vertices.
            GLushort* idx = &indices_[std::size_t(6) * (std::size_t(y) * X + x)];
            const GLushort six[6] = {a, b, d, b, c, d};
            std::copy(six, six + 6, idx);
            vertices_[a] = {x1, y1, 0};
            vertices_[b] = {x2, y1, 0};
            vertices_[c] = {x2, y2, 0};
            vertices_[d] = {x1, y2, 0};
            texCoordinates_[a] = {x1 / W, texT(y1)};
            texCoordinates_[b] = {x2 / W, texT(y1)};
            texCoordinates_[c] = {x2 / W, texT(y2)};
            texCoordinates_[d] = {x1 / W, texT(y2)};
        }
    }
    // The flat mesh is kept as the baseline that originalVertex() returns while setVertex()
    // changes the working copy.
    originalVertices_ = vertices_;
}

void GXGrid3D::blit()
{
    drawMesh(vertices_.data(), texCoordinates_.data(), indices_);
}

// Makes the current deformed shape the new baseline, so a following effect can build on it. One
// call uses up one count, and at zero the old baseline stays.
void GXGrid3D::reuse()
{
    if (reuseGrid_ > 0)
    {
        originalVertices_ = vertices_;
        --reuseGrid_;
    }
}

// --- tiled mesh ---------------------------------------------------------------------------------------

Ref<GXTiledGrid3D> GXTiledGrid3D::gridWithSize(gxGridSize size)
{
    auto g = platform::make<GXTiledGrid3D>();
    return g->initWithSize(size) ? g : nullptr;
}

Ref<GXTiledGrid3D> GXTiledGrid3D::gridWithSize(gxGridSize size, GXTexture2D* texture, bool flipped)
{
    auto g = platform::make<GXTiledGrid3D>();
    return g->initWithSize(size, texture, flipped) ? g : nullptr;
}

bool GXTiledGrid3D::fits(gxGridSize size) const
{
    // Tiles share nothing, so each takes four vertices. A 128x128 grid uses exactly 65536 and
    // fits; 128x129 would need 66048.
    return std::int64_t(size.x) * std::int64_t(size.y) * 4 <= 65536;
}

void GXTiledGrid3D::calculateVertexPoints()
{
    const auto W = static_cast<float>(texture_->pixelsWide());
    const int X = gridSize_.x;
    const int Y = gridSize_.y;
    const std::size_t tiles = std::size_t(X) * std::size_t(Y);
    texCoordinates_.assign(tiles * 4, gxVertex2F{0, 0});
    vertices_.assign(tiles, gxQuad3{});
    indices_.assign(tiles * 6, 0);
    // k counts up with y in the inner loop, so it equals x * Y + y, the value index() computes.
    // Changing the loop order would make tile() and setTile() reach the wrong quads.
    std::size_t k = 0;
    for (int x = 0; x < X; ++x)
    {
        for (int y = 0; y < Y; ++y, ++k)
        {
            const float x1 = static_cast<float>(x) * step_.x;
            const float x2 = x1 + step_.x;
            const float y1 = static_cast<float>(y) * step_.y;
            const float y2 = y1 + step_.y;
            // Corner order is bottom left, bottom right, top left, top right. The texture
            // coordinates below must follow it, and the two triangles meet along the diagonal
            // between corners 1 and 2.
            vertices_[k] = gxQuad3{{x1, y1, 0}, {x2, y1, 0}, {x1, y2, 0}, {x2, y2, 0}};
            texCoordinates_[4 * k + 0] = {x1 / W, texT(y1)};
            texCoordinates_[4 * k + 1] = {x2 / W, texT(y1)};
            texCoordinates_[4 * k + 2] = {x1 / W, texT(y2)};
            texCoordinates_[4 * k + 3] = {x2 / W, texT(y2)};
            const auto base = static_cast<GLushort>(4 * k);
            const GLushort six[6] = {base,
                                     static_cast<GLushort>(base + 1),
                                     static_cast<GLushort>(base + 2),
                                     static_cast<GLushort>(base + 1),
                                     static_cast<GLushort>(base + 2),
                                     static_cast<GLushort>(base + 3)};
            std::copy(six, six + 6, &indices_[6 * k]);
        }
    }
    originalVertices_ = vertices_;
}

void GXTiledGrid3D::blit()
{
    // The quads are passed as one plain run of vertices, so gxQuad3 must stay four packed 3D
    // points without padding.
    drawMesh(vertices_.data(), texCoordinates_.data(), indices_);
}

void GXTiledGrid3D::reuse()
{
    if (reuseGrid_ > 0)
    {
        // Whole quads become the baseline, so gaps already opened between tiles carry over to the
        // next effect.
        originalVertices_ = vertices_;
        --reuseGrid_;
    }
}
