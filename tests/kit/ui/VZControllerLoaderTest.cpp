/*
 * Runs VZControllerLoader against a kit bundle and a game folder from the fixtures, and checks
 * which names it looks up, in which order, and what object comes back. The fixture hooks a lookup
 * observer that appends entries such as "nib X" or "class Y" to one list, so a test clears the
 * list, calls the loader and compares the whole trail. The small classes at the top take their
 * data in different ways: a declared property, a whole dictionary, a cell's name and owner, or
 * outlets and actions. Loader settings, screen answers and the class registry are shared by the
 * whole process, so SetUp sets them anew and TearDown drops the hooks and overrides.
 */
#include "kit/ui/VZControllerLoader.h"
#include "kit/kernel/VZClass.h"
#include "kit/ui/VZKitUIScreens.h"
#include "kit/ui/VZNibLoader.h"
#include "kit/ui/VZUIContext.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::Ref;

namespace
{

// A page class of the kit, with one declared parameter.
class ScoresController : public platform::ViewController
{
public:
    std::string resourceId;
    // Called through the property that SetUp registers as "resourceId"; a key without such a
    // registration goes to the unknown-key handler instead.
    void setResourceId(std::string id) { resourceId = std::move(id); }
};

class GameLeaderboardController : public platform::ViewController
{
};

// Takes the parameter dictionary whole through customLoader, so no property has to be registered
// for its keys.
class CustomController : public platform::ViewController, public VZCustomLoader
{
public:
    platform::Dictionary got;
    void customLoader(const platform::Dictionary& params) override { got = params; }
};

class PlainCell : public platform::TableViewCell, public VZLoadableCell
{
public:
    std::string name;
    platform::Object* owner = nullptr;
    // Reached when no file answers for the cell. The name serves as the reuse identifier too, and
    // a copy is kept so that the test can see what the loader passed.
    void initVZTableCellHelper(const std::string& n) override
    {
        initWithStyle(platform::TableViewCellStyle::Default, n);
        name = n;
    }
    // Announces that setOwner may be called; the test then expects the owner given to loadCell to
    // arrive here.
    bool respondsToSetOwner() const override { return true; }
    void setOwner(platform::Object* o) override { owner = o; }
};

// The owner of a cell's file: takes the name label and the challenge action.
class Owner : public platform::Object, public VZNibParticipant
{
public:
    // Not owned: the label belongs to the loaded cell's view tree, so the pointer is good only
    // while that cell lives.
    platform::Label* nameLabel = nullptr;
    int challenges = 0;
    // False means the name is not an outlet of this owner. For "nameLabel" the cast yields null if
    // the object is no label, which the test catches before it reads the text.
    bool setOutlet(const std::string& name, platform::Object* o) override
    {
        if (name != "nameLabel")
            return false;
        nameLabel = dynamic_cast<platform::Label*>(o);
        return true;
    }
    platform::Control::Action actionForSelector(const std::string& s) override
    {
        if (s != "challenge:")
            return {};
        // The action keeps a bare pointer to this owner, so the owner has to outlive the button
        // that holds the action.
        return [this](platform::Control&, platform::Event*) { ++challenges; };
    }
};

class Loader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string dir = bdtest::sourceDir() + "/tests/fixtures/ui/loader";
        kit = platform::Bundle::bundleWithPath(dir + "/KitResources.bundle");
        // The game's folder plays the main bundle here, which lets the "GM"/"Game" case find a
        // file that the kit's bundle does not supply.
        platform::Bundle::setMainBundlePath(dir + "/Game");
        setScreen(false, false);
        // The registry outlives the fixture, so these definitions are repeated before every test
        // of the fixture under the same names.
        auto& r = vz::ClassRegistry::shared();
        r.define<ScoresController>("VZScoresController")
            ->addProperty("resourceId", &ScoresController::setResourceId);
        r.define<GameLeaderboardController>("GMLeaderboardController");
        r.define<CustomController>("VZCustomController");
        r.define<PlainCell>("VZPlainCell");
        VZControllerLoader::setAssetFileSuffix("Of");
        VZControllerLoader::setClassNamePrefix("VZ");
        // The observer captures the fixture, so TearDown has to remove it before the fixture is
        // destroyed; a later lookup would otherwise write into a dead list.
        VZControllerLoader::setLookupObserver([this](const std::string& kind, const std::string& name)
                                              { tried.push_back(kind + " " + name); });
    }
    void TearDown() override
    {
        VZControllerLoader::setLookupObserver({});
        VZControllerLoader::setOverrideClassNamePrefix(std::nullopt);
        VZControllerLoader::setOverrideAssetFileSuffix(std::nullopt);
        vz::ui::setFacadeAnswers({});
        platform::Bundle::setMainBundlePath(".");
    }
    // Replaces the whole set of answers, not just the two screen facts, so the bundle has to be
    // supplied again on each call.
    void setScreen(bool large, bool landscape)
    {
        vz::ui::FacadeAnswers a;
        a.isLargeScreen = [large] { return large; };
        a.isInLandscapeMode = [landscape] { return landscape; };
        // The lambda holds its own reference to the bundle instead of the fixture's pointer, so
        // the answer stays valid independently of the fixture.
        Ref<platform::Bundle> k = kit;
        a.resourceBundle = [k] { return k; };
        vz::ui::setFacadeAnswers(a);
    }
    Ref<platform::Bundle> kit;
    std::vector<std::string> tried;
};

