/*
 * Checks the driver that finds, taps and types into views, the JSON dump it makes of the view
 * tree, and the scripts that run such commands line by line. The fixture builds a window with two
 * buttons and a view that takes text, and counts the taps that arrive, so a test can tell a tap
 * that landed from one that was merely accepted. A script is first parsed, which refuses malformed
 * lines, and then stepped against the driver until it finishes or a step returns false with an
 * error. The pictures asked for and the image reader are static state, which the tests that set
 * them also clear.
 */
#include "platform/ui/testing/UIDriver.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIScript.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace platform;
using platform::testing::UIDriver;
using platform::testing::UIScript;

namespace
{

// A view that takes typed text.
struct Field : View
{
    std::string text;
    int returns = 0;
    // Without this the view could not become first responder, and typed text would have nowhere to
    // go.
    bool canBecomeFirstResponder() const override { return true; }
    void insertText(const std::string& t) override { text += t; }
    void returnKey() override { ++returns; }
    std::string displayedText() const override { return text; }
};

// A panel at (10, 20) holds the two buttons side by side and the typing view below them. Frames in
// the dump are in window coordinates, so the panel's origin has to be added to a child's frame
// when reading the expected values.
class Driver : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = Window::windowWithFrame({0, 0, 320, 480});
        auto root = ViewController::controller();
        window->setRootViewController(root);
        panel = View::viewWithFrame({10, 20, 200, 100});
        root->view()->addSubview(panel.get());
        ok = Button::buttonWithType(ButtonType::Custom);
        ok->setFrame({0, 0, 90, 40});
        ok->setTitleForAllStates("OK");
        // The number that the query "#3" looks for.
        ok->setTag(3);
        panel->addSubview(ok.get());
        other = Button::buttonWithType(ButtonType::Custom);
        other->setFrame({100, 0, 90, 40});
        // This button has no title, so the label is the one text by which it can be found.
        other->setAccessibilityLabel("Find Me");
        panel->addSubview(other.get());
        field = make<Field>();
        ASSERT_TRUE(field->initWithFrame({0, 50, 190, 30}));
        panel->addSubview(field.get());
        ok->addTarget(
            this, [this](Control&, Event*) { ++okTaps; }, ControlEventTouchUpInside);
        other->addTarget(
            this, [this](Control&, Event*) { ++otherTaps; }, ControlEventTouchUpInside);
        // Last, once the window and its views are in place.
        driver.emplace(*window);
    }
    ScopedVirtualClock clock;
    Ref<Window> window;
    Ref<View> panel;
    Ref<Button> ok, other;
    Ref<Field> field;
    int okTaps = 0, otherTaps = 0;
    std::optional<UIDriver> driver;
};

TEST_F(Driver, QueriesFindByLabelTextTagAndClassPath)
{
    struct Case
    {
        const char* query;
        View* expected;
    };
    // A "#" looks for a tag, an index counts from 0 among the views of a class, and a slash leads
    // from a class to one below it. An index past the last match and a tag that is not a number
    // both find nothing; neither is an error.
    for (const Case& c : {Case{"Find Me", other.get()}, Case{"OK", ok.get()}, Case{"#3", ok.get()},
                          Case{"Button[1]", other.get()}, Case{"View/Button[0]", ok.get()},
                          Case{"Button[2]", nullptr}, Case{"#x", nullptr}, Case{"Nothing", nullptr}})
        EXPECT_EQ(driver->find(c.query), c.expected) << c.query;
    // Hidden views are not found.
    ok->setHidden(true);
    EXPECT_EQ(driver->find("OK"), nullptr);
    EXPECT_FALSE(driver->tap("OK"));
}

TEST_F(Driver, ALabelsTextIsTappedThroughToTheViewHoldingItUnlessAnotherCoversIt)
{
    // The label lies inside the second button, so a tap aimed at its text should count as a tap on
    // that button.
    auto caption = Label::labelWithFrame({5, 5, 60, 20});
    caption->setText("Press here");
    other->addSubview(caption.get());
    const platform::testing::DriverResult through = driver->tap("Press here");
    EXPECT_TRUE(through) << through.message;
    EXPECT_EQ(otherTaps, 1);
    EXPECT_EQ(okTaps, 0);
    // A view laid over the label takes the touch: the tap fails and names it.
    auto cover = View::viewWithFrame({100, 0, 90, 40});
    cover->setAccessibilityLabel("Cover");
    panel->addSubview(cover.get());
    const platform::testing::DriverResult covered = driver->tap("Press here");
    EXPECT_FALSE(covered);
    EXPECT_NE(covered.message.find("Cover"), std::string::npos) << covered.message;
    EXPECT_EQ(otherTaps, 1);
}

