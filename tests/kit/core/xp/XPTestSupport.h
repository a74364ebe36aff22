/*
 * The fixture starts an emulator process, points the kit at it and puts its own services under the
 * facade, so that it gets hold of the session the kit creates. A test acts through that session or
 * runs a request with a recording receiver, then compares the answers, the observer's entries and
 * the emulator's log. The script behind the bootstrap is shared between the services and the
 * session, so a test can change its outcome between two logins. Settings, cookies, the extra CA
 * and the service root are process-wide, which is why SetUp and TearDown reset them in a fixed
 * order.
 */
#pragma once
// The kit started against the emulator serving HTTPS with a throw-away CA, its XP session real and
// its bootstrap scripted by the test; receivers and observers that record what they hear; the
// emulator's request log read back.

#include "../KitTestSupport.h"

#include "kit/core/VZBootstrapService.h"
#include "kit/core/VZProvider.h"
#include "kit/core/VZRequestPathServices.h"
#include "kit/core/VZSession.h"
#include "kit/core/VZXPRequest.h"
#include "kit/kernel/VZJsonCoder.h"
#include "kit/kernel/VZValueObject.h"

#include "tests/platform/net/TestServer.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Require.h"
#include "tests/support/RunLoopWait.h"

#include "platform/foundation/Value.h"
#include "platform/net/HTTPCookie.h"
#include "platform/net/HTTPMessageStream.h"
#include "platform/net/URLConnection.h"

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace xptest
{

// One answer as a receiver heard it.
struct Answer
{
    std::string kind; // "text", "data", "json"
    int code = 0;
    // Stays null for a JSON answer, and for text or data when the receiver was given none.
    std::optional<std::string> text;
    platform::Ref<platform::Object> json;
};

class Receiver : public platform::Object,
                 public VZXPResponseText,
                 public VZXPResponseData,
                 public VZXPResponseJSON
{
public:
    std::vector<Answer> answers;
    void onResponseText(const std::optional<std::string>& text, int code) override
    {
        answers.push_back({"text", code, text, nullptr});
    }
    void onResponseData(const std::optional<platform::Data>& data, int code) override
    {
        // The bytes are kept as a string, so that text and data answers can be compared alike; a
        // missing body stays distinct from an empty one.
        answers.push_back(
            {"data", code, data ? std::optional<std::string>(data->toString()) : std::nullopt, nullptr});
    }
    void onResponseJSON(const platform::Ref<platform::Object>& json, int code) override
    {
        answers.push_back({"json", code, std::nullopt, json});
    }
    // The JSON answer's plain value (null when it was not plain JSON).
    [[nodiscard]] platform::Value jsonValue() const
    {
        for (const Answer& a : answers)
            if (a.kind == "json")
                if (auto v = platform::ref_cast<vz::ValueObject>(a.json))
                    return v->value();
        return {};
    }
    [[nodiscard]] platform::Ref<VZServerException> exception() const
    {
        // Decides on the first JSON answer: if that is not a server exception the result is null.
        for (const Answer& a : answers)
            if (a.kind == "json")
                return platform::ref_cast<VZServerException>(a.json);
        return {};
    }
    // Gives -1 when nothing was heard, which keeps that apart from the 0 of a request that failed
    // without an HTTP answer. With several answers the latest one counts.
    [[nodiscard]] int code() const { return answers.empty() ? -1 : answers.back().code; }
};

class Observer : public platform::Object, public VZSessionObserver
{
public:
    std::vector<std::string> told;
    // Claims each selector it is asked about, so that no notification is held back as unsupported.
    [[nodiscard]] bool respondsToSelector(Selector) const override { return true; }
    void sessionDidLoginUser(VZSession&, const platform::Ref<VZUser>& user,
                             const platform::Ref<VZUser>&) override
    {
        told.push_back("login " + (user ? user->userId() : std::string("none")));
    }
    void sessionDidLogoutUser(VZSession&, const platform::Ref<VZUser>& user) override
    {
        told.push_back("logout " + (user ? user->userId() : std::string("none")));
    }
    void sessionFailureWithException(VZSession&, const platform::Ref<VZServerException>& e) override
    {
        told.push_back("failure " + (e ? e->className() + ": " + e->message() : std::string("none")));
    }
};

// The bootstrap the session runs, answered by the test's script from the main run loop a moment
// later (the kit's bootstrap answers from another thread, never inside the call).
struct ScriptedBootstrap
{
    // A delay above zero sends the answer through the run loop, so the caller has returned before
    // its delegate is invoked.
    static constexpr double kAnswerDelay = 0.001;
    std::vector<std::string> calls;
    bool succeed = true;
    std::string userId = "42";
    long failureCode = 0;

    // Records the call as "new account" or "user 42" and then answers by the succeed flag as it
    // stands at that moment. The id reported back is the member userId, whatever id was asked for.
    // On failure the facade's local user is left as it was, so an earlier login's user is still
    // known.
    void run(bool newAccount, const std::optional<std::string>& id, const VZDelegate& ok,
             const VZDelegate& failed)
    {
        calls.push_back(newAccount ? "new account" : "user " + id.value_or("none"));
        auto result = platform::make<VZSessionBootstrapResult>();
        if (succeed)
        {
            // What the kit's bootstrap leaves behind: the logged-in user in the facade.
            auto user = VZUser::invalidUser();
            user->setResourceId(userId);
            VadoZidor::setLocalUser(user);
            result->userId = userId;
            ok.invoke(result, kAnswerDelay);
        }
        else
        {
            result->transportErrorCode = failureCode;
            failed.invoke(result, kAnswerDelay);
        }
    }
};

class XPServices : public kittest::Recorder
{
public:
    std::shared_ptr<ScriptedBootstrap> bootstrap = std::make_shared<ScriptedBootstrap>();
    platform::Ref<Observer> observer = platform::make<Observer>();
    platform::Ref<VZSession> session;
    // The kit's own provider and bootstrap service instead of the script.
    bool realBootstrap = false;

    platform::Ref<platform::Object> createProvider(const std::string& key, const std::string& secret) override
    {
        if (!realBootstrap)
            return kittest::Recorder::createProvider(key, secret);
        return VZProvider::providerWithProductKey(key, secret);
    }
    platform::Ref<platform::Object> createSession(const std::string& key, const std::string& secret,
                                                  VadoZidor& facade) override
    {
        // The closure holds its own share of the script and no pointer to this object, so the
        // script lives for as long as the session can call it.
        auto script = bootstrap;
        VZSession::Bootstrap scripted = [script](bool n, const std::optional<std::string>& id,
                                                 const VZDelegate& ok, const VZDelegate& failed)
        { script->run(n, id, ok, failed); };
        // An empty function makes the session ask the kit's services for the bootstrap, which
        // arrives at sessionBootstrap() below.
        session =
            VZSession::sessionWithProductKey(key, secret, realBootstrap ? VZSession::Bootstrap() : scripted);
        session->addPriorityObserver(platform::make<VZFacadeSessionObserver>(facade));
        session->addObserver(observer);
        return session;
    }
    void sessionRemoveObserver(platform::Object* s, VadoZidor& facade) override
    {
        m_real.sessionRemoveObserver(s, facade);
    }
    // The facade's logins reach the session, as with the kit's own services.
    void sessionLoginNewUser(platform::Object* s) override
    {
        // Noted in the recorder's list first and then passed on, so the login can be checked and
        // still takes place.
        record("session loginNewUser");
        m_real.sessionLoginNewUser(s);
    }
    void sessionLoginUserId(platform::Object* s, const std::string& userId) override
    {
        record("session loginUserId " + userId);
        m_real.sessionLoginUserId(s, userId);
    }
    void sessionBootstrap(bool newAccount, const std::optional<std::string>& userId, const VZDelegate& ok,
                          const VZDelegate& failed) override
    {
        m_real.sessionBootstrap(newAccount, userId, ok, failed);
    }

private:
    // The kit's own services, for what the tests do not script.
    vz::RequestPathServices m_real;
};

// One logged request of the emulator.
struct Logged
{
    std::string method, path;
    int status = 0;
    bool deviceSession = false;
    // The whole decoded log line, for what the other members leave out, such as "user_id",
    // "fields" or "signed".
    platform::Value entry;
};

class XPTest : public kittest::KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        // If a tool is lacking, SetUp ends here with m_services still null; TearDown allows for
        // that.
        if (!bdtest::requireTool("openssl") || !bdtest::requireTool("/usr/bin/python3"))
            return;
        ASSERT_TRUE(bdtest::makeCertificates(m_dir.path()));
        m_log = m_dir.file("xp-requests.log");
        m_emulator = std::make_unique<bdtest::ChildProcess>(std::vector<std::string>{
            "/usr/bin/python3", bdtest::sourceDir() + "/tools/emulator/emulator.py", "--consumer",
            "game-key:game-secret", "--tls-cert", m_dir.file("server.pem"), "--tls-key",
            m_dir.file("server.key"), "--log", m_log, "--data-dir", m_dir.file("emulator-data")});
        // The emulator reports its port on its output, so this also waits until it has started,
        // for at most 20 seconds.
        m_port = m_emulator->readPort("port ", 20);
        ASSERT_GT(m_port, 0) << "the emulator did not start";
        platform::net::setExtraCAFile(m_dir.file("ca.pem"));
        // root() is built from m_port, so the settings can be written only once the port is known,
        // and they must be there before the kit starts.
        writeKitSettings({{"server-url", root()}});
        vz::xp::resetServiceRoot();
        // Cookies outlive a test because their store belongs to the process; one left over could
        // pass for a session this test never made.
        platform::HTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
        NLHTTPRequest::setSessionCookies({});
        m_services = std::make_shared<XPServices>();
        m_services->realBootstrap = useRealBootstrap();
        // The base fixture's recorder and the services are one object, so what the base class
        // reads is what these services recorded.
        m_recorder = m_services;
        VadoZidor::setSubsystems({m_services, m_services});
        initializeKit();
        // The session is set by createSession(), which the kit calls while it starts up; the
        // accessors below dereference it unchecked.
        ASSERT_TRUE(m_services->session);
    }
    void TearDown() override
    {
        // Gives up the fixture's own reference first, so that it does not keep the session alive
        // past the shutdown of the kit.
        if (m_services)
            m_services->session = nullptr;
        KitTest::TearDown();
        platform::net::setExtraCAFile("");
        // Idle connections lead to this test's emulator and were opened under its CA, so they must
        // not be reused by the next test.
        platform::net::HTTPMessageStream::closeIdleConnections();
        vz::xp::resetServiceRoot();
    }

    [[nodiscard]] virtual bool useRealBootstrap() const { return false; }
    [[nodiscard]] std::string root() const { return "https://127.0.0.1:" + std::to_string(m_port) + "/"; }
    [[nodiscard]] VZSession& session() const { return *m_services->session; }
    [[nodiscard]] ScriptedBootstrap& bootstrap() const { return *m_services->bootstrap; }
    [[nodiscard]] std::vector<std::string>& told() const { return m_services->observer->told; }

    // Executes the request with a new receiver and waits (bounded) for its answers.
    platform::Ref<Receiver> run(const platform::Ref<VZXPRequest>& r, std::size_t answers = 3)
    {
        // The default of 3 matches the three registrations below, one answer for each kind. All
        // are made before execute(), so none can miss its answer. After a time-out the receiver is
        // still returned, with fewer answers, and a code() of -1 if there were none.
        auto rec = platform::make<Receiver>();
        r->onRespondText(rec)->onRespondData(rec)->onRespondJSON(rec);
        r->execute();
        EXPECT_TRUE(bdtest::runUntil([&] { return rec->answers.size() >= answers; }, 20));
        return rec;
    }
    // A signed XP call that needs no session at all.
    static platform::Ref<VZXPRequest> sessionless(platform::Ref<VZXPRequest> r)
    {
        // The request is changed in place and handed back for chaining. Its signature requirement
        // is left alone, which is why control() turns that off separately.
        r->setRequiresDeviceSession(false);
        r->setRequiresUserSession(false);
        return r;
    }
    // Changes the emulator's behaviour (its unsigned test control).
    void control(const std::string& json)
    {
        // Needs no session, so the emulator can be set up before the first login. The call is
        // filtered out of logged() and does not disturb comparisons of the log.
        auto r = sessionless(VZXPRequest::postRequestWithPath("/xp/emulator/control", json));
        r->setRequiresSignature(false);
        EXPECT_EQ(run(r)->code(), 200);
    }
    // Logs user "42" in and waits until the user session exists.
    void logIn()
    {
        // A failed assertion here leaves just this helper and not the test that called it, so
        // later checks in the test still run.
        session().loginUserId("42", std::nullopt);
        ASSERT_TRUE(bdtest::runUntil([&] { return session().createdUserSession(); }, 20));
        ASSERT_TRUE(session().sessionChangeAllowed());
    }

    // The emulator's log so far, without its test-control calls.
    [[nodiscard]] std::vector<Logged> logged() const
    {
        std::vector<Logged> out;
        // The file is read afresh on each call, so the result is a snapshot: entries written later
        // need another call.
        std::ifstream in(m_log);
        for (std::string line; std::getline(in, line);)
        {
            auto v = VZJsonCoder::decodeJsonValue(line);
            // A line that does not decode as JSON is skipped, as one may be that the emulator is
            // still writing.
            if (!v || (*v)["path"].stringValue() == "/xp/emulator/control")
                continue;
            out.push_back({(*v)["method"].stringValue(), (*v)["path"].stringValue(),
                           (*v)["status"].intValue(), (*v)["device_session"].boolValue(), *v});
        }
        return out;
    }
    // "METHOD path status" of each logged request.
    [[nodiscard]] std::vector<std::string> calls() const
    {
        std::vector<std::string> out;
        for (const Logged& l : logged())
            out.push_back(l.method + " " + l.path + " " + std::to_string(l.status));
        return out;
    }

    std::shared_ptr<XPServices> m_services;
    std::unique_ptr<bdtest::ChildProcess> m_emulator;
    std::string m_log;
    int m_port = 0;
};

} // namespace xptest
