/*
 * Drives text fields, a text view and the on-screen keyboard as a user would, and checks what they
 * report and draw. A fixture puts two fields in a 320 x 480 window, sends taps and keys through a
 * driver, and gathers delegate calls in one log and keyboard notifications in another. Time is
 * virtual: a slide or a caret blink moves on when the driver advances the clock, so a test picks
 * the moment at which it looks. The keyboard and the notification centre are shared, so a test has
 * to take its fields and observers away before the next one starts.
 */
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace
{

// One change as a delegate is asked about it: the range to replace and the new text. Location and
// length count UTF-16 units, while the text is UTF-8. The defaulted comparison lets a test compare
// whole vectors of edits at once.
struct Edit
{
    std::size_t location, length;
    std::string text;
    friend bool operator==(const Edit&, const Edit&) = default;
};

struct FieldLog : TextFieldDelegate
{
    std::vector<Edit> edits;
    std::vector<std::string> calls;
    std::size_t limit = 100; // UTF-16 units
    // Logs the edit before deciding, so a refused edit shows up in the log too. The answer rests
    // on the length the text would have afterwards: with "héllo" (5 units) and a limit of 6,
    // adding "a" gives 5 - 0 + 1 = 6 and passes, and a further "b" gives 7 and is refused.
    bool shouldChangeCharactersInRange(TextField& f, Range r, const std::string& s) override
    {
        edits.push_back({r.location, r.length, s});
        return toUTF16(f.text()).size() - r.length + toUTF16(s).size() <= limit;
    }
    void textFieldDidBeginEditing(TextField&) override { calls.push_back("begin"); }
    void textFieldDidEndEditing(TextField&) override { calls.push_back("end"); }
    bool textFieldShouldReturn(TextField&) override
    {
        calls.push_back("return");
        return true;
    }
};

class TextInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = Window::windowWithFrame({0, 0, 320, 480});
        first = TextField::textFieldWithFrame({20, 40, 280, 31});
        second = TextField::textFieldWithFrame({20, 80, 280, 31});
        first->setPlaceholder("Name");
        second->setPlaceholder("Password");
        // The second field gets no delegate, so the log holds the first field's events alone.
        first->setDelegate(&log);
        window->addSubview(first.get());
        window->addSubview(second.get());
        driver.emplace(*window);
        for (const char* name : {KeyboardWillShowNotification, KeyboardDidShowNotification,
                                 KeyboardWillHideNotification, KeyboardDidHideNotification})
            tokens.push_back(NotificationCenter::defaultCenter().addObserver(
                name, nullptr,
                [this](const Notification& n)
                {
                    // Both lists grow by one per notification, so the last frame belongs to the
                    // latest name heard.
                    notes.push_back(n.name);
                    frames.push_back(Keyboard::rectFromUserInfo(n.userInfo, KeyboardFrameEndUserInfoKey));
                }));
    }
    // The order matters. Taking the fields away drops the first responder, the second of virtual
    // time lets a running slide end, and only then do the observers go. They capture this fixture,
    // so a token left behind would call into a destroyed object during a later test.
    void TearDown() override
    {
        first->removeFromSuperview();
        second->removeFromSuperview();
        driver->advance(1);
        for (auto t : tokens)
            NotificationCenter::defaultCenter().removeObserver(t);
    }
    // Declared first, so it is made before the window and the fields and destroyed after them.
    ScopedVirtualClock clock;
    Ref<Window> window;
    Ref<TextField> first, second;
    FieldLog log;
    // Optional because the driver needs a window, which does not exist until SetUp has made it.
    std::optional<platform::testing::UIDriver> driver;
    std::vector<NotificationCenter::Token> tokens;
    std::vector<std::string> notes;
    std::vector<Rect> frames;
};