TEST_F(Loader, ControllerNameFormsAreTriedInThePartsOrder)
{
    struct Case
    {
        const char* name;
        bool large, landscape;
        std::optional<std::string> overridePrefix, overrideSuffix;
        // The complete expected trail: a lookup too many fails the case just as a missing one
        // does.
        std::vector<std::string> tried;
        std::string title; // "" when a class (or nothing) answers
        bool found;
    };
    const std::vector<Case> cases = {
        {"Leaderboard", false, false, {}, {}, {"nib LeaderboardControllerOf"}, "kit", true},
        {"Leaderboard", true, true, {}, {}, {"nib LeaderboardControllerIPadOf"}, "kit tablet", true},
        {"Leaderboard", false, true, {}, {}, {"nib LeaderboardControllerLandscapeOf"}, "kit landscape", true},
        // The game's file (main bundle) under the override pair wins.
        {"Leaderboard", false, false, "GM", "Game", {"nib LeaderboardControllerGame"}, "game", true},
        // An override prefix alone is ignored by load.
        {"Leaderboard", false, false, "GM", {}, {"nib LeaderboardControllerOf"}, "kit", true},
        // No file: the class under the prefix.
        {"Scores", false, false, {}, {}, {"nib ScoresControllerOf", "class VZScoresController"}, "", true},
        // The override pair tried first, falling back to the defaults.
        {"Scores",
         true,
         false,
         "GM",
         "Game",
         {"nib ScoresControllerIPadGame", "nib ScoresControllerGame", "class GMScoresController",
          "nib ScoresControllerIPadOf", "nib ScoresControllerOf", "class VZScoresController"},
         "",
         true},
        // A broken file falls through to the class, then nothing.
        {"Broken", false, false, {}, {}, {"nib BrokenControllerOf", "class VZBrokenController"}, "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + (c.large ? " large" : "") + (c.landscape ? " landscape" : "") +
                     (c.overrideSuffix ? " override" : ""));
        setScreen(c.large, c.landscape);
        VZControllerLoader::setOverrideClassNamePrefix(c.overridePrefix);
        VZControllerLoader::setOverrideAssetFileSuffix(c.overrideSuffix);
        // The list grows across lookups, so it is emptied for each row; otherwise the second row
        // would still carry the first row's entries.
        tried.clear();
        Ref<platform::ViewController> vc = VZControllerLoader::load(c.name, nullptr);
        EXPECT_EQ(tried, c.tried);
        // Stops the test on a mismatch, so the title and frame below are read from an object that
        // exists.
        ASSERT_EQ(bool(vc), c.found);
        if (vc && !c.title.empty())
        {
            EXPECT_EQ(vc->title(), c.title);
            EXPECT_EQ(vc->view()->frame(), (platform::Rect{0, 0, 320, 436}));
        }
    }
    // The class lookup tries the override prefix even without an override suffix.
    VZControllerLoader::setOverrideClassNamePrefix("GM");
    // The suffix is cleared explicitly because the last row of the table may have left its own
    // setting behind.
    VZControllerLoader::setOverrideAssetFileSuffix(std::nullopt);
    EXPECT_EQ(VZControllerLoader::getControllerClass("Leaderboard")->name(), "GMLeaderboardController");
    // No class is registered as "GMScoresController", so the lookup falls back to the normal
    // prefix "VZ".
    EXPECT_EQ(VZControllerLoader::getControllerClass("Scores")->name(), "VZScoresController");
}

TEST_F(Loader, ParametersSetOnlyWhatTheClassDeclares)
{
    std::vector<std::string> unknown;
    // The setter hands back the handler it replaces; it is kept so that the strict one can be put
    // back right after the load.
    auto strict = VZControllerLoader::setUnknownKeyHandler(
        [&](const std::string& page, const std::string& key) { unknown.push_back(page + "." + key); });
    auto vc = VZControllerLoader::loadWithParamsDictionary(
        "Scores", platform::Dictionary{{"resourceId", "42"}, {"x", 1}}, nullptr);
    VZControllerLoader::setUnknownKeyHandler(std::move(strict));
    auto* scores = dynamic_cast<ScoresController*>(vc.get());
    ASSERT_NE(scores, nullptr);
    EXPECT_EQ(scores->resourceId, "42");
    EXPECT_EQ(unknown, std::vector<std::string>{"Scores.x"}) << "the undeclared key reaches the hook, once";
    auto custom =
        VZControllerLoader::loadWithParamsDictionary("Custom", platform::Dictionary{{"a", 1}}, nullptr);
    ASSERT_NE(dynamic_cast<CustomController*>(custom.get()), nullptr);
    EXPECT_EQ(dynamic_cast<CustomController*>(custom.get())->got["a"].integerValue(), 1);
    // Neither a file nor a class answers to this name, and the result is an empty reference rather
    // than an error.
    EXPECT_FALSE(VZControllerLoader::loadWithParamsDictionary("Nothing", {}, nullptr));
}