TEST_F(Driver, TheDumpIsSortedRoundedJson)
{
    // Chosen to need rounding: the dump gives two decimals at most, so 10.004 becomes 10 and
    // 20.333 becomes 20.33.
    panel->setFrame({10.004f, 20.333f, 200, 100});
    std::string dump = driver->dumpTree();
    // Searching backwards from position 0 can match at the very start only, which makes this a
    // test of the prefix.
    EXPECT_EQ(dump.rfind("{\"alerts\":[],\"keyboard\":false,\"named\":[],\"navigation\":[],\"pictures\":[],"
                         "\"statusBar\":",
                         0),
              0u)
        << dump;
    // The keys come in alphabetical order, so one long literal can be matched. The button starts
    // at the panel's origin, hence 20.33. Its text is 18 high in 40, so it begins 11 lower, at
    // 31.33.
    EXPECT_NE(
        dump.find("\"bold\":true,\"class\":\"Button\",\"cut\":false,\"enabled\":true,\"fontSize\":15,"
                  "\"frame\":[10,20.33,90,40],\"hidden\":false,\"highlighted\":false,\"selected\":false,"
                  "\"subviews\":[],\"tag\":3,\"text\":\"OK\",\"textColor\":[255,255,255,1],"
                  "\"textFrame\":[42,31.33,25,18],\"textWidth\":25}"),
        std::string::npos)
        << dump;
    EXPECT_NE(dump.find("\"accessibilityLabel\":\"Find Me\""), std::string::npos);
}

// What the page audit reads: a label's look (its font, colour and where its text is drawn), a
// spinner's turning, a clipping view, and the pictures asked for by name.
TEST_F(Driver, TheDumpTellsATextsLookASpinnerAClipAndThePicturesAskedFor)
{
    auto label = Label::labelWithFrame({0, 0, 100, 20});
    label->setText("Hi");
    label->setFont(Font::boldSystemFontOfSize(14));
    label->setTextColor(Color::colorWithRed(1, 0, 0, 0.5f));
    label->setTextAlignment(TextAlignment::Right);
    panel->addSubview(label.get());
    panel->setClipsToBounds(true);
    // Noted twice to show that a name is listed once.
    UIDriver::notePictureAsked("Missing.png", false);
    UIDriver::notePictureAsked("Missing.png", false);
    const std::string dump = driver->dumpTree();
    // The list is static and outlives this driver. TheDumpIsSortedRoundedJson expects it to be
    // empty, so names left here could break other tests.
    UIDriver::forgetAskedPictures();
    const float width = sizeWithFont("Hi", *label->font()).width;
    char frame[128];
    // Right aligned text begins at the panel's 10 plus the label's 100 less the text's width,
    // rounded to two decimals. If the text were 16 wide, that would be 94, and %g prints it
    // without trailing zeros, as the dump does.
    std::snprintf(frame, sizeof frame, "\"textFrame\":[%g,",
                  double(std::round((10 + 100 - width) * 100) / 100));
    EXPECT_NE(dump.find("\"bold\":true,\"class\":\"Label\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"fontSize\":14"), std::string::npos) << dump;
    // Colours run from 0 to 255 but alpha stays between 0 and 1, so red 1 becomes 255 and alpha
    // 0.5 stays as it is.
    EXPECT_NE(dump.find("\"textColor\":[255,0,0,0.5]"), std::string::npos) << dump;
    EXPECT_NE(dump.find(frame), std::string::npos) << "right aligned: " << frame << "\n" << dump;
    EXPECT_NE(dump.find("\"class\":\"View\",\"clips\":true"), std::string::npos) << dump;
    // The bracket that closes right after the entry shows that the name noted twice was listed
    // once.
    EXPECT_EQ(dump.find("\"pictures\":[{\"found\":false,\"name\":\"Missing.png\"}]"),
              dump.find("\"pictures\":"))
        << "once each\n"
        << dump;
    EXPECT_EQ(driver->dumpTree().find("Missing.png"), std::string::npos) << "forgotten";
}

