// The account pages' forms sent through the kit's provider to the service emulator: each body read
// back by Python's own query-string parser, the signature checked by the emulator with oauthlib, and
// what the pages keep (or do not keep) of the passwords.

#include "kit/core/VZProvider.h"
#include "kit/pages/account/VZAccountFlow.h"
#include "kit/pages/account/VZAccountForms.h"
#include "kit/pages/account/VZAccountPages.h"
#include "kit/pages/account/VZFacebookAccount.h"
#include "kit/services/VZKitServiceLayer.h"
#include "kit/services/VZUserService.h"
#include "kit/services/VZUsersCredentialService.h"
#include "kit/ui/VZCommonScreens.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZDashboard.h"
#include "platform/foundation/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "platform/web/FakeWebEngine.h"
#include "tests/kit/core/RequestPathSupport.h"
#include "tests/kit/pages/account/AccountTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using platform::Ref;
using platform::ViewController;

namespace
{

// The session's log-in refuses every bootstrap (on the next turn of the loop), as a server that is
// down would.
class RefusingSession : public vz::KitServiceLayer
{
public:
    void sessionLoginNewUser(platform::Object*) override { refuse(); }
    void sessionLoginUserId(platform::Object*, const std::string&) override { refuse(); }

private:
    static void refuse()
    {
        platform::performOnMainThread([] { VadoZidor::sharedInstance()->sessionFailureWithException(false); },
                                      false);
    }
};

class AccountForms : public accounttest::AccountPagesTest
{
protected:
    std::shared_ptr<vz::KitServices> services() override { return std::make_shared<RefusingSession>(); }
    void SetUp() override
    {
        AccountPagesTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        auto profile = platform::DeviceProfile::phone();
        profile.uniqueIdentifier = "device-forms";
        platform::Device::setProfile(profile);
    }
    void TearDown() override
    {
        while (platform::AlertBase::topmost())
            platform::AlertBase::topmost()->cancelBySystem();
        if (window)
            window->setRootViewController(nullptr);
        VZDashboard::setAccountFlowHooks({});
        RequestPathTest::TearDown();
    }
    // The page, loaded by name, as the root of a navigation controller in the window.
    template <class T> Ref<T> show(const std::string& name)
    {
        auto page = platform::ref_cast<T>(VZDashboard::loadPage(name));
        EXPECT_TRUE(page) << name;
        if (!page)
            return page;
        nav = VZNavigationController::controllerWithRootViewController(page);
        window->setRootViewController(nav);
        waitUntil([&] { return !nav->isTransitioning(); }, 5);
        return page;
    }
    static void type(ViewController& page, int tag, const std::string& text)
    {
        auto* field = dynamic_cast<platform::TextField*>(page.view()->viewWithTag(tag));
        ASSERT_TRUE(field) << tag;
        field->setText(text);
    }
    // The form fields of the latest request to path, decoded by Python's parse_qsl (signing
    // parameters and the provider's client facts left out), one "name=value" a line, then "token",
    // "consumer" or "nobody" for who signed, the emulator's rule and the status it answered.
    std::string sent(const std::string& path)
    {
        bdtest::ChildProcess python(
            {"/usr/bin/python3", "-c",
             "import json, sys, urllib.parse\n"
             "last = None\n"
             "for line in open(sys.argv[1], encoding='utf-8'):\n"
             "    e = json.loads(line)\n"
             "    if e['path'].endswith('/' + sys.argv[2]):\n"
             "        last = e\n"
             "if last is None:\n"
             "    print('none')\n"
             "    sys.exit(0)\n"
             "for n, v in urllib.parse.parse_qsl(last.get('raw_form', ''), keep_blank_values=True, "
             "strict_parsing=True):\n"
             "    if not n.startswith('info_client_') and n != 'session_id':\n"
             "        print(n + '=' + v)\n"
             "names = [p[0] for p in last['params']]\n"
             "print('token' if 'oauth_token' in names else 'consumer' if 'oauth_consumer_key' in names "
             "else 'nobody', last['rule'], last['status'])\n",
             m_dir.file("requests.log"), path});
        std::string out = python.readAll();
        EXPECT_EQ(python.wait(), 0);
        return out;
    }
    bool sentTo(const std::string& path)
    {
        return waitUntil([&] { return !loggedRequests(path).empty(); });
    }
    template <class T> T* top()
    {
        return nav && !nav->viewControllers().empty() ? dynamic_cast<T*>(nav->viewControllers().back().get())
                                                      : nullptr;
    }
    // Until no request of the kit is out and no page slides.
    void driver_settle()
    {
        EXPECT_TRUE(waitUntil(
            [&] { return VZProvider::shared()->pendingRequestCount() == 0 && !nav->isTransitioning(); }));
    }
    static std::string messageOf(ViewController& page)
    {
        for (const auto& v : page.view()->subviews())
            if (v->accessibilityLabel() == "messageLabel")
                if (auto* label = dynamic_cast<platform::Label*>(v.get()))
                    return label->text();
        return "<no message>";
    }

