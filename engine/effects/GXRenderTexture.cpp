/*
 * Redirects GL drawing into a texture through a framebuffer object, and turns the result into
 * image data or a saved file. Initialisation builds the texture, attaches it to the framebuffer
 * and puts it on a child sprite. Each begin() then needs one end(), because the two share one
 * saved framebuffer binding, one saved clear colour and one pushed matrix. Reading back goes
 * through readUpright(), which makes its own begin()/end() pair and so belongs outside a caller's
 * pair. The image and data getters work on its rows, and saveBuffer() puts a path check in front.
 */
#include "engine/effects/GXRenderTexture.h"

#include "engine/base/GXPointExtension.h"
#include "engine/base/gxMacros.h"
#include "engine/core/GXDirector.h"
#include "engine/effects/GXGrid.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PlatformImage.h"

#include <cmath>
#include <new>

using platform::Ref;

Ref<GXRenderTexture> GXRenderTexture::renderTextureWithWidth(int width, int height)
{
    return renderTextureWithWidth(width, height, kGXTexture2DPixelFormat_RGBA8888);
}

Ref<GXRenderTexture> GXRenderTexture::renderTextureWithWidth(int width, int height, int pixelFormat)
{
    auto r = platform::make<GXRenderTexture>();
    return r->initWithWidth(width, height, pixelFormat) ? r : nullptr;
}

bool GXRenderTexture::initWithWidth(int width, int height)
{
    return initWithWidth(width, height, kGXTexture2DPixelFormat_RGBA8888);
}

bool GXRenderTexture::initWithWidth(int width, int height, int pixelFormat)
{
    // The checks run left to right, so a bad size is turned down before the node or GL is touched.
    if (width <= 0 || height <= 0 || !init() || !gx::framebufferObjectsAvailable("Render Texture"))
        return false;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &oldFBO_);
    // Points become pixels, with any fraction cut off, and the storage is rounded up to powers of
    // two. For 100 x 60 points at scale 2 the picture is 200 x 120 pixels in a 256 x 128 texture,
    // and the zero buffer takes 256 * 128 * 4 = 131072 bytes.
    const auto w = static_cast<unsigned>(static_cast<float>(width) * __gxContentScaleFactor);
    const auto h = static_cast<unsigned>(static_cast<float>(height) * __gxContentScaleFactor);
    const unsigned potW = gxNextPOT(w);
    const unsigned potH = gxNextPOT(h);
    std::vector<std::uint8_t> zeros;
    try
    {
        zeros.assign(std::size_t(potW) * potH * 4, 0);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    pixelFormat_ = pixelFormat;
    auto texture = platform::make<GXTexture2D>();
    if (!texture->initWithData(zeros.data(), static_cast<GXTexture2DPixelFormat>(pixelFormat), potW, potH,
                               CGSizeMake(static_cast<float>(w), static_cast<float>(h))))
        return false;
    // The returns above need no rebinding. From here on every way out has to bind oldFBO_ again,
    // or later drawing would land in this texture.
    glGenFramebuffersOES(1, &fbo_);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, fbo_);
    glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture->name(),
                              0);
    const GLenum status = glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
    if (status != GL_FRAMEBUFFER_COMPLETE_OES)
    {
        // fbo_ stays set when this throws; the destructor deletes it.
        glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(oldFBO_));
        throw platform::Exception("Render Texture", "Could not attach texture to framebuffer");
    }
    texture->setAliasTexParameters();
    Ref<GXSprite> sprite = GXSprite::spriteWithTexture(texture.get());
    if (!sprite)
    {
        glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(oldFBO_));
        return false;
    }
    // Both are plain pointers, so the sprite must stay a child for as long as they are used.
    texture_ = texture.get();
    sprite_ = sprite.get();
    // GL puts row 0 of a framebuffer at the bottom, while a sprite shows row 0 of its texture at
    // the top. Without the flip the picture would appear upside down.
    sprite_->setScaleY(-1);
    addChild(sprite_);
    // GL_ONE takes the texture's colours as already multiplied by alpha, as the PremultipliedLast
    // label does on readback. Multiplying by alpha again would darken translucent parts.
    sprite_->setBlendFunc(gxBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(oldFBO_));
    return true;
}

GXRenderTexture::~GXRenderTexture()
{
    if (fbo_)
        glDeleteFramebuffersOES(1, &fbo_);
}

void GXRenderTexture::saveGLstate()
{
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor_);
}

void GXRenderTexture::restoreGLstate()
{
    glClearColor(clearColor_[0], clearColor_[1], clearColor_[2], clearColor_[3]);
}

// A null clear keeps what the texture already holds, so drawing can be built up over several
// begin()/end() pairs.
void GXRenderTexture::beginCommon(const float* clear)
{
    saveGLstate();
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPushMatrix();
    const CGSize T = texture_->contentSizeInPixels();
    const CGSize D = GXDirector::sharedDirector()->displaySizeInPixels();
    const float wr = D.width / T.width;
    const float hr = D.height / T.height;
    // Multiplies the current matrix by a scale of wr and hr, to make up for the smaller viewport.
    // With a display 480 pixels wide and a texture 120 wide, wr is 4 and the bounds are -0.25 to
    // 0.25, so x grows fourfold and drawn things keep their size in pixels.
    glOrthof(-1.0f / wr, 1.0f / wr, -1.0f / hr, 1.0f / hr, -1, 1);
    glViewport(0, 0, static_cast<GLsizei>(T.width), static_cast<GLsizei>(T.height));
    // Read afresh at each begin(), because another framebuffer may be bound by now than at
    // initialisation.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &oldFBO_);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, fbo_);
    if (clear)
    {
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_TEXTURE_2D);
}

