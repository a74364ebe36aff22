#include "kit/ui/VZFormControllerHelper.h"
#include "kit/ui/VZViewController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"
#include "tests/kit/core/RequestPathSupport.h"
#include "tests/kit/ui/SignupForm.h"

#include <gtest/gtest.h>

using kituitest::SignupForm;
using platform::Ref;

namespace
{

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

// A form that does not use OAuth goes out with no OAuth parameter at all (the emulator's log-in
// route refuses any); one that cannot go (plain http off this machine) fails at once with the
// form's alert instead of waiting for a reply that never comes.
TEST_F(FormsAgainstTheEmulator, AFormWithoutOAuthGoesUnsignedAndOneThatCannotGoFailsAtOnce)
{
    form->useOAuth = false;
    form->url = "session.xml";
    form->fields[0]->setText("Ann");
    form->fields[2]->setText("pw");
    form->submitForm();
    ASSERT_TRUE(waitUntil([&] { return form->submitted == 1; }));
    const auto sent = loggedRequests("session.xml");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("\"rule\": \"unsigned\""), std::string::npos) << sent[0];
    EXPECT_NE(sent[0].find("[\"user[password]\", \"(hidden)\"]"), std::string::npos)
        << "sent, and kept out of the emulator's log: " << sent[0];
    EXPECT_EQ(sent[0].find("\"oauth_"), std::string::npos) << sent[0];

    form->url = "http://192.0.2.1/session.xml";
    form->submitForm();
    platform::AlertBase* alert = platform::AlertBase::topmost();
    ASSERT_TRUE(alert) << "the alert shows at once";
    EXPECT_EQ(alert->title(), "Oops! There was a problem:");
    EXPECT_FALSE(form->isSubmitting());
    EXPECT_EQ(form->errorDialogs, 1);
    EXPECT_EQ(form->submitted, 1);
}

// A page whose path takes an id that names no path segment has no path: nothing goes out (not a
// post to the service's root), signed or not, and the form fails at once with its alert.
TEST_F(FormsAgainstTheEmulator, AFormWithNoPathSendsNothingAndFailsAtOnce)
{
    const auto before = loggedRequests("").size();
    form->url.clear();
    for (const bool useOAuth : {true, false})
    {
        SCOPED_TRACE(useOAuth ? "signed" : "unsigned");
        form->useOAuth = useOAuth;
        const int errorDialogs = form->errorDialogs;
        form->submitForm();
        platform::AlertBase* alert = platform::AlertBase::topmost();
        ASSERT_TRUE(alert) << "the alert shows at once";
        EXPECT_EQ(alert->title(), "Oops! There was a problem:");
        EXPECT_FALSE(form->isSubmitting());
        EXPECT_EQ(form->errorDialogs, errorDialogs + 1);
        alert->cancelBySystem();
    }

    // A form with a path after them is the next request the emulator sees.
    form->useOAuth = true;
    form->url = "resources/created.xml";
    form->submitForm();
    ASSERT_TRUE(waitUntil([&] { return form->submitted == 1; }));
    const auto sent = loggedRequests("");
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_NE(sent.back().find("resources/created.xml"), std::string::npos) << sent.back();
}

} // namespace
