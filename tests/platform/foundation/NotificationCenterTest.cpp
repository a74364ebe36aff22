/*
 * Exercises the notification centre with closures and with target and method pairs: which posts
 * reach which observers, in what order, on which thread, and what happens when observers come and
 * go during a post. The fixture gives each test a centre of its own and two senders to tell apart,
 * so registrations cannot leak between tests. Posting is synchronous, which is why the tests read
 * their results as soon as postNotificationName returns.
 */
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace
{

struct Sender : Object
{
};

struct Listener
{
    std::vector<std::string> got;
    void onNote(const Notification& n) { got.push_back(n.name); }
    // The prefix shows which method was called when one target is registered with both.
    void onOther(const Notification& n) { got.push_back("other:" + n.name); }
};

class NotificationCenterTest : public ::testing::Test
{
protected:
    NotificationCenter center;
    Sender s1, s2;
};

struct MatchCase
{
    const char* observedName; // "" = any
    int observedSender;       // 0 any, 1 s1, 2 s2
    const char* postedName;
    int postedSender; // 0 none
    bool delivered;
};

// Test names and failure reports show the case, not its bytes.
void PrintTo(const MatchCase& c, std::ostream* os)
{
    *os << "observing \"" << c.observedName << "\" from sender " << c.observedSender << ", posted \""
        << c.postedName << "\" by sender " << c.postedSender
        << (c.delivered ? ": delivered" : ": not delivered");
}

// Adds the parameter through WithParamInterface because the fixture already derives from Test;
// TestWithParam would bring in a second Test base.
class NotificationMatchTest : public NotificationCenterTest, public ::testing::WithParamInterface<MatchCase>
{
};

} // namespace

TEST_P(NotificationMatchTest, ObserverGetsWhatMatchesNameAndSender)
{
    const MatchCase& c = GetParam();
    // Sender numbers are turned into pointers here because the table is built before any fixture,
    // and so any s1 or s2, exists.
    auto pick = [&](int i) -> Sender* {
        return i == 1 ? &s1 : i == 2 ? &s2 : nullptr;
    };
    int calls = 0;
    // A null sender means two things: on the observer it accepts posts from any sender, on the
    // post it says that there is none.
    center.addObserver(c.observedName, pick(c.observedSender), [&](const Notification&) { ++calls; });
    center.postNotificationName(c.postedName, pick(c.postedSender));
    EXPECT_EQ(calls, c.delivered ? 1 : 0);
}

// Name and sender must both match, and an empty observed name or a 0 sender drops that condition.
// An observer bound to s1 is not reached by a post without a sender, while an unbound one gets
// posts with or without one.
INSTANTIATE_TEST_SUITE_P(Table, NotificationMatchTest,
                         ::testing::Values(MatchCase{"A", 0, "A", 0, true}, MatchCase{"A", 0, "A", 1, true},
                                           MatchCase{"A", 0, "B", 0, false}, MatchCase{"A", 1, "A", 1, true},
                                           MatchCase{"A", 1, "A", 2, false}, MatchCase{"A", 1, "A", 0, false},
                                           MatchCase{"", 0, "Anything", 2, true},
                                           MatchCase{"", 2, "X", 2, true}, MatchCase{"", 2, "X", 1, false}));

TEST_F(NotificationCenterTest, DeliversInOrderWithSenderAndUserInfo)
{
    std::vector<std::string> order;
    Object* seenSender = nullptr;
    Dictionary seenInfo;
    center.addObserver("N", nullptr,
                       [&](const Notification& n)
                       {
                           order.push_back("first");
                           seenSender = n.object;
                           seenInfo = n.userInfo;
                       });
    center.addObserver("N", nullptr, [&](const Notification&) { order.push_back("second"); });
    center.postNotificationName("N", &s1, Dictionary{{"key", Value("value")}});
    // Observers of the same name are called in the order they were added.
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(seenSender, &s1);
    EXPECT_EQ(seenInfo["key"], Value("value"));
}

