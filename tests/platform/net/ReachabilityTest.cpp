/*
 * Checks which status a source gives for a host and how a change of status reaches its observers.
 * A change set on some thread is queued to the run loop of the thread that added the observer, so
 * a test has to run that loop with runUntil before it looks at what was recorded. The last test
 * sets a test status for the whole process, which overrides sources made before and after it, and
 * takes it away again with nullopt.
 */
#include "platform/net/Reachability.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "tests/support/RunLoopWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace platform;

namespace
{

struct Change
{
    // Plain ints, so the checks compare numbers: 0 is NotReachable, 1 is ReachableViaWWAN, 2 is
    // ReachableViaWiFi.
    int previous;
    int current;
    std::thread::id thread;
};

using bdtest::runUntil;

TEST(Reachability, LoopbackAndAddressLiteralsAreReachableOverWiFiAtOnce)
{
    for (const char* host : {"localhost", "127.0.0.1", "::1", "10.1.2.3"})
    {
        auto r = Reachability::reachabilityWithHostName(host);
        EXPECT_EQ(r->currentStatus(), Reachability::ReachableViaWiFi) << host;
        EXPECT_TRUE(r->isReachable());
    }
    EXPECT_EQ(Reachability::reachabilityWithHostName("")->currentStatus(), Reachability::NotReachable);
    EXPECT_EQ(Reachability::statusForHost("localhost"), 2);
}

TEST(Reachability, ObserversHearChangesOnTheirOwnRunLoop)
{
    auto r = Reachability::reachabilityWithHostName("127.0.0.1");
    std::vector<Change> changes;
    auto id = r->addObserver(
        [&](Reachability::Status p, Reachability::Status n) {
            changes.push_back({p, n, std::this_thread::get_id()});
        });

    // Set from another thread: the observer is called here, once this run loop runs.
    std::thread([&] { r->setStatus(Reachability::NotReachable); }).join();
    // The setting thread has been joined, so the change is already made; it stays unheard because
    // this run loop has not run since.
    EXPECT_TRUE(changes.empty());
    ASSERT_TRUE(runUntil([&] { return changes.size() == 1; }));
    EXPECT_EQ(changes[0].previous, 2);
    EXPECT_EQ(changes[0].current, 0);
    EXPECT_EQ(changes[0].thread, std::this_thread::get_id());

    // No call for a status that does not change.
    r->setStatus(Reachability::NotReachable);
    r->setStatus(Reachability::ReachableViaWWAN);
    ASSERT_TRUE(runUntil([&] { return changes.size() == 2; }));
    EXPECT_EQ(changes[1].previous, 0);
    EXPECT_EQ(changes[1].current, 1);

    // A change posted before removal is not delivered after it.
    r->setStatus(Reachability::ReachableViaWiFi);
    r->removeObserver(id);
    // The predicate never holds, so this runs the loop for the full 0.2 and gives a stray call
    // time to show.
    runUntil([] { return false; }, 0.2);
    EXPECT_EQ(changes.size(), 2u);
}

TEST(Reachability, AnObserverOnAWorkerThreadIsCalledThere)
{
    auto r = Reachability::reachabilityWithHostName("localhost");
    std::atomic<bool> registered{false};
    std::atomic<bool> called{false};
    // Not atomic: the main thread reads both ids after join(), which orders the worker's writes
    // before those reads.
    std::thread::id calledOn;
    std::thread::id workerId;
    auto worker = make<Thread>(
        [&]
        {
            workerId = std::this_thread::get_id();
            r->addObserver(
                [&](Reachability::Status, Reachability::Status)
                {
                    calledOn = std::this_thread::get_id();
                    called = true;
                });
            registered = true;
            // The worker has to keep its own run loop going until the call came, since the call is
            // delivered there.
            runUntil([&] { return called.load(); });
        });
    worker->start();
    // A status set before the observer is registered would not reach it, and the worker would wait
    // in vain.
    ASSERT_TRUE(bdtest::yieldUntil([&] { return registered.load(); }));
    r->setStatus(Reachability::NotReachable);
    worker->join();
    EXPECT_TRUE(called);
    EXPECT_EQ(calledOn, workerId);
}

TEST(Reachability, TestStatusDrivesEverySource)
{
    auto before = Reachability::reachabilityWithHostName("localhost");
    std::vector<Change> changes;
    before->addObserver(
        [&](Reachability::Status p, Reachability::Status n) {
            changes.push_back({p, n, std::this_thread::get_id()});
        });
    Reachability::setTestStatus(Reachability::NotReachable);
    auto after = Reachability::reachabilityWithHostName("localhost");
    EXPECT_EQ(before->currentStatus(), Reachability::NotReachable);
    EXPECT_EQ(after->currentStatus(), Reachability::NotReachable);
    Reachability::setTestStatus(std::nullopt);
    EXPECT_EQ(before->currentStatus(), Reachability::ReachableViaWiFi);
    // Both changes were queued before this loop ran; they arrive as two calls in order (2 to 0,
    // then 0 to 2), not merged into none.
    ASSERT_TRUE(runUntil([&] { return changes.size() == 2; }));
    EXPECT_EQ(changes[0].current, 0);
    EXPECT_EQ(changes[1].current, 2);
}

} // namespace
