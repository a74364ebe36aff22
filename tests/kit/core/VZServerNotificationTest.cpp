// Server-pushed notices read from a reply (their fields, the data map's order, empty values
// counting as absent) and the input responses a notice can carry.

#include "kit/core/VZServerNotification.h"
#include "kit/core/VZNotificationInputResponse.h"
#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VadoZidor.h"

#include <gtest/gtest.h>

#include <mutex>

namespace
{

using platform::Ref;

// Stands in for the kit's screens and records what the kit asks of them. Notices are kept as
// objects in shown, and the other calls as short texts in calls, in the order they arrive, so a
// test can compare a whole sequence at once. The fixture and the kit hold the same instance, which
// is how a test sees what the kit did.
class NoticeScreens : public vz::KitScreens
{
public:
    void showServerNotification(const Ref<platform::Object>& n) override
    {
        // An entry is added whatever the cast gives, so the size of shown is the number of calls.
        shown.push_back(platform::ref_cast<VZServerNotification>(n));
    }
    Ref<platform::Object> loadController(const std::string& name) override
    {
        ++loads;
        calls.push_back("load " + name);
        // Just the name "known" yields a screen, a new object at each call. Other names give null,
        // which lets a test follow the path of a load that fails.
        return name == "known" ? platform::make<platform::Object>() : nullptr;
    }
    void launchDashboard(const std::string& tab,
                         const std::optional<std::vector<Ref<platform::Object>>>& controllers) override
    {
        // An absent list is written as "nil" and an empty one would be "0", so the two stay apart
        // in the record.
        calls.push_back("dashboard " + tab + " " +
                        (controllers ? std::to_string(controllers->size()) : "nil"));
    }
    void showController(platform::Object* nav, const Ref<platform::Object>& controller, bool modal) override
    {
        // A null controller is still recorded, with " nil" at the end, so a push of nothing would
        // show up as an extra entry in the compared list.
        calls.push_back(std::string(modal ? "present" : "push") + (nav ? " on nav" : " on nothing") +
                        (controller ? "" : " nil"));
    }
    std::vector<Ref<VZServerNotification>> shown;
    std::vector<std::string> calls;
    int loads = 0;
};

class ServerNotificationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A new recorder for each test keeps calls and notices of an earlier test out of the
        // comparisons.
        m_screens = std::make_shared<NoticeScreens>();
        vz::KitSubsystems s;
        s.screens = m_screens;
        VadoZidor::setSubsystems(s);
    }
    // Puts default subsystems back, so the kit no longer uses this test's recorder once the test
    // is over.
    void TearDown() override { VadoZidor::setSubsystems({}); }

    // Parses one notice and returns it as the screens received it, since it does not come back in
    // the series. It needs shown to be empty on entry: with one notice left from before, the size
    // would be 2 and the result null.
    Ref<VZServerNotification> readOne(const std::string& body)
    {
        auto doc = VZXmlDocument::xmlDocumentWithString("<resources><server_notification>" + body +
                                                        "</server_notification></resources>");
        EXPECT_TRUE(doc);
        if (!doc)
            return nullptr;
        VZResourceNameMap map;
        auto series = VZResource::resourcesFromXml(*doc, map);
        // The notice is taken out of the reply on the way, so a reply holding nothing else gives
        // an empty series.
        EXPECT_EQ(series->count(), 0u);
        if (m_screens->shown.size() != 1)
            return nullptr;
        return m_screens->shown[0];
    }

    std::shared_ptr<NoticeScreens> m_screens;
};

TEST_F(ServerNotificationTest, EveryFieldIsReadFromItsElement)
{
    // The last element matches no field and must not disturb the reading of the others. Element
    // and getter names differ in places: backImage is read through backgroundImage().
    auto n = readOne(
        "<showDefaultNotification>1</showDefaultNotification><text>Top</text><detail>Second</detail>"
        "<backDefaultImage>back.png</backDefaultImage><backImage>http://h/b.png</backImage>"
        "<iconDefaultImage>icon.png</iconDefaultImage><iconImage>http://h/i.png</iconImage>"
        "<statusDefaultImage>s.png</statusDefaultImage><statusImage>http://h/s.png</statusImage>"
        "<score>12</score><inputTab>friends</inputTab><inputControllerName>Profile</inputControllerName>"
        "<unknown>x</unknown>");
    ASSERT_TRUE(n);
    EXPECT_EQ(n->showDefaultNotification(), "1");
    EXPECT_EQ(n->text(), "Top");
    EXPECT_EQ(n->detail(), "Second");
    EXPECT_EQ(n->backgroundDefaultImage(), "back.png");
    EXPECT_EQ(n->backgroundImage(), "http://h/b.png");
    EXPECT_EQ(n->iconDefaultImage(), "icon.png");
    EXPECT_EQ(n->iconImage(), "http://h/i.png");
    EXPECT_EQ(n->statusDefaultImage(), "s.png");
    EXPECT_EQ(n->statusImage(), "http://h/s.png");
    // The score is kept as text, not turned into a number.
    EXPECT_EQ(n->score(), "12");
    EXPECT_TRUE(n->hasScore());
    EXPECT_EQ(n->inputTab(), "friends");
    EXPECT_EQ(n->inputControllerName(), "Profile");
    EXPECT_EQ(n->getResourceDiscoveredNotification(), "vadozidor_server_notification_received");
}

