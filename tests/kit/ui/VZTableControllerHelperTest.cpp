/*
 * Drives list pages through a real window with a virtual clock and checks rows, heights, deletion,
 * paging and streaming. The list page under test notes each index, page or offset request and
 * keeps its delegates, and the fixture's answer() later invokes the success one with a built or
 * recorded series. The usual order is show(), answer(), then changes to the section followed by a
 * reload, since the section exists only after a reply. Cell classes are found by name in a shared
 * registry, which lets a test swap in cells that size themselves. Rows are compared as short texts
 * made of the cell name and the user's name.
 */
#include "kit/core/VZResource.h"
#include "kit/core/VZUser.h"
#include "kit/kernel/VZClass.h"
#include "kit/kernel/VZXmlDocument.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZTableCellHelper.h"
#include "kit/ui/VZTableSequenceControllerHelper.h"
#include "kit/ui/VZTableSimpleControllers.h"
#include "kit/ui/VZViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/kit/ui/KitUITestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using platform::IndexPath;
using platform::Ref;

namespace
{

// A cell of any short name that notes what it was given.
class NoteCell : public VZTableCellHelper
{
public:
    int changes = 0;
    void onResourceChanged(const Ref<platform::Object>&) override { ++changes; }
};

// Gives an empty string for null and for objects that are not users, so callers can pass the
// resource of a leading, trailing or unloaded row without checking it first.
std::string nameOf(const platform::Object* o)
{
    if (auto* u = dynamic_cast<const VZUser*>(o))
        return u->name();
    return {};
}

Ref<VZUser> user(const std::string& id, const std::string& name)
{
    auto u = platform::make<VZUser>();
    u->setResourceId(id);
    u->setName(name);
    return u;
}

Ref<VZPaginatedSeries> usersSeries(const std::vector<std::string>& names)
{
    auto s = VZPaginatedSeries::paginatedSeries();
    // Ids count up from 1 in list order, so {"a", "b"} becomes users "1" and "2".
    int id = 1;
    for (const auto& n : names)
        s->addObject(user(std::to_string(id++), n));
    return s;
}

// A recorded reply of the service, read as the service base reads every reply.
Ref<VZPaginatedSeries> recordedReply(const std::string& file)
{
    std::ifstream in(bdtest::sourceDir() + "/tests/fixtures/ui/pagination/" + file);
    std::stringstream bytes;
    bytes << in.rdbuf();
    auto document = VZXmlDocument::xmlDocumentWithData(bytes.str());
    // An ASSERT cannot be used in a function that returns a value, so the failure is noted here
    // and the early return keeps the null document from being dereferenced.
    EXPECT_TRUE(document) << file;
    if (!document)
        return {};
    VZResourceNameMap map;
    // Elements named "user" in the reply are read as VZUser objects, which is what lets nameOf
    // find their names.
    map.addResource("user", VZUser::resourceClassRecord());
    return VZResource::resourcesFromXml(*document, map);
}

// A list page whose requests the test answers by hand.
class ListPage : public VZTableSequenceControllerHelper
{
public:
    // These switches are read through the overrides below each time the page asks, so a test can
    // change one while the page is showing. Those that matter while the page loads must be set
    // before show().
    bool editing = true;
    bool confirm = false;
    bool emptySet = true;
    bool autoLoad = true;
    bool streaming = false;
    bool bottomFirst = false;
    std::vector<std::string> requests;
    VZDelegate success, failure;
    std::vector<std::string> deleted;
    std::vector<std::string> clicked;

