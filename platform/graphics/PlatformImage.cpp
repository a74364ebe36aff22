/*
 * Makes image objects from pixels, encoded data, files or bundle names, and draws them through one
 * routine. The loaders end in imageWithCGImage, which refuses a null image, so size() and the
 * drawing code use m_image unchecked. imageNamed keeps what it loads in a map that shares a mutex
 * with the replaceable finder. The drawing calls end in drawPieces, which either turns the context
 * for an orientation other than Up or cuts the image along its caps.
 */
#include "platform/graphics/PlatformImage.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"

#include <cmath>
#include <map>
#include <mutex>

namespace platform
{
namespace
{

// Guards both g_named and g_finder. It is released before a finder runs or a file is decoded.
std::mutex g_namedLock;
std::map<std::string, Ref<PlatformImage>> g_named;
PlatformImage::ResourceFinder g_finder;

} // namespace

Ref<PlatformImage> PlatformImage::imageWithCGImage(const Ref<Image>& image, float scale,
                                                   ImageOrientation orientation)
{
    if (!image)
        return {};
    Ref<PlatformImage> p(new PlatformImage);
    p->m_image = image;
    // Zero, negative and NaN scales become 1, because size() divides by m_scale.
    p->m_scale = scale > 0 ? scale : 1.0f;
    p->m_orientation = orientation;
    return p;
}

Ref<PlatformImage> PlatformImage::imageWithData(const Data& data)
{
    auto img = Image::decode(data);
    return img ? imageWithCGImage(img) : Ref<PlatformImage>();
}

Ref<PlatformImage> PlatformImage::imageWithContentsOfFile(const std::string& path)
{
    auto img = Image::contentsOfFile(path);
    if (!img)
        return {};
    std::string stem = path;
    auto dot = stem.rfind('.');
    auto slash = stem.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        stem = stem.substr(0, dot);
    return imageWithCGImage(img, hasSuffix(stem, "@2x") ? 2.0f : 1.0f);
}

void PlatformImage::setResourceFinder(ResourceFinder finder)
{
    std::lock_guard<std::mutex> guard(g_namedLock);
    // Images already kept still answer for their names; purgeNamedImages sends those names through
    // the new finder.
    g_finder = std::move(finder);
}

void PlatformImage::purgeNamedImages()
{
    std::lock_guard<std::mutex> guard(g_namedLock);
    g_named.clear();
}

// The main bundle's file of that name; on a screen of scale 2 its "@2x" twin first.
std::optional<std::string> PlatformImage::findInMainBundle(const std::string& file, float scale)
{
    auto bundle = Bundle::mainBundle();
    if (!bundle)
        return std::nullopt;
    if (scale >= 2)
    {
        auto dot = file.rfind('.');
        std::string twin = file.substr(0, dot) + "@2x" + file.substr(dot);
        if (auto p = bundle->pathForResource(twin, ""))
            return p;
    }
    return bundle->pathForResource(file, "");
}

Ref<PlatformImage> PlatformImage::imageNamed(const std::string& name)
{
    if (name.empty())
        return {};
    std::string file = name;
    auto slash = file.rfind('/');
    auto dot = file.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        file += ".png";
    const float scale = Screen::mainScreen() ? Screen::mainScreen()->scale() : 1.0f;
    // "icon" and "icon.png" share one key. The suffix keeps images picked for a scale 2 screen
    // apart from those picked for scale 1.
    const std::string key = file + (scale >= 2 ? "@2x" : "");
    ResourceFinder finder;
    {
        std::lock_guard<std::mutex> guard(g_namedLock);
        auto it = g_named.find(key);
        if (it != g_named.end())
            return it->second;
        // Copied under the lock and called after its release, so a slow finder blocks nobody and
        // one that calls back into this class does not deadlock.
        finder = g_finder;
    }
    // A custom finder receives the plain file name; the "@2x" twin is tried only by
    // findInMainBundle.
    auto path = finder ? finder(file) : findInMainBundle(file, scale);
    if (!path)
        return {};
    auto img = imageWithContentsOfFile(*path);
    // Failures are not kept, so a missing or undecodable file is tried again at the next call.
    // emplace leaves an entry that another thread added in the meantime as it is.
    if (img)
    {
        std::lock_guard<std::mutex> guard(g_namedLock);
        g_named.emplace(key, img);
    }
    return img;
}

Size PlatformImage::size() const
{
    // 640 × 960 pixels at scale 2 are 320 × 480 points; a Left or Right orientation answers 480 ×
    // 320.
    float w = static_cast<float>(m_image->width()) / m_scale,
          h = static_cast<float>(m_image->height()) / m_scale;
    switch (m_orientation)
    {
    case ImageOrientation::Left:
    case ImageOrientation::Right:
    case ImageOrientation::LeftMirrored:
    case ImageOrientation::RightMirrored:
        return {h, w};
    default:
        return {w, h};
    }
}

Ref<PlatformImage> PlatformImage::stretchableImageWithLeftCapWidth(int leftCapWidth, int topCapHeight) const
{
    // The copy refers to the same pixels, and the receiver keeps its own caps. Negative caps
    // become 0, which drawPieces takes as no cap.
    Ref<PlatformImage> p(new PlatformImage(*this));
    p->m_leftCap = std::max(0, leftCapWidth);
    p->m_topCap = std::max(0, topCapHeight);
    return p;
}

void PlatformImage::drawAtPoint(Point p) const
{
    drawInRect(Rect(p, size()));
}

void PlatformImage::drawAtPoint(Point p, BlendMode mode, float alpha) const
{
    drawInRect(Rect(p, size()), mode, alpha);
}

void PlatformImage::drawInRect(const Rect& r) const
{
    if (GraphicsContext* ctx = currentContext())
        drawInRect(*ctx, r);
}

void PlatformImage::drawInRect(const Rect& r, BlendMode mode, float alpha) const
{
    GraphicsContext* ctx = currentContext();
    if (!ctx)
        return;
    // The saved state keeps the blend mode and alpha from leaking into the caller's later drawing.
    ctx->saveGState();
    ctx->setBlendMode(mode);
    ctx->setAlpha(alpha);
    drawInRect(*ctx, r);
    ctx->restoreGState();
}

void PlatformImage::drawInRect(GraphicsContext& ctx, const Rect& r) const
{
    if (r.size.width == 0 || r.size.height == 0)
        return;
    drawPieces(ctx, r);
}

void PlatformImage::drawAsPatternInRect(const Rect& r) const
{
    GraphicsContext* ctx = currentContext();
    if (!ctx)
        return;
    Size s = size();
    // The loops below step by this size, so a side of 0 would never reach the far edge.
    if (s.width <= 0 || s.height <= 0)
        return;
    ctx->saveGState();
    // Tiles are drawn whole and the clip cuts the last ones: a 50 point tile over a width of 120
    // starts at 0, 50 and 100 and loses 30 points of the third.
    ctx->clipToRect(r);
    for (float y = r.minY(); y < r.maxY(); y += s.height)
        for (float x = r.minX(); x < r.maxX(); x += s.width)
            drawInRect(*ctx, Rect(x, y, s.width, s.height));
    ctx->restoreGState();
}

// Draws the image (or, with caps, its nine pieces) into r of a y-down user space.
void PlatformImage::drawPieces(GraphicsContext& ctx, const Rect& rect) const
{
    const Size pts = size();
    Rect r = rect;
    // One piece: image rectangle in pixels (y down) → destination in user space (y down).
    auto piece = [&](float sx, float sy, float sw, float sh, float dx, float dy, float dw, float dh)
    {
        // Drops the empty strips that split produces for an axis without a cap.
        if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
            return;
        Ref<Image> part = m_image;
        // Only a true part needs an image of its own; the full rectangle draws m_image directly.
        if (sx != 0 || sy != 0 || sw != m_image->width() || sh != m_image->height())
            part = m_image->createWithImageInRect(
                static_cast<std::uint32_t>(sx), static_cast<std::uint32_t>(sy),
                static_cast<std::uint32_t>(sw), static_cast<std::uint32_t>(sh));
        if (!part)
            return;
        ctx.saveGState();
        // Flip locally so the piece comes out upright in the y-down space.
        ctx.translateCTM(dx, dy + dh);
        ctx.scaleCTM(1, -1);
        ctx.drawImage(Rect(0, 0, dw, dh), *part);
        ctx.restoreGState();
    };

    // An image with an orientation other than Up is drawn in one piece: this branch returns before
    // the caps are looked at.
    if (m_orientation != ImageOrientation::Up)
    {
        const float w = pts.width, h = pts.height;
        ctx.saveGState();
        // Maps (x, y) to (r.x + x · r.width / w, r.y + r.height − y · r.height / h). The turns
        // below can then work in the image's own points and still fill r.
        ctx.translateCTM(r.origin.x, r.origin.y + r.size.height);
        ctx.scaleCTM(r.size.width / w, -r.size.height / h);
        // Now y-up over (0, 0, w, h) in points.
        bool sideways = false;
        switch (m_orientation)
        {
        case ImageOrientation::Down:
        case ImageOrientation::DownMirrored:
            // Each rotation turns about the origin and would swing the image out of (0, 0, w, h);
            // the translation before it brings it back. Here (x, y) lands on (w − x, h − y).
            ctx.translateCTM(w, h);
            ctx.rotateCTM(static_cast<float>(M_PI));
            break;
        case ImageOrientation::Left:
        case ImageOrientation::LeftMirrored:
            // (x, y) lands on (w − y, x). w and h come from size() and are already swapped, so the
            // unrotated image is h wide and w high.
            ctx.translateCTM(w, 0);
            ctx.rotateCTM(static_cast<float>(M_PI / 2));
            sideways = true;
            break;
        case ImageOrientation::Right:
        case ImageOrientation::RightMirrored:
            // The opposite quarter turn: (x, y) lands on (y, h − x).
            ctx.translateCTM(0, h);
            ctx.rotateCTM(static_cast<float>(-M_PI / 2));
            sideways = true;
            break;
        default:
            break;
        }
        // Added after the rotation, the mirror acts on the image before it is turned. It therefore
        // flips along the image's own width, which is w here and h in the sideways case.
        if (m_orientation == ImageOrientation::UpMirrored || m_orientation == ImageOrientation::DownMirrored)
        {
            ctx.translateCTM(w, 0);
            ctx.scaleCTM(-1, 1);
        }
        else if (m_orientation == ImageOrientation::LeftMirrored ||
                 m_orientation == ImageOrientation::RightMirrored)
        {
            ctx.translateCTM(h, 0);
            ctx.scaleCTM(-1, 1);
        }
        ctx.drawImage(sideways ? Rect(0, 0, h, w) : Rect(0, 0, w, h), *m_image);
        ctx.restoreGState();
        return;
    }

    const float iw = static_cast<float>(m_image->width()), ih = static_cast<float>(m_image->height());
    // At its natural size a capped image looks the same uncut, so one piece will do.
    if ((m_leftCap == 0 && m_topCap == 0) || (r.size.width == pts.width && r.size.height == pts.height))
    {
        piece(0, 0, iw, ih, r.origin.x, r.origin.y, r.size.width, r.size.height);
        return;
    }
    // Columns: left cap, one stretched column, the rest as right cap (likewise rows). A cap of 0
    // on an axis stretches that whole axis.
    const float s = m_scale;
    // Four edges bound three strips per axis: lx and ly in source pixels, dxs and dys in points
    // from the corner of r.
    float lx[4], dxs[4];
    float ly[4], dys[4];
    auto split = [&](int cap, float imagePx, float dest, float* src, float* dst)
    {
        // With no cap, or one that covers the whole side, the outer strips are empty and the
        // middle one takes the full side.
        if (cap <= 0 || cap * s >= imagePx)
        {
            src[0] = 0, src[1] = 0, src[2] = imagePx, src[3] = imagePx;
            dst[0] = 0, dst[1] = 0, dst[2] = dest, dst[3] = dest;
            return;
        }
        // The middle strip is one point wide in the source. Example: cap 4, scale 2, 20 pixels,
        // dest 30 give left 8, mid 2, right 10 pixels, so the source edges are 0, 8, 10, 20. The
        // caps keep 4 and 5 points, the middle grows to 21, and the destination edges are 0, 4,
        // 25, 30.
        float left = cap * s, mid = std::min(s, imagePx - left), right = imagePx - left - mid;
        float dl = left / s, dr = right / s, dm = std::max(0.0f, dest - dl - dr);
        src[0] = 0, src[1] = left, src[2] = left + mid, src[3] = imagePx;
        dst[0] = 0, dst[1] = dl, dst[2] = dl + dm, dst[3] = dl + dm + dr;
    };
    split(m_leftCap, iw, r.size.width, lx, dxs);
    split(m_topCap, ih, r.size.height, ly, dys);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            piece(lx[col], ly[row], lx[col + 1] - lx[col], ly[row + 1] - ly[row], r.origin.x + dxs[col],
                  r.origin.y + dys[row], dxs[col + 1] - dxs[col], dys[row + 1] - dys[row]);
}

std::optional<Data> imagePNGRepresentation(const PlatformImage& image)
{
    // The encoder gets the bare pixels, here and for JPEG below: scale, orientation and caps do
    // not reach it.
    return image.CGImage() ? image.CGImage()->pngRepresentation() : std::nullopt;
}

std::optional<Data> imageJPEGRepresentation(const PlatformImage& image, float quality)
{
    return image.CGImage() ? image.CGImage()->jpegRepresentation(quality) : std::nullopt;
}

} // namespace platform