TEST_F(NotificationCenterTest, TargetActionObserversAreRemovedByTarget)
{
    Listener a, b;
    center.addObserver(&a, &Listener::onNote, "N");
    center.addObserver(&a, &Listener::onOther, "M");
    center.addObserver(&b, &Listener::onNote, "N");
    center.postNotificationName("N");
    center.postNotificationName("M");
    // One call drops both of a's registrations, for N and for M, although they use different
    // methods. The second round of posts then reaches b alone.
    center.removeObserver(&a);
    center.postNotificationName("N");
    center.postNotificationName("M");
    EXPECT_EQ(a.got, (std::vector<std::string>{"N", "other:M"}));
    EXPECT_EQ(b.got, (std::vector<std::string>{"N", "N"}));
    EXPECT_EQ(center.observerCount(), 1u);
}

TEST_F(NotificationCenterTest, RemoveByTargetNameAndSenderLeavesTheRest)
{
    Listener a;
    center.addObserver(&a, &Listener::onNote, "N", &s1);
    center.addObserver(&a, &Listener::onNote, "N", &s2);
    center.addObserver(&a, &Listener::onNote, "M");
    // Of the three registrations only the first fits target, name and sender together. The N that
    // a still receives is therefore the one posted by s2.
    center.removeObserver(&a, "N", &s1);
    center.postNotificationName("N", &s1);
    center.postNotificationName("N", &s2);
    center.postNotificationName("M");
    EXPECT_EQ(a.got, (std::vector<std::string>{"N", "M"}));
    center.removeObserver(&a, "", nullptr); // any name, any sender
    EXPECT_EQ(center.observerCount(), 0u);
}

TEST_F(NotificationCenterTest, TokenRemovesExactlyOneRegistration)
{
    int x = 0, y = 0;
    auto tx = center.addObserver("N", nullptr, [&](const Notification&) { ++x; });
    center.addObserver("N", nullptr, [&](const Notification&) { ++y; });
    // Zero is kept as the invalid token, so a real registration must never return it.
    EXPECT_NE(tx, 0u);
    center.removeObserver(tx);
    center.removeObserver(tx);                           // twice is harmless
    center.removeObserver(NotificationCenter::Token{0}); // so is the invalid token
    center.postNotificationName("N");
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 1);
}

TEST_F(NotificationCenterTest, ObserverRemovedDuringDeliveryIsNotCalled)
{
    std::vector<std::string> order;
    // The closure captures both tokens by reference and reads them only when it is called. By then
    // both have been assigned, even second, whose observer is added later.
    NotificationCenter::Token second = 0, self = 0;
    self = center.addObserver("N", nullptr,
                              [&](const Notification&)
                              {
                                  order.push_back("first");
                                  center.removeObserver(self);
                                  center.removeObserver(second);
                              });
    second = center.addObserver("N", nullptr, [&](const Notification&) { order.push_back("second"); });
    center.addObserver("N", nullptr, [&](const Notification&) { order.push_back("third"); });
    center.postNotificationName("N");
    center.postNotificationName("N");
    // In the first post the first observer removes itself and second, which is skipped although
    // its turn was still to come, and third still runs. The second post finds only third.
    EXPECT_EQ(order, (std::vector<std::string>{"first", "third", "third"}));
}

TEST_F(NotificationCenterTest, BlockRemovedDuringItsOwnCallStaysAliveUntilItReturns)
{
    auto state = std::make_shared<std::string>("alive");
    NotificationCenter::Token t = 0;
    std::string after;
    // The closure holds its own shared_ptr copy of the string, so the string lives exactly as long
    // as the closure does.
    t = center.addObserver("N", nullptr,
                           [&, state](const Notification&)
                           {
                               center.removeObserver(t);
                               // The registration is already gone at this point. If removal
                               // destroyed the running closure, this line would read a dead
                               // capture.
                               after = *state; // the capture is still there
                           });
    std::weak_ptr<std::string> weak = state;
    // Gives up the test's own reference, so from here the registered closure alone keeps the
    // string alive.
    state.reset();
    center.postNotificationName("N");
    EXPECT_EQ(after, "alive");
    // Once the post has returned, nothing may still hold the removed closure; a centre that kept
    // it would leak its captures.
    EXPECT_TRUE(weak.expired());
}

