#pragma once
// The small protocols of nodes that show a colour or blend: colour and opacity, and a blend
// function.

#include "engine/base/GXTypes.h"

#include <string>

class GXTexture2D;

class GXRGBAProtocol
{
public:
    virtual ~GXRGBAProtocol() = default;
    [[nodiscard]] virtual gxColor3B color() const = 0;
    virtual void setColor(gxColor3B color) = 0;
    [[nodiscard]] virtual GLubyte opacity() const = 0;
    virtual void setOpacity(GLubyte opacity) = 0;
    // Optional: whether colour is written premultiplied by opacity. Nodes that do not answer keep false.
    virtual void setOpacityModifyRGB(bool) {}
    [[nodiscard]] virtual bool doesOpacityModifyRGB() const { return false; }
};

class GXBlendProtocol
{
public:
    virtual ~GXBlendProtocol() = default;
    [[nodiscard]] virtual gxBlendFunc blendFunc() const = 0;
    virtual void setBlendFunc(gxBlendFunc blendFunc) = 0;
};

// A node drawn with one texture and a blend function.
class GXTextureProtocol : public GXBlendProtocol
{
public:
    [[nodiscard]] virtual GXTexture2D* texture() const = 0;
    virtual void setTexture(GXTexture2D* texture) = 0;
};

// A node that shows a string.
class GXLabelProtocol
{
public:
    virtual ~GXLabelProtocol() = default;
    virtual void setString(const std::string& text) = 0;
    [[nodiscard]] virtual std::string string() const = 0;
};
