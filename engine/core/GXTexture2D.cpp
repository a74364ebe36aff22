/*
 * Creates GL textures from raw pixels, decoded images or PVR data, and draws them as plain quads.
 * Images are drawn into a bitmap with enlarged sides, converted to the chosen pixel format and
 * passed to initWithData; the used part is remembered as maxS_ and maxT_. Uploads made here go
 * through gx::texImage2D or gx::compressedTexImage2D, which report to an optional observer first.
 * Process-wide settings for size limit, pixel format and PVR alpha are read at load time. The GL
 * calls need a current context and leave this texture bound.
 */
#include "engine/core/GXTexture2D.h"

#include "engine/base/GXConfiguration.h"
#include "engine/base/GXPointExtension.h"
#include "engine/base/gxMacros.h"
#include "engine/core/GXTextureAtlas.h"
#include "engine/core/GXTexturePVR.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PlatformImage.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace
{
// The settings are atomics, so they may be changed on one thread while another loads a texture.
std::atomic<int> s_maxTextureSize{2048};
std::atomic<int> s_defaultAlphaPixelFormat{kGXTexture2DPixelFormat_RGBA8888};
std::atomic<bool> s_PVRHaveAlphaPremultiplied{false};

// Guards s_observer, which is a callable object and cannot be read while another thread replaces
// it.
std::mutex s_observerMutex;
gx::TextureUploadObserver s_observer;

// Uploads go to whatever texture is bound, so asking GL gives the observer the right name without
// passing it through each call.
GLuint boundTexture()
{
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return static_cast<GLuint>(name);
}

void notify(const gx::TextureUpload& upload)
{
    gx::TextureUploadObserver observer;
    {
        // The observer is copied under the lock and called after it is released. An observer that
        // itself calls setTextureUploadObserver would otherwise deadlock on this non-recursive
        // mutex. A replaced observer may still receive a call that had already taken its copy.
        std::lock_guard lock(s_observerMutex);
        observer = s_observer;
    }
    if (observer)
        observer(upload);
}

unsigned nextPOT(unsigned x)
{
    return static_cast<unsigned>(gxNextPOT(x));
}
} // namespace

namespace gx
{

int maxTextureSizeSetting()
{
    return s_maxTextureSize.load();
}

void setMaxTextureSizeSetting(int pixels)
{
    s_maxTextureSize.store(pixels);
}

// The smaller of the setting and the GL limit: with a setting of 2048, a GL limit of 4096 gives
// 2048 and one of 1024 gives 1024. A GL limit of zero or less is taken as unknown and the setting
// stands alone.
int effectiveMaxTextureSize()
{
    const int setting = maxTextureSizeSetting();
    const int gl = GXConfiguration::sharedConfiguration()->maxTextureSize();
    return gl > 0 ? std::min(setting, gl) : setting;
}

void setTextureUploadObserver(TextureUploadObserver observer)
{
    std::lock_guard lock(s_observerMutex);
    s_observer = std::move(observer);
}

// Gives 0 for formats not listed, which have no whole number of bytes per pixel known here.
unsigned bytesPerPixel(GXTexture2DPixelFormat format)
{
    switch (format)
    {
    case kGXTexture2DPixelFormat_RGBA8888:
        return 4;
    case kGXTexture2DPixelFormat_RGB565:
    case kGXTexture2DPixelFormat_RGBA4444:
    case kGXTexture2DPixelFormat_RGB5A1:
        return 2;
    case kGXTexture2DPixelFormat_A8:
        return 1;
    default:
        return 0;
    }
}

// The target texture must already be bound. The observer runs before the GL call and gets the
// caller's own pointer; it must copy pixels it wants to keep, since initWithImage frees its
// buffers on return.
void texImage2D(GLint level, GLenum internalFormat, GLsizei width, GLsizei height, GLenum format, GLenum type,
                const void* data)
{
    std::size_t bpp = 0;
    // The packed 16-bit types fix the pixel size whatever the format: 64 by 32 pixels of 5_6_5 are
    // 4096 bytes, while the same area in RGBA bytes is 8192. The remaining single-channel formats,
    // such as GL_ALPHA, take one byte. Row padding is not counted.
    switch (type)
    {
    case GL_UNSIGNED_SHORT_5_6_5:
    case GL_UNSIGNED_SHORT_4_4_4_4:
    case GL_UNSIGNED_SHORT_5_5_5_1:
        bpp = 2;
        break;
    default:
        bpp = format == GL_RGBA || format == GL_BGRA ? 4
              : format == GL_RGB                     ? 3
              : format == GL_LUMINANCE_ALPHA         ? 2
                                                     : 1;
    }
    notify({boundTexture(), level, internalFormat, width, height, format, type, data,
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * bpp});
    glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(internalFormat), width, height, 0, format, type,
                 data);
}

