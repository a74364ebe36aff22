// Two kits, each with its own data, against one emulator that serves presence: each logs a device
// account of its own in with the kit's bootstrap, whose reply asks for presence, so each kit's
// presence connection starts; each then hears the other come online, and this kit hears the other
// go when it shuts down. This program is the first kit; the second is kit_presence_peer.

#include "PresenceSupport.h"

#include "kit/core/VZProvider.h"
#include "kit/core/VadoZidor.h"
#include "platform/net/URLConnection.h"
#include "tests/kit/core/RequestPathSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Require.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{

class TwoKitsPresence : public kittest::RequestPathTest
{
protected:
    std::shared_ptr<vz::KitServices> services() override
    {
        return std::make_shared<presencetest::LayerWithoutSessionLogIn>();
    }
    // Presence on the listening socket this test holds (so no other program can take its port),
    // with the emulator's own CA in the test's folder.
    std::vector<std::string> emulatorArguments() override
    {
        return {"--presence-fd", std::to_string(m_presence.fd()), "--ca-dir", m_dir.file("ca")};
    }
    std::vector<std::pair<std::string, std::string>> kitSettings() override
    {
        return {{"presence-host", "127.0.0.1"}, {"presence-port", std::to_string(m_presence.port())}};
    }
    void SetUp() override
    {
        if (!bdtest::requireTool("openssl"))
            return;
        RequestPathTest::SetUp();
        if (HasFatalFailure() || !m_emulator)
            return;
        platform::net::setExtraCAFile(m_dir.file("ca/ca.pem"));
    }
    void TearDown() override
    {
        RequestPathTest::TearDown();
        platform::net::setExtraCAFile("");
    }
    // The players the emulator's presence saw subscribe, from its log.
    std::vector<std::string> subscriptions() const
    {
        std::vector<std::string> out;
        std::ifstream log(m_dir.file("requests.log"));
        std::string line;
        while (std::getline(log, line))
            if (line.find("\"presence\": \"SUBSCRIBE\"") != std::string::npos)
                out.push_back(line);
        return out;
    }

    bdtest::InheritedListener m_presence;
};

TEST_F(TwoKitsPresence, EachKitSeesTheOtherComeOnlineAndThisOneSeesItGo)
{
    if (!m_emulator)
        return;
    ASSERT_GT(m_presence.port(), 0);
    presencetest::PresenceWatch watch;

    // This kit: the emulator's first device account, player 4242.
    ASSERT_TRUE(authenticate());
    auto outcome = platform::make<presencetest::Outcome>();
    VZBootstrapService::doBootstrapWithNewAccount(
        false, std::nullopt, VZDelegate(outcome.get(), &presencetest::Outcome::succeeded),
        VZDelegate(outcome.get(), &presencetest::Outcome::failed));
    ASSERT_TRUE(waitUntil([&] { return outcome->successes + outcome->failures > 0; }));
    ASSERT_EQ(outcome->failures, 0);
    ASSERT_EQ(VadoZidor::lastLoggedInUserId(), "4242");
    auto presence = VZPresenceService::sharedInstance();
    ASSERT_TRUE(presence);
    EXPECT_EQ(presence->presenceQueue(), "queue-4242") << "the bootstrap names the player's queue";
    ASSERT_TRUE(waitUntil([&] { return presence->isActive(); })) << "the bootstrap asked for presence";
    ASSERT_TRUE(waitUntil([&] { return subscriptions().size() == 1; })) << "connected and subscribed";
    EXPECT_NE(subscriptions().front().find("\"destination\": \"queue-4242\""), std::string::npos);
    EXPECT_TRUE(watch.players.empty()) << "nobody else is online yet";

    // The other kit: a device account of its own, in a process and a data folder of its own.
    const std::string done = m_dir.file("peer-done");
    bdtest::ChildProcess peer({BD_PRESENCE_PEER}, bdtest::ChildProcess::Output::Pipe,
                              {"BD_PEER_SERVER_URL=" + m_serverURL,
                               "BD_PEER_PRESENCE_PORT=" + std::to_string(m_presence.port()),
                               "BD_PEER_CA_FILE=" + m_dir.file("ca/ca.pem"), "BD_PEER_DONE_FILE=" + done});
    ASSERT_TRUE(peer.running());
    EXPECT_TRUE(waitUntil([&] { return watch.isOnline("4243"); }, 40))
        << "this kit sees the other come online";
    if (watch.players.count("4243"))
    {
        EXPECT_EQ(watch.players["4243"].name, "Emulated Player 2");
    }
    const std::string said = peer.readUntil("sees 4242 online", 30);
    EXPECT_NE(said.find("peer 4243"), std::string::npos) << said;
    EXPECT_NE(said.find("sees 4242 online"), std::string::npos) << "the other kit sees this one: " << said;

    // The other kit ends: this one hears it go.
    std::ofstream(done) << "done";
    EXPECT_EQ(peer.wait(), 0) << peer.readAll();
    EXPECT_TRUE(waitUntil([&] { return !watch.isOnline("4243"); }, 20)) << "the other kit went offline";
}

