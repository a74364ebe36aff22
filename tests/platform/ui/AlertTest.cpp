/*
 * Drives alert views, action sheets and a segmented control in a real window and checks what the
 * user and the delegate would see. The fixture builds a 320 by 480 window and a UIDriver on it,
 * which taps, answers alerts and dumps the view tree. Delegate callbacks are written into one list
 * of strings in Answers, so a single comparison checks both which calls came and their order. The
 * layout tests measure the text with the label's own font and width and compare that with the
 * frames. Alerts shown in a loop are dismissed without animation before the next case.
 */
#include "platform/foundation/Clock.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace
{

// Records each callback as a word and, where it has one, the button index, in order of arrival.
// Tests that show several alerts clear the list between them.
struct Answers : AlertDelegate
{
    std::vector<std::string> calls;
    void clickedButtonAtIndex(AlertBase&, int i) override { calls.push_back("clicked " + std::to_string(i)); }
    void willDismissWithButtonIndex(AlertBase&, int i) override
    {
        calls.push_back("will " + std::to_string(i));
    }
    void didDismissWithButtonIndex(AlertBase&, int i) override
    {
        calls.push_back("did " + std::to_string(i));
    }
    void alertCancelled(AlertBase&) override { calls.push_back("cancel"); }
};

class Alerts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = Window::windowWithFrame({0, 0, 320, 480});
        window->makeKeyAndVisible();
        driver.emplace(*window);
    }
    Ref<Window> window;
    Answers answers;
    // Optional because the driver needs a window, which exists only after SetUp has made it.
    // Declared after the window, it is also destroyed before it.
    std::optional<platform::testing::UIDriver> driver;
};

TEST_F(Alerts, ButtonIndicesFollowThePlatformsOrder)
{
    // An alert puts cancel first and the others after it; a sheet puts the destructive button
    // first and cancel last. An empty title makes no button, and with no cancel button its index
    // is -1. So Delete, Edit, Cancel gives a cancel index of 2.
    struct Case
    {
        bool sheet;
        std::string cancel, destructive;
        std::vector<std::string> others;
        std::vector<std::string> order;
        int cancelIndex;
    };
    const std::vector<Case> cases = {
        {false, "Cancel", "", {"OK", "Retry"}, {"Cancel", "OK", "Retry"}, 0},
        {false, "", "", {"OK"}, {"OK"}, -1},
        {true, "Cancel", "Delete", {"Edit"}, {"Delete", "Edit", "Cancel"}, 2},
        {true, "Cancel", "", {}, {"Cancel"}, 0},
    };
    for (const Case& c : cases)
    {
        Ref<AlertBase> a;
        if (c.sheet)
            a = ActionSheet::sheetWithTitle("T", nullptr, c.cancel, c.destructive, c.others);
        else
            a = AlertView::alertWithTitle("T", "M", nullptr, c.cancel, c.others);
        std::vector<std::string> order;
        for (int i = 0; i < a->numberOfButtons(); ++i)
            order.push_back(a->buttonTitleAtIndex(i));
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(a->cancelButtonIndex(), c.cancelIndex);
    }
    // A button added to a sheet goes before its cancel button.
    auto sheet = ActionSheet::sheetWithTitle("T", nullptr, "Cancel", "", {"A"});
    // "A" is 0 and the new button takes 1, which pushes Cancel from 1 to 2. The cancel index has
    // to be read again after a button is added.
    EXPECT_EQ(sheet->addButtonWithTitle("B"), 1);
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
}