    void populateResourceMap(VZResourceControllerMap& map) override
    {
        // Users are shown by the cell with the short name "Item", which the fixture registers as
        // "VZItemCell".
        map.addResource(VZUser::resourceClassRecord(), "Item");
    }
    bool allowEditing() override { return editing; }
    bool shouldConfirmResourceDeletion() override { return confirm; }
    bool shouldDisplayEmptyDataSet() override { return emptySet; }
    bool autoLoadData() override { return autoLoad; }
    bool hasStreamingSections() override { return streaming; }
    bool isNewContentShownAtBottom() override { return bottomFirst; }
    std::optional<std::string> actionCellClassName() override { return "Action"; }
    std::string getCellControllerNameForStreamingCells() override { return "Streaming"; }
    void doIndexActionOnSuccess(const VZDelegate& s, const VZDelegate& f) override
    {
        // The three request methods write a text that tells them apart, such as "index", "page 2"
        // or "offset 7", and overwrite the stored delegates, so an answer goes to the latest
        // request.
        requests.push_back("index");
        success = s;
        failure = f;
    }
    void doIndexActionWithPage(unsigned page, const VZDelegate& s, const VZDelegate& f) override
    {
        requests.push_back("page " + std::to_string(page));
        success = s;
        failure = f;
    }
    void doIndexActionWithOffset(unsigned offset, const VZDelegate& s, const VZDelegate& f) override
    {
        requests.push_back("offset " + std::to_string(offset));
        success = s;
        failure = f;
    }
    void onResourceWasDeleted(const Ref<platform::Object>& r) override { deleted.push_back(nameOf(r.get())); }
    void onCellWasClicked(const Ref<platform::Object>& r, const IndexPath&) override
    {
        clicked.push_back(nameOf(r.get()));
    }
};

class TablePages : public kituitest::KitScreen
{
protected:
    void SetUp() override
    {
        KitScreen::SetUp();
        vz::ui::registerTableClasses();
        auto& r = vz::ClassRegistry::shared();
        // Each test starts with these names bound to NoteCell again, which undoes the sizing cells
        // that another test may have defined under the same names in the shared registry.
        for (const char* name :
             {"VZItemCell", "VZActionCell", "VZLeadCell", "VZTrailCell", "VZStreamingCell"})
            r.define<NoteCell>(name);
        // Prefix and short name combine to the registered class name: "VZ", "Item" and "Cell" make
        // "VZItemCell".
        VZControllerLoader::setClassNamePrefix("VZ");
        VZControllerLoader::setAssetFileSuffix("Of");
        window = platform::Window::windowWithFrame({0, 0, 320, 480});
        window->makeKeyAndVisible();
        driver.emplace(*window);
    }
    void TearDown() override
    {
        // Alerts are closed from the top down until none is left, so a sheet that a failed test
        // leaves open does not stay for the next one. The advance that follows gives their closing
        // time to run.
        while (platform::AlertBase::topmost())
            platform::AlertBase::topmost()->cancelBySystem();
        driver->advance(1);
        // The page keeps the delegates it was handed, and they keep the page.
        if (page)
            page->success = page->failure = VZDelegate();
        window->setRootViewController(nullptr);
        KitScreen::TearDown();
    }
    // The page inside the kit's navigation controller, shown in the window.
    void show(const Ref<ListPage>& p)
    {
        // A test may show several pages in turn. The earlier page and its delegates hold each
        // other, so that cycle is broken before the reference is replaced.
        if (page)
            page->success = page->failure = VZDelegate();
        page = p;
        nav = VZNavigationController::controllerWithRootViewController(p);
        window->setRootViewController(nav);
        driver->advance(0.5);
    }
    void answer(Ref<VZPaginatedSeries> series)
    {
        // The delegate is copied before the call, so it stays intact if handling the reply makes
        // the page send another request and overwrite its stored one.
        VZDelegate s = page->success;
        s.invoke(std::move(series));
        driver->advance(0.5);
    }
    // The reuse identifier (cell name) and the shown user of each visible row of section 0.
    std::vector<std::string> rows()
    {
        std::vector<std::string> out;
        platform::TableView* t = page->tableView();
        for (int r = 0; r < t->numberOfRowsInSection(0); ++r)
        {
            platform::TableViewCell* cell = t->cellForRowAtIndexPath({0, r});
            // A row without a cell is noted as "-" rather than skipped, so the positions in the
            // list still match the row numbers.
            if (!cell)
            {
                out.push_back("-");
                continue;
            }
            std::string text = cell->reuseIdentifier();
            // The name is added only if there is one: an item row reads "Item a", while a leading
            // row without a user reads just "Lead".
            if (auto* h = dynamic_cast<VZTableCellHelper*>(cell))
                if (!nameOf(h->resource().get()).empty())
                    text += " " + nameOf(h->resource().get());
            out.push_back(text);
        }
        return out;
    }
    // Needs a loaded page: sections() is empty until a reply with objects has arrived, and
    // dereferencing it earlier is not valid.
    VZTableSectionDescription& section0() { return *page->sections()->front(); }

