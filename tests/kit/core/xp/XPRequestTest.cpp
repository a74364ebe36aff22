/*
 * Checks how VZXPRequest turns a path, a method and arguments into an HTTP request, when it waits
 * for a session, and how answers and failures reach its receivers; VZResourceRequest is checked on
 * top of it. The fixture provides the service root, the session and a log of what the service
 * received, so tests can also show that nothing was sent. A test that changes the server address
 * writes the settings, initializes VZSettings, resets the service root and then makes its request,
 * in that order.
 */
#include "XPTestSupport.h"

#include "kit/kernel/VZSettings.h"
#include "platform/foundation/Device.h"

#include <gmock/gmock.h>

using platform::Ref;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using xptest::XPTest;

namespace
{

// The cast gives null both when there is no HTTP request and when the request is not a form, and
// the list then stays empty, so a wrong kind of request fails the comparison and does not crash.
// Fields keep the order in which they were posted.
std::vector<std::string> formFields(const Ref<VZXPRequest>& r)
{
    std::vector<std::string> out;
    auto* form = dynamic_cast<NLFormDataRequest*>(r->httpRequest().get());
    if (form && form->postData())
        for (const auto& e : *form->postData())
            out.push_back(e.key + "=" + e.value);
    return out;
}

} // namespace

// The root already ends in a slash, so a leading slash in the path has to be dropped; simply
// joining the two would give "//xp/devices".
TEST_F(XPTest, PathsWithAndWithoutTheLeadingSlashGiveOneURLUnderTheRoot)
{
    auto a = VZXPRequest::getRequestWithPath("/xp/devices");
    auto b = VZXPRequest::getRequestWithPath("xp/devices");
    ASSERT_TRUE(a->httpRequest() && b->httpRequest());
    EXPECT_EQ(a->httpRequest()->url()->absoluteString(), root() + "xp/devices");
    EXPECT_EQ(b->httpRequest()->url()->absoluteString(), a->httpRequest()->url()->absoluteString());
    // From here on the test pins what a new request starts with. Both session needs are on by
    // default, which is why other tests switch them off before they execute a request.
    EXPECT_EQ(a->httpRequest()->timeOutSeconds(), 20);
    EXPECT_EQ(a->httpRequest()->numberOfTimesToRetryOnTimeout(), 2);
    EXPECT_EQ(a->httpRequest()->delegate(), a.get());
    EXPECT_TRUE(a->retryIfNotLoggedIn() && a->requiresSignature() && a->requiresUserSession() &&
                a->requiresDeviceSession() && !a->isSigned());
}