// A row that shows no selection is told as not for tapping; other rows say nothing.
TEST_F(Driver, TheDumpTellsARowThatShowsNoSelection)
{
    struct Case
    {
        TableViewCellSelectionStyle style;
        bool told;
    };
    for (const Case& c :
         {Case{TableViewCellSelectionStyle::None, true}, Case{TableViewCellSelectionStyle::Blue, false},
          Case{TableViewCellSelectionStyle::Gray, false}})
    {
        auto cell = TableViewCell::cellWithFrame({0, 0, 200, 44}, "row");
        cell->setSelectionStyle(c.style);
        panel->addSubview(cell.get());
        const std::string dump = driver->dumpTree();
        // Taken out before the checks, so the next dump has no other row in it than its own.
        cell->removeFromSuperview();
        // The row is the one view of the panel that could tell it.
        ASSERT_NE(dump.find("\"class\":\"TableViewCell\""), std::string::npos) << dump;
        // Compares whether the key is there with whether it should be, so the check covers both
        // the row that tells it and those that stay silent.
        EXPECT_EQ(dump.find("\"selectable\":false") != std::string::npos, c.told) << int(c.style) << "\n"
                                                                                  << dump;
    }
}

// A script line after "try" may fail: the failure is logged and the script goes on.
TEST_F(Driver, ATriedLineThatFailsIsLoggedAndTheScriptGoesOn)
{
    std::string error;
    auto script = UIScript::parse("try tap \"Nothing Here\"\ntap \"OK\"\nsettle 1\n", error);
    ASSERT_TRUE(script) << error;
    // A script may need several steps, so it is called until it reports its end. The bound turns a
    // script that never ends into a failed test and not a hanging one.
    for (int i = 0; i < 400 && !script->finished(); ++i)
        ASSERT_TRUE(script->step(*driver, error)) << error;
    EXPECT_TRUE(script->finished());
    // Parsing refuses a "try" with nothing after it, before anything runs.
    EXPECT_FALSE(UIScript::parse("try\n", error));
    EXPECT_EQ(error, "line 1: try takes a command");
    EXPECT_FALSE(UIScript::parse("step 0\n", error));
}

// Each label with text tells how many lines its text takes and whether some of it does not show.
TEST_F(Driver, TheDumpTellsALabelsLinesAndWhetherItsTextIsCut)
{
    const std::string welcome = "Hi Emulated Player! You have 12 unread conversations.";
    struct Case
    {
        std::string text;
        Rect frame;
        int lines;         // the label's limit
        float minimumSize; // 0: no shrinking
        int taken;         // -1: no "lines" in the dump
        bool cut;
    };
    // The count is of lines the text needs, not of those that show: the greeting at 100 wide takes
    // 6 although the limit is 2, and so is cut. With limit 0 it takes 2 lines, but a height of 20
    // has no room for both, so it is cut as well. Where shrinking is allowed, the text gets
    // smaller and is not cut.
    const std::vector<Case> cases = {
        {"OK", {0, 0, 200, 20}, 1, 0, 1, false},
        {"A text far too wide for its one line", {0, 0, 100, 20}, 1, 0, 1, true},
        {"Shrinks to fit", {0, 0, 100, 20}, 1, 4, 1, false},
        {welcome, {0, 0, 236, 40}, 2, 0, 2, false},
        {welcome, {0, 0, 100, 40}, 2, 0, 6, true},
        {welcome, {0, 0, 236, 20}, 0, 0, 2, true},
        {"", {0, 0, 100, 20}, 1, 0, -1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text + " in " + std::to_string(int(c.frame.size.width)) + " x " +
                     std::to_string(int(c.frame.size.height)));
        auto label = Label::labelWithFrame(c.frame);
        label->setFont(Font::boldSystemFontOfSize(14));
        label->setText(c.text);
        label->setNumberOfLines(c.lines);
        label->setLineBreakMode(c.lines == 1 ? LineBreakMode::TailTruncation : LineBreakMode::WordWrap);
        label->setAdjustsFontSizeToFitWidth(c.minimumSize > 0);
        label->setMinimumFontSize(c.minimumSize);
        // Marks this label so that its entry can be found in the dump.
        label->setTag(77);
        panel->addSubview(label.get());
        const std::string dump = driver->dumpTree();
        const std::size_t at = dump.find("\"tag\":77");
        ASSERT_NE(at, std::string::npos) << dump;
        // An entry opens with "alpha", the first key in order, so the nearest one before the tag
        // starts this label's entry. The piece ends at the tag and therefore holds the keys sorted
        // before it, among them "class", "cut" and "lines". This works because the label has no
        // subviews whose entries would come in between.
        const std::size_t start = dump.rfind("{\"alpha\"", at);
        const std::string entry = dump.substr(start, at - start);
        if (c.taken < 0)
        {
            EXPECT_EQ(entry.find("\"lines\""), std::string::npos) << entry;
            EXPECT_EQ(entry.find("\"cut\""), std::string::npos) << entry;
        }
        else
        {
            EXPECT_NE(entry.find("\"class\":\"Label\",\"cut\":" + std::string(c.cut ? "true" : "false")),
                      std::string::npos)
                << entry;
            const std::size_t lines = entry.find("\"lines\":");
            ASSERT_NE(lines, std::string::npos) << entry;
            // The 8 skips the characters of "lines" with its quotes and colon; atoi then stops at
            // the first character that is not a digit.
            EXPECT_EQ(std::atoi(entry.c_str() + lines + 8), c.taken) << entry;
        }
        // Keeps tag 77 unique for the next case.
        label->removeFromSuperview();
    }
}

