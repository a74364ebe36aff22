// REST calls against the stand-in over HTTPS: the stand-in checks the MD5 signature with its own
// code, the plain-URL GET arrives with its parameters intact, and refusals become errors.

#include "StandInFixture.h"
#include "platform/gl/Frame.h"

namespace
{

using namespace sntest;
using platform::Ref;

class SNRequestStandInTest : public StandInTest
{
};

// Three calls, signed in turn with the app secret, the session secret and a wrong secret. The log
// must show them in that order, with only the last signature refused.
TEST_F(SNRequestStandInTest, SignedCallsAreAcceptedAndWrongSecretsRefused)
{
    auto session = platform::make<SNSession>(kAppKey, kAppSecret, std::nullopt);
    RequestRecorder ok;
    auto getSession = SNRequest::requestWithSession(session.get(), &ok);
    // The token holds a space, an ampersand, an equals sign and a letter outside ASCII. The
    // session key that comes back is "sk-" and the token, so a change to any byte on the way would
    // show.
    getSession->call("facebook.auth.getSession",
                     {{"auth_token", "tok &=é"}, {"generate_session_secret", "1"}});
    ASSERT_TRUE(waitUntil([&] { return ok.done > 0; }));
    // The message after the arrows is evaluated only when the assertion fails, so the error is not
    // read when there is none.
    ASSERT_FALSE(ok.error) << ok.error->localizedDescription();
    EXPECT_EQ(ok.result["session_key"].string(), "sk-tok &=é");
    // This user id does not fit in 32 bits, so a narrower integer on the way would alter it.
    EXPECT_EQ(ok.result["uid"].string(), "4242000000001");

    // A call signed with the session secret the stand-in handed out.
    session->begin(4242000000001ULL, ok.result["session_key"].string(), ok.result["secret"].string(),
                   std::nullopt);
    RequestRecorder echo;
    auto call = SNRequest::requestWithSession(session.get(), &echo);
    call->call("test.echo", {});
    ASSERT_TRUE(waitUntil([&] { return echo.done > 0; }));
    ASSERT_FALSE(echo.error) << echo.error->localizedDescription();
    // The call id is generated by the request, so the echo is compared with the value the request
    // itself holds.
    EXPECT_EQ(echo.result["call_id"].string(), call->params()["call_id"].string());

    // The same call signed with a secret the stand-in does not know.
    auto wrong = platform::make<SNSession>(kAppKey, "not-the-secret", std::nullopt);
    RequestRecorder refused;
    auto bad = SNRequest::requestWithSession(wrong.get(), &refused);
    bad->call("facebook.auth.getSession", {{"auth_token", "t"}});
    ASSERT_TRUE(waitUntil([&] { return refused.done > 0; }));
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->domain, "localhost");
    // The code and the text come from the server's XML error reply, so the refusal reaches the
    // caller as an error and not as a result.
    EXPECT_EQ(refused.error->code, 104);
    EXPECT_EQ(refused.error->localizedDescription(), "Incorrect signature");

    EXPECT_EQ(checkLog("import json,sys\n"
                       "r=[json.loads(l) for l in open(sys.argv[1])]\n"
                       "print([(e['sig_ok'], e['user_agent']) for e in r if e['method']=='POST'])\n"),
              "[(True, 'FacebookConnect'), (True, 'FacebookConnect'), (False, 'FacebookConnect')]\n");
}

// The proxy address already has a query, so the parameters must be joined to it with an ampersand.
// Unescaped, the token "a&b=c d" would reach the server as auth_token "a" and a separate parameter
// b.
TEST_F(SNRequestStandInTest, ProxyGetCarriesEscapedParametersAndUnknownHostsFail)
{
    auto session = platform::make<SNSession>(kProxyAppKey, std::nullopt, m_base + "/getsession?app=1");
    RequestRecorder rec;
    auto request = SNRequest::requestWithSession(session.get(), &rec);
    request->post(*session->getSessionProxy(), {{"auth_token", "a&b=c d"}, {"generate_session_secret", "1"}});
    ASSERT_TRUE(waitUntil([&] { return rec.done > 0; }));
    ASSERT_FALSE(rec.error) << rec.error->localizedDescription();
    EXPECT_EQ(rec.result["session_key"].string(), "sk-a&b=c d");
    EXPECT_EQ(rec.result["secret"].string(), "ss-a&b=c d");
    // Sorted, so the check does not hang on the order of parameters. The app entry comes from the
    // proxy address itself and must survive the joining.
    EXPECT_EQ(checkLog("import json,sys\n"
                       "r=[json.loads(l) for l in open(sys.argv[1])]\n"
                       "print(sorted(r[0]['params'].items()))\n"),
              "[('app', '1'), ('auth_token', 'a&b=c d'), ('generate_session_secret', '1')]\n");

    // A closed port fails with the platform's error.
    RequestRecorder failed;
    auto down = SNRequest::requestWithSession(session.get(), &failed);
    down->post("https://127.0.0.1:1/getsession", {});
    ASSERT_TRUE(waitUntil([&] { return failed.done > 0; }));
    ASSERT_TRUE(failed.error);
    // A failed connection carries the platform's URL domain, where a refusal by the server carries
    // "localhost", so a caller can tell the two apart.
    EXPECT_EQ(failed.error->domain, platform::kURLErrorDomain);
}