    Ref<VZNavigationController> nav;
};

TEST_F(AccountForms, EachFormSendsItsFieldsInItsScopeAndItsHiddenParametersAtTheTop)
{
    struct Case
    {
        const char* page;
        std::function<void(VZFormControllerHelper&)> fill;
        const char* path;
        const char* expected;
    } cases[] = {
        {"VadoZidorAccountLogin",
         [](VZFormControllerHelper& p)
         {
             type(p, 1, "player@example.org");
             type(p, 2, kittest::kPlayerPassword);
         },
         "session.xml",
         "credential[email]=player@example.org\ncredential[password]=(hidden)\nudid=device-forms\n"
         "credential_type=http_basic\n"},
        {"HttpCredentialsCreate",
         [](VZFormControllerHelper& p)
         {
             type(p, 2, "ann@example.org");
             type(p, 3, "pw1");
             type(p, 4, "pw1");
         },
         "users_credentials.xml",
         "credential[email]=ann@example.org\ncredential[password]=(hidden)\ncredential[password_confirmation]"
         "="
         "(hidden)\n"
         "udid=device-forms\ncredential_type=http_basic\n"},
        {"TwitterAccountLogin",
         [](VZFormControllerHelper& p)
         {
             type(p, 1, "ann_t");
             type(p, 2, "tw pw");
         },
         "session.xml",
         "credential[username]=ann_t\ncredential[password]=(hidden)\nudid=device-forms\ncredential_type="
         "twitter\n"},
        {"TwitterAccountLogin",
         [](VZFormControllerHelper& p)
         {
             dynamic_cast<VZTwitterAccountLoginController&>(p).setupForConnectTwitter();
             type(p, 1, "ann_t");
             type(p, 2, "tw pw");
         },
         "users_credentials.xml",
         "credential[username]=ann_t\ncredential[password]=(hidden)\nudid=device-forms\ncredential_type="
         "twitter\n"
         "enable_stream_integration=true\n"},
        {"ChangeName", [](VZFormControllerHelper& p) { type(p, 1, "Zoë Ann"); }, "users/update_name.xml",
         "user[name]=Zoë Ann\nid=me\n"},
        {"ChangeEmail", [](VZFormControllerHelper& p) { type(p, 1, "zoe@example.org"); },
         "http_basic_credentials/update_email.xml", "http_basic_credential[email]=zoe@example.org\nid=me\n"},
        {"ResetPassword", [](VZFormControllerHelper&) {}, "support/do_pw_reset.xml", "id=4242\n"},
    };
    for (const auto& c : cases)
    {
        const std::size_t before = loggedRequests(c.path).size();
        auto page = show<VZFormControllerHelper>(c.page);
        ASSERT_TRUE(page) << c.page;
        if (std::string(c.page) == "ResetPassword")
        {
            auto me = platform::make<VZUser>();
            me->setResourceId("4242");
            VadoZidor::setLocalUser(me);
        }
        c.fill(*page);
        page->submitForm();
        ASSERT_TRUE(waitUntil([&] { return loggedRequests(c.path).size() == before + 1; })) << c.page;
        const std::string out = sent(c.path);
        EXPECT_EQ(out.substr(0, out.rfind('\n', out.size() - 2) + 1), c.expected) << c.page;
        EXPECT_NE(out.find(" 200\n"), std::string::npos) << c.page << ": " << out;
        ASSERT_TRUE(waitUntil([&] { return !page->isSubmitting() && !VadoZidor::isBootstrapInProgress(); }))
            << c.page;
        EXPECT_TRUE(VZProvider::shared()->isAuthenticated())
            << c.page << ": the earlier player stays logged in";
        window->setRootViewController(nullptr);
        nav = nullptr;
    }
}

TEST_F(AccountForms, CredentialsAddedToTheAccountAreSignedWithThePlayersToken)
{
    auto page = show<VZTwitterAccountLoginController>("TwitterAccountLogin");
    page->setupForConnectTwitter();
    EXPECT_TRUE(page->shouldUseOAuth());
    type(*page, 1, "ann_t");
    type(*page, 2, "tw pw");
    page->submitForm();
    ASSERT_TRUE(sentTo("users_credentials.xml"));
    const std::string out = sent("users_credentials.xml");
    EXPECT_NE(out.find("token rfc5849 200"), std::string::npos) << out;

    // A log-in does not need the player's token.
    auto login = show<VZVadoZidorAccountLoginController>("VadoZidorAccountLogin");
    EXPECT_FALSE(login->shouldUseOAuth());
    auto twitterLogin = show<VZTwitterAccountLoginController>("TwitterAccountLogin");
    EXPECT_FALSE(twitterLogin->shouldUseOAuth());
}

// The log-ins with a password go unsigned (the emulator refuses any OAuth parameter or header on
// them); securing the account and adding a credential go signed with the player's token.
TEST_F(AccountForms, LogInsGoUnsignedAndFormsThatChangeTheAccountGoSignedWithThePlayersToken)
{
    struct Case
    {
        const char* page;
        bool addCredential;
        std::function<void(VZFormControllerHelper&)> fill;
        const char* path;
        const char* signer; // who signed, the emulator's rule, its status
    } cases[] = {
        {"VadoZidorAccountLogin", false,
         [](VZFormControllerHelper& p)
         {
             type(p, 1, "player@example.org");
             type(p, 2, kittest::kPlayerPassword);
         },
         "session.xml", "nobody unsigned 200"},
        {"TwitterAccountLogin", false,
         [](VZFormControllerHelper& p)
         {
             type(p, 1, "ann_t");
             type(p, 2, "tw pw");
         },
         "session.xml", "nobody unsigned 200"},
        {"TwitterAccountLogin", true,
         [](VZFormControllerHelper& p)
         {
             type(p, 1, "ann_t");
             type(p, 2, "tw pw");
         },
         "users_credentials.xml", "token rfc5849 200"},
        {"HttpCredentialsCreate", false,
         [](VZFormControllerHelper& p)
         {
             type(p, 2, "ann@example.org");
             type(p, 3, "pw1");
             type(p, 4, "pw1");
         },
         "users_credentials.xml", "token rfc5849 200"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.page) + (c.addCredential ? " (adding)" : ""));
        const std::size_t before = loggedRequests(c.path).size();
        auto page = show<VZFormControllerHelper>(c.page);
        ASSERT_TRUE(page);
        if (c.addCredential)
            dynamic_cast<VZTwitterAccountLoginController&>(*page).setupForConnectTwitter();
        c.fill(*page);
        page->submitForm();
        ASSERT_TRUE(waitUntil([&] { return loggedRequests(c.path).size() == before + 1; }));
        const std::string out = sent(c.path);
        EXPECT_NE(out.find(std::string("\n") + c.signer + "\n"), std::string::npos) << out;
        ASSERT_TRUE(waitUntil([&] { return !page->isSubmitting() && !VadoZidor::isBootstrapInProgress(); }));
        window->setRootViewController(nullptr);
        nav = nullptr;
    }
}