    // The clock is declared first and so destroyed last, after the page, driver and window that
    // run on it.
    platform::ScopedVirtualClock clock;
    Ref<platform::Window> window;
    std::optional<platform::testing::UIDriver> driver;
    Ref<ListPage> page;
    Ref<VZNavigationController> nav;
};

TEST_F(TablePages, RowsMapToTheirCellsAndResources)
{
    struct Case
    {
        const char* what;
        bool leading, trailing, bottomFirst;
        // One flag per item, in item order, not per table row. With three items, one flag set and
        // both extra rows, the table has 3 + 1 + 2 = 6 rows.
        std::vector<bool> flags;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"leading, trailing, first item expanded",
         true,
         true,
         false,
         {true, false, false},
         {"Lead", "Item a", "Action a", "Item b", "Item c", "Trail"}},
        {"no leading row",
         false,
         true,
         false,
         {true, false, false},
         {"Item a", "Action a", "Item b", "Item c", "Trail"}},
        {"last item expanded, no extra rows",
         false,
         false,
         false,
         {false, false, true},
         {"Item a", "Item b", "Item c", "Action c"}},
        {"new content at the bottom",
         false,
         false,
         true,
         {false, false, false},
         {"Item c", "Item b", "Item a"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto p = platform::make<ListPage>();
        // Set before the page is shown, so the order is already settled when the reply is laid
        // out.
        p->bottomFirst = c.bottomFirst;
        show(p);
        answer(usersSeries({"a", "b", "c"}));
        ASSERT_TRUE(page->sections());
        VZTableSectionDescription& s = section0();
        if (c.leading)
            s.leadingCellName = "Lead";
        if (c.trailing)
            s.trailingCellName = "Trail";
        s.expandedViews = c.flags;
        // The section was changed behind the table's back, so the table must count its rows again
        // before they are read.
        page->tableView()->reloadData();
        EXPECT_EQ(rows(), c.rows);
    }
}

// A cell whose height follows its user's name (10 points a letter), and one that configures itself
// and is taller on odd rows.
class NameSizedCell : public VZTableCellHelper
{
public:
    void onResourceChanged(const Ref<platform::Object>& resource) override
    {
        // The frame set here is what the table takes as the row height: "bbb" gives 30 points,
        // "dddd" gives 40.
        setFrame({0, 0, 320, 10.f * float(nameOf(resource.get()).size())});
    }
};

class PlaceSizedCell : public VZTableCellHelper
{
public:
    bool wantsToConfigureSelf() const override { return true; }
    // The height depends on the row's place alone, so it shows whether the table passes the right
    // parity when it measures.
    void configureSelfAsLeading(bool, bool, bool odd) override { setFrame({0, 0, 320, odd ? 60.f : 30.f}); }
};

TEST_F(TablePages, RowHeightsFollowEachRowsResourceAndPlaceWhereTheCellMakesThemSo)
{
    struct Case
    {
        const char* what;
        std::vector<float> heights;
    };
    // The sizing cells replace NoteCell under the same names. This comes before show(), so the
    // page finds them when it first makes cells.
    vz::ClassRegistry::shared().define<NameSizedCell>("VZItemCell");
    vz::ClassRegistry::shared().define<PlaceSizedCell>("VZActionCell");
    auto p = platform::make<ListPage>();
    show(p);
    answer(usersSeries({"a", "bbb", "cc", "dddd"}));
    ASSERT_TRUE(page->sections());
    // Rows: a, its action row, bbb, cc, its action row, dddd; reloaded twice, the second time with the
    // measuring cells already made.
    section0().expandedViews = std::vector<bool>{true, false, true, false};
    // The action rows stand at rows 1 and 4, odd and even, hence 60 and 30 points. The item rows
    // follow their names, for example "cc" with 20. The second pass must give the same values, so
    // no height may be left over from the row measured before.
    for (const Case& c :
         {Case{"first reload", {10, 60, 30, 20, 30, 40}}, Case{"again", {10, 60, 30, 20, 30, 40}}})
    {
        SCOPED_TRACE(c.what);
        page->tableView()->reloadData();
        std::vector<float> heights;
        for (int r = 0; r < page->tableView()->numberOfRowsInSection(0); ++r)
            heights.push_back(page->tableView()->rectForRowAtIndexPath({0, r}).size.height);
        EXPECT_EQ(heights, c.heights);
    }
}

// A cell kind of constant height is measured once, with the row it is made for: every row of the
// kind gets that height, in this reload and the next (told each row's resource, the rows would be 20,
// 10 and 40 points high).
class ConstantNameSizedCell : public NameSizedCell
{
public:
    bool hasConstantHeight() const override { return true; }
};

TEST_F(TablePages, ACellKindOfConstantHeightIsMeasuredOnceWithTheRowItIsMadeFor)
{
    vz::ClassRegistry::shared().define<ConstantNameSizedCell>("VZItemCell");
    vz::ClassRegistry::shared().define<PlaceSizedCell>("VZActionCell");
    auto p = platform::make<ListPage>();
    show(p);
    answer(usersSeries({"bb", "a", "cccc"}));
    ASSERT_TRUE(page->sections());
    // Rows: bb, a, its action row, cccc.
    section0().expandedViews = std::vector<bool>{false, true, false};
    for (const char* what : {"first reload", "again"})
    {
        SCOPED_TRACE(what);
        page->tableView()->reloadData();
        std::vector<float> heights;
        for (int r = 0; r < page->tableView()->numberOfRowsInSection(0); ++r)
            heights.push_back(page->tableView()->rectForRowAtIndexPath({0, r}).size.height);
        // The item kind is measured with "bb", 2 letters or 20 points, and "a" and "cccc" take
        // that height too. The action row is at row 2, an even one, so it keeps its own 30.
        EXPECT_EQ(heights, (std::vector<float>{20, 20, 30, 20}));
    }
}

// An alphabetical list: the index offers A to Z and "#", plain section headers carry the titles.
class LetterPage : public ListPage
{
public:
    bool isAlphabeticalList() override { return true; }
};

TEST_F(TablePages, AnAlphabeticalListsIndexGoesToTheSectionOfTheLetterOrTheNextOne)
{
    vz::ui::FacadeAnswers a;
    a.isLargeScreen = [] { return false; };
    a.isInLandscapeMode = [] { return false; };
    a.resourceBundle = [] {
        return platform::Bundle::bundleWithPath(bdtest::sourceDir() + "/assets/VZResources_Universal.bundle");
    };
    // The answers are in place before the page is shown, so whatever asks for screen size,
    // orientation or the resource bundle during loading finds them.
    vz::ui::setFacadeAnswers(a);
    show(platform::make<LetterPage>());
    EXPECT_TRUE(page->sectionIndexTitlesForTableView(*page->tableView()).empty()) << "no cells yet";
    auto series = VZPaginatedSeries::paginatedSeries();
    // Here the objects of the reply are sections themselves, each holding one user, instead of
    // users that go into one section.
    for (const char* title : {"A", "B", "D"})
        series->addObject(VZTableSectionDescription::sectionWithTitle(title, usersSeries({title})));
    answer(series);
    const auto titles = page->sectionIndexTitlesForTableView(*page->tableView());
    // 26 letters and "#". The index lists the whole alphabet even though only three sections
    // exist.
    ASSERT_EQ(titles.size(), 27u);
    EXPECT_EQ(titles.front(), "A");
    EXPECT_EQ(titles.back(), "#");
    struct Case
    {
        const char* title;
        int section;
    };
    // "C" has no section and goes on to "D", which is section 2. "Z" and "#" lie beyond the last
    // title and stay at the last section, and an empty title goes to the first. The index argument
    // is 0 throughout, so the title alone decides the result.
    for (const Case& c :
         std::vector<Case>{{"A", 0}, {"B", 1}, {"C", 2}, {"D", 2}, {"Z", 2}, {"#", 2}, {"", 0}})
        EXPECT_EQ(page->sectionForSectionIndexTitle(*page->tableView(), c.title, 0), c.section) << c.title;
    Ref<platform::View> header = page->viewForHeaderInSection(*page->tableView(), 2);
    ASSERT_TRUE(header);
    // The header's title label is found by its tag, 1, so a header layout has to keep that tag for
    // this lookup to work.
    auto* label = dynamic_cast<platform::Label*>(header->viewWithTag(1));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "D");
}

TEST_F(TablePages, ARowTheSectionCannotMapIsAnEmptyCell)
{
    show(platform::make<ListPage>());
    answer(usersSeries({"a", "b"}));
    // Rows past the items (type 5) and paths of no section: an empty cell each, never a throw.
    for (IndexPath path : {IndexPath{0, 2}, IndexPath{0, 40}, IndexPath{3, 0}})
    {
        SCOPED_TRACE(path.description());
        Ref<platform::TableViewCell> cell;
        ASSERT_NO_THROW(cell = page->getCellForIndex(path, *page->tableView(), false));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->reuseIdentifier(), "");
        // The row type must agree with the empty cell, so callers can tell such a path apart
        // before they use it.
        EXPECT_EQ(page->cellTypeAtIndexPath(path), vz::TableSectionRows::kNoSuchRow);
    }
}

