#include "kit/kernel/VZDelegate.h"
#include "kit/kernel/VZValueObject.h"

#include "KernelTestSupport.h"

#include "platform/foundation/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

class Receiver : public platform::Object, public VZCallbackable
{
public:
    bool canReceiveCallbacksNow() override { return accepting.load(); }

    void onResult(platform::Ref<vz::ValueObject> value, platform::Ref<platform::Object> user)
    {
        ++calls;
        onMain = platform::RunLoop::isMainThread();
        thread = std::this_thread::get_id();
        last = value ? value->value() : platform::Value();
        lastUser = user;
    }
    void onNothing() { ++calls; }
    // A step of a chain: hands its parameter, doubled, to the next delegate.
    void onStep(platform::Ref<vz::ValueObject> value, platform::Ref<VZDelegateChained> next)
    {
        ++calls;
        ASSERT_TRUE(next);
        next->invokeWith(vz::ValueObject::with(value->value().intValue() * 2));
    }

    std::atomic<bool> accepting{true};
    std::atomic<int> calls{0};
    bool onMain = false;
    std::thread::id thread;
    platform::Value last;
    platform::Ref<platform::Object> lastUser;
};

class VZDelegateTest : public ::testing::Test
{
protected:
    // The test thread is the first to touch a run loop, so it is the main thread.
    void SetUp() override { (void)platform::RunLoop::main(); }
};

TEST_F(VZDelegateTest, EmptyDelegateDoesNothing)
{
    VZDelegate empty;
    EXPECT_FALSE(empty.isValid());
    empty.invoke(vz::ValueObject::with(1)); // no crash, nothing to run
    Receiver* none = nullptr;
    VZDelegate fromNull(none, &Receiver::onNothing);
    EXPECT_FALSE(fromNull.isValid());
}

TEST_F(VZDelegateTest, InvokedFromWorkerRunsOnMainThreadOnce)
{
    auto receiver = platform::make<Receiver>();
    VZDelegate delegate(receiver.get(), &Receiver::onResult);
    ASSERT_TRUE(delegate.isValid());
    std::thread worker([delegate] { delegate.invoke(vz::ValueObject::with("from worker")); });
    worker.join();
    EXPECT_EQ(receiver->calls, 0) << "posted, not run on the worker";
    ASSERT_TRUE(kerneltest::runUntil([&] { return receiver->calls > 0; }));
    // Further passes run nothing more.
    platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
    EXPECT_EQ(receiver->calls, 1);
    EXPECT_TRUE(receiver->onMain);
    EXPECT_EQ(receiver->thread, std::this_thread::get_id());
    EXPECT_EQ(receiver->last, platform::Value("from worker"));
}

TEST_F(VZDelegateTest, DroppedWhenTargetCannotReceive)
{
    auto receiver = platform::make<Receiver>();
    receiver->accepting = false;
    VZDelegate delegate(receiver.get(), &Receiver::onResult);
    std::thread worker([delegate] { delegate.invoke(vz::ValueObject::with(1)); });
    worker.join();
    auto result = platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 5.0, true);
    EXPECT_EQ(result, platform::RunLoop::RunResult::HandledSource) << "the posted call ran";
    EXPECT_EQ(receiver->calls, 0);
    // The same on the target thread itself.
    delegate.invoke(vz::ValueObject::with(2));
    EXPECT_EQ(receiver->calls, 0);
}

TEST_F(VZDelegateTest, OnTargetThreadRunsAtOnce)
{
    auto receiver = platform::make<Receiver>();
    auto user = vz::ValueObject::with("user");
    VZDelegate delegate(receiver.get(), &Receiver::onResult, platform::Ref<platform::Object>(user));
    delegate.invoke(vz::ValueObject::with(7));
    EXPECT_EQ(receiver->calls, 1);
    EXPECT_EQ(receiver->last, platform::Value(7));
    EXPECT_EQ(receiver->lastUser.get(), user.get());
}

