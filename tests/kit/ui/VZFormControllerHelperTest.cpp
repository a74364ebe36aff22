#include "kit/ui/VZFormControllerHelper.h"

#include "kit/ui/VZViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/kit/core/RequestPathSupport.h"
#include "tests/kit/ui/KitUITestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::Ref;

namespace
{

// A sign-up page: three text fields in a scroll view, tags 1 to 3, a switch with tag 4.
class SignupForm : public VZFormControllerHelper
{
public:
    std::string url = "users.xml";
    int submits = 0, submitted = 0, errorDialogs = 0;
    std::vector<std::string> actions;
    std::vector<Ref<platform::TextField>> fields;
    Ref<platform::Switch> toggle;

    void loadView() override
    {
        auto v = platform::View::viewWithFrame({0, 0, 320, 416});
        auto scroll = platform::ScrollView::scrollViewWithFrame({0, 0, 320, 416});
        v->addSubview(scroll.get());
        for (int tag = 1; tag <= 3; ++tag)
        {
            auto f = platform::TextField::textFieldWithFrame({20, 40.0f * tag, 280, 31});
            f->setTag(tag);
            scroll->addSubview(f.get());
            fields.push_back(f);
        }
        toggle = platform::Switch::switchWithFrame({20, 200, 94, 27});
        toggle->setTag(4);
        scroll->addSubview(toggle.get());
        setView(v);
    }
    void populateViewDataMap(VZViewDataMap& map) override
    {
        map.addFieldReference("name", 1);
        map.addFieldReference("email", 2);
        map.addFieldReference("password", 3);
        map.addFieldReference("newsletter", 4);
    }
    void registerActionsNow() override
    {
        registerAction(VZDelegate(this, &SignupForm::first), 5);
        registerAction(VZDelegate(this, &SignupForm::second), 5);
    }
    void first() { actions.push_back("first"); }
    void second() { actions.push_back("second"); }
    std::string singularResourceName() override { return "user"; }
    std::string getFormSubmissionUrl() override { return url; }
    void addHiddenParameters(VZHttpNestedQueryStringWriter& w) override { w.io("source", "dashboard"); }
    void onBeforeFormSubmitted() override { ++submits; }
    void onFormSubmitted() override { ++submitted; }
    void onPresentingErrorDialog() override { ++errorDialogs; }
};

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
        while (platform::AlertBase::topmost())
            platform::AlertBase::topmost()->cancelBySystem();
        if (platform::View* r = window->firstResponder())
            r->resignFirstResponder();
        driver->advance(1);
        window->setRootViewController(nullptr);
        KitScreen::TearDown();
    }
    platform::ScopedVirtualClock clock;
    Ref<platform::Window> window;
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
    EXPECT_FALSE(form->isSubmitting());
    EXPECT_EQ(form->errorDialogs, 1);
}

TEST_F(Forms, TheFieldsGoInsideTheResourceScopeAndTheFirstActionOfATagStays)
{
    form->fields[0]->setText("Ann");
    form->fields[1]->setText("ann@example.org");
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
    EXPECT_EQ(form->actions, (std::vector<std::string>{"first"}));
}

TEST(FormErrors, TheErrorListBecomesOneTextWithTheEntitiesUndoneOnce)
{
    struct Case
    {
        const char* body;
        const char* text;
    };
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

// The form sent through the real provider to the service emulator on loopback.
class FormsAgainstTheEmulator : public kittest::RequestPathTest
{
protected:
    void SetUp() override
    {
        RequestPathTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(authenticate());
        window = platform::Window::windowWithFrame({0, 0, 320, 480});
        window->makeKeyAndVisible();
        form = platform::make<SignupForm>();
        window->setRootViewController(VZNavigationController::controllerWithRootViewController(form));
    }
    void TearDown() override
    {
        while (platform::AlertBase::topmost())
            platform::AlertBase::topmost()->cancelBySystem();
        if (window)
        {
            if (platform::View* r = window->firstResponder())
                r->resignFirstResponder();
            window->setRootViewController(nullptr);
        }
        RequestPathTest::TearDown();
    }
    Ref<platform::Window> window;
    Ref<SignupForm> form;
};

TEST_F(FormsAgainstTheEmulator, AnErrorReplyShowsTheListUnderTheTitleAndQuickReturnsSendOnce)
{
    form->url = "status/422.xml";
    form->toggle->removeFromSuperview();
    form->fields[0]->setText("Ann");
    form->fields[1]->setText("ann@");
    form->fields[2]->setText("pw");
    form->textFieldShouldReturn(*form->fields[2]);
    form->textFieldShouldReturn(*form->fields[2]);
    EXPECT_EQ(form->submits, 1);
    EXPECT_TRUE(form->isSubmitting());
    ASSERT_TRUE(waitUntil([&] { return platform::AlertBase::topmost() != nullptr; }));
    platform::AlertBase* alert = platform::AlertBase::topmost();
    EXPECT_EQ(alert->title(), "Oops! There was a problem:");
    EXPECT_EQ(alert->message(), "Name taken\n- email: is invalid\n- password: needs 6 < length\n");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "Ok");
    EXPECT_FALSE(form->isSubmitting());
    EXPECT_EQ(form->submitted, 0);

    const auto sent = loggedRequests("status/422.xml");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("\"method\": \"POST\""), std::string::npos) << sent[0];
    EXPECT_NE(sent[0].find("[\"user[email]\", \"ann@\"]"), std::string::npos) << sent[0];
    EXPECT_NE(sent[0].find("[\"source\", \"dashboard\"]"), std::string::npos) << sent[0];

    // A reply of success reaches onFormSubmitted.
    alert->pressButtonAtIndex(0);
    form->url = "resources/created.xml";
    form->textFieldShouldReturn(*form->fields[2]);
    ASSERT_TRUE(waitUntil([&] { return form->submitted == 1; }));
    EXPECT_FALSE(form->isSubmitting());
}

} // namespace
