// The loader: its promise that no callback is issued after cancel() returns (also when the
// completion was already posted to the main thread when cancel() ran), and loads it cannot sign.

#include "kit/netlib/oauth/OAuthAPIRequestLoader.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/net/URL.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLRequest.h"
#include "tests/support/RunLoopWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace
{

class Receiver : public platform::Object, public VZCallbackable
{
public:
    bool canReceiveCallbacksNow() override { return true; }
    void onSuccess(platform::Ref<platform::Object>) { ++successes; }
    void onFailure(platform::Ref<platform::Object>) { ++failures; }
    int successes = 0;
    int failures = 0;
};

enum class Ending
{
    Status200,
    Status500,
    TransportFailure
};

struct Case
{
    const char* name;
    Ending ending;
};

class LoaderCancelTest : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_loader->initWithURL(m_url));
        m_loader->setOnSuccess(VZDelegate(m_receiver.get(), &Receiver::onSuccess));
        m_loader->setOnFailure(VZDelegate(m_receiver.get(), &Receiver::onFailure));
        // A connection object for the callbacks' parameter; it is never started.
        m_connection = platform::URLConnection::connectionWithRequest(
            platform::URLRequest::requestWithURL(m_url), m_loader.get(), false);
        ASSERT_TRUE(m_connection);
        m_loadThread->start();
    }
    void TearDown() override
    {
        m_loadThread->cancel();
        m_loadThread->join();
        if (m_connection)
            m_connection->cancel();
    }

    // Ends the load on the load thread the way the case says; its callback is then posted to the
    // main thread, whose run loop has not run yet.
    void endLoadOnTheLoadThread()
    {
        const Ending ending = GetParam().ending;
        m_loadThread->perform(
            [&]
            {
                if (ending == Ending::TransportFailure)
                {
                    m_loader->didFailWithError(*m_connection,
                                               platform::Error("NSURLErrorDomain", -1004, "refused"));
                    return;
                }
                const int status = ending == Ending::Status200 ? 200 : 500;
                m_loader->didReceiveResponse(*m_connection, platform::make<platform::HTTPURLResponse>(
                                                                m_url, status, platform::HTTPHeaders(), 2));
                m_loader->didReceiveData(*m_connection, platform::Data::fromString("ok"));
                m_loader->didFinishLoading(*m_connection);
            },
            true);
    }

    static void runMainPasses()
    {
        for (int i = 0; i < 5; ++i)
            platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
    }

    platform::Ref<platform::URL> m_url = platform::URL::URLWithString("http://127.0.0.1:9/api");
    platform::Ref<OAuthAPIRequestLoader> m_loader = platform::make<OAuthAPIRequestLoader>();
    platform::Ref<Receiver> m_receiver = platform::make<Receiver>();
    platform::Ref<platform::URLConnection> m_connection;
    platform::Ref<platform::Thread> m_loadThread =
        platform::make<platform::Thread>(std::function<void()>(), "load");
};

TEST_P(LoaderCancelTest, CancelAfterTheCompletionIsPostedAndBeforeItRunsStopsTheCallback)
{
    endLoadOnTheLoadThread();
    m_loader->cancel();
    runMainPasses();
    EXPECT_EQ(m_receiver->successes, 0);
    EXPECT_EQ(m_receiver->failures, 0);
}

TEST_P(LoaderCancelTest, WithoutACancelTheCallbackArrivesOnTheMainThread)
{
    endLoadOnTheLoadThread();
    EXPECT_EQ(m_receiver->successes + m_receiver->failures, 0) << "delivered before the main run loop ran";
    runMainPasses();
    const bool success = GetParam().ending == Ending::Status200;
    EXPECT_EQ(m_receiver->successes, success ? 1 : 0);
    EXPECT_EQ(m_receiver->failures, success ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Endings, LoaderCancelTest,
                         ::testing::Values(Case{"Status200", Ending::Status200},
                                           Case{"Status500", Ending::Status500},
                                           Case{"TransportFailure", Ending::TransportFailure}),
                         [](const ::testing::TestParamInfo<Case>& info)
                         { return std::string(info.param.name); });

} // namespace

