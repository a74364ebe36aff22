#include "kit/ui/VZTableCellHelper.h"

#include "kit/kernel/VZImageCache.h"
#include "kit/kernel/VZSystem.h"
#include "kit/ui/VZTableControllerHelper.h"
#include "platform/graphics/GraphicsContext.h"

using platform::Rect;
using platform::Ref;

namespace
{
// Cells are built on the main thread only.
float gRowWidth = 0;
} // namespace

VZTableCellHelper::RowWidth::RowWidth(float width) : m_previous(gRowWidth)
{
    gRowWidth = width;
}

VZTableCellHelper::RowWidth::~RowWidth()
{
    gRowWidth = m_previous;
}

void VZTableCellHelper::initVZTableCellHelper(const std::string& name)
{
    initWithStyle(platform::TableViewCellStyle::Default, name);
    if (!is3PointOhSystemVersion())
        setFrame({});
    else if (gRowWidth > 0)
        setFrame({0, 0, gRowWidth, frame().size.height});
}

void VZTableCellHelper::changeResource(Ref<platform::Object> resource)
{
    m_resource = std::move(resource);
    onResourceChanged(m_resource);
    if (m_owningTable)
        m_owningTable->onCellResourceChanged(*this, m_resource);
}

void VZTableCellHelper::changeResourceWithCellIndex(Ref<platform::Object> resource, std::size_t row)
{
    m_resource = std::move(resource);
    onResourceChangedWithCellIndex(m_resource, row);
}

void VZTableCellHelper::setEdgeStyle(int style)
{
    if (auto* b = dynamic_cast<VZTableCellBackgroundView*>(backgroundView()))
        b->setEdgeStyle(style);
    if (auto* b = dynamic_cast<VZTableCellBackgroundView*>(selectedBackgroundView()))
        b->setEdgeStyle(style);
}

void VZTableCellHelperActionCell::buttonPressed(platform::View& button)
{
    VZTableControllerHelper* table = owningTable();
    if (!table || !table->tableView())
        return;
    if (auto path = table->tableView()->indexPathForCell(this))
        table->actionPressedForTag(button.tag(), *path);
}

Ref<VZTableCellBackgroundView>
VZTableCellBackgroundView::viewWithFrame(Rect frame, const std::string& imageName, int edgeStyle)
{
    auto v = platform::make<VZTableCellBackgroundView>();
    v->initWithFrame(frame);
    v->setBackgroundColor(platform::Color::clearColor());
    v->setOpaque(false);
    if (!imageName.empty())
        v->m_image = VZImageLoader::loadImage(imageName);
    v->m_edgeStyle = edgeStyle;
    return v;
}

Ref<VZTableCellBackgroundView> VZTableCellBackgroundView::defaultBackgroundView()
{
    return viewWithFrame({}, {}, kNoCornersRounded);
}

void VZTableCellBackgroundView::setImage(VZPointer<platform::PlatformImage> image)
{
    if (image == m_image)
        return;
    m_image = std::move(image);
    setNeedsDisplay();
}

void VZTableCellBackgroundView::setEdgeStyle(int style)
{
    if (style == m_edgeStyle)
        return;
    m_edgeStyle = style;
    setNeedsDisplay();
}

void VZTableCellBackgroundView::setTileImage(bool tile)
{
    if (tile == m_tileImage)
        return;
    m_tileImage = tile;
    setNeedsDisplay();
}

void VZTableCellBackgroundView::drawRect(Rect rect)
{
    platform::GraphicsContext* ctx = platform::currentContext();
    if (!ctx)
        return;
    const float minX = rect.minX(), minY = rect.minY();
    const float maxX = minX + rect.size.width, maxY = minY + rect.size.height;
    const float midX = minX + rect.size.width / 2, midY = minY + rect.size.height / 2;
    const bool roundTop = m_edgeStyle == kTopCornersRounded || m_edgeStyle == kAllCornersRounded;
    const bool roundBottom = m_edgeStyle == kBottomCornersRounded || m_edgeStyle == kAllCornersRounded;
    ctx->saveGState();
    if (roundTop || roundBottom)
    {
        // From the left edge's middle round the four corners; a square corner is an arc of radius 0.
        const float top = roundTop ? kCornerRadius : 0;
        const float bottom = roundBottom ? kCornerRadius : 0;
        ctx->beginPath();
        ctx->moveToPoint(minX, midY);
        ctx->addArcToPoint(minX, minY, midX, minY, top);
        ctx->addArcToPoint(maxX, minY, maxX, midY, top);
        ctx->addArcToPoint(maxX, maxY, midX, maxY, bottom);
        ctx->addArcToPoint(minX, maxY, minX, midY, bottom);
        ctx->closePath();
        ctx->clip();
    }
    if (m_image)
    {
        if (m_tileImage)
            m_image->drawAsPatternInRect(rect);
        else
            m_image->drawInRect(rect);
    }
    ctx->restoreGState();
}