TEST_F(XPTest, MethodsArgumentsAndNestedNames)
{
    struct Case
    {
        const char* method;
        std::string expectedMethod; // "" when no request is made
    };
    for (const Case& c : std::vector<Case>{{"GET", "GET"},
                                           {"POST", "POST"},
                                           {"PUT", "PUT"},
                                           {"DELETE", "DELETE"},
                                           {"PATCH", ""},
                                           {"get", ""}})
    {
        SCOPED_TRACE(c.method);
        // The text and the dictionary form are separate overloads and must agree on which methods
        // they accept.
        auto byText = VZXPRequest::requestWithPath("xp/echo", c.method, std::string("a=1"));
        auto byArgs =
            VZXPRequest::requestWithPath("xp/echo", c.method, platform::Dictionary{{"a", std::string("1")}});
        // Method names are matched by case, so "get" is refused just like "PATCH". A refusal gives
        // a null request, so the loop has to move on before the lines that use it.
        if (c.expectedMethod.empty())
        {
            EXPECT_FALSE(byText);
            EXPECT_FALSE(byArgs);
            continue;
        }
        ASSERT_TRUE(byText && byArgs);
        EXPECT_EQ(byText->httpRequest()->requestMethod(), c.expectedMethod);
        EXPECT_EQ(byArgs->httpRequest()->requestMethod(), c.expectedMethod);
    }

    // Queries: escaped as UTF-8 texts, nested names, no "?" without arguments.
    platform::Dictionary query{{"name", std::string("O'Brien")},
                               {"filter", platform::Dictionary{{"kind", std::string("a b")}}},
                               {"ids", platform::Array{platform::Value(1), platform::Value(2)}}};
    auto get = VZXPRequest::getRequestWithPath("xp/echo", query);
    // Keys come out in the order they were written, not sorted. The nested "kind" becomes
    // filter[kind] with its brackets escaped, the blank becomes %20 and not "+", and the array 1,
    // 2 repeats the name ids[] once for each element.
    EXPECT_EQ(get->httpRequest()->url()->query().value_or(""),
              "name=O%27Brien&filter%5Bkind%5D=a%20b&ids%5B%5D=1&ids%5B%5D=2");
    auto bare = VZXPRequest::getRequestWithPath("xp/echo", platform::Dictionary{});
    EXPECT_EQ(bare->httpRequest()->url()->absoluteString(), root() + "xp/echo");

    // Forms: one field "device[name]"; an array of three texts gives three "key[]" fields; an array
    // of dictionaries and of arrays nests further.
    platform::Dictionary body{{"device", platform::Dictionary{{"name", std::string("Ann")}}},
                              {"tags", platform::Array{std::string("a"), std::string("b"), std::string("c")}},
                              {"list", platform::Array{platform::Dictionary{{"k", std::string("v")}},
                                                       platform::Array{std::string("x")}}}};
    // Field names are read here before any encoding, so the brackets are plain, unlike in the
    // query above. For "list" the first element adds [] for the array and [k] for the dictionary,
    // giving list[][k]; the second adds [] twice.
    EXPECT_THAT(
        formFields(VZXPRequest::postRequestWithPath("xp/echo", body)),
        ElementsAre("device[name]=Ann", "tags[]=a", "tags[]=b", "tags[]=c", "list[][k]=v", "list[][]=x"));

    auto text = VZXPRequest::putRequestWithPath("xp/echo", std::string("x=1"));
    EXPECT_EQ(text->httpRequest()->requestMethod(), "PUT");
    EXPECT_THAT(text->httpRequest()->requestHeaders(),
                ::testing::Contains(std::pair<std::string, std::string>(
                    "Content-Type", "application/x-www-form-urlencoded; charset=UTF-8")));
    // A text argument is taken as already encoded: it becomes the body unchanged, under the form
    // content type checked above.
    EXPECT_EQ(text->httpRequest()->postBody()->toString(), "x=1");
}

TEST_F(XPTest, TheFirstRequestWaitsInTheQueueUntilTheDeviceSessionExists)
{
    auto r = VZXPRequest::getRequestWithPath("xp/echo", std::string("n=1"));
    // No user has logged in, so with this need left on the request would fail and not wait. Only
    // the device session is then missing, and that one the kit can create by itself.
    r->setRequiresUserSession(false);
    auto rec = platform::make<xptest::Receiver>();
    r->onRespondJSON(rec);
    r->execute();
    // The device call went out at once; the request waits.
    EXPECT_FALSE(session().sessionChangeAllowed());
    ASSERT_EQ(session().queuedRequests().size(), 1u);
    EXPECT_EQ(session().queuedRequests()[0].get(), r.get());

    ASSERT_TRUE(bdtest::runUntil([&] { return !rec->answers.empty(); }, 20));
    EXPECT_EQ(rec->code(), 200);
    EXPECT_TRUE(session().createdDeviceSession());
    EXPECT_TRUE(session().queuedRequests().empty());
    auto log = logged();
    // The size is asserted before the entries are used. Exactly two calls also means that the
    // queued request went out once, after the device call.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].method + " " + log[0].path, "POST /xp/devices");
    EXPECT_EQ(log[1].method + " " + log[1].path, "GET /xp/echo");
    EXPECT_TRUE(log[1].deviceSession) << "the request carried the device session's cookie";
    // The device's description, as nested form fields.
    const platform::Value& device = log[0].entry["device"];
    EXPECT_EQ(device["identifier"].stringValue(), platform::Device::currentDevice()->uniqueIdentifier());
    EXPECT_EQ(device["processor"].stringValue(), "dunno");
    EXPECT_EQ(device["os"].stringValue(), platform::Device::currentDevice()->systemVersion());
    EXPECT_THAT(device["screen_resolution"].stringValue(), ::testing::MatchesRegex("[0-9]+x[0-9]+"));
    EXPECT_FALSE(device["hardware"].stringValue().empty());

    // With the device session made, the next request starts at once.
    auto again = sessionless(VZXPRequest::getRequestWithPath("xp/echo"));
    // sessionless switches both needs off, so the device need is put back to show that the
    // existing session meets it. Neither the queue nor the state of the session changes, so no
    // second device call was started.
    again->setRequiresDeviceSession(true);
    again->execute();
    EXPECT_TRUE(session().queuedRequests().empty());
    EXPECT_TRUE(session().sessionChangeAllowed());
}