TEST_F(TablePages, ADeleteTakesTheItemsExpandedFlagWithIt)
{
    struct Case
    {
        const char* what;
        std::vector<bool> flags;
        // The row is counted in the table as it stands before the delete, action rows included.
        int row;
        std::vector<std::string> rows;
        std::vector<bool> flagsAfter;
    };
    const std::vector<Case> cases = {
        // Without taking the flag, "b" would lose its action row and "c" gain one.
        {"first of three, the second expanded",
         {false, true, false},
         0,
         {"Item b", "Action b", "Item c"},
         {true, false}},
        // The expanded item's action row goes with it; the stale YES would map past the items.
        {"the expanded last item", {false, false, true}, 2, {"Item a", "Item b"}, {false, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        show(platform::make<ListPage>());
        answer(usersSeries({"a", "b", "c"}));
        section0().expandedViews = c.flags;
        // The reload makes the table show the action row before the delete. In the second case it
        // then has 4 rows, and the delete takes rows 2 and 3 together.
        page->tableView()->reloadData();
        // The page does not ask for confirmation by default, so this call deletes at once, without
        // a sheet.
        page->commitEditingStyle(*page->tableView(), platform::TableViewCellEditingStyle::Delete, {0, c.row});
        driver->advance(0.5);
        EXPECT_EQ(rows(), c.rows);
        // Removing item 0 from {false, true, false} leaves {true, false}: the flag of "b" moves up
        // along with its item.
        EXPECT_EQ(section0().expandedViews, c.flagsAfter);
        EXPECT_EQ(page->deleted.size(), 1u);
    }
}

TEST_F(TablePages, SwipeDeleteAsksTheConfirmationSheetAndOnlyConfirmDeletes)
{
    auto p = platform::make<ListPage>();
    p->confirm = true;
    show(p);
    answer(usersSeries({"a", "b", "c"}));
    // An ASSERT that fails in here only leaves the lambda, and the test itself goes on after it.
    const auto swipeRow1 = [&]
    {
        platform::Rect r = page->tableView()->rectForRowAtIndexPath({0, 1});
        // Row rectangles are in the table's coordinates, while the driver works in the window's.
        // Passing nullptr converts to the latter.
        const platform::Point from =
            page->tableView()->convertPointToView({250, r.origin.y + r.size.height / 2}, nullptr);
        // The drag runs 130 points to the left, from x 250 to 120, at the middle of the row, which
        // opens its Delete button.
        ASSERT_TRUE(driver->drag(from, {from.x - 130, from.y}));
        ASSERT_EQ(page->tableView()->rowShowingDelete(), (IndexPath{0, 1}));
        ASSERT_TRUE(driver->tap("Delete"));
        driver->advance(0.5);
    };
    swipeRow1();
    platform::AlertBase* sheet = platform::AlertBase::topmost();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "Are you sure?");
    ASSERT_EQ(sheet->numberOfButtons(), 2);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "Confirm");
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "Cancel");
    ASSERT_TRUE(driver->answerAlert("Cancel"));
    driver->advance(0.5);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Item a", "Item b", "Item c"}));
    EXPECT_TRUE(page->deleted.empty());
    // Cancelling also has to clear the remembered path, or the page would still count row 1 as
    // being deleted.
    EXPECT_FALSE(page->deletingIndexPath());

    swipeRow1();
    ASSERT_TRUE(driver->answerAlert("Confirm"));
    driver->advance(0.5);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Item a", "Item c"}));
    EXPECT_EQ(page->deleted, (std::vector<std::string>{"b"}));
    // Tapping a remaining row reports its user.
    ASSERT_TRUE(driver->tapAt(page->tableView()->convertPointToView(
        {160, page->tableView()->rectForRowAtIndexPath({0, 1}).origin.y + 10}, nullptr)));
    // "c" has moved up into row 1 after the delete, so the tap must report it and not the deleted
    // "b".
    EXPECT_EQ(page->clicked, (std::vector<std::string>{"c"}));
}