TEST_F(Alerts, ATapClicksThenDismissesAndTheDriverSeesTheAlert)
{
    auto alert = AlertView::alertWithTitle("Network Error", "Try again?", &answers, "Cancel", {"Retry"});
    alert->show();
    // The dump lists the buttons in index order, so "Cancel" comes first although the test taps
    // "Retry".
    const std::string dump = driver->dumpTree();
    EXPECT_NE(
        dump.find(
            R"("alerts":[{"buttons":["Cancel","Retry"],"message":"Try again?","title":"Network Error"}])"),
        std::string::npos)
        << dump;
    // "Retry" is button 1. The three calls and the removal from the window are complete when tap
    // returns, as no time is advanced before the checks.
    ASSERT_TRUE(driver->tap("Retry"));
    EXPECT_EQ(answers.calls, (std::vector<std::string>{"clicked 1", "will 1", "did 1"}));
    EXPECT_EQ(alert->superview(), nullptr);
    // With no alert on screen there is nothing to answer, and the driver reports that as false.
    EXPECT_FALSE(driver->answerAlert("OK"));
    // By index through the driver, and a cancel by the system.
    alert->show();
    answers.calls.clear();
    // A string of digits picks the button by index instead of by title.
    ASSERT_TRUE(driver->answerAlert("0"));
    EXPECT_EQ(answers.calls, (std::vector<std::string>{"clicked 0", "will 0", "did 0"}));
    auto sheet = ActionSheet::sheetWithTitle("Remove?", &answers, "Cancel", "Remove", {});
    sheet->showInView(window.get());
    answers.calls.clear();
    ASSERT_TRUE(driver->cancelAlertBySystem());
    // A cancel by the system sends "cancel" in place of "clicked", then the two dismiss calls with
    // the cancel button's index. The sheet holds Remove at 0 and Cancel at 1, hence "will 1" and
    // "did 1".
    EXPECT_EQ(answers.calls, (std::vector<std::string>{"cancel", "will 1", "did 1"}));
    EXPECT_EQ(AlertBase::topmost(), nullptr);
}

TEST_F(Alerts, TheMessageTakesTheLinesItNeedsWithinTheWindow)
{
    const std::string rules =
        "Be kind to other players. No spam, no links to other sites, no personal details "
        "of anyone. Posts that break these rules are removed, and their writers may lose "
        "the right to post.";
    struct Case
    {
        const char* what;
        std::string message;
        // The third case pairs three copies of the rules with a window of 300 points, so the alert
        // has to stay within a height that its text strains.
        float windowHeight;
    } cases[] = {
        {"short", "Try again?", 480},
        {"the forum rules", rules, 480},
        {"the forum rules in a short window", rules + " " + rules + " " + rules, 300},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        window->setFrame({0, 0, 320, c.windowHeight});
        // "OK" is passed as the cancel title here, so it is button 0, the one used for the
        // dismissal below.
        auto alert = AlertView::alertWithTitle("Forum Rules", c.message, &answers, "OK", {"Cancel"});
        alert->show();
        const Label* message = nullptr;
        // The title is looked for among the same subviews, so the message label is told apart by
        // its text.
        for (const auto& v : alert->subviews())
            if (auto* l = dynamic_cast<Label*>(v.get()); l && l->text() == c.message)
                message = l;
        ASSERT_TRUE(message);
        // Measured at the label's real width with a height so large that it sets no limit, which
        // gives the full height of the wrapped text.
        const Size needed = sizeWithFont(c.message, *message->font(),
                                         Size{message->bounds().size.width, 1e6f}, LineBreakMode::WordWrap);
        const Rect a = alert->frame();
        EXPECT_GE(a.origin.y, 0);
        EXPECT_LE(a.origin.y + a.size.height, c.windowHeight);
        // In the short window only the frame and the buttons are checked, since the whole text
        // need not fit there. The half point allows for rounding in the layout.
        if (c.windowHeight >= 480)
        {
            EXPECT_GE(message->bounds().size.height + 0.5f, needed.height) << "the whole message shows";
        }
        // The buttons stay below the message, inside the alert.
        for (const auto& v : alert->subviews())
            if (dynamic_cast<Button*>(v.get()))
            {
                // Button and message frames both use the alert's coordinates, so they are compared
                // with each other and with its height, not with its position in the window.
                EXPECT_GE(v->frame().origin.y, message->frame().origin.y + message->frame().size.height);
                EXPECT_LE(v->frame().origin.y + v->frame().size.height, a.size.height);
            }
        alert->dismissWithClickedButtonIndex(0, false);
    }
}