TEST_F(Loader, CellsComeFromFilesWithOutletsAndActionsOrFromClasses)
{
    auto owner = platform::make<Owner>();
    tried.clear();
    Ref<platform::TableViewCell> cell = VZControllerLoader::loadCell("User", owner.get());
    EXPECT_EQ(tried, (std::vector<std::string>{"nib UserCellOf"}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "User");
    ASSERT_NE(owner->nameLabel, nullptr);
    EXPECT_EQ(owner->nameLabel->text(), "Player");
    // The label must sit in the cell's content view, which shows that the outlet points into this
    // cell and not to a separate copy.
    EXPECT_EQ(owner->nameLabel->superview(), cell->contentView());
    // A tap is delivered through a window, so the cell is placed in one before the driver looks
    // for its button.
    auto window = platform::Window::windowWithFrame({0, 0, 320, 480});
    window->addSubview(cell.get());
    platform::testing::UIDriver driver(*window);
    ASSERT_TRUE(driver.tap("Challenge"));
    EXPECT_EQ(owner->challenges, 1);
    // The class road: named, owned.
    Ref<platform::TableViewCell> plain = VZControllerLoader::loadCell("Plain", owner.get());
    ASSERT_NE(dynamic_cast<PlainCell*>(plain.get()), nullptr);
    EXPECT_EQ(dynamic_cast<PlainCell*>(plain.get())->name, "Plain");
    EXPECT_EQ(dynamic_cast<PlainCell*>(plain.get())->owner, owner.get());
    // On a large screen cells are at least 60 high.
    setScreen(true, true);
    EXPECT_EQ(VZControllerLoader::loadCell("User", owner.get())->frame().size.height, 60);
    // Sixty is a lower limit, not a fixed height: the "User" cell is raised to 60, while this one
    // keeps its 80.
    EXPECT_EQ(VZControllerLoader::loadCell("Tall", nullptr)->frame().size.height, 80);
}

TEST_F(Loader, ViewsTryLandscapeEvenOnALargeScreenAndHaveNoClassRoad)
{
    setScreen(true, true);
    tried.clear();
    Ref<platform::View> v = VZControllerLoader::loadView("EmptyDataSet", nullptr);
    // The large-screen name misses here, so the landscape name is tried next and answers; the
    // plain name is not reached.
    EXPECT_EQ(tried, (std::vector<std::string>{"nib EmptyDataSetIPadOf", "nib EmptyDataSetLandscapeOf"}));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->tag(), 9);
    setScreen(false, false);
    v = VZControllerLoader::loadView("EmptyDataSet", nullptr);
    ASSERT_TRUE(v);
    ASSERT_EQ(v->subviews().size(), 1u);
    auto* label = dynamic_cast<platform::Label*>(v->subviews()[0].get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Nothing here yet");
    tried.clear();
    EXPECT_FALSE(VZControllerLoader::loadView("Scores", nullptr));
    // A class is registered for the Scores page, yet a view lookup ends after the file name and
    // asks for no class.
    EXPECT_EQ(tried, (std::vector<std::string>{"nib ScoresOf"}));
    // A name that would leave the bundle is not looked up.
    EXPECT_FALSE(VZControllerLoader::loadView("../Game/LeaderboardControllerGame", nullptr));
}

TEST_F(Loader, TheStartUpNamesReachTheLoaderThroughTheScreenSubsystem)
{
    VZKitUIScreens screens;
    screens.setAssetFileSuffix("Game");
    screens.setClassNamePrefix("GM");
    tried.clear();
    EXPECT_TRUE(VZControllerLoader::load("Leaderboard", nullptr));
    EXPECT_EQ(tried, (std::vector<std::string>{"nib LeaderboardControllerGame"}));
    // Nothing is registered under "XX", so the class lookup falls back to the "GM" prefix set
    // above.
    screens.setOverrideClassNamePrefix("XX");
    EXPECT_EQ(VZControllerLoader::getControllerClass("Leaderboard")->name(), "GMLeaderboardController");
    screens.setAssetFileSuffix("Of");
    screens.setClassNamePrefix("VZ");
}

TEST(ResourceControllerMap, TheFirstEntryForExactlyTheClassWins)
{
    auto& r = vz::ClassRegistry::shared();
    const VZClass* base = r.define<platform::Object>("TestResourceBase");
    // The second class names the first as its base, so the last check can show that an entry does
    // not pass down to subclasses.
    const VZClass* sub = r.define<platform::Object>("TestResourceSub", base);
    auto map = platform::make<VZResourceControllerMap>();
    EXPECT_FALSE(map->getControllerName(base));
    map->addResource(base, "User");
    // A second entry for the same class does not replace the first; the lookup below still gives
    // "User".
    map->addResource(base, "Other");
    EXPECT_EQ(map->getControllerName(base), "User");
    EXPECT_FALSE(map->getControllerName(sub));
}

} // namespace
