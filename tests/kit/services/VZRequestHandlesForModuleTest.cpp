/*
 * Tests the registry that keeps request handles under module names, then the factories of the
 * delegates container. The registry cases file handles through one helper, drop a module's record
 * or complete a request, and then look at the module list, the handles left per module and the
 * request each handle still holds. All of them work on one registry shared by the process, so the
 * fixture empties it around every case. Calls made on another thread are checked only after the
 * run loop has turned, because they take effect on the main thread.
 */
#include "kit/services/VZRequestHandlesForModule.h"
#include "kit/core/VZDelegatesContainer.h"
#include "kit/kernel/VZHttpService.h"
#include "kit/netlib/oauth/OAuthAPIRequestLoader.h"

#include "tests/support/RunLoopWait.h"

#include "platform/foundation/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace
{

using Handles = VZRequestHandlesForModule;

class RequestHandleTest : public ::testing::Test
{
protected:
    // The registry is the process's: the other services' tests leave the records of their
    // unanswered requests in it. Each case starts from none and leaves none.
    void SetUp() override { dropEveryRecord(); }
    void TearDown() override { dropEveryRecord(); }
    static void dropEveryRecord()
    {
        // Dropping the last record removes the registry as well, which is why the first case can
        // begin by expecting that none exists.
        for (const auto& m : Handles::modules())
            Handles::cancelAllRequestsForModule(m);
    }

    // Returns the handle so that a case can go on checking or cancelling it after the registry has
    // let go of its record.
    static platform::Ref<VZRequestHandle> add(const std::string& module,
                                              platform::Ref<platform::Object> request)
    {
        auto handle = VZRequestHandle::requestHandle(std::move(request));
        Handles::addHandle(handle, module);
        return handle;
    }
};

TEST_F(RequestHandleTest, RecordsPerModuleAndTheRegistryGoesWithTheLast)
{
    EXPECT_FALSE(Handles::registryExists());
    auto r1 = platform::make<platform::Object>();
    auto r2 = platform::make<platform::Object>();
    // Three handles over two modules: the third joins the record the first one opened, so
    // VZTimeStamp ends with two handles and the list with two names. One request may be filed
    // under several modules.
    add("VZTimeStamp", r1);
    add("VZCloudStorage", r2);
    add("VZTimeStamp", r2);
    // A null handle is ignored and opens no record: VZChallenge is absent from the list below.
    Handles::addHandle(nullptr, "VZChallenge");
    // Names come in the order in which the modules were first added.
    EXPECT_EQ(Handles::modules(), (std::vector<std::string>{"VZTimeStamp", "VZCloudStorage"}));
    EXPECT_EQ(Handles::handlesForModule("VZTimeStamp").size(), 2u);

    Handles::cancelAllRequestsForModule("VZTimeStamp");
    EXPECT_EQ(Handles::modules(), (std::vector<std::string>{"VZCloudStorage"}));
    // A module without a record may be named; the call does nothing. The next call drops the last
    // record and the registry with it.
    Handles::cancelAllRequestsForModule("VZNobody");
    Handles::cancelAllRequestsForModule("VZCloudStorage");
    EXPECT_FALSE(Handles::registryExists());

    // Adding after the registry has gone makes a new one. The count of 1 shows that the two
    // earlier handles did not come back.
    add("VZTimeStamp", r1);
    EXPECT_TRUE(Handles::registryExists());
    EXPECT_EQ(Handles::handlesForModule("VZTimeStamp").size(), 1u);
}

TEST_F(RequestHandleTest, CompletionDetachesEveryHandleOnTheRequest)
{
    auto done = platform::make<platform::Object>();
    auto other = platform::make<platform::Object>();
    auto a = add("VZTimeStamp", done);
    auto b = add("VZTimeStamp", done);
    auto c = add("VZTimeStamp", other);
    auto d = add("VZCloudStorage", done);
    // Completion goes by the request object and not by the module: a, b and d share the finished
    // request over two modules and all lose it, while c keeps its own.
    Handles::completeRequest(done.get());
    for (const auto& h : {a, b, d})
        EXPECT_FALSE(h->request());
    EXPECT_EQ(c->request(), other);
    EXPECT_EQ(Handles::handlesForModule("VZTimeStamp"), (std::vector<platform::Ref<VZRequestHandle>>{c}));
    // An emptied record stays; an unknown request changes nothing.
    EXPECT_EQ(Handles::modules(), (std::vector<std::string>{"VZTimeStamp", "VZCloudStorage"}));
    // Completing the same request twice, or completing null, is allowed; c's handle is still the
    // only one left.
    Handles::completeRequest(done.get());
    Handles::completeRequest(nullptr);
    EXPECT_EQ(Handles::handlesForModule("VZTimeStamp").size(), 1u);
}

TEST_F(RequestHandleTest, NoLimitOnModulesOrHandles)
{
    auto request = platform::make<platform::Object>();
    // 100 modules with 20 handles each make 2000 handles, all on one request.
    for (int m = 0; m < 100; ++m)
        for (int h = 0; h < 20; ++h)
            add("module" + std::to_string(m), request);
    EXPECT_EQ(Handles::modules().size(), 100u);
    EXPECT_EQ(Handles::handlesForModule("module99").size(), 20u);
}

TEST_F(RequestHandleTest, CallsFromOtherThreadsTakeEffectOnTheMainThread)
{
    auto request = platform::make<platform::Object>();
    auto handle = add("VZTimeStamp", request);
    // Written by the worker and read by the main thread, hence atomic.
    std::atomic<bool> posted{false};
    auto worker = platform::Thread::detachNew(
        [&]
        {
            Handles::completeRequest(request.get());
            Handles::addHandle(VZRequestHandle::requestHandle(request), "VZCloudStorage");
            posted = true;
        });
    // The flag says only that the worker has made both calls. Their effects are awaited separately
    // below, since they happen when the main run loop gets to them.
    ASSERT_TRUE(bdtest::runUntil([&] { return posted.load(); }, 10));
    // The lost request shows the completion and the second module shows the addition. The count of
    // 2 includes VZTimeStamp, whose record stays although its last handle has gone.
    ASSERT_TRUE(bdtest::runUntil([&] { return !handle->request() && Handles::modules().size() == 2; }, 10));
    EXPECT_TRUE(Handles::handlesForModule("VZTimeStamp").empty());
    EXPECT_EQ(Handles::handlesForModule("VZCloudStorage").size(), 1u);
}

TEST_F(RequestHandleTest, CancelReachesTheRequestsThatCanBeCancelled)
{
    auto loader = platform::make<OAuthAPIRequestLoader>();
    auto loaderHandle = add("VZTimeStamp", loader);
    // Dropping the module's record leaves the game's handle able to cancel a live request.
    Handles::cancelAllRequestsForModule("VZTimeStamp");
    // The handle reaches the loader by itself; the registry no longer has a record of it here.
    loaderHandle->cancel();
    EXPECT_TRUE(loader->isCancelled());

    auto http = platform::make<VZHttpRequest>();
    auto httpHandle = VZRequestHandle::requestHandle(http);
    httpHandle->cancel();
    EXPECT_FALSE(http->isRunning());

    // Anything else, or nothing: no effect.
    VZRequestHandle::requestHandle(platform::make<platform::Object>())->cancel();
    // A handle may be made without a request, and cancelling it simply returns.
    VZRequestHandle::requestHandle(nullptr)->cancel();
}

TEST(VZDelegatesContainerTest, FactoriesSetTheirDelegatesOnly)
{
    auto kit = platform::make<VadoZidorDelegate>();
    auto challenge = platform::make<VZChallengeDelegate>();
    auto notice = platform::make<VZNotificationDelegate>();
    auto one = VZDelegatesContainer::containerWithVadoZidorDelegate(kit);
    EXPECT_EQ(one->vadoZidorDelegate, kit);
    // The factory with one argument leaves the other three delegates null.
    EXPECT_FALSE(one->challengeDelegate || one->notificationDelegate || one->bragDelegate);
    auto three = VZDelegatesContainer::containerWithVadoZidorDelegate(kit, challenge, notice);
    EXPECT_EQ(three->vadoZidorDelegate, kit);
    EXPECT_EQ(three->challengeDelegate, challenge);
    EXPECT_EQ(three->notificationDelegate, notice);
    // Even the form with three arguments has no place for the brag delegate, which stays null.
    EXPECT_FALSE(three->bragDelegate);
}

} // namespace
