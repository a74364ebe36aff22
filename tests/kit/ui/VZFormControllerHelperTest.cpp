/*
 * Runs a sign-up form in a real window to check how Return moves the focus and submits, which
 * parameters the form yields and which button actions run. A separate table test turns error
 * replies into the text shown to the user. The form tests share a fixture that shows the form
 * inside a navigation controller and clears alerts and focus away afterwards.
 */
#include "kit/ui/VZFormControllerHelper.h"
#include "tests/kit/ui/SignupForm.h"

#include "kit/ui/VZViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/kit/ui/KitUITestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::Ref;

using kituitest::SignupForm;

namespace
{

// Flattens the parameters to "name=value" strings in list order, so one vector comparison checks
// names, values and order together. A missing value comes out the same as an empty one.
std::vector<std::string> pairs(const OAuthURLRequestParameter::List& list)
{
    std::vector<std::string> out;
    for (const auto& p : list)
        out.push_back(p->name() + "=" + p->value().value_or(""));
    return out;
}

class Forms : public kituitest::KitScreen
{
protected:
    void SetUp() override
    {
        KitScreen::SetUp();
        window = platform::Window::windowWithFrame({0, 0, 320, 480});
        window->makeKeyAndVisible();
        driver.emplace(*window);
        form = platform::make<SignupForm>();
        window->setRootViewController(VZNavigationController::controllerWithRootViewController(form));
        driver->advance(0.5);
    }
    void TearDown() override
    {
        // Alerts go first, then the keyboard focus, and time is advanced before the form leaves
        // the window. The loop ends only because each cancelled alert stops being the topmost one.
        while (platform::AlertBase::topmost())
            platform::AlertBase::topmost()->cancelBySystem();
        if (platform::View* r = window->firstResponder())
            r->resignFirstResponder();
        driver->advance(1);
        window->setRootViewController(nullptr);
        KitScreen::TearDown();
    }
    // Declared ahead of the window, driver and form, so it is constructed before them and
    // destroyed after them.
    platform::ScopedVirtualClock clock;
    Ref<platform::Window> window;
    // Optional because the driver needs a window to refer to, and that exists only once SetUp has
    // run.
    std::optional<platform::testing::UIDriver> driver;
    Ref<SignupForm> form;
};

TEST_F(Forms, ReturnMovesThroughTheTaggedFieldsAndTheLastOneSubmits)
{
    auto& f = form->fields;
    EXPECT_EQ(f[0]->returnKeyType(), platform::ReturnKeyType::Next);
    EXPECT_EQ(f[2]->returnKeyType(), platform::ReturnKeyType::Next) << "tag 4 is a switch, so no send key";
    ASSERT_TRUE(f[0]->becomeFirstResponder());
    ASSERT_TRUE(driver->type("Ann"));
    ASSERT_TRUE(driver->pressReturn());
    EXPECT_TRUE(f[1]->isFirstResponder());
    EXPECT_EQ(form->activeTextField(), f[1].get());
    ASSERT_TRUE(driver->type("ann@example.org"));
    ASSERT_TRUE(driver->pressReturn());
    EXPECT_TRUE(f[2]->isFirstResponder());
    EXPECT_EQ(form->submits, 0);
    // Field 3's next tag is the switch, no field: the field resigns and nothing is sent.
    ASSERT_TRUE(driver->pressReturn());
    EXPECT_FALSE(f[2]->isFirstResponder());
    EXPECT_EQ(form->submits, 0);

    // With the switch gone, no tag follows field 3, so the same Return key that only resigned the
    // field above now submits the form.
    form->toggle->removeFromSuperview();
    ASSERT_TRUE(f[2]->becomeFirstResponder());
    ASSERT_TRUE(driver->type("secret"));
    ASSERT_TRUE(driver->pressReturn());
    EXPECT_EQ(form->submits, 1);
    EXPECT_FALSE(f[2]->isFirstResponder()) << "the keyboard goes when the form is sent";
    // Without the kit's provider nothing is sent; the submission fails with the one alert.
    driver->advance(0.5);
    platform::AlertBase* alert = platform::AlertBase::topmost();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Oops! There was a problem:");
    EXPECT_EQ(alert->message(), "The form could not be sent (VZFormControllerHelper[0])");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "Ok.");
    // The failure must also end the submitting state, and the count below shows that the error was
    // reported once, not once per layer.
    EXPECT_FALSE(form->isSubmitting());
    EXPECT_EQ(form->errorDialogs, 1);
}

TEST_F(Forms, TheFieldsGoInsideTheResourceScopeAndTheFirstActionOfATagStays)
{
    form->fields[0]->setText("Ann");
    form->fields[1]->setText("ann@example.org");
    // The ampersand and equals sign come back unescaped inside the value, so the list holds raw
    // text and any encoding has to happen later. The source parameter shows that extra parameters
    // can stay outside the user[...] scope.
    form->fields[2]->setText("a&b=c");
    form->toggle->setOn(true, false);
    EXPECT_EQ(
        pairs(form->formParameters()->getQueryParametersAsOAuthURLRequestParameters()),
        (std::vector<std::string>{"user[name]=Ann", "user[email]=ann@example.org", "user[password]=a&b=c",
                                  "user[newsletter]=true", "source=dashboard"}));

    auto button = platform::Button::buttonWithType(platform::ButtonType::Custom);
    button->setTag(5);
    form->onTriggerAction(*button);
    button->setTag(6);
    form->onTriggerAction(*button);
    // Two triggers, for tags 5 and 6, leave a single entry, so one of them records nothing.
    // Comparing the whole vector would also catch a second action running for the same tag.
    EXPECT_EQ(form->actions, (std::vector<std::string>{"first"}));
}

// Uses no fixture, since the text is made by a static function that needs neither window nor form.
TEST(FormErrors, TheErrorListBecomesOneTextWithTheEntitiesUndoneOnce)
{
    struct Case
    {
        const char* body;
        const char* text;
    };
    // Errors on "base" give the bare reason, others get "- field: " in front, and each ends with a
    // newline. The XML parser undoes one level of entities and the helper one more: "&amp;amp;lt;"
    // becomes "&amp;lt;" and then "&lt;", where it must stop. Replacing "&amp;" before "&lt;" in
    // successive passes would wrongly go on to "<". Replies without errors, malformed ones and
    // empty ones all give an empty text.
    const std::vector<Case> cases = {
        {"<errors><error><field>base</field><reason>Name taken</reason></error>"
         "<error><field>email</field><reason>is invalid</reason></error></errors>",
         "Name taken\n- email: is invalid\n"},
        {"<errors><error><field>base</field><reason>a &amp;amp;lt; b</reason></error></errors>",
         "a &lt; b\n"},
        {"<errors><error><field>x</field><reason>&amp;lt;b&amp;gt; &amp;amp; c</reason></error></errors>",
         "- x: <b> & c\n"},
        {"<errors></errors>", ""},
        {"<user><id>1</id></user>", ""},
        {"not xml at all", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VZFormControllerHelper::errorTextFromReply(c.body), c.text) << c.body;
}

} // namespace
