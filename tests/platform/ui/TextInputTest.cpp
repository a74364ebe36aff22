#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace
{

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
                    notes.push_back(n.name);
                    frames.push_back(Keyboard::rectFromUserInfo(n.userInfo, KeyboardFrameEndUserInfoKey));
                }));
    }
    void TearDown() override
    {
        first->removeFromSuperview();
        second->removeFromSuperview();
        driver->advance(1);
        for (auto t : tokens)
            NotificationCenter::defaultCenter().removeObserver(t);
    }
    ScopedVirtualClock clock;
    Ref<Window> window;
    Ref<TextField> first, second;
    FieldLog log;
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
    EXPECT_EQ(log.edits,
              (std::vector<Edit>{{0, 0, "h"}, {1, 0, "é"}, {2, 0, "l"}, {3, 0, "l"}, {4, 0, "o"}}));
    EXPECT_EQ(first->text(), "héllo");
    // A character outside the basic plane is two units; backspace removes both.
    log.edits.clear();
    ASSERT_TRUE(driver->type("😀!"));
    first->deleteBackward();
    first->deleteBackward();
    EXPECT_EQ(log.edits, (std::vector<Edit>{{5, 0, "😀"}, {7, 0, "!"}, {7, 1, ""}, {5, 2, ""}}));
    EXPECT_EQ(first->text(), "héllo");
    // A delegate answering NO keeps the text.
    log.limit = 6;
    ASSERT_TRUE(driver->type("ab"));
    EXPECT_EQ(first->text(), "hélloa");
    ASSERT_TRUE(driver->pressReturn());
    EXPECT_EQ(log.calls, (std::vector<std::string>{"begin", "return"}));
}

TEST_F(TextInput, TheKeyboardPostsWillBeforeDidOncePerShowing)
{
    ASSERT_TRUE(driver->tap("Name"));
    EXPECT_EQ(notes, (std::vector<std::string>{KeyboardWillShowNotification}));
    EXPECT_TRUE(Keyboard::shared().isVisible());
    driver->advance(Keyboard::kSlideDuration);
    EXPECT_EQ(notes, (std::vector<std::string>{KeyboardWillShowNotification, KeyboardDidShowNotification}));
    EXPECT_EQ(frames.back(), (Rect{0, 264, 320, 216}));
    // Moving to the next field posts nothing.
    ASSERT_TRUE(driver->tap("Password"));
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

TEST_F(TextInput, ATextViewTakesNewLinesAndSecureFieldsShowDots)
{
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
    EXPECT_EQ(viewLog.edits, (std::vector<Edit>{{0, 0, "é"}, {1, 0, "\n"}}));
    EXPECT_EQ(viewLog.changes, 2);
    EXPECT_EQ(text->text(), "é\n");
    second->setSecureTextEntry(true);
    second->setText("pa😀");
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
        first->resignFirstResponder();
        driver->advance(1);
    }
}

TEST(KeyboardWindow, AWindowThatGoesAwayTakesItsKeyboardWith)
{
    ScopedVirtualClock clock;
    {
        auto window = Window::windowWithFrame({0, 0, 320, 480});
        auto field = TextField::textFieldWithFrame({0, 0, 100, 30});
        window->addSubview(field.get());
        ASSERT_TRUE(field->becomeFirstResponder());
        EXPECT_TRUE(Keyboard::shared().isVisible());
        field->removeFromSuperview();
        EXPECT_FALSE(Keyboard::shared().isVisible());
        window->addSubview(field.get());
        ASSERT_TRUE(field->becomeFirstResponder());
        ASSERT_TRUE(Keyboard::shared().isVisible());
    }
    EXPECT_FALSE(Keyboard::shared().isVisible());
    EXPECT_FALSE(AnimationClock::shared().isTicking()) << "the panel's slide went with the window";
}

} // namespace
