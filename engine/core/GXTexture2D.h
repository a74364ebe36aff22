#pragma once
// One OpenGL ES 1.1 texture: its GL name, its size in pixels (sides are powers of two for
// textures made from images), the size of the content inside it, its pixel format, the texture
// coordinates at which the content ends, and whether its colours are premultiplied by alpha.
//
// Textures are made from raw pixel data, from a platform image (the usual path, through the
// texture cache), from raw PVRTC data or from a PVR file. A texture owns its GL name and deletes
// it when destroyed; it keeps no pixel data. It is made on the thread whose GL context is
// current (the main thread, or the texture cache's loader with its shared context).

#include "engine/base/GXTypes.h"

#include "platform/foundation/Object.h"
#include "platform/gl/GL.h"

#include <cstdint>
#include <functional>
#include <string>

class TFFont;

namespace platform
{
class Font;
class PlatformImage;
enum class TextAlignment;
} // namespace platform

// Pixel format codes of a texture. PVR textures leave the format at 0.
enum GXTexture2DPixelFormat : int
{
    kGXTexture2DPixelFormat_Automatic = 0,
    kGXTexture2DPixelFormat_RGBA8888 = 1, // 32 bits, GL_RGBA / GL_UNSIGNED_BYTE
    kGXTexture2DPixelFormat_RGB565 = 2,   // 16 bits, GL_RGB / GL_UNSIGNED_SHORT_5_6_5
    kGXTexture2DPixelFormat_A8 = 3,       // 8 bits, GL_ALPHA / GL_UNSIGNED_BYTE
    kGXTexture2DPixelFormat_RGBA4444 = 4, // 16 bits, GL_RGBA / GL_UNSIGNED_SHORT_4_4_4_4
    kGXTexture2DPixelFormat_RGB5A1 = 5,   // 16 bits, GL_RGBA / GL_UNSIGNED_SHORT_5_5_5_1
    kGXTexture2DPixelFormat_PVRTC4 = 6,
    kGXTexture2DPixelFormat_PVRTC2 = 7,
    kGXTexture2DPixelFormat_Default = kGXTexture2DPixelFormat_RGBA8888,
};

// GL texture parameters, applied in this order.
struct gxTexParams
{
    GLuint minFilter;
    GLuint magFilter;
    GLuint wrapS;
    GLuint wrapT;
};

namespace gx
{

// The largest texture side accepted from images (a setting; default 2048, the phone's limit).
// The limit in force is the lesser of this and the GL implementation's own maximum.
[[nodiscard]] int maxTextureSizeSetting();
void setMaxTextureSizeSetting(int pixels);
[[nodiscard]] int effectiveMaxTextureSize();

// What one texture upload handed to GL: seen by an observer that tests install.
struct TextureUpload
{
    GLuint name;
    GLint level;
    GLenum internalFormat;
    GLsizei width;
    GLsizei height;
    GLenum format; // 0 for compressed uploads
    GLenum type;   // 0 for compressed uploads
    const void* data;
    std::size_t length; // bytes handed to GL
};
using TextureUploadObserver = std::function<void(const TextureUpload&)>;
// Installs (or, with an empty function, removes) the observer; called on the uploading thread.
void setTextureUploadObserver(TextureUploadObserver observer);
// Uploads through glTexImage2D / glCompressedTexImage2D, telling the observer first.
void texImage2D(GLint level, GLenum internalFormat, GLsizei width, GLsizei height, GLenum format, GLenum type,
                const void* data);
void compressedTexImage2D(GLint level, GLenum internalFormat, GLsizei width, GLsizei height, GLsizei length,
                          const void* data);

// Bytes per pixel of an uncompressed pixel format code; 0 for any other code.
[[nodiscard]] unsigned bytesPerPixel(GXTexture2DPixelFormat format);

// The 16-bit packings of one R, G, B, A pixel (truncation only).
[[nodiscard]] constexpr std::uint16_t packRGB565(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
[[nodiscard]] constexpr std::uint16_t packRGBA4444(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                                   std::uint8_t a)
{
    return static_cast<std::uint16_t>(((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4));
}
[[nodiscard]] constexpr std::uint16_t packRGB5A1(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                                 std::uint8_t a)
{
    return static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | (a >> 7));
}

} // namespace gx

class GXTexture2D : public platform::Object
{
public:
    GXTexture2D() = default;
    ~GXTexture2D() override;
    GXTexture2D(const GXTexture2D&) = delete;
    GXTexture2D& operator=(const GXTexture2D&) = delete;