void compressedTexImage2D(GLint level, GLenum internalFormat, GLsizei width, GLsizei height, GLsizei length,
                          const void* data)
{
    // Compressed data has no separate format and type, so both are reported as 0; that lets an
    // observer tell such uploads apart.
    notify(
        {boundTexture(), level, internalFormat, width, height, 0, 0, data, static_cast<std::size_t>(length)});
    glCompressedTexImage2D(GL_TEXTURE_2D, level, internalFormat, width, height, 0, length, data);
}

} // namespace gx

GXTexture2D::~GXTexture2D()
{
    // Name 0 means no texture was made, as after an init that returned early.
    if (name_)
        glDeleteTextures(1, &name_);
}

// Uploads level 0 of a new texture. The sides are those of the whole buffer, and
// contentSizeInPixels is the part of it that holds the picture. Data must cover pixelsWide times
// pixelsHigh pixels without row padding.
bool GXTexture2D::initWithData(const void* data, GXTexture2DPixelFormat pixelFormat, unsigned pixelsWide,
                               unsigned pixelsHigh, CGSize contentSizeInPixels)
{
    GLenum format = 0, type = 0;
    switch (pixelFormat)
    {
    case kGXTexture2DPixelFormat_RGBA8888:
        format = GL_RGBA, type = GL_UNSIGNED_BYTE;
        break;
    case kGXTexture2DPixelFormat_RGB565:
        format = GL_RGB, type = GL_UNSIGNED_SHORT_5_6_5;
        break;
    case kGXTexture2DPixelFormat_A8:
        format = GL_ALPHA, type = GL_UNSIGNED_BYTE;
        break;
    case kGXTexture2DPixelFormat_RGBA4444:
        format = GL_RGBA, type = GL_UNSIGNED_SHORT_4_4_4_4;
        break;
    case kGXTexture2DPixelFormat_RGB5A1:
        format = GL_RGBA, type = GL_UNSIGNED_SHORT_5_5_5_1;
        break;
    default:
        // Thrown before glGenTextures, so an unsupported format leaves no GL texture behind.
        throw platform::Exception(platform::kInternalInconsistencyException, "");
    }

    glGenTextures(1, &name_);
    glBindTexture(GL_TEXTURE_2D, name_);
    // GL's default minifying filter expects mipmaps, and a texture with only level 0 would count
    // as incomplete and not be sampled. Linear filtering removes that need.
    setAntiAliasTexParameters();
    // The rows are tightly packed: narrow 8- and 16-bit rows are not 4-byte multiples, and GL
    // would read past the end of the buffer with its default alignment.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // An RGB565 row 3 pixels wide has 6 bytes, and 6 % 4 is 2, so alignment drops to 1 for this
    // upload. A row 4 pixels wide has 8 bytes and needs no change.
    const bool packed =
        alignment > 0 &&
        (std::size_t{pixelsWide} * gx::bytesPerPixel(pixelFormat)) % static_cast<std::size_t>(alignment) != 0;
    if (packed)
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gx::texImage2D(0, format, static_cast<GLsizei>(pixelsWide), static_cast<GLsizei>(pixelsHigh), format,
                   type, data);
    // The alignment is shared GL state, so the earlier value is put back for other uploads.
    if (packed)
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);

    size_ = contentSizeInPixels;
    width_ = pixelsWide;
    height_ = pixelsHigh;
    format_ = pixelFormat;
    // Share of the texture that the picture fills, used as the far texture coordinate: 100 pixels
    // of content in a width of 128 give 0.78125. A zero side gives 0 instead of a division by
    // zero.
    maxS_ = pixelsWide ? contentSizeInPixels.width / static_cast<float>(pixelsWide) : 0.f;
    maxT_ = pixelsHigh ? contentSizeInPixels.height / static_cast<float>(pixelsHigh) : 0.f;
    hasPremultipliedAlpha_ = false;
    return true;
}

