// A page of resources: a new series, copies, the paging header and its last-page test, and merging a
// loaded page into a table section without repeating objects.

#include "ResourceTestTypes.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VZTableSectionDescription.h"

#include <gtest/gtest.h>

namespace
{

using kittest::TestScore;
using platform::Ref;

Ref<platform::Object> score(const char* id)
{
    auto s = platform::make<TestScore>();
    if (id)
        s->setResourceId(std::string(id));
    return s;
}

Ref<VZPaginatedSeriesHeader> header(unsigned page, unsigned pages)
{
    auto h = platform::make<VZPaginatedSeriesHeader>();
    h->currentPage = page;
    h->totalPages = pages;
    return h;
}

std::vector<std::string> ids(const VZPaginatedSeries& page)
{
    std::vector<std::string> out;
    for (const auto& o : page)
    {
        auto* r = dynamic_cast<VZResource*>(o.get());
        out.push_back(r && r->hasResourceId() ? r->resourceId() : "-");
    }
    return out;
}

TEST(PaginatedSeries, NewCopiedAndEditedSeries)
{
    auto series = VZPaginatedSeries::paginatedSeries();
    EXPECT_EQ(series->httpResponseStatusCode(), -1);
    EXPECT_FALSE(series->header());
    EXPECT_FALSE(series->tableMetaDataObjects());
    EXPECT_EQ(series->count(), 0u);

    series->addObject(score("2"));
    series->prependObject(score("1"));
    series->setHeader(header(1, 2));
    series->setHttpResponseStatusCode(200);
    series->setTableMetaDataObjects(VZObjectList{score("9")});
    EXPECT_EQ(ids(*series), (std::vector<std::string>{"1", "2"}));

    auto copy = VZPaginatedSeries::paginatedSeriesFromSeries(*series);
    EXPECT_EQ(ids(*copy), ids(*series));
    ASSERT_TRUE(copy->header());
    EXPECT_NE(copy->header().get(), series->header().get()) << "the header is cloned";
    EXPECT_EQ(copy->header()->totalPages, 2u);
    EXPECT_EQ(copy->httpResponseStatusCode(), -1) << "status is not copied";
    EXPECT_FALSE(copy->tableMetaDataObjects()) << "table meta data is not copied";
    EXPECT_EQ(copy->objectAtIndex(0).get(), series->objectAtIndex(0).get()) << "the same objects";

    series->setObjects({score("5")});
    EXPECT_FALSE(series->header()) << "new objects drop the header";
    EXPECT_FALSE(VZPaginatedSeriesHeader::paginationHeaderClonedFrom(nullptr));
    EXPECT_EQ(VZPaginatedSeries::paginatedSeriesWithObject(score("3"))->count(), 1u);
    EXPECT_EQ(ids(*VZPaginatedSeries::paginatedSeriesFromArray({score("3"), score("4")})),
              (std::vector<std::string>{"3", "4"}));
}

TEST(PaginatedSeries, LastPageLoaded)
{
    struct Case
    {
        unsigned page, pages;
        bool last;
    } cases[] = {{3, 3, true}, {2, 3, false}, {0, 0, true}, {4, 3, true}, {0, 1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(header(c.page, c.pages)->isLastPageLoaded(), c.last) << c.page << " of " << c.pages;
}

struct MergeCase
{
    const char* label;
    std::vector<const char*> mine; // empty with noPage: the section has no page yet
    bool noPage;
    std::vector<const char*> loaded;
    bool descending;
    bool prepend;
    unsigned taken;
    std::vector<std::string> result;
    bool headerReplaced;
};

class SectionMerge : public ::testing::TestWithParam<MergeCase>
{
};

TEST_P(SectionMerge, TakesOverOnlyNewObjects)
{
    const MergeCase& c = GetParam();
    auto mine = VZTableSectionDescription::create();
    auto oldHeader = header(1, 3);
    if (!c.noPage)
    {
        mine->page = VZPaginatedSeries::paginatedSeries();
        for (const char* id : c.mine)
            mine->page->addObject(score(id));
        mine->page->setHeader(oldHeader);
    }
    auto loaded = VZTableSectionDescription::create();
    loaded->page = VZPaginatedSeries::paginatedSeries();
    for (const char* id : c.loaded)
        loaded->page->addObject(score(id));
    auto newHeader = header(2, 3);
    loaded->page->setHeader(newHeader);

    EXPECT_EQ(mine->addContentsOfSectionWhereUnique(*loaded, c.descending, c.prepend), c.taken);
    ASSERT_TRUE(mine->page);
    EXPECT_EQ(ids(*mine->page), c.result);
    EXPECT_EQ(mine->page->header().get(), (c.headerReplaced ? newHeader : oldHeader).get());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SectionMerge,
    ::testing::Values(
        MergeCase{"NoPageAdoptsTheLoadedOne", {}, true, {"3", "2"}, false, false, 2, {"3", "2"}, true},
        MergeCase{
            "FirstObjectKnownAddsNothing", {"5", "4"}, false, {"5", "6"}, false, false, 0, {"5", "4"}, false},
        MergeCase{"DescendingStopsAtTheFirstKnown",
                  {"7", "5"},
                  false,
                  {"9", "8", "5"},
                  true,
                  false,
                  2,
                  {"7", "5", "9", "8"},
                  true},
        MergeCase{"PrependKeepsLoadedOrder",
                  {"7", "5"},
                  false,
                  {"9", "8"},
                  true,
                  true,
                  2,
                  {"9", "8", "7", "5"},
                  true},
        MergeCase{"ObjectsWithoutIdAreAlwaysNew",
                  {"1"},
                  false,
                  {nullptr, "x", "1"},
                  false,
                  false,
                  2,
                  {"1", "-", "x"},
                  true},
        MergeCase{"UnsortedComparesWithEveryObject",
                  {"2", "9"},
                  false,
                  {"4", "9", "1"},
                  false,
                  false,
                  1,
                  {"2", "9", "4"},
                  true}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