    // The designated initialiser: a new GL name with the anti-alias parameters, level 0 uploaded
    // from data (width × height pixels of the format; the buffer stays the caller's). An unknown
    // format throws platform::Exception{"NSInternalInconsistencyException", ""}.
    bool initWithData(const void* data, GXTexture2DPixelFormat pixelFormat, unsigned pixelsWide,
                      unsigned pixelsHigh, CGSize contentSizeInPixels);
    // Frees a buffer made with malloc (what the image path uses for its own buffers).
    void releaseData(void* data);
    // Returns data unchanged; keeps nothing.
    void* keepData(void* data, unsigned length);

    // From a platform image: drawn into the top-left of a power-of-two buffer in the format the
    // image calls for (see defaultAlphaPixelFormat). False for no image, or a side over the limit.
    bool initWithImage(const platform::PlatformImage* image);

    // From text (GXTexture2DText.cpp): an A8 texture of the text drawn white, word-wrapped inside
    // (0, 0, dimensions) with the alignment; the sides are the powers of two at or above the
    // dimensions, and the content size is the dimensions (both clipped to the largest texture side,
    // with a log line). The platform font of the name is used when there is one, else the bundle's
    // font file through the font manager. False for no font, or an empty box.
    [[nodiscard]] bool initWithString(const std::string& text, CGSize dimensions,
                                      platform::TextAlignment alignment, const platform::Font& font);
    [[nodiscard]] bool initWithString(const std::string& text, CGSize dimensions,
                                      platform::TextAlignment alignment, const TFFont& font);
    [[nodiscard]] bool initWithString(const std::string& text, CGSize dimensions,
                                      platform::TextAlignment alignment, const std::string& fontName,
                                      float fontSize);
    // Sized to the text's own measured size, each line centred.
    [[nodiscard]] bool initWithString(const std::string& text, const std::string& fontName, float fontSize);

    // Raw PVRTC data (false when the GL cannot take PVRTC, as here) and PVR files.
    bool initWithPVRTCData(const void* data, int level, int bpp, bool hasAlpha, int length);
    bool initWithPVRFile(const std::string& path);

    // Immediate drawing of the whole content; the caller has enabled the vertex and texture
    // coordinate arrays.
    void drawAtPoint(CGPoint point) const;
    void drawInRect(const CGRect& rect) const;

    void setTexParameters(const gxTexParams* params);
    void setAntiAliasTexParameters();
    void setAliasTexParameters();
    void generateMipmap();

    static void setDefaultAlphaPixelFormat(GXTexture2DPixelFormat format);
    [[nodiscard]] static GXTexture2DPixelFormat defaultAlphaPixelFormat();
    static void PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);
    [[nodiscard]] static bool PVRImagesHavePremultipliedAlphaSetting();

    [[nodiscard]] GLuint name() const { return name_; }
    [[nodiscard]] unsigned pixelsWide() const { return width_; }
    [[nodiscard]] unsigned pixelsHigh() const { return height_; }
    [[nodiscard]] GXTexture2DPixelFormat pixelFormat() const { return format_; }
    [[nodiscard]] CGSize contentSizeInPixels() const { return size_; }
    // In points: the content size divided by the content scale factor.
    [[nodiscard]] CGSize contentSize() const;
    [[nodiscard]] bool hasPremultipliedAlpha() const { return hasPremultipliedAlpha_; }
    [[nodiscard]] GLfloat maxS() const { return maxS_; }
    void setMaxS(GLfloat s) { maxS_ = s; }
    [[nodiscard]] GLfloat maxT() const { return maxT_; }
    void setMaxT(GLfloat t) { maxT_ = t; }

    // "<GXTexture2D = %08X | Name = %i | Dimensions = %ix%i | Coordinates = (%.2f, %.2f)>"
    [[nodiscard]] std::string description() const;

private:
    GLuint name_ = 0;
    CGSize size_{};
    unsigned width_ = 0;
    unsigned height_ = 0;
    GXTexture2DPixelFormat format_ = kGXTexture2DPixelFormat_Automatic;
    GLfloat maxS_ = 0;
    GLfloat maxT_ = 0;
    bool hasPremultipliedAlpha_ = false;
};