// Views that draw a picture themselves are named in the dump by the program's reader.
TEST_F(Driver, AProgramsReaderNamesThePicturesOfItsOwnViews)
{
    // The reader is asked about views of any class and answers for this one type. A view it has no
    // name for gets no "image" key.
    UIDriver::setImageReader(
        [](const View& v)
        { return dynamic_cast<const Field*>(&v) ? std::string("drawn 30 x 30") : std::string(); });
    const std::string dump = driver->dumpTree();
    // The reader is static too, so it is taken off again; the last check of this test relies on
    // that.
    UIDriver::setImageReader({});
    EXPECT_NE(dump.find("\"hidden\":false,\"image\":\"drawn 30 x 30\",\"subviews\":[],\"tag\":0"),
              std::string::npos)
        << dump;
    EXPECT_EQ(dump.find("\"image\""), dump.rfind("\"image\"")) << "only the field has a picture";
    EXPECT_EQ(driver->dumpTree().find("\"image\""), std::string::npos);
}

// A view that draws its own buttons (as a game's GL view does) and records where touches end.
struct Canvas : View
{
    std::vector<Point> ends;
    void touchesEnded(const TouchSet& touches, Event*) override
    {
        // Points are kept in the canvas's own coordinates, not the window's.
        for (Touch* t : touches)
            ends.push_back(t->locationInView(this));
    }
};

TEST_F(Driver, NamedFramesAreTappedByNameAndListedInTheDump)
{
    auto canvas = make<Canvas>();
    ASSERT_TRUE(canvas->initWithFrame({0, 200, 320, 280}));
    window->rootViewController()->view()->addSubview(canvas.get());
    using platform::testing::NamedFrame;
    // Tells the driver of things that are drawn but are not views: a name, a class, whether it is
    // enabled, a frame in window coordinates and the view that takes the touch.
    driver->setNamedFrameProvider(
        [&]
        {
            return std::vector<NamedFrame>{
                {"Dive", "GXMenuItemImage", true, {100, 300, 120, 40}, canvas.get()},
                {"OK", "GXMenuItemLabel", false, {10, 400, 40, 20}, canvas.get()}};
        });
    // The tap goes to the middle of the named frame, so x is 100 + 120 / 2 = 160 and y is 300 + 40
    // / 2 = 320 in the window.
    const platform::testing::DriverResult dive = driver->tap("Dive");
    ASSERT_TRUE(dive) << dive.message;
    ASSERT_EQ(canvas->ends.size(), 1u);
    EXPECT_FLOAT_EQ(canvas->ends[0].x, 160);
    EXPECT_FLOAT_EQ(canvas->ends[0].y, 120); // 320 in the window, 200 below the canvas's top
    // A view of that name comes first: "OK" is still the button.
    ASSERT_TRUE(driver->tap("OK"));
    EXPECT_EQ(okTaps, 1);
    // Still one touch, so the tap on "OK" did not reach the canvas as well.
    EXPECT_EQ(canvas->ends.size(), 1u);
    std::string dump = driver->dumpTree();
    EXPECT_NE(
        dump.find("\"named\":[{\"class\":\"GXMenuItemImage\",\"enabled\":true,\"frame\":[100,300,120,40],"
                  "\"name\":\"Dive\"},{\"class\":\"GXMenuItemLabel\",\"enabled\":false,"),
        std::string::npos)
        << dump;
    EXPECT_FALSE(driver->tap("Surface"));
    // A script waits for a named frame as for a view.
    std::string error;
    auto script = UIScript::parse("waitfor \"Dive\" 1\nwaitfor \"Surface\" 0.2\n", error);
    ASSERT_TRUE(script) << error;
    bool running = true;
    // Stops as soon as a step returns false, which is how the second wait reports that its time is
    // up; 40 passes are the bound.
    for (int i = 0; i < 40 && running && !script->finished(); ++i)
        running = script->step(*driver, error);
    EXPECT_FALSE(running);
    EXPECT_EQ(error, "line 2: \"Surface\" did not show within 0.2 s");
    // A view over the canvas takes the touch: the tap fails and names it.
    auto cover = View::viewWithFrame({0, 280, 320, 100});
    cover->setAccessibilityLabel("Sheet");
    window->rootViewController()->view()->addSubview(cover.get());
    const platform::testing::DriverResult covered = driver->tap("Dive");
    EXPECT_FALSE(covered);
    EXPECT_NE(covered.message.find("Sheet"), std::string::npos) << covered.message;
    EXPECT_EQ(canvas->ends.size(), 1u);
}