TEST_F(TablePages, EditingIsOfferedOnlyWhereThePageAllowsIt)
{
    auto p = platform::make<ListPage>();
    p->editing = false;
    show(p);
    answer(usersSeries({"a"}));
    EXPECT_FALSE(page->canEditRowAtIndexPath(*page->tableView(), {0, 0}));
    page->editing = true;
    EXPECT_TRUE(page->canEditRowAtIndexPath(*page->tableView(), {0, 0}));
    section0().trailingCellName = "Trail";
    // With one item, row 1 is the trailing row. The page works this out from the section directly,
    // so no reload is needed before asking.
    EXPECT_FALSE(page->canEditRowAtIndexPath(*page->tableView(), {0, 1}));
    page->streaming = true;
    // Streaming overrules the editing switch, which is still on here, even for a plain item row.
    EXPECT_FALSE(page->canEditRowAtIndexPath(*page->tableView(), {0, 0}));
}

// Keeps three outcomes apart: no footer, a footer without a label, and the text of the first label
// directly inside the footer. That text may be empty, as it is for a page that has not loaded
// anything.
std::string footerText(ListPage& page)
{
    platform::View* footer = page.tableView()->tableFooterView();
    if (!footer)
        return "(none)";
    for (const auto& v : footer->subviews())
        if (auto* l = dynamic_cast<platform::Label*>(v.get()))
            return l->text();
    return "(no label)";
}

