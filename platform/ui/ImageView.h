#pragma once
// A view that shows an image by its content mode: stretched (scale-to-fill), fitted or filled
// keeping its aspect, or at its natural size centred or against an edge or corner. It takes no
// touches unless told to.

#include "platform/graphics/PlatformImage.h"
#include "platform/ui/View.h"

#include <string>

namespace platform
{

class ImageView : public View
{
public:
    ImageView();
    static Ref<ImageView> imageViewWithImage(Ref<PlatformImage> image);
    // The frame becomes the image's size at the origin.
    [[nodiscard]] bool initWithImage(Ref<PlatformImage> image);

    [[nodiscard]] const Ref<PlatformImage>& image() const { return m_image; }
    void setImage(Ref<PlatformImage> image);
    // The same, remembering the name the image was loaded by (the UI driver shows it).
    void setImage(Ref<PlatformImage> image, std::string name);
    [[nodiscard]] const std::string& imageName() const { return m_imageName; }

    // Where an image of size `image` is drawn in bounds under a content mode.
    [[nodiscard]] static Rect imageRect(ContentMode mode, Size image, const Rect& bounds);

    [[nodiscard]] Size sizeThatFits(Size size) const override;
    void drawRect(Rect rect) override;
    [[nodiscard]] const char* className() const override { return "ImageView"; }

private:
    Ref<PlatformImage> m_image;
    std::string m_imageName;
};

} // namespace platform
