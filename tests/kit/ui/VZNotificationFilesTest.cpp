// The notices' interface files: each kind is found under its name at phone and tablet sizes and
// gives a banner of its class with every outlet connected, laid out inside it; a file that is
// missing, damaged or short of an outlet is named in the log and the notice still shows its text.

#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZNibLoader.h"
#include "kit/ui/VZNotification.h"
#include "kit/ui/VZNotificationView.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/kit/ui/KitUITestSupport.h"
#include "tests/support/TempDir.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace platform;

namespace
{

// Makes the real kit bundle from the source tree. It is the default answer in use(), so tests read
// the shipped files unless they name another bundle.
Ref<Bundle> sourceKitBundle()
{
    return Bundle::bundleWithPath(bdtest::sourceDir() + "/assets/VZResources_Universal.bundle");
}

class NoticeFiles : public kituitest::KitScreen
{
protected:
    void SetUp() override
    {
        KitScreen::SetUp();
        // The suffix is joined to each file name, so "NotificationView" is looked up as
        // NotificationViewOf on a phone and NotificationViewIPadOf on a tablet.
        VZControllerLoader::setAssetFileSuffix("Of");
        VZControllerLoader::setLookupObserver([this](const std::string& kind, const std::string& name)
                                              { tried.push_back(kind + " " + name); });
    }
    void TearDown() override
    {
        // The observer captures this fixture and writes to its list, so it must be removed before
        // the fixture is destroyed.
        VZControllerLoader::setLookupObserver({});
        VZControllerLoader::setAssetFileSuffix("");
        // The notice centre is a singleton, so a notice left from one test would otherwise reach
        // the next.
        VZNotification::sharedInstance().clearDefaultNotice();
        KitScreen::TearDown();
    }
    // Plays a host with a phone or tablet screen. The size flag and the bundle maker are stored by
    // value in the answers, as they are asked long after this call returns.
    void use(bool large, std::function<Ref<Bundle>()> bundle = sourceKitBundle)
    {
        vz::ui::FacadeAnswers a;
        a.isLargeScreen = [large] { return large; };
        a.isInLandscapeMode = [] { return false; };
        a.resourceBundle = std::move(bundle);
        // The window is looked up at each question, so a test may replace the member and the next
        // notice goes to the new window.
        a.topApplicationWindow = [this] { return window.get(); };
        a.notificationPosition = [] { return 0; };
        a.dashboardOrientation = [] { return 1; };
        a.isDashboardHubOpen = [] { return false; };
        vz::ui::setFacadeAnswers(a);
    }
    ScopedVirtualClock clock;
    std::vector<std::string> tried;
    Ref<Window> window = Window::windowWithFrame({0, 0, 320, 480});
};

// Every subview lies inside the banner, and the texts and pictures of one layer do not overlap.
void expectLaidOutInside(const VZNotificationView& banner)
{
    const Rect bounds = banner.bounds();
    std::vector<std::pair<const View*, Rect>> shown;
    // A std::function rather than a plain lambda, because the walk calls itself through the
    // captured name.
    std::function<void(const View&)> walk = [&](const View& v)
    {
        for (const auto& s : v.subviews())
        {
            // Frames are converted to the banner's coordinates, so views at different depths can
            // be compared. The const_cast only satisfies the parameter type; the banner serves as
            // the target of the conversion.
            const Rect f = s->convertRectToView(s->bounds(), const_cast<VZNotificationView*>(&banner));
            EXPECT_GE(f.origin.x, 0) << s->className() << " tag " << s->tag();
            EXPECT_GE(f.origin.y, 0) << s->className() << " tag " << s->tag();
            EXPECT_LE(f.origin.x + f.size.width, bounds.size.width) << s->className() << " tag " << s->tag();
            EXPECT_LE(f.origin.y + f.size.height, bounds.size.height)
                << s->className() << " tag " << s->tag();
            // The moving layer and the background lie under the texts and pictures by design, so
            // they are left out of the overlap check but still have to fit inside the banner.
            if (s.get() != banner.viewToMove() && s.get() != banner.backgroundImage())
                shown.emplace_back(s.get(), f);
            // Only the moving layer is entered; whatever other views keep inside themselves is not
            // checked.
            if (s.get() == banner.viewToMove())
                walk(*s);
        }
    };
    walk(banner);
    // Starting j after i compares each pair once and no view with itself.
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j)
        {
            // Two rectangles are apart if one ends before or exactly where the other begins on
            // either axis. Views at x 0 to 50 and 50 to 90 touch without overlapping.
            const Rect a = shown[i].second, b = shown[j].second;
            const bool apart =
                a.origin.x + a.size.width <= b.origin.x || b.origin.x + b.size.width <= a.origin.x ||
                a.origin.y + a.size.height <= b.origin.y || b.origin.y + b.size.height <= a.origin.y;
            // The server banner's one-line text and its two lines take the same place by turns.
            const bool turns = dynamic_cast<const Label*>(shown[i].first) &&
                               dynamic_cast<const Label*>(shown[j].first) &&
                               (shown[i].first->tag() == 4 || shown[j].first->tag() == 4) &&
                               dynamic_cast<const VZServerNotificationView*>(&banner);
            // Taking turns excuses only pairs of labels that include tag 4 on a server banner. The
            // two lines with tags 6 and 7 show together, so they must still be apart.
            EXPECT_TRUE(apart || turns)
                << "tags " << shown[i].first->tag() << " and " << shown[j].first->tag() << " overlap";
        }
}