TEST_F(AccountForms, PasswordFieldsAreEmptyOnceTheSubmissionHasStartedAndTheMessageComesFromTheReply)
{
    auto page = show<VZChangePasswordController>("ChangePassword");
    for (auto* field :
         {page->oldPasswordField.get(), page->passwordField.get(), page->passwordConfirmationField.get()})
        EXPECT_TRUE(field->isSecureTextEntry());
    page->oldPasswordField->setText("old pw");
    page->passwordField->setText("new pw");
    page->passwordConfirmationField->setText("new pw");
    page->submitForm();
    EXPECT_EQ(page->oldPasswordField->text(), "");
    EXPECT_EQ(page->passwordField->text(), "");
    EXPECT_EQ(page->passwordConfirmationField->text(), "");
    ASSERT_TRUE(waitUntil([&] { return top<VZShowMessageAndReturnController>() != nullptr; }));
    EXPECT_EQ(messageOf(*top<VZShowMessageAndReturnController>()), "Your password has been changed.");
    EXPECT_EQ(page->oldPasswordField->text(), "") << "nothing is written back after success";
    EXPECT_EQ(page->passwordField->text(), "");
    const std::string out = sent("http_basic_credentials/update_password.xml");
    // The three passwords went (the emulator's log shows none of them).
    EXPECT_NE(
        out.find("http_basic_credential[old_password]=(hidden)\nhttp_basic_credential[password]=(hidden)\n"
                 "http_basic_credential[password_confirmation]=(hidden)\nid=me\n"),
        std::string::npos)
        << out;
}