TEST_F(XPTest, ARequestNeedingAUserSessionBeforeAnyLoginFailsAtOnce)
{
    auto r = VZXPRequest::getRequestWithPath("xp/me");
    // Without this the request would first wait for a device session, and the missing login would
    // not be what stops it.
    r->setRequiresDeviceSession(false);
    auto rec = platform::make<xptest::Receiver>();
    // Three kinds of receiver are set on one request and each must be answered, which makes three
    // answers in the one receiver object.
    r->onRespondText(rec)->onRespondData(rec)->onRespondJSON(rec);
    r->execute();
    ASSERT_EQ(rec->answers.size(), 3u) << "answered inside execute";
    // A code of 0 stands for a failure without any HTTP status, as no response was received.
    EXPECT_EQ(rec->code(), 0);
    EXPECT_EQ(rec->answers[0].text, R"({"exception":{"class":"SessionFailure",)"
                                    R"("message":"Request failed due to device/user session failure."}})")
        << "the coder's JSON text";
    ASSERT_TRUE(rec->exception());
    EXPECT_EQ(rec->exception()->className(), "SessionFailure");
    EXPECT_TRUE(session().queuedRequests().empty());
    EXPECT_FALSE(r->httpRequest()) << "the HTTP request was let go";
    EXPECT_TRUE(logged().empty()) << "nothing was sent";
}

TEST_F(XPTest, AConnectionFailureReachesTheReceiversAsAServerExceptionWithCodeZero)
{
    // The object lives until the end of the test, so the port goes on refusing for as long as the
    // request may try it again.
    bdtest::RefusingPort refusing;
    ASSERT_GT(refusing.port(), 0);
    writeKitSettings({{"server-url", "https://127.0.0.1:" + std::to_string(refusing.port()) + "/"}});
    VZSettings::Initialize();
    vz::xp::resetServiceRoot();
    auto rec = run(sessionless(VZXPRequest::getRequestWithPath("xp/echo")));
    ASSERT_EQ(rec->answers.size(), 3u);
    EXPECT_EQ(rec->code(), 0);
    ASSERT_TRUE(rec->exception());
    EXPECT_EQ(rec->exception()->className(), "ServerException");
    // The wording comes from the failed connection and can differ between systems, so the test
    // asks only that there is some.
    EXPECT_FALSE(rec->exception()->message().empty());
}