TEST_F(TextInput, TypedTextReachesTheDelegateWithUTF16Ranges)
{
    ASSERT_TRUE(driver->tap("Name"));
    ASSERT_TRUE(first->isFirstResponder());
    ASSERT_TRUE(driver->type("héllo"));
    // Each key is an insertion at the end, so the length is 0. The "l" after "é" lies at 2
    // although "é" takes two bytes in UTF-8, which shows that units are counted and not bytes.
    EXPECT_EQ(log.edits,
              (std::vector<Edit>{{0, 0, "h"}, {1, 0, "é"}, {2, 0, "l"}, {3, 0, "l"}, {4, 0, "o"}}));
    EXPECT_EQ(first->text(), "héllo");
    // A character outside the basic plane is two units; backspace removes both.
    log.edits.clear();
    ASSERT_TRUE(driver->type("😀!"));
    first->deleteBackward();
    first->deleteBackward();
    // The text is 5 units long, so the emoji goes in at 5 and takes 5 and 6, and "!" lands at 7.
    // Deleting backwards removes {7, 1} first and then the emoji as a whole, {5, 2}.
    EXPECT_EQ(log.edits, (std::vector<Edit>{{5, 0, "😀"}, {7, 0, "!"}, {7, 1, ""}, {5, 2, ""}}));
    EXPECT_EQ(first->text(), "héllo");
    // A delegate answering NO keeps the text.
    log.limit = 6;
    // Typing succeeds as a command even though the delegate turns down the "b"; what counts is
    // that keys were delivered.
    ASSERT_TRUE(driver->type("ab"));
    EXPECT_EQ(first->text(), "hélloa");
    ASSERT_TRUE(driver->pressReturn());
    // No "end" follows: the return key asks the delegate but leaves the field editing.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"begin", "return"}));
}

TEST_F(TextInput, TheKeyboardPostsWillBeforeDidOncePerShowing)
{
    ASSERT_TRUE(driver->tap("Name"));
    // The tap starts the slide, so the keyboard counts as visible while the did notification is
    // still to come.
    EXPECT_EQ(notes, (std::vector<std::string>{KeyboardWillShowNotification}));
    EXPECT_TRUE(Keyboard::shared().isVisible());
    driver->advance(Keyboard::kSlideDuration);
    EXPECT_EQ(notes, (std::vector<std::string>{KeyboardWillShowNotification, KeyboardDidShowNotification}));
    // The frame is where the slide ends, at the bottom of the window: 480 - 216 = 264.
    EXPECT_EQ(frames.back(), (Rect{0, 264, 320, 216}));
    // Moving to the next field posts nothing.
    ASSERT_TRUE(driver->tap("Password"));
    // Long enough for a stray notification from the change of field to arrive before the count is
    // checked.
    driver->advance(1);
    EXPECT_EQ(notes.size(), 2u);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"begin", "end"}));
    // Resigning hides it, will before did.
    second->resignFirstResponder();
    driver->advance(Keyboard::kSlideDuration);
    EXPECT_EQ(notes, (std::vector<std::string>{KeyboardWillShowNotification, KeyboardDidShowNotification,
                                               KeyboardWillHideNotification, KeyboardDidHideNotification}));
    EXPECT_FALSE(Keyboard::shared().isVisible());
}