namespace
{

class FailureRecorder : public platform::Object, public VZCallbackable
{
public:
    bool canReceiveCallbacksNow() override { return true; }
    void onSuccess(platform::Ref<platform::Object>) { ++successes; }
    void onFailure(platform::Ref<platform::Object> loader)
    {
        failed = platform::ref_cast<OAuthAPIRequestLoader>(loader);
    }
    int successes = 0;
    platform::Ref<OAuthAPIRequestLoader> failed;
};

// A signature method the client cannot sign with: nothing is sent, the configured request is
// empty, and an asynchronous load reports the failure (with its reason) instead of throwing on the
// load thread.
// A reply past the loader's bound is not kept: the load fails once, and what the connection says
// after that (more data, the end of the load) delivers nothing more.
TEST(LoaderBounds, AReplyPastTheBoundFailsTheLoadOnce)
{
    auto url = platform::URL::URLWithString("http://127.0.0.1:9/api");
    auto loader = platform::make<OAuthAPIRequestLoader>();
    auto receiver = platform::make<Receiver>();
    ASSERT_TRUE(loader->initWithURL(url));
    loader->setOnSuccess(VZDelegate(receiver.get(), &Receiver::onSuccess));
    loader->setOnFailure(VZDelegate(receiver.get(), &Receiver::onFailure));
    auto connection = platform::URLConnection::connectionWithRequest(
        platform::URLRequest::requestWithURL(url), loader.get(), false);
    ASSERT_TRUE(connection);
    loader->didReceiveResponse(
        *connection, platform::make<platform::HTTPURLResponse>(url, 200, platform::HTTPHeaders(), -1));
    const platform::Data half(std::string(OAuthAPIRequestLoader::kMaxResponseBytes / 2 + 1, 'a').data(),
                              OAuthAPIRequestLoader::kMaxResponseBytes / 2 + 1);
    loader->didReceiveData(*connection, half);
    loader->didReceiveData(*connection, half);
    loader->didReceiveData(*connection, half);
    loader->didFinishLoading(*connection);
    for (int i = 0; i < 5; ++i)
        platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
    EXPECT_EQ(receiver->successes, 0);
    EXPECT_EQ(receiver->failures, 1);
    ASSERT_TRUE(loader->error());
    EXPECT_NE(loader->error()->localizedDescription().find("larger than"), std::string::npos);
    EXPECT_TRUE(loader->responseString().empty());
}

TEST(LoaderSigning, AnUnsupportedSignatureMethodFailsTheLoadWithoutSendingIt)
{
    auto credentials = platform::make<OAuthCredentialConcreteStore>();
    credentials->setSignatureMethod("RSA-SHA1");
    auto loader = platform::make<OAuthAPIRequestLoader>();
    ASSERT_TRUE(loader->initWithURL(platform::URL::URLWithString("http://127.0.0.1:9/api")));
    loader->setCredentials(credentials);
    EXPECT_FALSE(loader->getConfiguredRequest());

    auto receiver = platform::make<FailureRecorder>();
    loader->setOnSuccess(VZDelegate(receiver.get(), &FailureRecorder::onSuccess));
    loader->setOnFailure(VZDelegate(receiver.get(), &FailureRecorder::onFailure));
    oauth::setLoadThread(nullptr);
    ASSERT_TRUE(loader->loadSynchronously(false));
    for (int i = 0; i < 5 && !receiver->failed; ++i)
        platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
    ASSERT_EQ(receiver->failed, loader);
    EXPECT_EQ(receiver->successes, 0);
    ASSERT_TRUE(loader->error());
    EXPECT_EQ(loader->error()->domain, kOAuthErrorDomain);
    EXPECT_EQ(loader->error()->code, kOAuthErrorRequestNotSigned);
    receiver->failed.reset(); // the loader's delegates hold the receiver
}

// The kit's load thread may end with a loader's start and cancel still queued (the kit shutting
// down with requests in flight): the loader then lets its callback records go, or it and the
// objects they name would keep each other alive after everything else has gone.
TEST(LoaderThreadEnd, AStartAndACancelDroppedUnrunLetTheCallbacksGo)
{
    auto thread = platform::make<platform::Thread>(std::function<void()>{}, "test load");
    thread->start();
    // Hold the thread in a call until both of the loader's calls are queued behind it.
    std::atomic<bool> holding{false}, release{false};
    thread->perform(
        [&]
        {
            holding = true;
            while (!release)
                std::this_thread::yield();
        },
        false);
    ASSERT_TRUE(bdtest::yieldUntil([&] { return holding.load(); }, 10));

    auto receiver = platform::make<Receiver>();
    auto loader = platform::make<OAuthAPIRequestLoader>();
    ASSERT_TRUE(loader->initWithURL(platform::URL::URLWithString("http://127.0.0.1:9/api")));
    loader->setOnSuccess(VZDelegate(receiver.get(), &Receiver::onSuccess));
    loader->setOnFailure(VZDelegate(receiver.get(), &Receiver::onFailure));
    oauth::setLoadThread(thread);
    ASSERT_TRUE(loader->loadSynchronously(false));
    oauth::setLoadThread(nullptr);
    loader->cancel();
    EXPECT_EQ(receiver->retainCount(), 3) << "both callbacks hold the receiver while the calls wait";

    thread->cancel();
    release = true;
    thread->join();
    EXPECT_EQ(receiver->retainCount(), 1) << "the dropped calls let the callbacks go";
    EXPECT_EQ(loader->retainCount(), 1);
    EXPECT_EQ(receiver->successes + receiver->failures, 0);
}

} // namespace