TEST_F(Alerts, ASheetsLongTitleWrapsAndShowsWholeAboveItsButtons)
{
    const std::string warning = "Warning! Your account will be lost and you will not be able to recover it "
                                "unless you first secure it in the Settings tab.";
    // The short title and the long warning go through the same checks, so the wrapping layout must
    // also hold for a single line.
    for (const std::string& title : {std::string("Remove Account"), warning})
    {
        SCOPED_TRACE(title);
        auto sheet = ActionSheet::sheetWithTitle(title, &answers, "Go Back", "Continue", {});
        sheet->showInView(window.get());
        const Label* label = nullptr;
        for (const auto& v : sheet->subviews())
            if (auto* l = dynamic_cast<Label*>(v.get()); l && l->text() == title)
                label = l;
        ASSERT_TRUE(label);
        const Size needed = sizeWithFont(title, *label->font(), Size{label->bounds().size.width, 1e6f},
                                         LineBreakMode::WordWrap);
        EXPECT_GE(label->bounds().size.height + 0.5f, needed.height) << "the whole title shows";
        EXPECT_EQ(label->numberOfLines(), 0);
        const Rect a = sheet->frame();
        EXPECT_GE(a.origin.y, 0);
        EXPECT_LE(a.origin.y + a.size.height, window->bounds().size.height);
        for (const auto& v : sheet->subviews())
            if (dynamic_cast<Button*>(v.get()))
            {
                EXPECT_GE(v->frame().origin.y, label->frame().origin.y + label->frame().size.height);
                EXPECT_LE(v->frame().origin.y + v->frame().size.height, a.size.height);
            }
        // Index 0 is "Continue", as a sheet puts its destructive button first. The sheet must go
        // before the next title is shown.
        sheet->dismissWithClickedButtonIndex(0, false);
    }
}

TEST_F(Alerts, ASegmentTapSelectsAndSendsValueChanged)
{
    auto seg =
        SegmentedControl::controlWithItems({std::string("Day"), std::string("Week"), std::string("All")});
    // Three equal segments over 300 points start at x = 10, so they cover 10 to 110, 110 to 210
    // and 210 to 310. The taps at 250, 150 and 50 hit segments 2, 1 and 0.
    seg->setFrame({10, 10, 300, 30});
    window->addSubview(seg.get());
    std::vector<int> changes;
    // The handler reads the index during the event, so the list shows the selection as a target
    // sees it at that moment.
    seg->addTarget(
        this, [&](Control&, Event*) { changes.push_back(seg->selectedSegmentIndex()); },
        ControlEventValueChanged);
    EXPECT_EQ(seg->selectedSegmentIndex(), SegmentedControl::kNoSegment);
    ASSERT_TRUE(driver->tapAt({250, 25}));
    ASSERT_TRUE(driver->tapAt({150, 25}));
    EXPECT_EQ(changes, (std::vector<int>{2, 1}));
    // An index past the last segment clears the selection. Setting it from code sends no event, as
    // the final list has no entry for it.
    seg->setSelectedSegmentIndex(7);
    EXPECT_EQ(seg->selectedSegmentIndex(), SegmentedControl::kNoSegment);
    seg->setMomentary(true);
    ASSERT_TRUE(driver->tapAt({50, 25}));
    // A momentary control drops the selection after the tap, yet the handler still saw 0. Code
    // that needs the index must read it inside the event.
    EXPECT_EQ(seg->selectedSegmentIndex(), SegmentedControl::kNoSegment);
    EXPECT_EQ(changes, (std::vector<int>{2, 1, 0}));
}

} // namespace
