// The loader's promise that no callback is issued after cancel() returns, in the case where the
// completion was already posted to the main thread when cancel() ran.

#include "kit/netlib/oauth/OAuthAPIRequestLoader.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/net/URL.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLRequest.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Feeds a connection's delegate calls to a loader on a second thread, then checks on the main
// thread which callbacks reach a counting receiver. Each ending is run twice, with and without a
// cancel() between the posted completion and its delivery. The main run loop turns only in
// runMainPasses(), so that order is fixed and does not depend on timing.
class Receiver : public platform::Object, public VZCallbackable
{
public:
    // Always willing, so a count of zero cannot come from the receiver declining the call.
    bool canReceiveCallbacksNow() override { return true; }
    void onSuccess(platform::Ref<platform::Object>) { ++successes; }
    void onFailure(platform::Ref<platform::Object>) { ++failures; }
    int successes = 0;
    int failures = 0;
};

enum class Ending
{
    Status200,
    // The transfer itself completes here; the status alone turns it into a failure.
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
        // endLoadOnTheLoadThread() dereferences the connection, so a null one has to end the test
        // here.
        ASSERT_TRUE(m_connection);
        m_loadThread->start();
    }
    void TearDown() override
    {
        m_loadThread->cancel();
        m_loadThread->join();
        // Null if an assertion stopped SetUp early, since TearDown runs even then.
        if (m_connection)
            m_connection->cancel();
    }

    // Ends the load on the load thread the way the case says; its callback is then posted to the
    // main thread, whose run loop has not run yet.
    void endLoadOnTheLoadThread()
    {
        const Ending ending = GetParam().ending;
        // The final true makes perform() wait for the block, which captures the local ending by
        // reference; on return the completion has been posted.
        m_loadThread->perform(
            [&]
            {
                if (ending == Ending::TransportFailure)
                {
                    m_loader->didFailWithError(*m_connection,
                                               platform::Error("NSURLErrorDomain", -1004, "refused"));
                    // A failed transfer gets no response, data or finish call.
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
        // A limit of 0 keeps a pass from waiting for work, and repeating it gives work posted
        // during one pass a later one to run in.
        for (int i = 0; i < 5; ++i)
            platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
    }

    platform::Ref<platform::URL> m_url = platform::URL::URLWithString("http://127.0.0.1:9/api");
    platform::Ref<OAuthAPIRequestLoader> m_loader = platform::make<OAuthAPIRequestLoader>();
    platform::Ref<Receiver> m_receiver = platform::make<Receiver>();
    platform::Ref<platform::URLConnection> m_connection;
    // Has no body of its own and runs what perform() hands it.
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

// The control for the test above: zero counts there mean something only if the same set-up does
// deliver when nothing is cancelled.
TEST_P(LoaderCancelTest, WithoutACancelTheCallbackArrivesOnTheMainThread)
{
    endLoadOnTheLoadThread();
    EXPECT_EQ(m_receiver->successes + m_receiver->failures, 0) << "delivered before the main run loop ran";
    runMainPasses();
    const bool success = GetParam().ending == Ending::Status200;
    // Exactly one callback in total: Status500 must give 0 successes and 1 failure.
    EXPECT_EQ(m_receiver->successes, success ? 1 : 0);
    EXPECT_EQ(m_receiver->failures, success ? 0 : 1);
}

// The case name becomes the end of the test's name, so it must be unique and use only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Endings, LoaderCancelTest,
                         ::testing::Values(Case{"Status200", Ending::Status200},
                                           Case{"Status500", Ending::Status500},
                                           Case{"TransportFailure", Ending::TransportFailure}),
                         [](const ::testing::TestParamInfo<Case>& info)
                         { return std::string(info.param.name); });

} // namespace