// The buffer must come from malloc or a related function, as it is handed to free.
void GXTexture2D::releaseData(void* data)
{
    std::free(data);
}

void* GXTexture2D::keepData(void* data, unsigned /*length*/)
{
    return data;
}

// Draws the image into a bitmap with enlarged sides, converts that if needed and uploads it.
// Returns false, before any GL texture exists, for a missing image, a side of zero or above the
// size limit, or a bitmap that cannot be made.
bool GXTexture2D::initWithImage(const platform::PlatformImage* uiImage)
{
    if (!uiImage || !uiImage->CGImage())
        return false;
    const platform::Image& image = *uiImage->CGImage();

    const unsigned imageWidth = image.width();
    const unsigned imageHeight = image.height();
    const unsigned width = nextPOT(imageWidth);
    const unsigned height = nextPOT(imageHeight);
    // A negative limit becomes 0 before the cast; as an unsigned number it would turn huge and let
    // any size through.
    const auto maxSize = static_cast<unsigned>(std::max(0, gx::effectiveMaxTextureSize()));
    if (width > maxSize || height > maxSize || width == 0 || height == 0)
        return false;

    // Alpha info premultiplied-last, premultiplied-first, last or first.
    const auto alphaInfo = static_cast<std::uint32_t>(image.alphaInfo());
    const bool hasAlpha = alphaInfo >= 1 && alphaInfo <= 4;
    GXTexture2DPixelFormat pixelFormat;
    // An image without a colour space is treated as a mask and keeps only alpha. The default
    // format also serves opaque images with 8 or more bits per component; RGB565 is forced only on
    // opaque ones with fewer.
    if (!image.colorSpace())
        pixelFormat = kGXTexture2DPixelFormat_A8;
    else if (hasAlpha || image.bitsPerComponent() >= 8)
        pixelFormat = defaultAlphaPixelFormat();
    else
        pixelFormat = kGXTexture2DPixelFormat_RGB565;

    platform::Ref<platform::GraphicsContext> context;
    bool premultiplied = false;
    switch (pixelFormat)
    {
    case kGXTexture2DPixelFormat_RGBA8888:
    case kGXTexture2DPixelFormat_RGBA4444:
    case kGXTexture2DPixelFormat_RGB5A1:
        // Even for 16-bit formats the bitmap has 8 bits per component. Alpha last with big-endian
        // order puts the bytes in memory as R, G, B, A, which both GL_RGBA and the packing loop
        // below rely on. Rows of 4 * width bytes have no padding, as initWithData expects.
        context = platform::GraphicsContext::createBitmap(
            nullptr, width, height, 8, 4 * width, platform::ColorSpace::deviceRGB(),
            (hasAlpha ? static_cast<std::uint32_t>(platform::ImageAlphaInfo::PremultipliedLast)
                      : static_cast<std::uint32_t>(platform::ImageAlphaInfo::NoneSkipLast)) |
                platform::BitmapByteOrder32Big);
        // Drawing into this kind of bitmap multiplies the colours by alpha; an opaque image has
        // nothing to multiply.
        premultiplied = hasAlpha;
        break;
    case kGXTexture2DPixelFormat_RGB565:
        context = platform::GraphicsContext::createBitmap(
            nullptr, width, height, 8, 4 * width, platform::ColorSpace::deviceRGB(),
            static_cast<std::uint32_t>(platform::ImageAlphaInfo::NoneSkipLast) |
                platform::BitmapByteOrder32Big);
        break;
    case kGXTexture2DPixelFormat_A8:
        context = platform::GraphicsContext::createBitmap(
            nullptr, width, height, 8, width, nullptr,
            static_cast<std::uint32_t>(platform::ImageAlphaInfo::Only));
        break;
    default:
        throw platform::Exception(platform::kInternalInconsistencyException, "Invalid pixel format");
    }
    if (!context)
        return false;

    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    const auto iw = static_cast<float>(imageWidth), ih = static_cast<float>(imageHeight);
    // Clears the area the picture will not cover, because linear filtering at its edges can also
    // read texels just outside it.
    context->clearRect(CGRectMake(0, 0, w, h));
    // The bitmap's origin is at the bottom, while its first row in memory is the top one. Moving
    // the picture up puts it in the first rows, where coordinates from 0 to maxT_ find it. A
    // height of 50 in a bitmap of 64 is moved up by 14.
    context->translateCTM(0, h - ih);
    context->drawImage(CGRectMake(0, 0, iw, ih), image);

    const std::uint8_t* pixels = context->data();
    const std::size_t count = static_cast<std::size_t>(width) * height;
    std::vector<std::uint16_t> packed;
    const void* upload = pixels;
    if (pixelFormat == kGXTexture2DPixelFormat_RGB565 || pixelFormat == kGXTexture2DPixelFormat_RGBA4444 ||
        pixelFormat == kGXTexture2DPixelFormat_RGB5A1)
    {
        // Each 4-byte pixel becomes one 16-bit value, so 128 by 64 pixels shrink from 32768 to
        // 16384 bytes. The vector lives until the function returns, which keeps the upload pointer
        // valid through initWithData.
        packed.resize(count);
        for (std::size_t i = 0; i < count; ++i)
        {
            const std::uint8_t* p = pixels + 4 * i;
            switch (pixelFormat)
            {
            case kGXTexture2DPixelFormat_RGB565:
                packed[i] = gx::packRGB565(p[0], p[1], p[2]);
                break;
            case kGXTexture2DPixelFormat_RGBA4444:
                packed[i] = gx::packRGBA4444(p[0], p[1], p[2], p[3]);
                break;
            default:
                packed[i] = gx::packRGB5A1(p[0], p[1], p[2], p[3]);
                break;
            }
        }
        upload = packed.data();
    }

    initWithData(upload, pixelFormat, width, height, CGSizeMake(iw, ih));
    // Has to follow initWithData, which resets the flag to false.
    hasPremultipliedAlpha_ = premultiplied;
    return true;
}