TEST_F(ServerNotificationTest, DataMapOrderPutsScoreBeforeTheInputFields)
{
    std::vector<std::string> names;
    for (const auto& field : VZServerNotification().getDataMap())
        names.push_back(field.elementName);
    // The whole list is compared, so a field added, removed or moved in the map has to be changed
    // here too.
    EXPECT_EQ(names,
              (std::vector<std::string>{"showDefaultNotification", "text", "detail", "backDefaultImage",
                                        "backImage", "iconDefaultImage", "iconImage", "statusDefaultImage",
                                        "statusImage", "score", "inputTab", "inputControllerName"}));
}

TEST_F(ServerNotificationTest, SparseNotices)
{
    struct Case
    {
        const char* label;
        const char* body;
        const char* text;
        const char* detail;
        bool hasScore;
        bool hasBackImage;
    } cases[] = {
        {"TextOnly", "<text>Only</text>", "Only", "", false, false},
        {"TwoLines", "<text>One</text><detail>Two</detail>", "One", "Two", false, false},
        {"EmptyScore", "<text>t</text><score></score>", "t", "", false, false},
        {"EmptyBackImage", "<text>t</text><backImage></backImage><score>3</score>", "t", "", true, false},
        {"Escaped", "<text>&lt;b&gt; &amp; &#233;</text>", "<b> & \xc3\xa9", "", false, false}};
    for (const auto& c : cases)
    {
        // readOne accepts exactly one notice in shown, so the one from the previous case has to go
        // first.
        m_screens->shown.clear();
        auto n = readOne(c.body);
        ASSERT_TRUE(n) << c.label;
        // The comparison is with decoded text: &#233; is U+00E9, which UTF-8 stores as the two
        // bytes C3 A9.
        EXPECT_EQ(n->text(), c.text) << c.label;
        EXPECT_EQ(n->detail(), c.detail) << c.label;
        // An empty score element must count as no score, just like a missing one, while "3" counts
        // as present.
        EXPECT_EQ(n->hasScore(), c.hasScore) << c.label;
        EXPECT_EQ(!n->backgroundImage().empty(), c.hasBackImage) << c.label;
    }
}

class Target : public platform::Object
{
public:
    void hit() { ++hits; }
    int hits = 0;
};

TEST_F(ServerNotificationTest, InputResponsesRunTheirOneAction)
{
    auto unknown = platform::make<VZInputResponseOpenDashboard>();
    // This form names the screen and leaves the loading to the response; the form used for "home"
    // below takes a finished object, so no load is recorded for it.
    ASSERT_TRUE(unknown->initWithTab("friends", std::string("missing")));
    unknown->respondToInput();
    auto known = platform::make<VZInputResponseOpenDashboard>();
    ASSERT_TRUE(known->initWithTab("games", std::string("known")));
    known->respondToInput();
    known->respondToInput();
    auto given = platform::make<VZInputResponseOpenDashboard>();
    ASSERT_TRUE(given->initWithTab("home", platform::make<platform::Object>()));
    given->respondToInput();
    // "known" is loaded once although its response runs twice: one load entry, then two dashboard
    // entries with one controller each. For "missing" the load gives null, and the dashboard still
    // opens, with no list at all.
    EXPECT_EQ(m_screens->calls,
              (std::vector<std::string>{"load missing", "dashboard friends nil", "load known",
                                        "dashboard games 1", "dashboard games 1", "dashboard home 1"}))
        << "a loaded screen is kept for later calls";

    m_screens->calls.clear();
    // The responses get a raw pointer, and this local reference keeps the object alive while they
    // run.
    auto nav = platform::make<platform::Object>();
    VZInputResponsePushController::responseWithControllerName("missing", nav.get(), false)->respondToInput();
    VZInputResponsePushController::responseWithControllerName("known", nav.get(), false)->respondToInput();
    VZInputResponsePushController::responseWithControllerName("known", nav.get(), true)->respondToInput();
    // Nothing follows "load missing", because a screen that can't be loaded is not pushed. "known"
    // is loaded twice here since each line builds its own response; the last flag chooses between
    // push and present.
    EXPECT_EQ(m_screens->calls, (std::vector<std::string>{"load missing", "load known", "push on nav",
                                                          "load known", "present on nav"}));

    Target target;
    // target is declared before perform, so it is destroyed after it, and the stored pointer stays
    // valid for both calls.
    auto perform = VZInputResponsePerformSelector::responseWithSelector(&Target::hit, &target);
    perform->respondToInput();
    perform->respondToInput();
    EXPECT_EQ(target.hits, 2);
    // A null target must make the call do nothing. There is no expectation to check; getting past
    // this line is the test.
    VZInputResponsePerformSelector::responseWithSelector<Target>(&Target::hit, nullptr)->respondToInput();
}

} // namespace