TEST_F(TablePages, AnEmptyReplyShowsTheEmptyDataText)
{
    struct Case
    {
        const char* what;
        bool emptySet, autoLoad;
        std::vector<std::string> requests;
        std::string footer;
    };
    const std::vector<Case> cases = {
        {"empty reply", true, true, {"index"}, "No data results were found"},
        {"empty reply, no empty set", false, true, {"index"}, "(none)"},
        {"no automatic load", true, false, {}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto p = platform::make<ListPage>();
        p->emptySet = c.emptySet;
        p->autoLoad = c.autoLoad;
        show(p);
        // Without automatic loading no request was sent, so there is no delegate from the page to
        // answer.
        if (c.autoLoad)
            answer(recordedReply("users-empty.xml"));
        EXPECT_EQ(page->requests, c.requests);
        EXPECT_EQ(footerText(*page), c.footer);
        // The page reports one section even when it has no data, and that section has no rows.
        EXPECT_EQ(page->numberOfSectionsInTableView(*page->tableView()), 1);
        EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 0);
    }
}

TEST_F(TablePages, PagesLoadThroughTheLoadMoreRowWithThePartsTexts)
{
    show(platform::make<ListPage>());
    answer(recordedReply("users-page-1.xml"));
    ASSERT_EQ(page->numLoadedPages(), 1u);
    platform::TableView* t = page->tableView();
    const auto loadMore = [&]() -> VZTableSequenceControllerLoadMoreCell*
    {
        // The load-more row comes after the items, so it is the last one. It is scrolled into view
        // first because the table may have no cell for a row off screen, and callers look it up
        // again after each change instead of keeping the pointer.
        const int last = t->numberOfRowsInSection(0) - 1;
        t->scrollToRowAtIndexPath({0, last}, platform::TableViewScrollPosition::Bottom, false);
        driver->advance(0.1);
        return dynamic_cast<VZTableSequenceControllerLoadMoreCell*>(t->cellForRowAtIndexPath({0, last}));
    };
    struct Step
    {
        const char* reply;
        int rows; // items and the load-more row
        std::string main, count;
    };
    // Each row count is the loaded items plus one. The button text is the smaller of the page size
    // and what remains: 60 - 25 = 35 gives 25, and 60 - 50 = 10 gives 10.
    const std::vector<Step> steps = {
        {nullptr, 26, "Load 25 More", "Showing 25 of 60"},
        {"users-page-2.xml", 51, "Load 10 More", "Showing 50 of 60"},
        {"users-page-3.xml", 61, "No More To Load", "Showing 60 of 60"},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.main);
        if (s.reply)
        {
            VZTableSequenceControllerLoadMoreCell* cell = loadMore();
            ASSERT_TRUE(cell);
            ASSERT_TRUE(driver->tapAt(cell->convertPointToView({160, 10}, nullptr)));
            // While the request is running the count already includes the page asked for: after
            // the first tap it is 2, which matches "page 2".
            EXPECT_EQ(page->requests.back(), "page " + std::to_string(page->numLoadedPages()));
            EXPECT_TRUE(page->isLoadingNextPage());
            EXPECT_EQ(loadMore()->mainLabel()->text(), "Loading");
            // A second tap while the page loads asks nothing more.
            const std::size_t asked = page->requests.size();
            ASSERT_TRUE(driver->tapAt(loadMore()->convertPointToView({160, 10}, nullptr)));
            EXPECT_EQ(page->requests.size(), asked);
            answer(recordedReply(s.reply));
        }
        EXPECT_FALSE(page->isLoadingNextPage());
        EXPECT_EQ(t->numberOfRowsInSection(0), s.rows);
        VZTableSequenceControllerLoadMoreCell* cell = loadMore();
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->mainLabel()->text(), s.main);
        EXPECT_EQ(cell->countLabel()->text(), s.count);
        // Only a row that loads more shows a selection: the last one only tells the count.
        EXPECT_EQ(cell->selectionStyle(), s.main == "No More To Load"
                                              ? platform::TableViewCellSelectionStyle::None
                                              : platform::TableViewCellSelectionStyle::Blue);
    }
    EXPECT_EQ(page->requests, (std::vector<std::string>{"index", "page 2", "page 3"}));
    // After the last page a tap asks nothing.
    ASSERT_TRUE(driver->tapAt(loadMore()->convertPointToView({160, 10}, nullptr)));
    EXPECT_EQ(page->requests.size(), 3u);
    // Rows count from 0, so row 59 holds the sixtieth player. Finding it there shows that the
    // three pages were joined in order.
    EXPECT_EQ(nameOf(page->getResourceAtIndexPath({0, 59}).get()), "Player 60");
}