TEST_F(TextInput, TapsOnTheKeyboardsKeysTypeIntoTheFirstResponder)
{
    // Set before the field is edited; the title is expected on the return key further down, once
    // this field has the focus.
    second->setReturnKeyType(ReturnKeyType::Send);
    ASSERT_TRUE(driver->tap("Name"));
    driver->advance(Keyboard::kSlideDuration);
    KeyboardView* keyboard = Keyboard::shared().view();
    ASSERT_TRUE(keyboard);
    EXPECT_EQ(keyboard->frame(), (Rect{0, 264, 320, 216}));
    // Every key lies inside the keyboard, apart from the others.
    const auto& keys = keyboard->keys();
    // Besides the letters there are five more keys; the test taps shift, space, delete, layer and
    // return by label.
    EXPECT_EQ(keys.size(), 26u + 5u);
    for (std::size_t a = 0; a < keys.size(); ++a)
    {
        const Rect k = keys[a]->frame();
        // Key frames are relative to the keyboard view, so the limits are its own 320 x 216 and
        // not the window's size.
        EXPECT_TRUE(k.size.width >= 20 && k.size.height >= 30 && k.origin.x >= 0 && k.origin.y >= 0 &&
                    k.maxX() <= 320 && k.maxY() <= 216)
            << keys[a]->accessibilityLabel();
        // Starting at a + 1 compares each pair once and never a key with itself.
        for (std::size_t b = a + 1; b < keys.size(); ++b)
            EXPECT_FALSE(rectIntersectsRect(k, keys[b]->frame()))
                << keys[a]->accessibilityLabel() << " " << keys[b]->accessibilityLabel();
    }
    // Through the window's hit testing, as a finger or a mouse click.
    for (const char* key :
         {"keyboard shift", "keyboard h", "keyboard i", "keyboard space", "keyboard x", "keyboard delete",
          "keyboard layer", "keyboard 4", "keyboard !", "keyboard layer", "keyboard o"})
        ASSERT_TRUE(driver->tap(key)) << key;
    // Shift makes "H", then "i" is small again. The "x" is typed and deleted, the layer key leads
    // to "4" and "!", and a second tap on it brings the letters back for "o".
    EXPECT_EQ(first->text(), "Hi 4!o") << "shift holds for one letter";
    // Shift makes no edit, so the entries are H, i, space, x and, at index 4, the deletion of the
    // "x" at position 3.
    EXPECT_EQ(log.edits.at(4), (Edit{3, 1, ""}));
    EXPECT_EQ(keyboard->returnKeyTitle(ReturnKeyType::Default), "return");
    ASSERT_TRUE(driver->tap("keyboard return"));
    EXPECT_EQ(log.calls, (std::vector<std::string>{"begin", "return"}));
    EXPECT_TRUE(first->isFirstResponder()) << "a key takes no focus";
    // The next field's return key type titles the return key; the text search finds the page's own
    // views, never a key.
    ASSERT_TRUE(driver->tap("Password"));
    const auto isReturn = [](const Ref<KeyboardKey>& k) { return k->kind() == KeyboardKey::Kind::Return; };
    const auto ret = std::find_if(keys.begin(), keys.end(), isReturn);
    ASSERT_NE(ret, keys.end());
    EXPECT_EQ((*ret)->title(), "Send");
    EXPECT_EQ(driver->find("Send"), nullptr);
    ASSERT_TRUE(driver->tap("keyboard q"));
    EXPECT_EQ(second->text(), "q");
    EXPECT_EQ(notes.size(), 2u) << "typing posts no keyboard notifications";
}

TEST_F(TextInput, TheKeyboardIsDrawnWithItsKeysAndTheirLetters)
{
    ASSERT_TRUE(driver->tap("Name"));
    driver->advance(Keyboard::kSlideDuration);
    KeyboardView* keyboard = Keyboard::shared().view();
    ASSERT_TRUE(keyboard);
    const RGBAFrame f = window->composedFrame();
    auto at = [&](Point p) { return f.rgba(int(p.x), int(p.y)); };
    // Takes the top byte of the pixel, 0 to 255, as its brightness. That is enough to tell dark
    // ink from a light ground.
    auto grey = [](std::uint32_t c) { return int((c >> 24) & 0xFF); };
    const auto& keys = keyboard->keys();
    // The frame's pixels are addressed in window coordinates, so the key's bounds are converted
    // out of the keyboard first.
    const Rect q = keys[0]->convertRectToView(keys[0]->bounds(), nullptr);
    ASSERT_EQ(keys[0]->title(), "q");
    // The key's face is white against the keyboard's darker ground, with the letter's dark ink in it.
    EXPECT_EQ(at({q.origin.x + 3, q.origin.y + 3}), 0xFFFFFFFFu);
    EXPECT_LT(grey(at({q.origin.x - 2, q.midY()})), 235);
    // Counts dark pixels instead of comparing a picture, so the test does not depend on the exact
    // shape of the letter.
    int ink = 0;
    for (int y = int(q.origin.y); y < int(q.maxY()); ++y)
        for (int x = int(q.origin.x); x < int(q.maxX()); ++x)
            ink += grey(f.rgba(x, y)) < 100;
    EXPECT_GT(ink, 15);
}