TEST_F(Driver, ATapOutsideTheWindowFailsNamingThePoint)
{
    struct Case
    {
        Point at;
        const char* named;
    };
    // The right and bottom edges do not belong to the window: x = 320 is already outside a width
    // of 320, while 319.5 below is still inside.
    for (const Case& c : {Case{{320, 10}, "tap 320,10"}, Case{{-1, 10}, "tap -1,10"},
                          Case{{10, 480.5f}, "tap 10,480.5"}, Case{{5000, -3}, "tap 5000,-3"}})
    {
        const platform::testing::DriverResult r = driver->tapAt(c.at);
        EXPECT_FALSE(r) << c.named;
        EXPECT_EQ(r.message.rfind(c.named, 0), 0u) << r.message;
        EXPECT_NE(r.message.find("outside the window"), std::string::npos) << r.message;
    }
    // The edges inside still tap; a script line fails naming its line and the point.
    EXPECT_TRUE(driver->tapAt({0, 0}));
    EXPECT_TRUE(driver->tapAt({319.5f, 479.5f}));
    std::string error;
    auto script = UIScript::parse("tap 10,20\ntap 400,20\n", error);
    ASSERT_TRUE(script) << error;
    // One step runs both lines here: the first tap succeeds and the second fails within the same
    // call.
    EXPECT_FALSE(script->step(*driver, error));
    EXPECT_EQ(error, "line 2: tap 400,20: the point is outside the window (320x480 points)");
}

TEST_F(Driver, TypingGoesToTheFirstResponder)
{
    // With no first responder there is nobody to type to, and the driver says so instead of
    // dropping the text.
    EXPECT_FALSE(driver->type("hello"));
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(driver->type("hello"));
    ASSERT_TRUE(driver->pressReturn());
    EXPECT_EQ(field->text, "hello");
    EXPECT_EQ(field->returns, 1);
    EXPECT_NE(driver->dumpTree().find("\"firstResponder\":true"), std::string::npos);
    field->removeFromSuperview();
    // Taking the view out also gives up its focus, so the window does not keep pointing at a view
    // it no longer holds.
    EXPECT_EQ(window->firstResponder(), nullptr);
}