// A load-more row used again for a list with more to load (after it told that a list had no more)
// shows its selection again.
TEST_F(TablePages, ALoadMoreRowUsedAgainShowsItsSelectionWhenThereIsMore)
{
    auto cell = platform::make<VZTableSequenceControllerLoadMoreCell>();
    // The cell is made without a table, so it has to be initialised by hand before it is given a
    // resource.
    cell->initVZTableCellHelper("TableSequenceControllerLoadMore");
    const auto sectionAt = [](unsigned page, unsigned pages)
    {
        auto series = VZPaginatedSeries::paginatedSeries();
        auto header = platform::make<VZPaginatedSeriesHeader>();
        header->currentPage = page;
        header->totalPages = pages;
        header->perPage = 25;
        // The total follows from the pages: {1, 3} means 75 objects with 50 left, of which the
        // next page brings 25.
        header->totalObjects = 25 * pages;
        series->setHeader(header);
        return VZTableSectionDescription::sectionWithTitle("", series);
    };
    struct Case
    {
        unsigned page, pages;
        const char* main;
        platform::TableViewCellSelectionStyle style;
    };
    // The order matters: the finished list comes first and removes the selection style, so the
    // second case passes only if the cell sets the style back.
    for (const Case& c : {Case{2, 2, "No More To Load", platform::TableViewCellSelectionStyle::None},
                          Case{1, 3, "Load 25 More", platform::TableViewCellSelectionStyle::Blue}})
    {
        // A load-more cell takes the whole section as its resource, since its texts come from the
        // header of the series.
        cell->onResourceChanged(sectionAt(c.page, c.pages));
        EXPECT_EQ(cell->mainLabel()->text(), c.main);
        EXPECT_EQ(cell->selectionStyle(), c.style) << c.main;
    }
}