// One row for each kind of notice: the file's base name, the loader that reads it, and the class
// expected back. The loaders all return the base type, so a single loop can serve them.
struct KindCase
{
    const char* file;
    std::function<Ref<VZNotificationView>()> load;
    const char* className;
    // The outlets past the base's, by tag.
    std::function<std::vector<std::pair<const View*, int>>(const VZNotificationView&)> extras;
};

const std::vector<KindCase>& kinds()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const std::vector<KindCase> cases = {
        {"NotificationView", [] { return VZNotificationView::loadNotificationView(); }, "VZNotificationView",
         [](const VZNotificationView&) { return std::vector<std::pair<const View*, int>>{}; }},
        {"AchievementNotificationView",
         [] {
             // The loader returns the derived type, so it is wrapped to give the lambda the base
             // type that the table expects.
             return Ref<VZNotificationView>(VZAchievementNotificationView::loadAchievementNotificationView());
         },
         "VZAchievementNotificationView",
         [](const VZNotificationView& v)
         {
             // A cast to a reference throws std::bad_cast if the banner is of another class, which
             // GoogleTest reports as a failure of the test.
             const auto& a = dynamic_cast<const VZAchievementNotificationView&>(v);
             return std::vector<std::pair<const View*, int>>{{a.achievementValueText(), 6}};
         }},
        {"ChallengeNotificationView",
         [] { return Ref<VZNotificationView>(VZChallengeNotificationView::loadChallengeNotificationView()); },
         "VZChallengeNotificationView",
         [](const VZNotificationView& v)
         {
             const auto& c = dynamic_cast<const VZChallengeNotificationView&>(v);
             // Tag 3 is also the tag checked for the base's notificationImage, so the kind's icon
             // and that outlet share a tag.
             return std::vector<std::pair<const View*, int>>{
                 {c.challengerText(), 6}, {c.challengerProfileImage(), 7}, {c.challengeIcon(), 3}};
         }},
        {"ServerNotificationView",
         [] { return Ref<VZNotificationView>(VZServerNotificationView::loadServerNotificationView()); },
         "VZServerNotificationView",
         [](const VZNotificationView& v)
         {
             const auto& s = dynamic_cast<const VZServerNotificationView&>(v);
             return std::vector<std::pair<const View*, int>>{{s.twoLineTopLabel(), 6},
                                                             {s.twoLineBottomLabel(), 7},
                                                             {s.numberLabel(), 8},
                                                             {s.smallDedirIconForNumber(), 9},
                                                             {s.icon(), 3}};
         }},
    };
    return cases;
}