// Uploads one level of a square PVRTC texture. Here length is the side in pixels, not a byte
// count, and data must hold as many bytes as the size computed below.
bool GXTexture2D::initWithPVRTCData(const void* data, int level, int bpp, bool hasAlpha, int length)
{
    if (!GXConfiguration::sharedConfiguration()->supportsPVRTC())
        return false;
    if (!data || length <= 0 || level < 0)
        return false;

    glGenTextures(1, &name_);
    glBindTexture(GL_TEXTURE_2D, name_);
    setAntiAliasTexParameters();

    GLenum format;
    if (hasAlpha)
        format = bpp == 4 ? GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG : GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG;
    else
        format = bpp == 4 ? GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG : GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG;
    // bpp is bits per pixel, hence the division by 8: a side of 256 at 4 bits gives 32768 bytes.
    // PVRTC has a minimum of 32 bytes, so a side of 8 at 2 bits, computed as 16, is raised to 32.
    GLsizei size = length * length * bpp / 8;
    if (size < 32)
        size = 32;
    gx::compressedTexImage2D(level, format, length, length, size, data);

    size_ = CGSizeMake(static_cast<float>(length), static_cast<float>(length));
    width_ = static_cast<unsigned>(length);
    height_ = static_cast<unsigned>(length);
    maxS_ = 1.f;
    maxT_ = 1.f;
    // The pixel data does not say whether its colours are premultiplied, so the process-wide
    // setting decides. It must be set before loading; later changes do not reach this texture.
    hasPremultipliedAlpha_ = s_PVRHaveAlphaPremultiplied.load();
    CHECK_GL_ERROR_DEBUG();
    return true;
}

bool GXTexture2D::initWithPVRFile(const std::string& path)
{
    auto pvr = GXTexturePVR::pvrTextureWithContentsOfFile(path);
    if (!pvr)
        return false;
    // This object takes over the GL name and deletes it in its destructor. The loader is therefore
    // told to leave the name alone before it is released below.
    pvr->setRetainName(true);
    name_ = pvr->name();
    width_ = pvr->width();
    height_ = pvr->height();
    size_ = CGSizeMake(static_cast<float>(width_), static_cast<float>(height_));
    maxS_ = 1.f;
    maxT_ = 1.f;
    hasPremultipliedAlpha_ = s_PVRHaveAlphaPremultiplied.load();
    pvr = nullptr;
    // Works on name_, so it has to come after the name has been taken over.
    setAntiAliasTexParameters();
    return true;
}