TEST_F(TablePages, AFailedLoadMoreShowsTheAlertAndKeepsThePages)
{
    show(platform::make<ListPage>());
    answer(recordedReply("users-page-1.xml"));
    // Both delegates are empty, so the alert and the restored state checked below come from the
    // page alone and not from the caller.
    page->doLoadMoreOnSuccess({}, {});
    ASSERT_TRUE(page->isLoadingNextPage());
    VZDelegate f = page->failure;
    f.invoke(nullptr);
    driver->advance(0.5);
    platform::AlertBase* alert = platform::AlertBase::topmost();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "VadoZidor was unable to load more items. Please try again");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "Ok");
    EXPECT_FALSE(page->isLoadingNextPage());
    // The 25 items of the first page and the load-more row are still there, so the user can try
    // again.
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 26);
}

TEST_F(TablePages, TheStreamingOffsetStartsFiveRowsUpAndNeverBelowZero)
{
    struct Case
    {
        int firstVisible;
        unsigned offset;
    };
    // The offset is the first visible row less 5, so 12 gives 7. From row 5 down it stays at 0.
    // The result is unsigned, and a plain subtraction for row 4 would wrap to a huge number.
    for (const Case& c : std::vector<Case>{{12, 7}, {5, 0}, {4, 0}, {1, 0}, {0, 0}})
        EXPECT_EQ(VZTableSequenceControllerHelper::streamingOffsetForFirstVisibleRow(c.firstVisible),
                  c.offset)
            << c.firstVisible;

    // On a streaming page the countdown runs 0.1 s after the table last showed a cell.
    auto p = platform::make<ListPage>();
    p->streaming = true;
    show(p);
    answer(recordedReply("users-page-1.xml"));
    // Showing the first rows armed the countdown: 0.1 s later the rows from 0 were asked for.
    EXPECT_EQ(page->requests, (std::vector<std::string>{"index", "offset 0"}));
    // 60 rows exist; the unloaded ones show the streaming cell.
    platform::TableView* t = page->tableView();
    // A streaming table has a row for each of the 60 objects from the start and no load-more row.
    EXPECT_EQ(t->numberOfRowsInSection(0), 60);
    t->scrollToRowAtIndexPath({0, 12}, platform::TableViewScrollPosition::Top, false);
    // Only half of the 0.1 s has passed, so the last request is still the old one. The next step
    // brings the wait to 0.15 s and the request goes out.
    driver->advance(0.05);
    EXPECT_EQ(page->requests.back(), "offset 0");
    driver->advance(0.1);
    EXPECT_EQ(page->requests.back(), "offset 7");
    t->scrollToRowAtIndexPath({0, 40}, platform::TableViewScrollPosition::Top, false);
    driver->advance(0.2);
    auto* unloaded = dynamic_cast<VZTableCellHelper*>(t->cellForRowAtIndexPath({0, 40}));
    ASSERT_TRUE(unloaded);
    EXPECT_EQ(unloaded->reuseIdentifier(), "Streaming");
    EXPECT_FALSE(unloaded->resource());
    // Row 40 is the first visible one, and 40 - 5 = 35.
    EXPECT_EQ(page->requests.back(), "offset 35");
    // The streamed rows 25 to 49 reach the cells on screen, without a reload.
    answer(recordedReply("users-page-2.xml"));
    // Row 40 counts from 0, so it holds Player 41. The reply starts at row 25 although 35 was
    // asked for. Placing its users from 35 on would put Player 31 here.
    EXPECT_EQ(nameOf(unloaded->resource().get()), "Player 41");
    EXPECT_EQ(t->cellForRowAtIndexPath({0, 40}), unloaded);
}

} // namespace
