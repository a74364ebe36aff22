#pragma once
// One section of a table screen: a title, an identifier and its page of resources, the extra rows
// around the items (a leading and a trailing cell by short name, ready-made static cells), optional
// header and footer views, one expanded flag per page item, and the merging of a newly loaded page
// into the section's page without repeating objects. Views and cells are held as plain objects: the
// screen framework that shows them lives above this library.

#include "kit/core/VZExpandedFlags.h"
#include "kit/core/VZPaginatedSeries.h"

#include <optional>
#include <string>
#include <vector>

class VZTableSectionDescription : public platform::Object
{
public:
    [[nodiscard]] static platform::Ref<VZTableSectionDescription> create()
    {
        return platform::make<VZTableSectionDescription>();
    }
    [[nodiscard]] static platform::Ref<VZTableSectionDescription>
    sectionWithTitle(const std::string& title, platform::Ref<VZPaginatedSeries> page);
    // The page is a series of the one object.
    [[nodiscard]] static platform::Ref<VZTableSectionDescription>
    sectionWithTitleAndCell(const std::string& title, platform::Ref<platform::Object> cell);
    // No page; the cells are shown as they are, one per row.
    [[nodiscard]] static platform::Ref<VZTableSectionDescription>
    sectionWithTitleAndStaticCells(const std::string& title,
                                   std::vector<platform::Ref<platform::Object>> cells);

    // Keeps the series and gives every one of its items a NO expanded flag.
    void setPage(platform::Ref<VZPaginatedSeries> newPage);
    // Appends NO flags until there is one per page item; never removes one.
    void matchupExpandedViews();

    std::string title;
    std::string identifier;
    platform::Ref<VZPaginatedSeries> page;
    std::optional<std::string> leadingCellName;
    std::optional<std::string> trailingCellName;
    platform::Ref<platform::Object> headerView;
    platform::Ref<platform::Object> footerView;
    std::vector<platform::Ref<platform::Object>> staticCells;
    // One flag per page item: whether the item shows its action row.
    vz::ExpandedFlags expandedViews;

    // Takes over the other section's objects that are new here; answers how many.
    unsigned addContentsOfSectionWhereUnique(const VZTableSectionDescription& other, bool areSortedDescending,
                                             bool shouldPrependContents);
    // The other section's objects that are new to this one (see the .cpp for the rule).
    [[nodiscard]] VZObjectList arrayWithoutDuplicates(const VZTableSectionDescription& other,
                                                      bool areSortedDescending) const;
};

// An item of a single-resource table's section: the short cell name and the resource it shows.
class VZTableSectionCellDescription : public platform::Object
{
public:
    [[nodiscard]] static platform::Ref<VZTableSectionCellDescription>
    cellController(const std::string& controllerName, platform::Ref<platform::Object> resource)
    {
        auto d = platform::make<VZTableSectionCellDescription>();
        d->controllerName = controllerName;
        d->resource = std::move(resource);
        return d;
    }

    std::string controllerName;
    platform::Ref<platform::Object> resource;
};
