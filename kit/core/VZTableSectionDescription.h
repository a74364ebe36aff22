#pragma once
// One section of a table screen: a title, an identifier and its page of resources, with the merging
// of a newly loaded page into the section's page without repeating objects.

#include "kit/core/VZPaginatedSeries.h"

#include <string>

class VZTableSectionDescription : public platform::Object
{
public:
    [[nodiscard]] static platform::Ref<VZTableSectionDescription> create()
    {
        return platform::make<VZTableSectionDescription>();
    }

    std::string title;
    std::string identifier;
    platform::Ref<VZPaginatedSeries> page;

    // Takes over the other section's objects that are new here; answers how many.
    unsigned addContentsOfSectionWhereUnique(const VZTableSectionDescription& other, bool areSortedDescending,
                                             bool shouldPrependContents);
    // The other section's objects that are new to this one (see the .cpp for the rule).
    [[nodiscard]] VZObjectList arrayWithoutDuplicates(const VZTableSectionDescription& other,
                                                      bool areSortedDescending) const;
};