TEST_F(XPTest, AFailureMessageWithQuotesIsEscapedOnceInTheText)
{
    auto r = VZXPRequest::getRequestWithPath("xp/echo");
    auto rec = platform::make<xptest::Receiver>();
    r->onRespondText(rec)->onRespondJSON(rec);
    // An empty class name falls back to "ServerException". The failure is raised directly, so
    // neither a session nor the network is involved.
    r->failWithExceptionClass("", R"(the "server" said no \ twice)", 0);
    ASSERT_EQ(rec->answers.size(), 2u);
    // Each quote gains one backslash and the single backslash becomes two. Escaping the text a
    // second time would double those again, and the decoded message below would no longer equal
    // the original.
    EXPECT_EQ(rec->answers[0].text,
              R"({"exception":{"class":"ServerException","message":"the \"server\" said no \\ twice"}})");
    // Read back, the message is the original text (no backslash survives).
    auto back = platform::ref_cast<VZServerException>(VZJsonCoder::decodeJson(*rec->answers[0].text));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->message(), R"(the "server" said no \ twice)");
}

TEST_F(XPTest, ResourceRequestsUnwrapASingleEntryAndKeepLargerAnswersWhole)
{
    auto r = VZResourceRequest::resourceRequest(sessionless(VZXPRequest::getRequestWithPath("xp/echo")));
    r->setRequiresDeviceSession(false);
    r->setRequiresUserSession(false);
    struct Target
    {
        int calls = 0;
        void done(VZResourceRequest&) { ++calls; }
    } target;
    // The target is a local object passed by pointer, so the test must not leave this scope before
    // the answer has come; the wait below sees to that.
    r->onRespondTarget(&target, &Target::done);
    r->execute();
    ASSERT_TRUE(bdtest::runUntil([&] { return target.calls == 1; }, 20));
    EXPECT_EQ(r->httpResponseCode(), 200u);
    auto inner = platform::ref_cast<vz::ValueObject>(r->resources());
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->value()["method"].stringValue(), "GET") << "{\"echo\": {...}} gave the object inside";

    auto whole = VZResourceRequest::resourceRequest(VZXPRequest::request());
    platform::Dictionary two{{"a", platform::Value(1)}, {"b", platform::Value(2)}};
    // The response is handed in directly, without a network call. With two entries there is no
    // single inner object to pick, so the dictionary is kept whole, and the code 201 is passed
    // through as given.
    whole->onResponseJSON(vz::ValueObject::with(platform::Value(two)), 201);
    auto kept = platform::ref_cast<vz::ValueObject>(whole->resources());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->value().count(), 2u);
    EXPECT_EQ(whole->httpResponseCode(), 201u);
}

// A request made without a usable service root still exists as an object but holds no HTTP
// request. That lets execute report the reason to its receivers and keeps the form text with the
// password from being sent.
TEST_F(XPTest, AServerURLThatIsNotHttpsIsRefusedOutsideDebugBuilds)
{
    // This is the test service's own port, so the refusal can come only from the scheme and not
    // from an address where nobody listens.
    writeKitSettings({{"server-url", "http://127.0.0.1:" + std::to_string(m_port) + "/"}});
    VZSettings::Initialize();
    vz::xp::resetServiceRoot();
    auto r = sessionless(VZXPRequest::postRequestWithPath("xp/sessions", std::string("password=secret")));
#ifdef NDEBUG
    EXPECT_FALSE(vz::xp::serviceRoot());
    EXPECT_FALSE(r->httpRequest());
    auto rec = platform::make<xptest::Receiver>();
    r->onRespondJSON(rec);
    r->execute();
    ASSERT_EQ(rec->answers.size(), 1u) << "failed at once";
    EXPECT_EQ(rec->code(), 0);
    ASSERT_TRUE(rec->exception());
    EXPECT_THAT(rec->exception()->message(), HasSubstr("not https"));
    EXPECT_TRUE(logged().empty()) << "nothing was sent";
#else
    // Debug builds may talk to a plain local server.
    EXPECT_EQ(vz::xp::serviceRoot().value_or(""), "http://127.0.0.1:" + std::to_string(m_port) + "/");
    // The request is only made here and not executed, so this branch checks that the address is
    // accepted, not that the service answers.
    EXPECT_TRUE(r->httpRequest());
#endif
}