// A field that already shows a text (a name the service chose, say) is emptied before typing: the
// script taps it, clears it key by key and types the new text.
TEST_F(Driver, ClearEmptiesTheTextFieldKeyByKeyBeforeTyping)
{
    // An empty replacement means a deletion. Each one is counted whether it is allowed or not, and
    // insertions always pass.
    struct Watcher : TextFieldDelegate
    {
        bool shouldChangeCharactersInRange(TextField&, Range, const std::string& replacement) override
        {
            deletions += replacement.empty();
            return allowDeleting || !replacement.empty();
        }
        int deletions = 0;
        bool allowDeleting = true;
    } watcher;
    auto name = TextField::textFieldWithFrame({10, 150, 190, 30});
    name->setTag(7);
    // Ends in "ö", written as its two UTF-8 bytes. The name has 10 bytes but 9 characters, so the
    // count of deletions below tells characters from bytes.
    name->setText("Player 5\xC3\xB6");
    name->setDelegate(&watcher);
    window->rootViewController()->view()->addSubview(name.get());

    std::string error;
    auto script = UIScript::parse("clear\n", error);
    ASSERT_TRUE(script) << error;
    EXPECT_FALSE(script->step(*driver, error)) << "nothing is first responder";
    EXPECT_NE(error.find("clear: no text field is first responder"), std::string::npos) << error;

    script = UIScript::parse("tap #7\nclear\ntype \"Ann\"\n", error);
    ASSERT_TRUE(script) << error;
    // All three lines run within this one step.
    ASSERT_TRUE(script->step(*driver, error)) << error;
    EXPECT_TRUE(name->isFirstResponder());
    EXPECT_EQ(name->text(), "Ann");
    EXPECT_EQ(watcher.deletions, 9) << "one backspace a character, the delegate asked each time";

    // A field that refuses deletions: the command stops (bounded) and says what stayed.
    watcher.allowDeleting = false;
    EXPECT_FALSE(driver->clearText());
    EXPECT_EQ(name->text(), "Ann");
    // Detached before the field is taken out, so nothing that follows can reach the local watcher.
    name->setDelegate(nullptr);
    name->removeFromSuperview();
}

// What a script types into a password field reaches the field but not the log; other text is
// logged as it was typed.
TEST_F(Driver, TextTypedIntoASecureFieldStaysOutOfTheScriptsLog)
{
    auto password = TextField::textFieldWithFrame({10, 150, 190, 30});
    password->setTag(8);
    password->setSecureTextEntry(true);
    window->rootViewController()->view()->addSubview(password.get());
    // In place before the script runs, since it has to hear what the steps write.
    LogCapture log;
    std::string error;
    auto script = UIScript::parse("tap #8\ntype \"s3cret\"\n", error);
    ASSERT_TRUE(script) << error;
    ASSERT_TRUE(script->step(*driver, error)) << error;
    EXPECT_EQ(password->text(), "s3cret");
    // Moves the focus to a view that is not secure, to show that text is left out for the password
    // field and not in general.
    ASSERT_TRUE(field->becomeFirstResponder());
    script = UIScript::parse("type \"plain\"\n", error);
    ASSERT_TRUE(script) << error;
    ASSERT_TRUE(script->step(*driver, error)) << error;
    EXPECT_EQ(field->text, "plain");
    EXPECT_FALSE(log.contains("s3cret"));
    EXPECT_TRUE(log.contains("ui script: line 2: type (text into a secure field)"));
    EXPECT_TRUE(log.contains("ui script: line 1: type plain"));
    password->removeFromSuperview();
}

TEST_F(Driver, RotatingTurnsTheRootViewAndTapsStillLand)
{
    ASSERT_TRUE(driver->rotate(InterfaceOrientation::LandscapeRight));
    EXPECT_EQ(Application::sharedApplication().statusBarOrientation(), 3);
    View* root = window->rootViewController()->view();
    // Width and height change places: 320 x 480 becomes 480 x 320.
    EXPECT_EQ(root->bounds().size, (Size{480, 320}));
    ASSERT_TRUE(driver->tap("Find Me"));
    EXPECT_EQ(otherTaps, 1);
    ASSERT_TRUE(driver->rotate(InterfaceOrientation::Portrait));
    // The application object is shared, so the upright orientation is put back for the tests that
    // follow.
    Application::sharedApplication().setStatusBarOrientation(1);
}

TEST_F(Driver, AScriptRunsTapsTypingWaitsAndWritesItsFiles)
{
    ASSERT_TRUE(field->becomeFirstResponder());
    bdtest::TempDir dir;
    std::string error;
    // Shows the syntax as a whole: "#" opens a comment at the start of a line but means a tag
    // after "tap", a backslash keeps a quote inside a quoted text, and empty lines are skipped.
    auto script = UIScript::parse("# a comment\n"
                                  "tap \"Find Me\"\n"
                                  "tap #3\n"
                                  "type \"hi \\\"you\\\"\"\n"
                                  "\n"
                                  "wait 0.5\n"
                                  "dump out.json\n"
                                  "snapshot out.png\n",
                                  error);
    ASSERT_TRUE(script) << error;
    // The script's file names are relative, so this sends them to the temporary folder.
    script->setBaseFolder(dir.path());
    double before = platform::clock().now();
    ASSERT_TRUE(script->step(*driver, error)) << error;
    EXPECT_TRUE(script->finished());
    EXPECT_EQ(otherTaps, 1);
    EXPECT_EQ(okTaps, 1);
    EXPECT_EQ(field->text, "hi \"you\"");
    // Exactly half a second: the "wait" line alone moved the clock, and the taps, the typing and
    // the files took no virtual time.
    EXPECT_DOUBLE_EQ(platform::clock().now() - before, 0.5);
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/out.json"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/out.png"));
}