TEST_F(SNRequestStandInTest, CancelReportsOnlyTheCancellation)
{
    auto session = platform::make<SNSession>(kAppKey, kAppSecret, std::nullopt);
    RequestRecorder rec;
    auto request = SNRequest::requestWithSession(session.get(), &rec);
    request->call("facebook.auth.getSession", {{"auth_token", "t"}});
    // The request counts as loading as soon as call returns, and cancel ends that at once, without
    // waiting for the server.
    EXPECT_TRUE(request->loading());
    request->cancel();
    EXPECT_FALSE(request->loading());
    EXPECT_EQ(rec.cancelled, 1);
    // Cancelling a request that is no longer loading must not tell the delegate a second time.
    request->cancel();
    EXPECT_EQ(rec.cancelled, 1);
    // A later call on the same connection pool finishes; the cancelled one never reports.
    RequestRecorder after;
    auto next = SNRequest::requestWithSession(session.get(), &after);
    next->call("facebook.auth.getSession", {{"auth_token", "u"}});
    ASSERT_TRUE(waitUntil([&] { return after.done > 0; }));
    // The later call's full round trip gives a stray reply to the cancelled one time to turn up.
    EXPECT_EQ(rec.done, 0);
}

} // namespace

namespace
{

TEST_F(SNRequestStandInTest, AnImageTravelsAsAPhotoInPNG)
{
    // Unequal sides make a swap of width and height visible in the [7, 5] read back. The pixel
    // buffer holds 7 × 5 × 4 = 140 bytes.
    platform::RGBAFrame frame;
    frame.width = 7;
    frame.height = 5;
    frame.pixels.assign(7 * 5 * 4, 200);
    ASSERT_TRUE(platform::writePNG(frame, m_dir.file("picture.png")));
    auto image = platform::PlatformImage::imageWithContentsOfFile(m_dir.file("picture.png"));
    ASSERT_TRUE(image);

    auto session = platform::make<SNSession>(kAppKey, kAppSecret, std::nullopt);
    session->begin(1, "sk", std::nullopt, std::nullopt);
    RequestRecorder rec;
    auto request = SNRequest::requestWithSession(session.get(), &rec);
    request->call("photos.upload", {{"caption", "a day out"}}, image);
    ASSERT_TRUE(waitUntil([&] { return rec.done > 0; }));
    ASSERT_FALSE(rec.error) << rec.error->localizedDescription();
    EXPECT_EQ(rec.result["uploads"].string(), "1");
    // The log is filtered by path and the first match taken. It must show a valid signature, the
    // caption unchanged, and one upload whose headers and PNG size are as listed.
    EXPECT_EQ(
        checkLog("import json,sys\n"
                 "r=[json.loads(l) for l in open(sys.argv[1])]\n"
                 "u=[e for e in r if e['path']=='/restserver.php'][0]\n"
                 "print(u['sig_ok'], u['params']['caption'], u['uploads'][0]['head'].split('\\r\\n'),"
                 " u['uploads'][0]['png'])\n"),
        "True a day out ['Content-Disposition: form-data; filename=\"photo\"', 'Content-Type: image/png'] "
        "[7, 5]\n");
}

// Each case would break the multipart framing if it were sent as it stands. The message value
// would end its own part and start a forged uid field; a quote would close the quoted name early,
// and a line break would start a new header line. The upload bytes are the delimiter itself.
TEST_F(SNRequestStandInTest, APartHoldingTheBoundaryIsNotSent)
{
    // A session per call, so that the pacing of one burst does not slow the table down.
    auto newSession = []
    {
        auto session = platform::make<SNSession>(kAppKey, kAppSecret, std::nullopt);
        session->begin(1, "sk", std::nullopt, std::nullopt);
        return session;
    };
    // The full delimiter as it stands between two parts, line breaks and leading dashes included.
    const std::string boundaryLine = std::string("\r\n--") + SNRequest::kStringBoundary + "\r\n";
    struct Case
    {
        const char* name;
        platform::Dictionary params;
        std::optional<platform::Data> data;
    } cases[] = {
        {"value",
         {{"message", "hi" + boundaryLine + "Content-Disposition: form-data; name=\"uid\"\r\n\r\n1"}},
         {}},
        {"quote in a name", {{"a\"b", "1"}}, {}},
        {"line break in a name", {{"a\r\nb", "1"}}, {}},
        {"upload bytes", {}, platform::Data(boundaryLine.data(), boundaryLine.size())},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto session = newSession();
        RequestRecorder rec;
        auto request = SNRequest::requestWithSession(session.get(), &rec);
        request->call("stream.publish", c.params, c.data);
        // The refusal is reported through the delegate like any other failure, so the test waits
        // for it in the same way.
        ASSERT_TRUE(waitUntil([&] { return rec.done > 0; }));
        ASSERT_TRUE(rec.error);
        EXPECT_EQ(rec.error->domain, "localhost");
        EXPECT_EQ(rec.error->code, SNRequest::kInvalidParameterCode);
        EXPECT_FALSE(request->loading());
    }
    // A clean call still goes out, and only it reached the stand-in.
    auto session = newSession();
    RequestRecorder rec;
    auto request = SNRequest::requestWithSession(session.get(), &rec);
    // Dashes alone are no reason to refuse a value.
    request->call("test.echo", {{"message", "-- not quite a boundary --"}});
    ASSERT_TRUE(waitUntil([&] { return rec.done > 0; }));
    EXPECT_FALSE(rec.error);
    EXPECT_EQ(logLines().size(), 1u);
}

} // namespace