void GXTexture2D::drawAtPoint(CGPoint point) const
{
    // Corners run lower left, lower right, upper left, upper right, as the triangle strip needs.
    // The lower ones take maxT_ because the image's top row lies at coordinate 0.
    const GLfloat coordinates[] = {0.f, maxT_, maxS_, maxT_, 0.f, 0.f, maxS_, 0.f};
    const GLfloat width = static_cast<GLfloat>(width_) * maxS_;
    const GLfloat height = static_cast<GLfloat>(height_) * maxT_;
    const GLfloat vertices[] = {
        point.x, point.y,          0.f, width + point.x, point.y,          0.f,
        point.x, height + point.y, 0.f, width + point.x, height + point.y, 0.f,
    };
    glBindTexture(GL_TEXTURE_2D, name_);
    glVertexPointer(3, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
    gx::countDrawCall();
    // GL reads the local arrays during this call. The pointers are stale once the function
    // returns, so the next draw has to set its own.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    CHECK_GL_ERROR_DEBUG();
}

// Stretches the picture to fill the rectangle, whatever its proportions, and needs the same GL
// state as drawAtPoint.
void GXTexture2D::drawInRect(const CGRect& rect) const
{
    const GLfloat coordinates[] = {0.f, maxT_, maxS_, maxT_, 0.f, 0.f, maxS_, 0.f};
    const GLfloat x = rect.origin.x, y = rect.origin.y;
    const GLfloat vertices[] = {
        x, y, x + rect.size.width, y, x, y + rect.size.height, x + rect.size.width, y + rect.size.height,
    };
    glBindTexture(GL_TEXTURE_2D, name_);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
    gx::countDrawCall();
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    CHECK_GL_ERROR_DEBUG();
}

void GXTexture2D::setTexParameters(const gxTexParams* params)
{
    if (!params)
        return;
    // GL keeps these parameters per texture and applies them to the bound one, hence the bind; the
    // texture stays bound afterwards.
    glBindTexture(GL_TEXTURE_2D, name_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(params->minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(params->magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(params->wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(params->wrapT));
    CHECK_GL_ERROR_DEBUG();
}

void GXTexture2D::setAntiAliasTexParameters()
{
    const gxTexParams params{GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
    setTexParameters(&params);
}

// Takes the nearest texel without blending, which keeps hard pixel edges when the picture is
// scaled. Call it after loading, since the init methods choose linear filtering.
void GXTexture2D::setAliasTexParameters()
{
    const gxTexParams params{GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
    setTexParameters(&params);
}

// Needs level 0 to be loaded. The new levels are used only once setTexParameters selects a mipmap
// minifying filter; GL_LINEAR and GL_NEAREST read level 0 alone.
void GXTexture2D::generateMipmap()
{
    glBindTexture(GL_TEXTURE_2D, name_);
    glGenerateMipmapOES(GL_TEXTURE_2D);
    CHECK_GL_ERROR_DEBUG();
}

// Applies to images loaded from now on; existing textures keep their format.
void GXTexture2D::setDefaultAlphaPixelFormat(GXTexture2DPixelFormat format)
{
    s_defaultAlphaPixelFormat.store(format);
}

GXTexture2DPixelFormat GXTexture2D::defaultAlphaPixelFormat()
{
    return static_cast<GXTexture2DPixelFormat>(s_defaultAlphaPixelFormat.load());
}

void GXTexture2D::PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied)
{
    s_PVRHaveAlphaPremultiplied.store(haveAlphaPremultiplied);
}

bool GXTexture2D::PVRImagesHavePremultipliedAlphaSetting()
{
    return s_PVRHaveAlphaPremultiplied.load();
}

// Converts the stored pixel size to points: 100 pixels at a scale factor of 2 are 50 points. The
// factor is read at each call, so the result follows a change of scale.
CGSize GXTexture2D::contentSize() const
{
    return CGSizeMake(size_.width / __gxContentScaleFactor, size_.height / __gxContentScaleFactor);
}

std::string GXTexture2D::description() const
{
    return platform::format("<%s = %08X | Name = %i | Dimensions = %ix%i | Coordinates = (%.2f, %.2f)>",
                            "GXTexture2D", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this)),
                            static_cast<int>(name_), static_cast<int>(width_), static_cast<int>(height_),
                            static_cast<double>(maxS_), static_cast<double>(maxT_));
}
