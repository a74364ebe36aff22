#pragma once
// Colours (the platform's colour object and its drawing colour): components as floats in a grey
// or RGB colour space, or a pattern of an image. Two colours are equal when their spaces and
// components are, so grey black and RGB black differ, as on the phone.

#include "platform/foundation/Object.h"
#include "platform/graphics/Image.h"

#include <array>

namespace platform
{

class PlatformImage;

class Color : public Object
{
public:
    static Ref<Color> colorWithRed(float r, float g, float b, float a);
    static Ref<Color> colorWithWhite(float white, float a);
    static Ref<Color> colorWithPatternImage(Ref<PlatformImage> image);

    static Ref<Color> blackColor();     // grey 0
    static Ref<Color> darkGrayColor();  // grey 1/3
    static Ref<Color> lightGrayColor(); // grey 2/3
    static Ref<Color> whiteColor();     // grey 1
    static Ref<Color> grayColor();      // grey 0.5
    static Ref<Color> clearColor();     // grey 0, alpha 0
    static Ref<Color> redColor();
    static Ref<Color> greenColor();
    static Ref<Color> blueColor();
    static Ref<Color> cyanColor();
    static Ref<Color> yellowColor();
    static Ref<Color> magentaColor();
    static Ref<Color> orangeColor();
    static Ref<Color> purpleColor();
    static Ref<Color> brownColor();

    [[nodiscard]] ColorSpace::Model model() const { return m_model; }
    // As RGBA (grey g reads as g, g, g).
    [[nodiscard]] float red() const { return m_rgba[0]; }
    [[nodiscard]] float green() const { return m_rgba[1]; }
    [[nodiscard]] float blue() const { return m_rgba[2]; }
    [[nodiscard]] float alpha() const { return m_rgba[3]; }
    [[nodiscard]] const std::array<float, 4>& rgba() const { return m_rgba; }
    [[nodiscard]] Ref<PlatformImage> patternImage() const;
    // The same colour with another alpha (colorWithAlphaComponent:).
    [[nodiscard]] Ref<Color> colorWithAlphaComponent(float a) const;
    // The drawing colour (CGColor): the object itself.
    [[nodiscard]] const Color& CGColor() const { return *this; }

    [[nodiscard]] bool isEqual(const Color& o) const;
    friend bool operator==(const Color& a, const Color& b) { return a.isEqual(b); }

private:
    Color(ColorSpace::Model m, std::array<float, 4> rgba) : m_model(m), m_rgba(rgba) {}
    ColorSpace::Model m_model;
    std::array<float, 4> m_rgba;
    Ref<Object> m_pattern; // a PlatformImage
};

} // namespace platform