TEST_F(TextInput, TheCaretShowsAtTheEndOfTheTextAndBlinksWhileEditing)
{
    TextCaret* caret = first->caret();
    ASSERT_TRUE(caret);
    EXPECT_TRUE(caret->isHidden());
    ASSERT_TRUE(driver->tap("Name"));
    EXPECT_FALSE(caret->isHidden());
    const Rect empty = caret->frame();
    EXPECT_GT(empty.size.height, 15);
    EXPECT_LE(empty.origin.x, 2) << "at the start while the placeholder shows";
    ASSERT_TRUE(driver->type("Hello"));
    const Rect typed = caret->frame();
    EXPECT_NEAR(typed.origin.x, sizeWithFont("Hello", *first->font()).width, 1.5);
    EXPECT_TRUE(first->bounds().containsPoint({typed.midX(), typed.midY()}));
    // Half a second on, half off, on the run loop's clock; an edit shows it solid again.
    driver->advance(TextCaret::kBlinkInterval);
    EXPECT_TRUE(caret->isHidden());
    driver->advance(TextCaret::kBlinkInterval);
    EXPECT_FALSE(caret->isHidden());
    // The third interval leaves the caret hidden on purpose: the edit that follows then has to
    // turn it on, and a caret that happened to be showing cannot pass.
    driver->advance(TextCaret::kBlinkInterval);
    ASSERT_TRUE(caret->isHidden());
    ASSERT_TRUE(driver->type("!"));
    EXPECT_FALSE(caret->isHidden());
    EXPECT_GT(caret->frame().origin.x, typed.origin.x);
    // Another field takes the caret.
    ASSERT_TRUE(driver->tap("Password"));
    EXPECT_TRUE(caret->isHidden());
    // An odd number of intervals. A caret that went on blinking from hidden would be showing after
    // three of them, while after two it would be hidden again and the check would miss it.
    driver->advance(TextCaret::kBlinkInterval * 3);
    EXPECT_TRUE(caret->isHidden());
    EXPECT_TRUE(second->caret()->isBlinking());
}

TEST_F(TextInput, AFieldBeingEditedKeepsTheEndOfALongTextBesideTheCaret)
{
    // Light dots, then heavy letters at the end: the field's right end shows the letters while the
    // player types and the dots (and the ellipsis) once the field is left.
    first->setBackgroundColor(Color::whiteColor());
    ASSERT_TRUE(driver->tap("Name"));
    ASSERT_TRUE(driver->type(std::string(60, '.') + "MMMM"));
    // Counts dark pixels in the last 40 points of the field. The field sits directly in the
    // window, so its frame can be used as window coordinates.
    auto inkAtTheRightEnd = [&]
    {
        const RGBAFrame f = window->composedFrame();
        const Rect r = first->frame();
        int ink = 0;
        for (int y = int(r.origin.y); y < int(r.maxY()); ++y)
            for (int x = int(r.maxX()) - 40; x < int(r.maxX()); ++x)
                ink += int((f.rgba(x, y) >> 24) & 0xFF) < 100;
        return ink;
    };
    const int editing = inkAtTheRightEnd();
    const Rect caret = first->caret()->frame();
    EXPECT_GE(caret.origin.x, first->bounds().size.width - 12) << "the caret sits after the last letter";
    ASSERT_TRUE(driver->tap("Password"));
    const int atRest = inkAtTheRightEnd();
    EXPECT_GT(editing, 2 * atRest) << editing << " against " << atRest;
    // A floor beside the ratio, since a count of 3 against 1 would pass the comparison above
    // without any letters in view.
    EXPECT_GT(editing, 100);
}

TEST_F(TextInput, ATextViewsCaretFollowsItsLastLineIntoSight)
{
    auto view = TextView::textViewWithFrame({20, 140, 200, 60});
    window->addSubview(view.get());
    ASSERT_TRUE(view->becomeFirstResponder());
    TextCaret* caret = view->caret();
    ASSERT_TRUE(caret);
    EXPECT_FALSE(caret->isHidden());
    ASSERT_TRUE(driver->type("one"));
    // Hides the fixture's field of the same name; from here on it is the caret's frame after
    // "one".
    const Rect first = caret->frame();
    ASSERT_TRUE(driver->type("\n"));
    EXPECT_NEAR(caret->frame().origin.y, first.origin.y + view->font()->lineHeight(), 0.5) << "the next line";
    EXPECT_LT(caret->frame().origin.x, first.origin.x) << "at its start";
    ASSERT_TRUE(driver->type("two\nthree\nfour\nfive"));
    const Rect last = caret->frame();
    // The visible part in the content's own coordinates. Five lines do not fit into 60 points of
    // height, so the offset must have moved for the caret on the last line to lie inside.
    const Rect seen{view->contentOffset(), view->bounds().size};
    EXPECT_GE(last.origin.y, seen.origin.y);
    EXPECT_LE(last.maxY(), seen.maxY()) << "scrolled to the caret";
    view->resignFirstResponder();
    EXPECT_TRUE(caret->isHidden());
    view->removeFromSuperview();
}

