/*
 * Feeds table pages from section items that describe their own cells, and lays out a centred
 * message page. For the single-resource page, doIndexActionOnSuccess passes the id to
 * getShowWithId, and _onDataLoaded turns the first object of the series it receives into sections.
 * The static page fills the same m_sections when its view loads. The message page keeps its text
 * apart from its label, so the text can be set before or after the view exists.
 */
#include "kit/ui/VZTableSimpleControllers.h"

#include "kit/kernel/VZClass.h"
#include "kit/ui/VZTableSequenceControllerHelper.h"

#include <algorithm>
#include <cmath>

using platform::Ref;

namespace
{

// Null for a row past the end, an empty entry or an item of another type; the two getters below
// then answer an empty name or a null resource. The pointer is borrowed from objects.
const VZTableSectionCellDescription* describedItem(const VZObjectList& objects, std::size_t row)
{
    return row < objects.size() ? dynamic_cast<const VZTableSectionCellDescription*>(objects[row].get())
                                : nullptr;
}

} // namespace

std::string VZTableSingleControllerHelper::getCellControllerNameFromSection(const VZObjectList& objects,
                                                                            std::size_t row)
{
    const auto* item = describedItem(objects, row);
    return item ? item->controllerName : std::string();
}

Ref<platform::Object> VZTableSingleControllerHelper::getResourceFromSection(const VZObjectList& objects,
                                                                            std::size_t row)
{
    const auto* item = describedItem(objects, row);
    return item ? item->resource : Ref<platform::Object>();
}

void VZTableSingleControllerHelper::doIndexActionOnSuccess(const VZDelegate& onSuccess,
                                                           const VZDelegate& onFailure)
{
    getShowWithId(resourceId, onSuccess, onFailure);
}

void VZTableSingleControllerHelper::_onDataLoaded(const Ref<VZPaginatedSeries>& series, bool)
{
    // Cleared first, so an empty or null series leaves no sections of an earlier load behind. The
    // incremental flag is ignored: each load replaces the sections whole.
    m_sections.reset();
    if (series && series->count() > 0)
        m_sections = tableSectionDescriptionsForResource(series->objectAtIndex(0));
    _reloadTableData();
}

void VZTableStaticControllerHelper::viewDidLoad()
{
    VZTableControllerHelper::viewDidLoad();
    m_sections = buildTableSectionDescriptions();
}

void VZTableStaticControllerHelper::viewWillAppear(bool animated)
{
    VZTableControllerHelper::viewWillAppear(animated);
    // The view can appear many times; a header already in place is kept rather than built again.
    if (tableView() && !tableView()->tableHeaderView())
        _createAndDisplayTableHeader();
}

void VZEmptyDataSetController::loadView()
{
    auto v = platform::View::viewWithFrame({0, 0, 320, 200});
    v->setBackgroundColor(platform::Color::clearColor());
    v->setOpaque(false);
    m_label = platform::Label::labelWithFrame({10, 20, 300, 40});
    m_label->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    m_label->setTextAlignment(platform::TextAlignment::Center);
    m_label->setNumberOfLines(0);
    m_label->setBackgroundColor(platform::Color::clearColor());
    // It stands on the pages' grey backdrop: white and bold (plain white on the backdrop's lighter
    // greys falls short of the contrast text needs), with a dark shadow under it.
    m_label->setFont(platform::Font::boldSystemFontOfSize(17));
    m_label->setTextColor(platform::Color::whiteColor());
    m_label->setShadowColor(platform::Color::colorWithWhite(0, 0.5f));
    m_label->setShadowOffset({0, 1});
    m_label->setText(m_message);
    fitLabel();
    v->addSubview(m_label.get());
    setView(v);
}

void VZEmptyDataSetController::setMessage(const std::string& message)
{
    m_message = message;
    // No label exists before loadView, which picks up the stored message itself.
    if (m_label)
    {
        m_label->setText(message);
        fitLabel();
    }
}

void VZEmptyDataSetController::fitLabel()
{
    constexpr float kLeastHeight = 40;
    platform::Rect f = m_label->frame();
    // Rounded up so that no part of a line is cut: a measured 61.2 gives 62, while 20.5 gives 21
    // and is raised to 40. The text must be set before this runs.
    f.size.height = std::max(kLeastHeight, std::ceil(m_label->sizeThatFits({f.size.width, 10000}).height));
    m_label->setFrame(f);
}

namespace vz::ui
{

void registerTableClasses()
{
    auto& r = vz::ClassRegistry::shared();
    if (!r.named("VZEmptyDataSetController"))
        r.define<VZEmptyDataSetController>("VZEmptyDataSetController")
            ->addProperty("message", &VZEmptyDataSetController::setMessage);
    r.define<VZTableSequenceControllerLoadMoreCell>("VZTableSequenceControllerLoadMoreCell");
}

} // namespace vz::ui