TEST_F(Driver, AFailingLineStopsTheScriptAndSaysWhy)
{
    std::string error;
    auto script = UIScript::parse("tap \"OK\"\ntap \"Missing\"\ntap \"OK\"\n", error);
    ASSERT_TRUE(script);
    EXPECT_FALSE(script->step(*driver, error));
    EXPECT_EQ(error, "line 2: tap \"Missing\": no visible view matches");
    // One and not two, so the line after the failing one did not run.
    EXPECT_EQ(okTaps, 1);
    // A script that failed counts as finished as well, so a caller has to look at what step
    // returned to tell the two apart.
    EXPECT_TRUE(script->finished());
}

TEST_F(Driver, WaitforRunsOnUntilTheViewShowsAndFailsAfterItsSeconds)
{
    ok->setHidden(true);
    // The button shows up one second later on the virtual clock, so the first "waitfor" has
    // something to wait for.
    platform::performAfterDelay(
        this, [this] { ok->setHidden(false); }, 1.0);
    std::string error;
    auto script = UIScript::parse("waitfor \"OK\" 5\ntap \"OK\"\nwaitfor \"Nowhere\" 2\n", error);
    ASSERT_TRUE(script) << error;
    const double before = platform::clock().now();
    int passes = 0;
    // While a line is waiting, step returns true and has to be called again. The loop ends when
    // the second wait fails; the bound on passes guards against a wait that never gives up.
    while (!script->finished() && passes < 1000 && script->step(*driver, error))
        ++passes;
    EXPECT_EQ(okTaps, 1) << "the tap came once the button showed";
    EXPECT_EQ(error, "line 3: \"Nowhere\" did not show within 2 s");
    // One second until the button shows and two until the other name is given up make 3. The half
    // second above that leaves room for the length of the passes.
    EXPECT_GE(platform::clock().now() - before, 3.0);
    EXPECT_LT(platform::clock().now() - before, 3.5);
    // The seconds are required and may not be negative; both are checked when parsing.
    EXPECT_FALSE(UIScript::parse("waitfor \"OK\"", error));
    EXPECT_FALSE(UIScript::parse("waitfor \"OK\" -1", error));
}

TEST_F(Driver, AProgramAddsItsOwnCommands)
{
    std::vector<std::string> seen;
    platform::testing::UIScriptExtraCommands extras;
    // The number of arguments, then the function to run. An empty result counts as success, so the
    // script goes on to its next line.
    extras["notice"] = {1, [&](const std::vector<std::string>& args)
                        {
                            seen.push_back(args[0]);
                            return platform::testing::DriverResult{};
                        }};
    std::string error;
    // The command exists only for a parse that is given the extras; without them the same line is
    // refused.
    EXPECT_FALSE(UIScript::parse("notice \"a\"", error));
    auto script = UIScript::parse("notice \"a\"\nnotice b\n", error, extras);
    ASSERT_TRUE(script) << error;
    ASSERT_TRUE(script->step(*driver, error)) << error;
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
    // The count of arguments is checked while parsing, so the function can read args[0] without
    // looking.
    EXPECT_FALSE(UIScript::parse("notice", error, extras));
    EXPECT_EQ(error, "line 1: notice takes 1 argument");
}

TEST(UIScriptParse, BadLinesAreRefusedWithTheirLineNumber)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    for (const Case& c :
         {Case{"jump 3", "line 1: unknown command \"jump\""}, Case{"tap", "line 1: tap takes 1 argument"},
          Case{"\ntype \"open", "line 2: a quote is not closed"},
          Case{"wait soon", "line 1: wait takes seconds from 0 to 3600"},
          Case{"wait -1", "line 1: wait takes seconds from 0 to 3600"},
          Case{"drag 1,2 x", "line 1: drag takes two points x,y"},
          Case{"rotate sideways", "line 1: unknown orientation \"sideways\""}})
    {
        std::string error;
        EXPECT_FALSE(UIScript::parse(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

} // namespace
