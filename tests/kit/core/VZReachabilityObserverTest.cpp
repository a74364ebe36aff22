// The reachability adapter: a change of the game server's reachability reaches the delegate with
// the new status, on the delegate's thread, until the observer goes.

#include "KitTestSupport.h"

#include "kit/kernel/VZReachabilityObserver.h"
#include "kit/kernel/VZValueObject.h"
#include "tests/support/RunLoopWait.h"

#include <gtest/gtest.h>

namespace kittest
{
namespace
{

// Records each status it is given, with -1 standing for a null one. onMain can only go from true
// to false, so a single call on another thread is still visible at the end.
class StatusTarget : public platform::Object, public VZCallbackable
{
public:
    bool canReceiveCallbacksNow() override { return true; }
    void changed(vz::ValueObject* status)
    {
        statuses.push_back(status ? status->value().integerValue() : -1);
        onMain = onMain && platform::RunLoop::isMainThread();
    }
    std::vector<std::int64_t> statuses;
    bool onMain = true;
};

TEST_F(KitTest, ReachabilityObserverPassesTheNewStatusUntilItGoes)
{
    initializeKit();
    auto target = platform::make<StatusTarget>();
    auto observer = platform::make<VZReachabilityObserver>(VZDelegate(target.get(), &StatusTarget::changed));
    auto* source = VZReachability::Instance()->source();
    // Each change is awaited before the next one is made, so the recorded order 0, 1 is the order
    // of the two calls.
    source->setStatus(platform::Reachability::NotReachable);
    ASSERT_TRUE(bdtest::runUntil([&] { return target->statuses.size() == 1; }, 10));
    source->setStatus(platform::Reachability::ReachableViaWWAN);
    ASSERT_TRUE(bdtest::runUntil([&] { return target->statuses.size() == 2; }, 10));
    EXPECT_EQ(target->statuses, (std::vector<std::int64_t>{0, 1}));
    EXPECT_TRUE(target->onMain);

    observer = nullptr;
    // Cleared so that the wait below ends on a call made by this third change. That call proves
    // the change was delivered; without it, an unchanged count could simply mean that nothing had
    // arrived yet.
    m_recorder->clear();
    source->setStatus(platform::Reachability::ReachableViaWiFi);
    ASSERT_TRUE(bdtest::runUntil([&] { return !m_recorder->calls().empty(); }, 10))
        << "the kit's own observer hears it";
    EXPECT_EQ(target->statuses.size(), 2u) << "a removed observer hears nothing";
}

} // namespace
} // namespace kittest