void GXRenderTexture::begin()
{
    beginCommon(nullptr);
}

void GXRenderTexture::beginWithClear(float r, float g, float b, float a)
{
    const float c[4] = {r, g, b, a};
    beginCommon(c);
}

// Undoes beginCommon(). The matrix mode must be the one that was current at begin(), since the pop
// acts on the current stack. The viewport becomes the full display, whatever it was before.
void GXRenderTexture::end()
{
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(oldFBO_));
    glPopMatrix();
    const CGSize D = GXDirector::sharedDirector()->displaySizeInPixels();
    glViewport(0, 0, static_cast<GLsizei>(D.width), static_cast<GLsizei>(D.height));
    restoreGLstate();
}

void GXRenderTexture::clear(float r, float g, float b, float a)
{
    begin();
    // Set after begin() has saved the previous clear colour, so that end() can bring that one
    // back.
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    end();
}

// Reads the content area as RGBA, four bytes a pixel, and turns the rows over. The two sizes are
// written on success alone.
std::optional<std::vector<std::uint8_t>> GXRenderTexture::readUpright(unsigned* width, unsigned* height)
{
    const CGSize s = texture_->contentSizeInPixels();
    const auto tx = static_cast<unsigned>(s.width);
    const auto ty = static_cast<unsigned>(s.height);
    const std::size_t row = std::size_t(tx) * 4;
    std::vector<std::uint8_t> read, upright;
    try
    {
        // Both buffers are made before begin(), so running out of memory cannot leave the texture
        // bound as the drawing target.
        read.resize(row * ty);
        upright.resize(row * ty);
    }
    catch (const std::bad_alloc&)
    {
        return std::nullopt;
    }
    begin();
    // Rows must be packed without padding to match the row size above. With an alignment of 8, a
    // row of 3 pixels would take 16 bytes instead of 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(tx), static_cast<GLsizei>(ty), GL_RGBA, GL_UNSIGNED_BYTE,
                 read.data());
    end();
    // GL delivers the bottom row first. With ty = 3, row 0 goes to row 2, row 1 stays and row 2
    // goes to row 0.
    for (unsigned y = 0; y < ty; ++y)
        std::copy_n(read.data() + row * y, row, upright.data() + row * (ty - 1 - y));
    *width = tx;
    *height = ty;
    return upright;
}

Ref<platform::PlatformImage> GXRenderTexture::getUIImageFromBuffer()
{
    unsigned w = 0, h = 0;
    std::optional<std::vector<std::uint8_t>> pixels = readUpright(&w, &h);
    if (!pixels)
        return nullptr;
    Ref<platform::Image> image =
        platform::Image::create(w, h, 8, 32, w * 4, platform::ColorSpace::deviceRGB(),
                                static_cast<std::uint32_t>(platform::ImageAlphaInfo::PremultipliedLast),
                                pixels->data(), pixels->size());
    return image ? platform::PlatformImage::imageWithCGImage(image) : nullptr;
}

std::optional<platform::Data> GXRenderTexture::getUIImageAsDataFromBuffer(int format)
{
    unsigned w = 0, h = 0;
    std::optional<std::vector<std::uint8_t>> pixels = readUpright(&w, &h);
    if (!pixels)
        return std::nullopt;
    if (format == kGXImageFormatRawData)
        return platform::Data(std::move(*pixels));
    Ref<platform::Image> image =
        platform::Image::create(w, h, 8, 32, w * 4, platform::ColorSpace::deviceRGB(),
                                static_cast<std::uint32_t>(platform::ImageAlphaInfo::PremultipliedLast),
                                pixels->data(), pixels->size());
    if (!image)
        return std::nullopt;
    return format == kGXImageFormatPNG ? image->pngRepresentation() : image->jpegRepresentation(1.0f);
}

std::optional<std::string> GXRenderTexture::savePath(const std::string& name)
{
    if (name.empty() || name.front() == '/')
        return std::nullopt;
    std::size_t start = 0;
    while (start <= name.size())
    {
        const std::size_t slash = name.find('/', start);
        const std::string part =
            name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Whole parts are compared, so "shots/../a.png" is refused while "a..b.png" passes.
        if (part == "..")
            return std::nullopt;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    // A trailing slash leaves no file name to write to.
    if (name.back() == '/')
        return std::nullopt;
    return platform::FileLocations::documentsDirectory() + "/" + name;
}

bool GXRenderTexture::saveBuffer(const std::string& name, int format)
{
    // The name is checked first, so a refused one costs no pixel readback.
    const std::optional<std::string> path = savePath(name);
    if (!path)
    {
        platform::logf("Render Texture: refusing to save outside the documents folder: %s", name.c_str());
        return false;
    }
    std::optional<platform::Data> data = getUIImageAsDataFromBuffer(format);
    return data && data->writeToFile(*path, true);
}