TEST_F(AccountForms, TheKitsOwnLoginMakesANewAccountOnRequest)
{
    auto login = show<VZVadoZidorAccountLoginController>("VadoZidorAccountLogin");
    // The facade's bootstrap goes through the session, which this kit has not got: it fails.
    login->createNewAccount();
    EXPECT_TRUE(login->navigationItem()->hidesBackButton());
    ASSERT_TRUE(waitUntil([&] { return platform::AlertBase::topmost() != nullptr; }));
    EXPECT_EQ(platform::AlertBase::topmost()->title(), "Error");
    EXPECT_EQ(platform::AlertBase::topmost()->message(),
              VZVadoZidorAccountLoginController::kNewAccountFailedMessage);
    EXPECT_FALSE(login->navigationItem()->hidesBackButton());
}

TEST_F(AccountForms, CancellingTheTwitterExtendedCredentialCallsOnCancelOnceAndSendsNothing)
{
    struct Calls : platform::Object, VZCallbackable
    {
        bool canReceiveCallbacksNow() override { return true; }
        void success() { ++successes; }
        void failure() { ++failures; }
        void cancel() { ++cancels; }
        int successes = 0, failures = 0, cancels = 0;
    };
    auto calls = platform::make<Calls>();
    auto page = platform::ref_cast<VZTwitterExtendedCredentialController>(
        VZDashboard::loadPage("TwitterExtendedCredential"));
    ASSERT_TRUE(page);
    // Without the dashboard's root controller nothing is shown and nothing is called.
    page->getExtendedCredentials(VZDelegate(calls.get(), &Calls::success),
                                 VZDelegate(calls.get(), &Calls::failure),
                                 VZDelegate(calls.get(), &Calls::cancel));
    EXPECT_EQ(calls->cancels + calls->successes + calls->failures, 0);
    page->cancel();
    EXPECT_EQ(calls->cancels, 1);
    EXPECT_EQ(calls->successes + calls->failures, 0);
    EXPECT_TRUE(loggedRequests("extended_credentials.xml").empty());
    // Its form sends the password with the type only: no device identifier.
    VZHttpNestedQueryStringWriter writer;
    page->addHiddenParameters(writer);
    const auto parameters = writer.getQueryParametersAsOAuthURLRequestParameters();
    ASSERT_EQ(parameters.size(), 1u);
    EXPECT_EQ(parameters[0]->name(), "credential_type");
    EXPECT_EQ(parameters[0]->value().value_or(""), "twitter");
}