TEST_F(VZDelegateTest, RetainsTargetUntilThePostedCallRan)
{
    auto receiver = platform::make<Receiver>();
    Receiver* raw = receiver.get();
    {
        VZDelegate delegate(raw, &Receiver::onNothing);
        VZDelegate copy = delegate;
        EXPECT_EQ(raw->retainCount(), 3);
        std::thread worker([copy] { copy.invoke(); });
        worker.join();
    }
    platform::Ref<Receiver> keep = receiver;
    receiver.reset();
    EXPECT_GE(raw->retainCount(), 2) << "the queued call holds the target";
    ASSERT_TRUE(kerneltest::runUntil([&] { return raw->calls > 0; }));
    EXPECT_EQ(raw->retainCount(), 1);
}

TEST_F(VZDelegateTest, TargetsAWorkerThread)
{
    std::atomic<bool> ready{false};
    auto worker = platform::make<platform::Thread>(
        [&]
        {
            ready = true;
            while (!platform::Thread::current()->isCancelled())
                platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0.05);
        });
    worker->start();
    auto receiver = platform::make<Receiver>();
    VZDelegate delegate(receiver.get(), &Receiver::onResult, worker.get());
    delegate.invoke(vz::ValueObject::with(3));
    for (int i = 0; i < 400 && receiver->calls == 0; ++i)
        platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0.025);
    worker->cancel();
    worker->join();
    ASSERT_EQ(receiver->calls, 1);
    EXPECT_FALSE(receiver->onMain);
    EXPECT_NE(receiver->thread, std::this_thread::get_id());
}

TEST_F(VZDelegateTest, ChainedDelegateHandsItsValueOn)
{
    auto first = platform::make<Receiver>();
    auto last = platform::make<Receiver>();
    VZDelegate end(last.get(), &Receiver::onResult);
    VZDelegate chain(first.get(), &Receiver::onStep, end);
    std::thread worker([chain] { chain.invoke(vz::ValueObject::with(21)); });
    worker.join();
    ASSERT_TRUE(kerneltest::runUntil([&] { return last->calls > 0; }));
    EXPECT_EQ(first->calls, 1);
    EXPECT_EQ(last->calls, 1);
    EXPECT_EQ(last->last, platform::Value(42));
    EXPECT_TRUE(last->onMain);
}

TEST_F(VZDelegateTest, ManyWorkersEachCallArrivesOnceOnMain)
{
    auto receiver = platform::make<Receiver>();
    VZDelegate delegate(receiver.get(), &Receiver::onNothing);
    constexpr int kWorkers = 8, kCalls = 500;
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back(
            [delegate]
            {
                for (int i = 0; i < kCalls; ++i)
                    delegate.invoke();
            });
    for (auto& t : workers)
        t.join();
    ASSERT_TRUE(kerneltest::runUntil([&] { return receiver->calls == kWorkers * kCalls; }));
    platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
    EXPECT_EQ(receiver->calls, kWorkers * kCalls);
    EXPECT_EQ(receiver->retainCount(), 2) << "the test's reference and the delegate's";
}

TEST_F(VZDelegateTest, ChainedInvokeWithoutValueAndWithDelay)
{
    platform::ScopedVirtualClock clock;
    auto last = platform::make<Receiver>();
    auto chained = platform::make<VZDelegateChained>(VZDelegate(last.get(), &Receiver::onResult));
    chained->invoke();
    EXPECT_EQ(last->calls, 1);
    EXPECT_TRUE(last->last.isNull());

    chained->invokeWith(vz::ValueObject::with(5), 0.5);
    platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
    EXPECT_EQ(last->calls, 1) << "not before the delay";
    clock->advance(0.4);
    platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
    EXPECT_EQ(last->calls, 1);
    clock->advance(0.2);
    platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
    EXPECT_EQ(last->calls, 2);
    EXPECT_EQ(last->last, platform::Value(5));
}

} // namespace
