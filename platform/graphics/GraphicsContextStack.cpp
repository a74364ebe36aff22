// The thread's stack of current graphics contexts, and the image contexts that draw into a new
// bitmap and make an image of it.

#include "platform/graphics/GraphicsContext.h"

#include "platform/graphics/PlatformImage.h"

#include <algorithm>
#include <cmath>

namespace platform
{

namespace
{

// Keeps the contexts that drawing goes to, per thread, with the last one pushed as the current
// one. This stack holds the references; the image stack beside it holds bare pointers that are
// compared but not followed. beginImageContext adds to both and endImageContext takes from both,
// so nested pairs must end innermost first.
thread_local std::vector<Ref<GraphicsContext>> t_contexts;
thread_local std::vector<std::pair<GraphicsContext*, float>> t_imageContexts; // context, scale

} // namespace

void pushContext(const Ref<GraphicsContext>& c)
{
    t_contexts.push_back(c);
}

void popContext()
{
    if (!t_contexts.empty())
        t_contexts.pop_back();
}

GraphicsContext* currentContext()
{
    return t_contexts.empty() ? nullptr : t_contexts.back().get();
}

void beginImageContext(Size size, bool opaque, float scale)
{
    if (scale <= 0)
        scale = 1;
    // A part of a pixel gets a whole one: 10.2 points at scale 2 make 21 pixels.
    auto w = static_cast<std::uint32_t>(std::ceil(size.width * scale));
    auto h = static_cast<std::uint32_t>(std::ceil(size.height * scale));
    auto info = static_cast<std::uint32_t>(opaque ? ImageAlphaInfo::NoneSkipLast
                                                  : ImageAlphaInfo::PremultipliedLast) |
                BitmapByteOrder32Big;
    auto ctx = GraphicsContext::createBitmap(nullptr, std::max(1u, w), std::max(1u, h), 8, 0,
                                             ColorSpace::deviceRGB(), info);
    if (!ctx)
    {
        // Still balance the pairs the caller will make.
        t_contexts.push_back(nullptr);
        // The null entries hide any outer context until endImageContext, where null matches null
        // and both are popped.
        t_imageContexts.emplace_back(nullptr, scale);
        return;
    }
    // The translation is in pixels, so it comes before the scale. At height 40 and scale 2, user
    // (0, 0) lands on the top edge and y = 20 on the bottom one.
    ctx->translateCTM(0, static_cast<float>(ctx->height()));
    ctx->scaleCTM(scale, -scale);
    t_contexts.push_back(ctx);
    t_imageContexts.emplace_back(ctx.get(), scale);
}

Ref<PlatformImage> imageFromCurrentImageContext()
{
    GraphicsContext* c = currentContext();
    if (!c || t_imageContexts.empty() || t_imageContexts.back().first != c)
        return {};
    auto img = c->createImage();
    if (!img)
        return {};
    return PlatformImage::imageWithCGImage(img, t_imageContexts.back().second, ImageOrientation::Up);
}

void endImageContext()
{
    if (t_imageContexts.empty())
        return;
    GraphicsContext* c = t_imageContexts.back().first;
    t_imageContexts.pop_back();
    // A context pushed since and still on top is left alone.
    if (!t_contexts.empty() && t_contexts.back().get() == c)
        t_contexts.pop_back();
}

} // namespace platform