// The Twitter posting-rights page pushed on a page (opened by name) rather than shown over the
// dashboard: Cancel goes back to the page below it.
TEST_F(AccountForms, TheTwitterExtendedCredentialPushedOnAPageGoesBackToItOnCancel)
{
    auto below = platform::make<VZViewController>();
    nav = VZNavigationController::controllerWithRootViewController(below);
    window->setRootViewController(nav);
    auto page = platform::ref_cast<VZTwitterExtendedCredentialController>(
        VZDashboard::loadPage("TwitterExtendedCredential"));
    ASSERT_TRUE(page);
    nav->pushViewController(page, false);
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    page->cancel();
    EXPECT_TRUE(waitUntil([&] { return !nav->isTransitioning() && nav->viewControllers().size() == 1; }, 5));
    EXPECT_EQ(nav->viewControllers().back().get(), below.get());
}

// The Facebook login page with its dialogs on a page engine that loads nothing.
class OfflineDialogsFacebookLogin : public VZFacebookAccountLoginController
{
protected:
    Ref<platform::WebEngine> dialogWebEngine() override { return platform::make<platform::FakeWebEngine>(); }
};

class FacebookForms : public AccountForms
{
protected:
    // The page adding Facebook with the posting permission, on screen, its login dialog open.
    Ref<OfflineDialogsFacebookLogin> openPage()
    {
        auto page = platform::make<OfflineDialogsFacebookLogin>();
        page->setAddingAdditionalCredential(true);
        page->setGetPostingPermission(true);
        auto root = platform::make<VZViewController>();
        nav = VZNavigationController::controllerWithRootViewController(root);
        window->setRootViewController(nav);
        nav->pushViewController(page, false);
        EXPECT_TRUE(page->loginDialog()) << "the login dialog opens when the page appears";
        return page;
    }
    // The paths of the POSTs to the two Facebook forms, in the order the emulator got them.
    std::string submissions()
    {
        bdtest::ChildProcess python(
            {"/usr/bin/python3", "-c",
             "import json, sys, urllib.parse\n"
             "for line in open(sys.argv[1], encoding='utf-8'):\n"
             "    e = json.loads(line)\n"
             "    name = e['path'].rsplit('/', 1)[-1]\n"
             "    if name in ('users_credentials.xml', 'extended_credentials.xml'):\n"
             "        q = dict(urllib.parse.parse_qsl(e['raw_form'], keep_blank_values=True, "
             "strict_parsing=True))\n"
             "        print(name, q.get('credential[fbuid]'), repr(q.get('credential[session_key]')),\n"
             "              q.get('credential_type'), q.get('enable_stream_integration'),\n"
             "              q.get('credential[has_extended_credentials]'), e['status'])\n",
             m_dir.file("requests.log")});
        std::string out = python.readAll();
        EXPECT_EQ(python.wait(), 0);
        return out;
    }
    static constexpr std::uint64_t kUid = 100001234567890ull;
};

