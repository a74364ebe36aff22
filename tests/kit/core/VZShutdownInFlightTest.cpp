// The kit shut down while a service call is on its way (the emulator holds its answer): nothing of
// the call is kept afterwards (not the loader, not the provider its callbacks name), and neither
// callback runs, not even once the emulator answers.

#include "RequestPathSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kittest
{
namespace
{

using platform::Ref;

class ShutdownInFlightTest : public RequestPathTest
{
protected:
    void SetUp() override
    {
        RequestPathTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        m_service = platform::make<TestScoreService>();
        ASSERT_TRUE(m_service->init());
    }

    std::vector<std::string> emulatorArguments() override { return {"--hold-file", holdFile()}; }
    [[nodiscard]] std::string holdFile() const { return m_dir.file("hold-answers"); }

    Ref<TestScoreService> m_service;
};

TEST_F(ShutdownInFlightTest, NothingOfALoadOnItsWayOutlivesTheKit)
{
    ASSERT_TRUE(authenticate());
    std::ofstream(holdFile()).put('\n');
    auto receiver = platform::make<Receiver>();
    auto handle = m_service->getAction(
        "resources/scores.xml", nullptr, VZDelegate(receiver.get(), &Receiver::onSeries),
        VZDelegate(receiver.get(), &Receiver::onLoader), VZProvider::kRequestSilent, nullptr);
    ASSERT_TRUE(handle);
    Ref<OAuthAPIRequestLoader> loader = handle->loader();
    ASSERT_TRUE(loader);
    handle.reset();
    Ref<VZProvider> provider = VZProvider::shared();
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(holdFile() + ".seen"); }))
        << "the request did not reach the emulator";

    VadoZidor::shutdown();
    m_service.reset();
    // Only this test holds the loader and the provider now: the load's connection, the pending list
    // and the loader's callbacks have let them go (the connection's part may come a moment later,
    // from the HTTP worker).
    EXPECT_TRUE(waitUntil([&] { return loader->retainCount() == 1 && provider->retainCount() == 1; }, 5))
        << "loader held " << loader->retainCount() << " times, provider " << provider->retainCount();
    EXPECT_TRUE(loader->isCancelled());
    EXPECT_EQ(provider->pendingRequestCount(), 0u);

    // The emulator answers the request the kit has given up: nothing reaches the callbacks.
    std::filesystem::remove(holdFile());
    EXPECT_TRUE(waitUntil([&] { return !loggedRequests("resources/scores.xml").empty(); }, 15));
    EXPECT_EQ(receiver->successes.load() + receiver->failures.load(), 0);
    EXPECT_EQ(loader->retainCount(), 1);
}

} // namespace
} // namespace kittest
