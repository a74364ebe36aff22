// Every page name the kit can ask for loads a real page once all the kit's pages are registered:
// the tabs of the tab-bar file, the screens the settings rows of the service name, the screens web
// pages may open, and every name the kit's own code loads (the facade's openers and the pages'
// own pushes, read from the sources so that a new name is checked as soon as it is written).

#include "kit/core/VZKitSubsystems.h"
#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZHostFacts.h"
#include "kit/kernel/VZXmlDocument.h"
#include "kit/pages/VZKitPages.h"
#include "kit/pages/account/VZAccountForms.h"
#include "kit/pages/account/VZIntroNavigationController.h"
#include "kit/pages/dashboard/VZFanClubController.h"
#include "kit/pages/social/VZForumPages.h"
#include "kit/pages/webui/VZWebNavController.h"
#include "kit/pages/webui/VZWebNavIntroFlowController.h"
#include "kit/pages/webui/VZWebUIPages.h"
#include "kit/services/VZUsersCredentialService.h"
#include "kit/ui/VZCommonScreens.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZDashboardClasses.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "kit/ui/VZKitUIScreens.h"
#include "kit/ui/VZRootController.h"
#include "kit/ui/VZUIContext.h"
#include "kit/ui/VZWebViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/PropertyList.h"
#include "platform/net/URL.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "platform/web/FakeWebEngine.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace
{

// Gathers page names from the tab-bar file, the kit's sources, the settings fixture and the list
// of web-linked screens, and has the loader or a settings row open them. The PageNames fixture
// installs the process-wide settings and page registrations that loading needs and resets the
// settings afterwards. Its missing() returns the names that did not load, so a failure prints them
// with their origin. The remaining tests open particular pages and check that the parameters or
// game context reach them. readFile gives empty text for a file it cannot open.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The path lies in the source tree, so the tests use the real resource files. The host facts, the
// facade's bundle answer and the tab-bar test share it.
std::string kitBundle()
{
    return bdtest::sourceDir() + "/assets/VZResources_Universal.bundle";
}

// Holds the environment in which pages load by name. What it sets is shared by the whole process,
// which is why TearDown puts empty values back.
class PageNames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Pages with a web view get a fake engine, so loading them needs no real browser engine.
        VZWebViewController::setWebEngineMaker(
            [] { return platform::Ref<platform::WebEngine>(platform::make<platform::FakeWebEngine>()); });
        vz::HostFacts facts;
        facts.bundlePath = bdtest::sourceDir() + "/assets";
        facts.kitBundlePath = kitBundle();
        vz::setHostFacts(facts);
        vz::ui::FacadeAnswers answers;
        // Fixed answers for a small screen held upright, in keeping with the 320 by 480 window
        // used below.
        answers.isLargeScreen = [] { return false; };
        answers.isInLandscapeMode = [] { return false; };
        answers.resourceBundle = [] { return platform::Bundle::bundleWithPath(kitBundle()); };
        vz::ui::setFacadeAnswers(answers);
        VadoZidor::setSubsystems({std::make_shared<vz::KitServices>(), std::make_shared<VZKitUIScreens>()});
        // Page names are written without the prefix: "FanClub" leads to VZFanClubController.
        VZControllerLoader::setClassNamePrefix("VZ");
        VZControllerLoader::setAssetFileSuffix("Of");
        // Both registrations have to come before the first load, since a page is found by name
        // once it is registered.
        vz::ui::registerDashboardClasses();
        vz::pages::registerKitPages();
    }
    // Undoes the settings in the reverse order of SetUp, the subsystems first and the web engine
    // maker last.
    void TearDown() override
    {
        VadoZidor::setSubsystems({});
        vz::ui::setFacadeAnswers({});
        vz::setHostFacts({});
        VZWebViewController::setWebEngineMaker({});
    }
    // The names that load nothing, as "name (where it comes from)".
    static std::vector<std::string> missing(const std::map<std::string, std::string>& names)
    {
        // An empty list means that all names loaded. The map keeps the names sorted, so a failure
        // lists them in a stable order.
        std::vector<std::string> out;
        for (const auto& [name, from] : names)
            if (!VZControllerLoader::load(name, nullptr))
                out.push_back(name + " (" + from + ")");
        return out;
    }
};

