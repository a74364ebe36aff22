#pragma once
// A node that owns an off-screen drawing target: between begin() and end() whatever is drawn goes
// into its texture. A child sprite shows the texture. The contents can be read back as an image or
// as PNG, JPEG or raw data, and saved into the application's documents folder.

#include "engine/core/GXNode.h"
#include "engine/core/GXSprite.h"
#include "engine/core/GXTexture2D.h"

#include "platform/foundation/Data.h"
#include "platform/gl/GL.h"
#include "platform/graphics/PlatformImage.h"

#include <optional>
#include <string>

enum GXImageFormat : int
{
    kGXImageFormatJPG = 0,
    kGXImageFormatPNG = 1,
    kGXImageFormatRawData = 2,
};

class GXRenderTexture : public GXNode
{
public:
    // Width and height in points. Empty where the GL context cannot draw into textures (one log
    // line) or the size is not positive.
    static platform::Ref<GXRenderTexture> renderTextureWithWidth(int width, int height);
    static platform::Ref<GXRenderTexture> renderTextureWithWidth(int width, int height, int pixelFormat);
    ~GXRenderTexture() override;

    [[nodiscard]] bool initWithWidth(int width, int height);
    // Raises "Render Texture" / "Could not attach texture to framebuffer" for an incomplete framebuffer.
    [[nodiscard]] bool initWithWidth(int width, int height, int pixelFormat);

    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void end();
    void clear(float r, float g, float b, float a);

    // The picture upright; empty when the buffers cannot be made.
    [[nodiscard]] platform::Ref<platform::PlatformImage> getUIImageFromBuffer();
    // JPEG (0, and any code but 1 and 2), PNG (1) or raw RGBA rows top first (2).
    [[nodiscard]] std::optional<platform::Data> getUIImageAsDataFromBuffer(int format);
    // Writes into the application's documents folder. The name must be relative and stay inside
    // it: an empty or absolute name, or one with a ".." part, is refused and nothing is written.
    bool saveBuffer(const std::string& name, int format);
    bool saveBuffer(const std::string& name) { return saveBuffer(name, kGXImageFormatJPG); }
    // The path a save name resolves to, or nothing when the name is refused.
    [[nodiscard]] static std::optional<std::string> savePath(const std::string& name);

    void saveGLstate();
    void restoreGLstate();

    [[nodiscard]] GXSprite* sprite() const { return sprite_; }
    void setSprite(GXSprite* sprite) { sprite_ = sprite; }
    [[nodiscard]] GXTexture2D* texture() const { return texture_; }

private:
    void beginCommon(const float* clear);
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> readUpright(unsigned* width, unsigned* height);

    GLuint fbo_ = 0;
    GLint oldFBO_ = 0;
    GXTexture2D* texture_ = nullptr; // held by the sprite
    GXSprite* sprite_ = nullptr;     // held as a child
    int pixelFormat_ = kGXTexture2DPixelFormat_RGBA8888;
    GLfloat clearColor_[4] = {0, 0, 0, 0};
};