TEST_F(FacebookForms, APermissionGrantedBeforeTheFirstReplyIsSentOnlyAfterIt)
{
    auto page = openPage();
    ASSERT_TRUE(page);
    platform::Ref<SNSession> session(page->loginDialog()->session());
    session->begin(kUid, std::string("sk-1"), std::string("ss-1"), std::nullopt);
    page->sessionDidLogin(*session, kUid);
    EXPECT_FALSE(page->loginDialog()) << "the login dialog closes";
    ASSERT_TRUE(page->permissionDialog());
    EXPECT_EQ(page->permissionDialog()->permission(), "publish_stream");
    // The player grants the permission while the first submission is still out.
    page->dialogDidSucceed(*page->permissionDialog());
    EXPECT_TRUE(loggedRequests("extended_credentials.xml").empty());
    ASSERT_TRUE(waitUntil([&] { return !loggedRequests("extended_credentials.xml").empty(); }));
    ASSERT_TRUE(waitUntil([&] { return top<VZShowMessageAndReturnController>() != nullptr; }));
    EXPECT_EQ(submissions(), "users_credentials.xml 100001234567890 'sk-1' snclient true None 200\n"
                             "extended_credentials.xml 100001234567890 'sk-1' snclient true true 200\n");
    EXPECT_EQ(
        messageOf(*top<VZShowMessageAndReturnController>()),
        "Your VadoZidor account is now connected to Facebook. Any of your Facebook friends with VadoZidor "
        "will be added to your My Friends list.");
    EXPECT_TRUE(VadoZidor::loggedInUserHasSnclientCredential());
}

TEST_F(FacebookForms, APermissionGrantedAfterTheFirstReplyIsSentAtOnce)
{
    auto page = openPage();
    ASSERT_TRUE(page);
    platform::Ref<SNSession> session(page->loginDialog()->session());
    page->sessionDidLogin(*session, kUid);
    ASSERT_TRUE(
        waitUntil([&] { return !loggedRequests("users_credentials.xml").empty() && !page->isSubmitting(); }));
    driver_settle();
    EXPECT_EQ(top<VZShowMessageAndReturnController>(), nullptr)
        << "not complete before the permission is sent";
    page->dialogDidSucceed(*page->permissionDialog());
    ASSERT_TRUE(waitUntil([&] { return top<VZShowMessageAndReturnController>() != nullptr; }));
    EXPECT_EQ(submissions(), "users_credentials.xml 100001234567890 '' snclient true None 200\n"
                             "extended_credentials.xml 100001234567890 '' snclient true true 200\n")
        << "a session without a key still sends the key, empty";
}

TEST(AccountFormSafety, APasswordGoesOnlyOverHttpsOrToThisMachine)
{
    struct Case
    {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://api.example.org/", true},
        {"HTTPS://api.example.org/", true},
        {"http://api.example.org/", false},
        {"http://127.0.0.1:8080/", true},
        {"http://localhost/", true},
        {"http://[::1]:9/", true},
        {"http://127.0.0.1.example.org/", false},
        {"http://localhost.example.org/", false},
        {"ftp://127.0.0.1/", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vz::account::mayCarryPassword(c.url), c.allowed) << c.url;
}

TEST(AccountFormSafety, TheCredentialRowsKnowThreeTypes)
{
    struct Case
    {
        const char* type;
        std::optional<std::string> image, text, screen;
    } cases[] = {
        {"twitter", "VadoZidorAccountSetupTwitterConnectButton.png", std::nullopt, "TwitterAccountLogin"},
        {"snclient", "VadoZidorAccountSetupSNClientButton.png", std::nullopt, "FacebookAccountLogin"},
        {"http_basic", std::nullopt, "Create New Password", "HttpCredentialsCreate"},
        {"myspace", std::nullopt, std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(VZUsersCredentialCell::getCredentialImage(c.type), c.image) << c.type;
        EXPECT_EQ(VZUsersCredentialCell::getCredentialCellText(c.type), c.text) << c.type;
        EXPECT_EQ(VZUsersCredentialCell::getCredentialControllerName(c.type), c.screen) << c.type;
    }
}

TEST(AccountFormSafety, TheChangePasswordMessageIsTheRepliesOwnElseWhatWasGiven)
{
    using P = VZChangePasswordController;
    EXPECT_EQ(P::successMessage("<resources><message>Done it.</message></resources>", false), "Done it.");
    EXPECT_EQ(P::successMessage("<resources/>", true), "Your password has been successfully changed!");
    EXPECT_EQ(P::successMessage("", false), "Your password has not been changed.");
    EXPECT_EQ(P::successMessage("not xml <", true), "Your password has been successfully changed!");
}

} // namespace