// The facade's web intro flow: the web UI pages' flow in the account pages' container, whose frame
// goes full-screen, over the game when the dashboard is not open.
TEST_F(PageNames, TheFacadesWebIntroFlowOpensInItsContainerOverTheGame)
{
    auto window = platform::Window::windowWithFrame({0, 0, 320, 480});
    window->makeKeyAndVisible();
    VadoZidor::presentVadoZidorIntroFlowWebNavController(VZDelegate(), VZDelegate());
    // The flow may still be waiting in the dashboard's queue or may already be the root
    // controller's content. Either place is accepted, and the queue is looked at first.
    platform::ViewController* shown = VZDashboard::queuedRootModal();
    if (!shown && VZDashboard::getRootController())
        shown = VZDashboard::getRootController()->contentController();
    auto* intro = dynamic_cast<VZIntroNavigationController*>(shown);
    // A dynamic_cast of null gives null, so this also catches the case where nothing was shown.
    ASSERT_TRUE(intro);
    auto* flow = dynamic_cast<VZWebNavIntroFlowController*>(intro->navController());
    ASSERT_TRUE(flow) << "the web intro flow stands in the container";
    EXPECT_TRUE(intro->fullscreenFrame()) << "the container heard the full-screen frame notice";
    // The dashboard is reached through static calls, so without the reset the flow would remain
    // for the next test.
    VZDashboard::reset();
}

TEST_F(PageNames, EveryTabOfTheTabBarFileIsAPage)
{
    auto data = platform::Data::contentsOfFile(kitBundle() + "/TabBar.plist");
    ASSERT_TRUE(data);
    auto plist = platform::propertyListFromData(*data);
    ASSERT_TRUE(plist && plist->isDictionary());
    std::map<std::string, std::string> names;
    // A tab may name a second page under "disabled", and a key that is absent is skipped. A name
    // used by several tabs is kept once, with the last key it was found under.
    for (const platform::Value& tab : plist->dictionary()["tabs"].array())
        for (const char* key : {"controller", "disabled"})
            if (const platform::Value* name = tab.dictionary().find(key))
                names[name->stringValue()] = std::string("TabBar.plist ") + key;
    // Without this lower limit, a file that yields no names would pass the next check with nothing
    // loaded.
    EXPECT_GE(names.size(), 3u);
    EXPECT_EQ(missing(names), std::vector<std::string>{});
}

TEST_F(PageNames, EveryNameTheKitsCodeLoadsIsAPage)
{
    // A quoted name handed to the loader or to the dashboard's page loading, whatever the line.
    const std::regex call(
        R"re((?:VZControllerLoader::load|loadWithParamsDictionary|loadPage|loadPageWithParams|loadController)\(\s*"([A-Za-z]+)")re");
    std::map<std::string, std::string> names;
    // Walks the whole kit folder, so a new source file is covered without a change here.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(bdtest::sourceDir() + "/kit"))
    {
        // Names written in headers are not collected.
        if (entry.path().extension() != ".cpp")
            continue;
        // The text is searched as a whole and not line by line, because the pattern's \s* lets the
        // quoted name stand on the line after the bracket.
        const std::string text = readFile(entry.path());
        // Group 1 is the name without its quotes. emplace keeps the first file found for a name,
        // so a repeated name counts once towards the limit below.
        for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator();
             ++it)
            names.emplace((*it)[1].str(), entry.path().filename().string());
    }
    EXPECT_GE(names.size(), 40u) << "the scan finds the kit's names";
    // These are checked whether or not the scan meets them; a name already found keeps its file as
    // the origin.
    for (const char* facade :
         {"ImportFriends", "ChallengeList", "Leaderboard", "AchievementList", "WhosPlaying"})
        names.emplace(facade, "a facade opener");
    EXPECT_EQ(missing(names), std::vector<std::string>{});
}

TEST_F(PageNames, EverySettingsRowOfTheServiceOpensAnAllowedPage)
{
    auto data = platform::Data::contentsOfFile(bdtest::sourceDir() + "/tools/emulator/fixtures/settings.xml");
    ASSERT_TRUE(data);
    const std::string text = data->toString();
    // Matches the raw text without parsing the XML. An empty element matches as well, so a row
    // without a name would be tested and not skipped.
    const std::regex row(R"re(<controller_name>([^<]*)</controller_name>)re");
    int rows = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator();
         ++it, ++rows)
    {
        // A fresh controller for each row, given the name as text. getController() has to turn it
        // into a page, so the settings' own route is tested and not the loader alone.
        auto push = platform::make<VZUserSettingPushController>();
        push->controllerName = (*it)[1].str();
        EXPECT_TRUE(push->getController()) << push->controllerName << " opens from the settings";
    }
    // Fails when the pattern found no row, in which case the loop would have checked nothing.
    EXPECT_GE(rows, 1);
}