TEST_F(NotificationCenterTest, ObserverAddedDuringDeliveryWaitsForTheNextPost)
{
    int late = 0;
    bool added = false;
    center.addObserver("N", nullptr,
                       [&](const Notification&)
                       {
                           // The flag limits the test to one late registration however many posts
                           // are made.
                           if (!added)
                           {
                               added = true;
                               center.addObserver("N", nullptr, [&](const Notification&) { ++late; });
                           }
                       });
    center.postNotificationName("N");
    // The new observer matches the name being posted, yet it must not join the delivery that is
    // already under way.
    EXPECT_EQ(late, 0);
    center.postNotificationName("N");
    EXPECT_EQ(late, 1);
}

TEST_F(NotificationCenterTest, NestedPostsAreDeliveredInside)
{
    std::vector<std::string> order;
    center.addObserver("Outer", nullptr,
                       [&](const Notification&)
                       {
                           order.push_back("outer");
                           // The inner post finishes before this call returns, so "inner" lands
                           // between the two outer entries. A centre that held a non-recursive
                           // lock while calling observers would deadlock here.
                           center.postNotificationName("Inner");
                           order.push_back("outer-end");
                       });
    center.addObserver("Inner", nullptr, [&](const Notification&) { order.push_back("inner"); });
    center.postNotificationName("Outer");
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "inner", "outer-end"}));
}

TEST_F(NotificationCenterTest, DeliveryIsOnThePostingThread)
{
    std::thread::id on;
    center.addObserver("N", nullptr, [&](const Notification&) { on = std::this_thread::get_id(); });
    std::thread::id poster;
    std::thread t(
        [&]
        {
            poster = std::this_thread::get_id();
            center.postNotificationName("N");
        });
    // The join orders the thread's writes before the reads below, so plain variables are enough
    // for the two ids.
    t.join();
    EXPECT_EQ(on, poster);
}

TEST_F(NotificationCenterTest, ConcurrentAddRemoveAndPostStaySound)
{
    // Atomic because four threads run this observer's closure at the same time.
    std::atomic<int> delivered{0};
    center.addObserver("N", nullptr, [&](const Notification&) { ++delivered; });
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back(
            [&]
            {
                for (int k = 0; k < 500; ++k)
                {
                    // These short-lived observers do nothing themselves; they keep changing the
                    // registration list while the other threads are delivering from it.
                    auto t = center.addObserver("N", nullptr, [](const Notification&) {});
                    center.postNotificationName("N");
                    center.removeObserver(t);
                }
            });
    for (auto& t : threads)
        t.join();
    // Four threads post 500 times each, and each post must reach the permanent observer exactly
    // once, so 2000 shows that none was lost or doubled.
    EXPECT_EQ(delivered, 2000);
    EXPECT_EQ(center.observerCount(), 1u);
}

TEST(DefaultNotificationCenterTest, IsOneSharedCentre)
{
    auto& c = NotificationCenter::defaultCenter();
    EXPECT_EQ(&c, &NotificationCenter::defaultCenter());
    int calls = 0;
    // The shared centre outlives this test, so the test uses a name of its own and must remove the
    // observer, whose closure refers to a local variable.
    auto t = c.addObserver("DefaultCentreTestNotification", nullptr, [&](const Notification&) { ++calls; });
    c.postNotificationName("DefaultCentreTestNotification");
    c.removeObserver(t);
    c.postNotificationName("DefaultCentreTestNotification");
    EXPECT_EQ(calls, 1);
}