// The presence server lets a connection in only with a player's own id and token, and only to that
// player's own queue (a script speaks STOMP to it as an outsider would).
TEST_F(TwoKitsPresence, ALoginOrQueueNotThePlayersOwnIsRefused)
{
    if (!m_emulator)
        return;
    ASSERT_TRUE(authenticate());
    auto outcome = platform::make<presencetest::Outcome>();
    VZBootstrapService::doBootstrapWithNewAccount(
        false, std::nullopt, VZDelegate(outcome.get(), &presencetest::Outcome::succeeded),
        VZDelegate(outcome.get(), &presencetest::Outcome::failed));
    ASSERT_TRUE(waitUntil([&] { return outcome->successes + outcome->failures > 0; }));
    ASSERT_EQ(outcome->failures, 0);
    const std::string token = VZProvider::shared()->getAccessToken().value_or("");
    ASSERT_FALSE(token.empty());
    // Each case: the frames sent, then what the server answers first (the command of its frame).
    const char* script = R"(
import socket, ssl, sys
port, ca, login, passcode, queue = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5]
NL, NUL = chr(10), chr(0)
ctx = ssl.create_default_context(cafile=ca)
with socket.create_connection(("127.0.0.1", port), timeout=10) as raw:
    with ctx.wrap_socket(raw, server_hostname="127.0.0.1") as s:
        frames = "CONNECT" + NL + "login:" + login + NL + "passcode:" + passcode + NL + NL + NUL
        if queue:
            frames += "SUBSCRIBE" + NL + "destination:" + queue + NL + NL + NUL
        s.sendall(frames.encode())
        data = b""
        while True:
            chunk = s.recv(4096)
            if not chunk:
                break
            data += chunk
        answers = [f.strip(b"\r\n").split(NL.encode())[0].decode() for f in data.split(NUL.encode())]
        print(" ".join(a for a in answers if a))
)";
    const struct
    {
        const char* what;
        std::string login, passcode, queue;
        const char* answers;
    } cases[] = {
        {"a wrong token", "4242", "not-a-token", "", "ERROR"},
        {"another player's id", "4243", token, "", "ERROR"},
        {"another player's queue", "4242", token, "queue-4243", "CONNECTED ERROR"},
    };
    for (const auto& c : cases)
    {
        bdtest::ChildProcess python({"/usr/bin/python3", "-c", script, std::to_string(m_presence.port()),
                                     m_dir.file("ca/ca.pem"), c.login, c.passcode, c.queue});
        EXPECT_EQ(python.readAll(), std::string(c.answers) + "\n") << c.what;
        EXPECT_EQ(python.wait(), 0) << c.what;
    }
    // The kit's own connection, with the same token, is subscribed to its queue all the while.
    EXPECT_TRUE(waitUntil(
        [&]
        {
            for (const std::string& line : subscriptions())
                if (line.find("\"destination\": \"queue-4242\"") != std::string::npos)
                    return true;
            return false;
        }));
    EXPECT_TRUE(VZPresenceService::sharedInstance()->isActive()) << "refusing others did not end it";
}

} // namespace