TEST_F(TextInput, ATextViewTakesNewLinesAndSecureFieldsShowDots)
{
    // Accepts every edit, so each proposed edit should be followed by one change.
    struct ViewLog : TextViewDelegate
    {
        std::vector<Edit> edits;
        int changes = 0;
        bool shouldChangeTextInRange(TextView&, Range r, const std::string& s) override
        {
            edits.push_back({r.location, r.length, s});
            return true;
        }
        void textViewDidChange(TextView&) override { ++changes; }
    } viewLog;
    auto text = TextView::textViewWithFrame({20, 130, 280, 100});
    text->setTextViewDelegate(&viewLog);
    window->addSubview(text.get());
    text->setAccessibilityLabel("Notes");
    ASSERT_TRUE(driver->tap("Notes"));
    ASSERT_TRUE(driver->type("é"));
    ASSERT_TRUE(driver->pressReturn());
    // In a text view the return key arrives as an ordinary "\n" edit, whereas a text field asks
    // its delegate. It lands at 1 because "é" is one unit.
    EXPECT_EQ(viewLog.edits, (std::vector<Edit>{{0, 0, "é"}, {1, 0, "\n"}}));
    EXPECT_EQ(viewLog.changes, 2);
    EXPECT_EQ(text->text(), "é\n");
    second->setSecureTextEntry(true);
    second->setText("pa😀");
    // Three characters give four dots: "p" and "a" take one unit each and the emoji takes two.
    EXPECT_EQ(second->displayedText(), "\u2022\u2022\u2022\u2022");
    text->removeFromSuperview();
}

} // namespace

namespace
{

TEST_F(TextInput, ASlideCutShortPostsNoLateDid)
{
    struct Case
    {
        const char* name;
        std::vector<bool> shows; // each step shows (true) or hides the keyboard, half a slide apart
        std::vector<std::string> heard;
    };
    // With half a slide between steps, each hide or show cuts the slide before it. In the first
    // case neither the first show nor the hide gets its did; the last show runs to its end and
    // does.
    const Case cases[] = {
        {"show hide show",
         {true, false, true},
         {KeyboardWillShowNotification, KeyboardWillHideNotification, KeyboardWillShowNotification,
          KeyboardDidShowNotification}},
        {"show hide show hide",
         {true, false, true, false},
         {KeyboardWillShowNotification, KeyboardWillHideNotification, KeyboardWillShowNotification,
          KeyboardWillHideNotification, KeyboardDidHideNotification}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        notes.clear();
        for (bool show : c.shows)
        {
            ASSERT_TRUE(show ? first->becomeFirstResponder() : first->resignFirstResponder());
            driver->advance(Keyboard::kSlideDuration / 2);
        }
        driver->advance(1);
        EXPECT_EQ(notes, c.heard) << "only the last slide's end is heard";
        // Brings the keyboard down for the next case. The result is not checked, because the
        // second case has already resigned at this point.
        first->resignFirstResponder();
        driver->advance(1);
    }
}

TEST(KeyboardWindow, AWindowThatGoesAwayTakesItsKeyboardWith)
{
    // Outside the inner block, so the clock is still there when the window goes.
    ScopedVirtualClock clock;
    {
        auto window = Window::windowWithFrame({0, 0, 320, 480});
        auto field = TextField::textFieldWithFrame({0, 0, 100, 30});
        window->addSubview(field.get());
        ASSERT_TRUE(field->becomeFirstResponder());
        EXPECT_TRUE(Keyboard::shared().isVisible());
        field->removeFromSuperview();
        EXPECT_FALSE(Keyboard::shared().isVisible());
        // Shown a second time so that the window is destroyed while its keyboard is up. The test
        // never advances the clock, so the slide has not run out by then.
        window->addSubview(field.get());
        ASSERT_TRUE(field->becomeFirstResponder());
        ASSERT_TRUE(Keyboard::shared().isVisible());
    }
    EXPECT_FALSE(Keyboard::shared().isVisible());
    EXPECT_FALSE(AnimationClock::shared().isTicking()) << "the panel's slide went with the window";
}

} // namespace
