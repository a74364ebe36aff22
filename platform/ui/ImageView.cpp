/*
 * Works out where an image lands for a content mode and draws it there, clipped to the view. The
 * image's own size drives everything: initWithImage takes the frame from it, sizeThatFits reports
 * it, and drawRect passes it to imageRect, which is pure geometry and needs no view.
 */
#include "platform/ui/ImageView.h"

#include <algorithm>

namespace platform
{

ImageView::ImageView()
{
    setUserInteractionEnabled(false);
}

Ref<ImageView> ImageView::imageViewWithImage(Ref<PlatformImage> image)
{
    auto v = make<ImageView>();
    if (!v->initWithImage(std::move(image)))
        return {};
    return v;
}

bool ImageView::initWithImage(Ref<PlatformImage> image)
{
    // A null image is accepted and gives an empty frame at the origin.
    Size s = image ? image->size() : Size{};
    if (!initWithFrame({{0, 0}, s}))
        return false;
    m_image = std::move(image);
    return true;
}

void ImageView::setImage(Ref<PlatformImage> image)
{
    setImage(std::move(image), {});
}

void ImageView::setImage(Ref<PlatformImage> image, std::string name)
{
    m_image = std::move(image);
    // A name is kept only along with an image. The one-argument overload passes an empty name, so
    // it also forgets the previous one.
    m_imageName = m_image ? std::move(name) : std::string();
    setNeedsDisplay();
}

Rect ImageView::imageRect(ContentMode mode, Size s, const Rect& b)
{
    float bw = b.size.width, bh = b.size.height;
    float x = b.origin.x, y = b.origin.y;
    switch (mode)
    {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill:
    {
        // An empty image has no aspect to keep, and the divisions below need non-zero sides.
        if (s.width <= 0 || s.height <= 0)
            return b;
        float kx = bw / s.width, ky = bh / s.height;
        // For a 200x100 image in 100x100 bounds the ratios are 0.5 and 1. Fit takes 0.5 and gives
        // 100x50 at y 25; fill takes 1 and gives 200x100 at x -50, overhanging both sides.
        float k = mode == ContentMode::ScaleAspectFit ? std::min(kx, ky) : std::max(kx, ky);
        Size t{s.width * k, s.height * k};
        return {x + (bw - t.width) / 2, y + (bh - t.height) / 2, t.width, t.height};
    }
    case ContentMode::Center:
        return {x + (bw - s.width) / 2, y + (bh - s.height) / 2, s.width, s.height};
    case ContentMode::Top:
        return {x + (bw - s.width) / 2, y, s.width, s.height};
    case ContentMode::Bottom:
        return {x + (bw - s.width) / 2, y + bh - s.height, s.width, s.height};
    case ContentMode::Left:
        return {x, y + (bh - s.height) / 2, s.width, s.height};
    case ContentMode::Right:
        return {x + bw - s.width, y + (bh - s.height) / 2, s.width, s.height};
    case ContentMode::TopLeft:
        return {x, y, s.width, s.height};
    case ContentMode::TopRight:
        return {x + bw - s.width, y, s.width, s.height};
    case ContentMode::BottomLeft:
        return {x, y + bh - s.height, s.width, s.height};
    case ContentMode::BottomRight:
        return {x + bw - s.width, y + bh - s.height, s.width, s.height};
    }
    return b;
}

Size ImageView::sizeThatFits(Size) const
{
    return m_image ? m_image->size() : Size{};
}

void ImageView::drawRect(Rect)
{
    if (!m_image)
        return;
    GraphicsContext* ctx = currentContext();
    if (!ctx)
        return;
    Rect b = bounds();
    ctx->saveGState();
    // Fill and the natural-size modes can give a rect larger than the bounds; the clip cuts off
    // the overhang, and the saved state lifts the clip afterwards.
    ctx->clipToRect(b);
    m_image->drawInRect(imageRect(contentMode(), m_image->size(), b));
    ctx->restoreGState();
}

} // namespace platform