TEST_F(PageNames, EveryScreenAWebPageMayOpenIsAPageItsLinkOpens)
{
    std::map<std::string, std::string> names;
    // Reads the kit's own list of screens, so one added there is tested here too.
    for (const char* screen : vz::pages::kWebLinkedScreens)
        names[screen] = "web link";
    EXPECT_EQ(missing(names), std::vector<std::string>{});
    // A legacy web page's link to an account form pushes the form; properties it may not set are
    // left out.
    auto web = platform::make<VZWebNavController>();
    // The page name follows "controller/" and the query holds properties. "ChangeName?colour=red"
    // must still open the form, although colour is not a property a link may set.
    auto link = platform::URL::URLWithString("vadozidor://controller/ChangeName?colour=red");
    ASSERT_TRUE(link);
    web->pushControllerURL(*link);
    EXPECT_TRUE(dynamic_cast<VZChangeNameController*>(web->topViewController()));
    // The form pushed before must still be on top, so the same class is expected again after the
    // refused name.
    web->pushControllerName("NoSuchScreen", {});
    EXPECT_TRUE(dynamic_cast<VZChangeNameController*>(web->topViewController()))
        << "an unlisted name opens nothing";
}

TEST_F(PageNames, ThePagesOpenedByNameDeclareTheKeysTheKitHandsThem)
{
    // A page name and the parameter keys it must declare.
    struct Row
    {
        const char* page;
        std::vector<const char*> keys;
    };
    // Written by hand, so a key newly passed to one of these pages needs an entry here before it
    // is checked.
    const Row rows[] = {
        {"ShowMessageAndReturn", {"message", "messageTitle", "continueButtonTitle"}},
        {"FacebookAccountLogin", {"addingAdditionalCredential"}},
        {"TwitterAccountLogin", {"addingAdditionalCredential"}},
        {"HttpCredentialsCreate", {"addingAdditionalCredential"}},
        {"VadoZidorAccountLogin", {"addingAdditionalCredential"}},
        {"ForumThreadList", {"suggestionsForumId"}},
        {"HighScore", {"leaderboardId"}},
        {"Conversation", {"conversationId", "otherUserId", "otherUserName", "initialText"}},
        {"SelectChatRoomDefinition",
         {"includeGlobalRooms", "includeApplicationRooms", "includeDeveloperRooms"}},
    };
    for (const Row& row : rows)
    {
        // Looks up the class without building the page: the test covers which keys are declared,
        // not what a page does with the values.
        const VZClass* page = VZControllerLoader::getControllerClass(row.page);
        // Stops the test here, since the loop below dereferences page.
        ASSERT_TRUE(page) << row.page;
        for (const char* key : row.keys)
            EXPECT_TRUE(page->respondsToKey(key)) << row.page << " declares " << key;
    }
}

TEST_F(PageNames, TheMessagePageShowsTheTextsItIsGiven)
{
    auto page = VZControllerLoader::loadWithParamsDictionary(
        "ShowMessageAndReturn",
        {{"message", "Any matches will appear in the friends tab."},
         {"messageTitle", "Find Friends"},
         {"continueButtonTitle", "OK"}},
        nullptr);
    auto* message = dynamic_cast<VZShowMessageAndReturnController*>(page.get());
    ASSERT_TRUE(message);
    platform::View* view = message->view();
    // Collects texts in subview order, so the comparison pins the sequence of title, message and
    // button as well as the wording. Labels nested deeper than the direct subviews are not seen.
    std::vector<std::string> texts;
    for (const auto& sub : view->subviews())
    {
        if (auto* label = dynamic_cast<platform::Label*>(sub.get()))
            texts.push_back(label->text());
        if (auto* button = dynamic_cast<platform::Button*>(sub.get()))
            texts.push_back(button->titleForState(platform::ControlStateNormal));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Find Friends", "Any matches will appear in the friends tab.",
                                               "OK"}));
}

TEST_F(PageNames, SuggestAFeatureOpensTheGamesSuggestionsForum)
{
    auto fanClub = platform::ref_cast<VZFanClubController>(VZControllerLoader::load("FanClub", nullptr));
    ASSERT_TRUE(fanClub);
    // The page needs a navigation controller around it: the game reaches it as that controller's
    // context, and the forum page is pushed onto the same stack.
    auto nav = VZFramedNavigationController::controllerWithRootViewController(fanClub);
    auto game = platform::make<VZGameProfilePageInfo>();
    // The game's id 12 and the forum's id 77 differ on purpose, so a topic built from the wrong
    // one fails the last check.
    game->setResourceId("12");
    game->suggestionsForumId = "77";
    // The context has to be set before createSuggestionBrowser(), which gets the forum id from the
    // current game.
    nav->changeGameContext(game);
    fanClub->createSuggestionBrowser();
    auto* threads = dynamic_cast<VZForumThreadListController*>(nav->topViewController());
    ASSERT_TRUE(threads);
    ASSERT_TRUE(threads->topic);
    EXPECT_EQ(threads->topic->resourceId(), "77");
}

} // namespace
