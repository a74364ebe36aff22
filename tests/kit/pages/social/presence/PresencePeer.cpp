// The second kit of the presence test, a program of its own started by the first against the same
// emulator (BD_PEER_SERVER_URL, BD_PEER_PRESENCE_PORT, BD_PEER_CA_FILE): it starts the kit with
// its own data, logs a new device account in with the kit's own bootstrap (which starts presence),
// prints "peer ID" for its player, "sees ID online" for each other player presence announces, and
// stays connected until the first kit writes BD_PEER_DONE_FILE (at most 60 s).

#include "PresenceSupport.h"

#include "kit/core/VZProvider.h"
#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZXmlDocument.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/URLConnection.h"
#include "platform/security/Keychain.h"
#include "tests/kit/core/RequestPathSupport.h"
#include "tests/support/RunLoopWait.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace
{

std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

class PresencePeer : public kittest::KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        ASSERT_FALSE(env("BD_PEER_SERVER_URL").empty()) << "started by the presence test only";
        platform::RunLoop::setMainThread();
        platform::Keychain::setDefaultPath(m_dir.file("keychain/items"));
        writeKitSettings({{"server-url", env("BD_PEER_SERVER_URL")},
                          {"presence-host", "127.0.0.1"},
                          {"presence-port", env("BD_PEER_PRESENCE_PORT")}});
        m_path = std::make_shared<kittest::PathRecorder>();
        m_recorder = m_path;
        VadoZidor::setSubsystems({std::make_shared<presencetest::LayerWithoutSessionLogIn>(), m_path});
        VadoZidor::setUserApprovedDedir();
        initializeKit({}, nullptr);
        platform::net::setExtraCAFile(env("BD_PEER_CA_FILE"));
    }
    void TearDown() override
    {
        if (auto provider = VZProvider::shared())
            (void)bdtest::runUntil([&] { return provider->pendingRequestCount() == 0; }, 5);
        KitTest::TearDown();
        platform::net::setExtraCAFile("");
        platform::Keychain::setDefaultPath("");
    }
    std::shared_ptr<kittest::PathRecorder> m_path;
};

// A device account of its own: the bootstrap signed with the game's key only.
bool newDeviceAccount()
{
    auto receiver = platform::make<kittest::Receiver>();
    auto provider = VZProvider::shared();
    auto handle = provider->performAction(
        "bootstrap.xml", std::nullopt, "POST", VZDelegate(receiver.get(), &kittest::Receiver::onRawLoader),
        VZDelegate(receiver.get(), &kittest::Receiver::onLoader), 3, nullptr, false);
    if (!handle ||
        !bdtest::runUntil([&] { return receiver->raws.load() > 0 || receiver->failures.load() > 0; }) ||
        !receiver->raw.present)
        return false;
    auto doc = VZXmlDocument::xmlDocumentWithString(receiver->raw.body);
    auto token = doc ? doc->getElementValue("resources.bootstrap.access_token") : std::nullopt;
    auto secret = doc ? doc->getElementValue("resources.bootstrap.access_token_secret") : std::nullopt;
    if (!token || !secret)
        return false;
    provider->setAccessToken(*token, *secret);
    return provider->isAuthenticated();
}

TEST_F(PresencePeer, LogsInAndReportsWhoComesOnline)
{
    presencetest::PresenceWatch watch;
    ASSERT_TRUE(newDeviceAccount());
    auto outcome = platform::make<presencetest::Outcome>();
    VZBootstrapService::doBootstrapWithNewAccount(
        false, std::nullopt, VZDelegate(outcome.get(), &presencetest::Outcome::succeeded),
        VZDelegate(outcome.get(), &presencetest::Outcome::failed));
    ASSERT_TRUE(bdtest::runUntil([&] { return outcome->successes + outcome->failures > 0; }));
    ASSERT_EQ(outcome->failures, 0);
    const std::string me = VadoZidor::lastLoggedInUserId();
    std::printf("peer %s\n", me.c_str());
    std::fflush(stdout);

    std::set<std::string> told;
    const std::string done = env("BD_PEER_DONE_FILE");
    (void)bdtest::runUntil(
        [&]
        {
            for (const auto& [id, seen] : watch.players)
                if (seen.online && id != me && told.insert(id).second)
                {
                    std::printf("sees %s online\n", id.c_str());
                    std::fflush(stdout);
                }
            return !done.empty() && std::filesystem::exists(done);
        },
        60);
}

} // namespace
