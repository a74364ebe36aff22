#pragma once
// The platform's image object: a decoded image with a scale (pixels per point), an orientation
// and optional stretch caps, loaded from files or data, drawn into the current context with the
// view drawing convention (user space y-down from the top-left), and encoded as PNG or JPEG.

#include "platform/foundation/Data.h"
#include "platform/foundation/Object.h"
#include "platform/graphics/GeometryZeros.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"

#include <functional>
#include <optional>
#include <string>

namespace platform
{

enum class ImageOrientation
{
    Up = 0,
    Down = 1,
    Left = 2,
    Right = 3,
    UpMirrored = 4,
    DownMirrored = 5,
    LeftMirrored = 6,
    RightMirrored = 7,
};

class PlatformImage : public Object
{
public:
    // imageWithContentsOfFile: / initWithContentsOfFile:. A file named "name@2x.ext" has scale 2.
    static Ref<PlatformImage> imageWithContentsOfFile(const std::string& path);
    // imageWithData: / initWithData:. Empty for anything that is not a decodable image.
    static Ref<PlatformImage> imageWithData(const Data& data);
    // imageWithCGImage: / imageWithCGImage:scale:orientation:.
    static Ref<PlatformImage> imageWithCGImage(const Ref<Image>& image, float scale = 1.0f,
                                               ImageOrientation orientation = ImageOrientation::Up);
    // imageNamed: the image of that name in the main bundle, loaded once and kept. A name
    // without an extension means ".png"; on a screen of scale 2 "name@2x.png" is taken first
    // when it exists (and has scale 2).
    static Ref<PlatformImage> imageNamed(const std::string& name);
    // Replaces the main-bundle lookup of imageNamed: (tests); an empty finder restores it.
    using ResourceFinder = std::function<std::optional<std::string>(const std::string& file)>;
    static void setResourceFinder(ResourceFinder finder);
    // Forgets the images imageNamed: keeps (a memory warning, or tests).
    static void purgeNamedImages();

    [[nodiscard]] const Ref<Image>& CGImage() const { return m_image; }
    // In points: pixels ÷ scale, sides swapped for the left and right orientations.
    [[nodiscard]] Size size() const;
    [[nodiscard]] float scale() const { return m_scale; }
    [[nodiscard]] ImageOrientation imageOrientation() const { return m_orientation; }

    // stretchableImageWithLeftCapWidth:topCapHeight: (caps in points). Drawn larger, the column
    // after the left cap and the row after the top cap stretch; caps of 0 stretch the whole side.
    [[nodiscard]] Ref<PlatformImage> stretchableImageWithLeftCapWidth(int leftCapWidth,
                                                                      int topCapHeight) const;
    [[nodiscard]] int leftCapWidth() const { return m_leftCap; }
    [[nodiscard]] int topCapHeight() const { return m_topCap; }

    // Drawing into the current context (nothing without one), upright in its y-down user space.
    void drawAtPoint(Point p) const;
    void drawAtPoint(Point p, BlendMode mode, float alpha) const;
    void drawInRect(const Rect& r) const;
    void drawInRect(const Rect& r, BlendMode mode, float alpha) const;
    void drawAsPatternInRect(const Rect& r) const;
    // The same into a given context.
    void drawInRect(GraphicsContext& ctx, const Rect& r) const;

private:
    PlatformImage() = default;
    static std::optional<std::string> findInMainBundle(const std::string& file, float scale);
    void drawPieces(GraphicsContext& ctx, const Rect& r) const;
    Ref<Image> m_image;
    float m_scale = 1;
    ImageOrientation m_orientation = ImageOrientation::Up;
    int m_leftCap = 0, m_topCap = 0;
};

// UIImagePNGRepresentation / UIImageJPEGRepresentation (quality 0…1).
[[nodiscard]] std::optional<Data> imagePNGRepresentation(const PlatformImage& image);
[[nodiscard]] std::optional<Data> imageJPEGRepresentation(const PlatformImage& image, float quality);

} // namespace platform
