#pragma once
// Drawing contexts over Cairo with the phone's conventions:
//  - a bitmap context's user space starts y-up with the origin at the bottom-left, while memory
//    row 0 is the top row of the picture (so translate-then-draw lands where the phone puts it);
//  - an image drawn into a rectangle appears upright in that (y-up) user space;
//  - the current path, transform and clip work as the platform's: path points are taken through
//    the transform current when they are added; save/restore cover transform, clip, colours,
//    line width, alpha, blend mode, shadow, interpolation, font, font size and text drawing mode
//    (not the path, not the text matrix).
//
// Bitmap layouts (CGBitmapContextCreate shapes), 8 bits per component:
//  - RGB, 32 bits per pixel, alpha premultiplied-last/-first or none-skip-last/-first, byte
//    order default/32-big (R,G,B,A in memory for "last") or 32-little; skipped bytes are 255;
//  - device grey, 8 bits per pixel, no alpha;
//  - no colour space, alpha-only, 8 bits per pixel.
// The pixels live in the caller's memory when one is given (it must outlive the context), or
// in memory the context owns. Cairo draws into a surface of its own layout beside it; the two
// are kept equal around every drawing call, so the caller's bytes are current after each call.

#include "platform/foundation/Object.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/GeometryZeros.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Typeface.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform
{

class PlatformImage;

enum class BlendMode
{
    Normal = 0,
    Multiply = 1,
    Screen = 2,
    Overlay = 3,
    Clear = 16,
    Copy = 17,
    SourceIn = 18,
    SourceOut = 19,
    SourceAtop = 20,
    DestinationOver = 21,
    DestinationIn = 22,
    DestinationOut = 23,
    DestinationAtop = 24,
    XOR = 25,
    PlusLighter = 27,
};

enum class TextDrawingMode
{
    Fill = 0,
    Stroke = 1,
    FillStroke = 2,
    Invisible = 3,
};

enum class PathDrawingMode
{
    Fill = 0,
    EOFill = 1,
    Stroke = 2,
    FillStroke = 3,
    EOFillStroke = 4,
};

enum class LineCap
{
    Butt = 0,
    Round = 1,
    Square = 2,
};

enum class LineJoin
{
    Miter = 0,
    Round = 1,
    Bevel = 2,
};

enum class InterpolationQuality
{
    Default = 0,
    None = 1,
    Low = 2,
    High = 3,
};

enum : std::uint32_t
{
    GradientDrawsBeforeStartLocation = 1,
    GradientDrawsAfterEndLocation = 2,
};

// A colour ramp: colours at locations 0…1 (CGGradientCreateWithColorComponents).
class Gradient : public Object
{
public:
    // components: numberOfComponents(space) + 1 floats per stop; locations may be null
    // (evenly spaced).
    static Ref<Gradient> createWithColorComponents(const Ref<ColorSpace>& space, const float* components,
                                                   const float* locations, std::size_t count);
    struct Stop
    {
        float location;
        float rgba[4];
    };
    [[nodiscard]] const std::vector<Stop>& stops() const { return m_stops; }

private:
    Gradient() = default;
    std::vector<Stop> m_stops;
};

class GraphicsContext : public Object
{
public:
    ~GraphicsContext() override;

    // CGBitmapContextCreate. data may be null (the context owns zeroed memory); bytesPerRow 0
    // means "tight". Empty Ref for shapes outside the list above or sizes above imageLimits().
    static Ref<GraphicsContext> createBitmap(void* data, std::uint32_t width, std::uint32_t height,
                                             std::uint32_t bitsPerComponent, std::uint32_t bytesPerRow,
                                             const Ref<ColorSpace>& space, std::uint32_t bitmapInfo);

    // Bitmap facts (CGBitmapContextGet…).
    [[nodiscard]] std::uint32_t width() const { return m_width; }
    [[nodiscard]] std::uint32_t height() const { return m_height; }
    [[nodiscard]] std::uint32_t bytesPerRow() const { return m_bytesPerRow; }
    [[nodiscard]] std::uint32_t bitsPerComponent() const { return 8; }
    [[nodiscard]] std::uint32_t bitsPerPixel() const { return m_bytesPerPixel * 8; }
    [[nodiscard]] ImageAlphaInfo alphaInfo() const { return m_alphaInfo; }
    [[nodiscard]] std::uint32_t bitmapInfo() const { return m_bitmapInfo; }
    [[nodiscard]] const Ref<ColorSpace>& colorSpace() const { return m_space; }
    [[nodiscard]] std::uint8_t* data() const { return m_data; }
    // CGBitmapContextCreateImage: a copy of the pixels as an image of the same layout.
    [[nodiscard]] Ref<Image> createImage() const;

    // Graphics state.
    void saveGState();
    void restoreGState();
    void translateCTM(float tx, float ty);
    void scaleCTM(float sx, float sy);
    void rotateCTM(float angle);
    void concatCTM(const AffineTransform& t);
    // User space to the bitmap's y-up device space (the platform's base space).
    [[nodiscard]] AffineTransform getCTM() const;
    void clipToRect(const Rect& r);
    void clip();   // intersects with the current path (non-zero rule) and clears the path
    void eoClip(); // even-odd rule
    [[nodiscard]] Rect clipBoundingBox() const;

    void setFillColorWithColor(const Color& c);
    void setStrokeColorWithColor(const Color& c);
    void setGrayFillColor(float grey, float alpha);
    void setGrayStrokeColor(float grey, float alpha);
    void setRGBFillColor(float r, float g, float b, float a);
    void setRGBStrokeColor(float r, float g, float b, float a);
    void setLineWidth(float w);
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    void setAlpha(float a);
    // Shadows under everything painted after (not under clears): offset in the bitmap's y-up
    // base space, blur radius in pixels, the colour (null: no shadow). setShadow uses black at
    // one third alpha.
    void setShadowWithColor(Size offset, float blur, const Color* color);
    void setShadow(Size offset, float blur);
    void setBlendMode(BlendMode mode);
    void setShouldAntialias(bool on);
    void setInterpolationQuality(InterpolationQuality q);

    // Painting.
    void clearRect(const Rect& r);
    void fillRect(const Rect& r);
    void strokeRect(const Rect& r);
    void fillEllipseInRect(const Rect& r);
    void strokeEllipseInRect(const Rect& r);
    void drawImage(const Rect& r, const Image& image);
    // The image repeated from the rectangle's origin over the clip (CGContextDrawTiledImage).
    void drawTiledImage(const Rect& tile, const Image& image);
    void drawLinearGradient(const Gradient& g, Point start, Point end, std::uint32_t options);

    // The current path.
    void beginPath();
    void moveToPoint(float x, float y);
    void addLineToPoint(float x, float y);
    void addCurveToPoint(float c1x, float c1y, float c2x, float c2y, float x, float y);
    void addQuadCurveToPoint(float cx, float cy, float x, float y);
    // Angles in radians from the x axis towards y; clockwise as the platform means it (1 =
    // decreasing angle).
    void addArc(float x, float y, float radius, float startAngle, float endAngle, int clockwise);
    // A line towards (x1, y1) ending in an arc tangent to it and to the line to (x2, y2).
    void addArcToPoint(float x1, float y1, float x2, float y2, float radius);
    void addRect(const Rect& r);
    void addEllipseInRect(const Rect& r);
    void closePath();
    [[nodiscard]] bool isPathEmpty() const;
    [[nodiscard]] Point getPathCurrentPoint() const;
    void fillPath();
    void eoFillPath();
    void strokePath();
    void drawPath(PathDrawingMode mode);

    // Text: glyphs of a font by index, upright in the text space that the text matrix maps to
    // user space. Advances are the font's unhinted ones.
    void setFont(const Ref<Typeface>& font);
    void setFontSize(float size);
    [[nodiscard]] const Ref<Typeface>& font() const;
    [[nodiscard]] float fontSize() const;
    void setTextMatrix(const AffineTransform& t);
    [[nodiscard]] AffineTransform textMatrix() const { return m_textMatrix; }
    void setTextDrawingMode(TextDrawingMode mode);
    void setTextPosition(float x, float y);
    [[nodiscard]] Point textPosition() const { return {m_textMatrix.tx, m_textMatrix.ty}; }
    void showGlyphsAtPoint(float x, float y, const Glyph* glyphs, std::size_t count);
    void showGlyphs(const Glyph* glyphs, std::size_t count);

    // The context's pixels as 8-bit RGBA, premultiplied, rows top first (for tests and uploads).
    [[nodiscard]] std::vector<std::uint8_t> rgba8() const;

private:
    struct Impl;
    GraphicsContext();
    std::unique_ptr<Impl> m_impl;
    std::uint32_t m_width = 0, m_height = 0, m_bytesPerRow = 0, m_bytesPerPixel = 4;
    ImageAlphaInfo m_alphaInfo = ImageAlphaInfo::PremultipliedLast;
    std::uint32_t m_bitmapInfo = 0;
    Ref<ColorSpace> m_space;
    std::uint8_t* m_data = nullptr;
    AffineTransform m_textMatrix;
};

// The current context of this thread (UIGraphicsPushContext / PopContext / GetCurrentContext).
void pushContext(const Ref<GraphicsContext>& c);
void popContext();
[[nodiscard]] GraphicsContext* currentContext();

// UIGraphicsBeginImageContext(WithOptions): an RGBA premultiplied context of size × scale pixels
// (scale 0 means 1 here), flipped so user space is y-down from the top-left in points, made current.
void beginImageContext(Size size, bool opaque = false, float scale = 1.0f);
// UIGraphicsGetImageFromCurrentImageContext: empty when the current context is not an image context.
[[nodiscard]] Ref<PlatformImage> imageFromCurrentImageContext();
// UIGraphicsEndImageContext.
void endImageContext();

} // namespace platform