TEST_F(NoticeFiles, EachKindComesFromItsFileAtPhoneAndTabletWithEveryOutletInside)
{
    for (const bool large : {false, true})
        for (const KindCase& k : kinds())
        {
            SCOPED_TRACE(std::string(k.file) + (large ? " on a tablet" : " on a phone"));
            use(large);
            // Emptied for each load, so the first entry afterwards is the first name that this
            // load asked for.
            tried.clear();
            // Capturing starts before the load, since a complaint about the file is written while
            // it is read.
            LogCapture log;
            Ref<VZNotificationView> banner = k.load();
            ASSERT_TRUE(banner);
            EXPECT_FALSE(log.contains("interface file")) << "the file loads cleanly";
            // For the plain notice this gives "nib NotificationViewOf" on a phone and "nib
            // NotificationViewIPadOf" on a tablet.
            const std::string expectedFile = std::string("nib ") + k.file + (large ? "IPadOf" : "Of");
            ASSERT_FALSE(tried.empty());
            // Only the first lookup is compared, so the specific file must be tried before any
            // other name.
            EXPECT_EQ(tried.front(), expectedFile);
            EXPECT_EQ(std::string(banner->className()), k.className);
            EXPECT_EQ(banner->bounds().size, (large ? Size{480, 60} : Size{320, 44}));
            // An empty string means that the banner itself found no outlet missing; the loop below
            // then checks each one by tag.
            EXPECT_EQ(banner->missingOutlets(), "");
            EXPECT_FALSE(banner->isUserInteractionEnabled()) << "taps go to the page under the notice";
            // The base's outlets by tag, then the kind's own.
            std::vector<std::pair<const View*, int>> outlets = {{banner->backgroundImage(), 1},
                                                                {banner->viewToMove(), 2},
                                                                {banner->notificationImage(), 3},
                                                                {banner->notice(), 4},
                                                                {banner->statusIndicator(), 5}};
            for (const auto& extra : k.extras(*banner))
                outlets.push_back(extra);
            for (const auto& [view, tag] : outlets)
            {
                // ASSERT rather than EXPECT, because the next lines read through the pointer.
                ASSERT_TRUE(view) << "tag " << tag;
                EXPECT_EQ(view->tag(), tag);
                EXPECT_TRUE(view->isDescendantOfView(banner.get())) << "tag " << tag;
            }
            // The files' own text attributes, not the label's defaults.
            EXPECT_EQ(banner->notice()->font()->pointSize(), large ? 17 : 14);
            ASSERT_TRUE(banner->notice()->textColor());
            EXPECT_EQ(banner->notice()->textColor()->rgba(), (std::array<float, 4>{1, 1, 1, 1}));
            expectLaidOutInside(*banner);
        }
}

// A bundle in a temporary folder holding one file for the plain notice.
class BrokenNoticeFiles : public NoticeFiles
{
protected:
    // Replaces the plain notice's file and switches the host to a phone whose bundle is this
    // folder. An existing file is overwritten.
    void withFile(const std::string& text)
    {
        std::ofstream(dir.file("NotificationViewOf.nib")) << text;
        // The pictures still come from the kit's bundle (the image loader reads the host's facts).
        const std::string path = dir.path();
        // The path is copied into the lambda, and each question makes a fresh bundle that sees the
        // file as it is then.
        use(false, [path] { return Bundle::bundleWithPath(path); });
    }
    bdtest::TempDir dir;
};

// Each case breaks the file in another way, then shows a real notice. Whatever went wrong, the log
// must name it and the banner must come out complete with its text.
TEST_F(BrokenNoticeFiles, AMissingDamagedOrIncompleteFileIsLoggedAndTheNoticeStillShowsItsText)
{
    // Read once by a lambda called on the spot. If the file could not be opened the string is
    // empty, and the ASSERT below stops the test.
    const std::string good = []
    {
        std::ifstream in(bdtest::sourceDir() + "/assets/VZResources_Universal.bundle/NotificationViewOf.nib");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    std::string withoutNotice = good;
    // This has to match the file letter for letter, spaces and the comma after it included, so
    // that what remains is still valid JSON.
    const std::string outlet = R"({"from": "banner", "name": "notice", "to": "notice"},)";
    // Without this check a changed file layout would leave nothing to cut out, and the case would
    // test an intact file.
    ASSERT_NE(withoutNotice.find(outlet), std::string::npos);
    withoutNotice.erase(withoutNotice.find(outlet), outlet.size());
    // The notice's label as a second top-level object, not inside the banner.
    std::string outsideNotice = withoutNotice;
    // Marks the place where the banner and the list of objects close and the outlets begin, so a
    // sibling can be put in between.
    const std::string objectsEnd = "]}]}],\n \"outlets\": [";
    ASSERT_NE(outsideNotice.find(objectsEnd), std::string::npos);
    // Adds a label beside the banner and connects the notice to it. The edit starts from the copy
    // without the original outlet, so the stray label is the only one connected as the notice.
    outsideNotice.replace(
        outsideNotice.find(objectsEnd), objectsEnd.size(),
        "]}]},\n  {\"id\": \"stray\", \"class\": \"UILabel\", \"frame\": [0, 0, 10, 10]}],\n "
        "\"outlets\": [{\"from\": \"banner\", \"name\": \"notice\", \"to\": \"stray\"},");
    struct Case
    {
        const char* what;
        std::string file; // empty: no file at all
        // Pieces of text that must each turn up in the log; a case may give just part of a
        // message, as the unknown class does with its second piece.
        std::vector<std::string> logged;
    };
    const std::vector<Case> cases = {
        {"missing", "", {"notice: the interface file \"NotificationView\" is missing or cannot be read"}},
        {"not JSON",
         "{\"objects\": [",
         {"NotificationViewOf.nib: not an interface file",
          "notice: the interface file \"NotificationView\" is missing or cannot be read"}},
        {"an unknown class",
         R"({"objects": [{"class": "NoSuchView", "frame": [0, 0, 320, 44]}]})",
         {"unknown class \"NoSuchView\"", "is missing or cannot be read"}},
        {"another class",
         R"({"objects": [{"class": "UIView", "frame": [0, 0, 320, 44]}]})",
         {"notice: the interface file \"NotificationView\" holds a View, not the banner"}},
        {"an outlet short",
         withoutNotice,
         {"notice: the interface file \"NotificationView\" leaves notice unconnected or outside the banner; "
          "the "
          "notice is laid out in code"}},
        {"a label outside the banner",
         outsideNotice,
         {"notice: the interface file \"NotificationView\" leaves notice unconnected or outside the banner"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Clears the previous case's file, which the "missing" case depends on. Removing a file
        // that is not there is no error here.
        std::filesystem::remove(dir.file("NotificationViewOf.nib"));
        if (!c.file.empty())
            withFile(c.file);
        else
        {
            const std::string path = dir.path();
            // The same answers as withFile gives, but over a folder left without the file.
            use(false, [path] { return Bundle::bundleWithPath(path); });
        }
        // A new window for each case, so the search below cannot find a banner from an earlier
        // one. The host's answer reads this member and hands out the new window.
        window = Window::windowWithFrame({0, 0, 320, 480});
        window->makeKeyAndVisible();
        platform::testing::UIDriver driver(*window);
        // Capturing has to start before the notice is shown, because the file is read on the way.
        LogCapture log;
        auto data =
            VZNotificationData::dataWithText("Unable to login to VadoZidor. Restart to try again.", 2, 4);
        VZNotification::sharedInstance().showBackgroundNotice(data, VZNotificationStatusFailure);
        // Lets the banner be put up before the log and the window are examined.
        driver.advance(0.3);
        for (const std::string& line : c.logged)
            EXPECT_TRUE(log.contains(line)) << line;
        // Banners are direct subviews of the window, so one level of search is enough.
        VZNotificationView* banner = nullptr;
        for (const auto& v : window->subviews())
            if (auto* b = dynamic_cast<VZNotificationView*>(v.get()))
                banner = b;
        ASSERT_TRUE(banner) << "the notice shows";
        EXPECT_EQ(banner->notice()->text(), "Unable to login to VadoZidor. Restart to try again.");
        // In the last case the file's label lay outside the banner, so passing here means that the
        // notice uses a label that is really on show.
        EXPECT_TRUE(banner->notice()->isDescendantOfView(banner));
        // Nothing is reported missing any more, even for the files that lacked an outlet, because
        // the layout made in code has filled them all.
        EXPECT_EQ(banner->missingOutlets(), "");
        // A failure status has its indicator visible, so the fallback layout must supply that too
        // and not just the text.
        EXPECT_FALSE(banner->statusIndicator()->isHidden());
        driver.advance(3);
    }
}

// The text attributes an interface file gives a label, and what it cannot read.
TEST(NibLabels, FontsColoursLinesWrappingAndAlignmentComeFromTheFile)
{
    bdtest::TempDir dir;
    std::ofstream(dir.file("labels.nib")) << R"({"objects": [
      {"class": "UILabel", "frame": [0, 0, 200, 40], "properties": {"text": "Two lines", "font": "bold 15",
       "textColor": [1, 0.5, 0, 1], "shadowColor": [0, 1], "shadowOffset": [1, 2], "numberOfLines": 2,
       "lineBreakMode": "wordWrap", "textAlignment": "right", "adjustsFontSizeToFitWidth": true,
       "minimumFontSize": 9}},
      {"class": "UILabel", "frame": [0, 0, 200, 20], "properties": {"font": "11", "textAlignment": "center"}},
      {"class": "UILabel", "frame": [0, 0, 200, 20], "properties": {"font": "huge 12", "textColor": "red",
       "lineBreakMode": "sideways", "textAlignment": "justified", "shadowOffset": [1]}}]})";
    // The file refers to "UILabel" by name, so the platform's classes must be registered before it
    // is loaded.
    VZNibLoader::registerPlatformClasses();
    LogCapture log;
    const auto objects = VZNibLoader::loadNibFile(dir.file("labels.nib"), nullptr);
    // Three objects come back: values that cannot be read do not stop their label from being made.
    ASSERT_EQ(objects.size(), 3u);
    const auto* two = dynamic_cast<Label*>(objects[0].get());
    ASSERT_TRUE(two);
    EXPECT_EQ(two->text(), "Two lines");
    EXPECT_EQ(two->font()->pointSize(), 15);
    // "bold 15" sets both weight and size. The name is compared with the system's own bold font,
    // so the test does not depend on which font that is.
    EXPECT_EQ(two->font()->fontName(), Font::boldSystemFontOfSize(15)->fontName());
    ASSERT_TRUE(two->textColor() && two->shadowColor());
    EXPECT_EQ(two->textColor()->rgba(), (std::array<float, 4>{1, 0.5f, 0, 1}));
    // Two numbers mean a grey level and an alpha, so [0, 1] becomes opaque black; the text colour
    // above uses the form with four.
    EXPECT_EQ(two->shadowColor()->rgba(), (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_EQ(two->shadowOffset(), (Size{1, 2}));
    EXPECT_EQ(two->numberOfLines(), 2);
    EXPECT_EQ(two->lineBreakMode(), LineBreakMode::WordWrap);
    EXPECT_EQ(two->textAlignment(), TextAlignment::Right);
    EXPECT_TRUE(two->adjustsFontSizeToFitWidth());
    EXPECT_EQ(two->minimumFontSize(), 9);
    const auto* plain = dynamic_cast<Label*>(objects[1].get());
    ASSERT_TRUE(plain);
    // A size alone, without a weight, gives the regular system font.
    EXPECT_EQ(plain->font()->fontName(), Font::systemFontOfSize(11)->fontName());
    EXPECT_EQ(plain->font()->pointSize(), 11);
    EXPECT_EQ(plain->textAlignment(), TextAlignment::Center);
    // Values that do not read are logged and leave the label as it was.
    const auto* bad = dynamic_cast<Label*>(objects[2].get());
    ASSERT_TRUE(bad);
    // Compared with a newly made label, so the check follows the default size if that ever
    // changes.
    EXPECT_EQ(bad->font()->pointSize(), Label::labelWithFrame({})->font()->pointSize());
    EXPECT_EQ(bad->lineBreakMode(), LineBreakMode::TailTruncation);
    EXPECT_EQ(bad->textAlignment(), TextAlignment::Left);
    // Each of the five bad values needs its own log line; one bad value must not keep the later
    // ones from being reported.
    for (const char* key : {"font", "textColor", "lineBreakMode", "textAlignment", "shadowOffset"})
        EXPECT_TRUE(log.contains(std::string("interface file: UILabel ") + key + " cannot be")) << key;
}

} // namespace
