// The asynchronous socket against plain TCP peers in Python (socket_peer.py): listening and
// accepting many clients, connecting to a raw address, what is left unread at a close, progress,
// description, run-loop modes and moving to another thread's run loop.

#include "kit/core/VZStreamSocket.h"

#include "tests/kit/core/presence/SocketConnection.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Require.h"
#include "tests/support/RunLoopWait.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/un.h>
#include <thread>

using platform::Data;
using platform::Ref;

namespace
{

// Each test that starts a Python child checks this path with requireTool first, so without the
// interpreter it ends there and not in a later time-out.
const std::string kPython = "/usr/bin/python3";

// Takes the list by value and puts the interpreter and the script in front, so {"serve", "abcd"}
// becomes python3, the script path, "serve", "abcd".
std::vector<std::string> peerArgs(std::vector<std::string> args)
{
    args.insert(args.begin(),
                {kPython, std::string(BD_SOURCE_DIR) + "/tests/kit/core/presence/socket_peer.py"});
    return args;
}

// Gives the bytes of a sockaddr_in, the form connectToAddress, addressHost and addressPort take.
// The result of inet_pton is not looked at, so host must be a numeric IPv4 text; a name is not
// resolved here.
Data ipv4Address(const char* host, int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // The port goes in network byte order: 61613 is 0xF0AD and must lie in memory as F0 AD, or
    // addressPort would read another number back.
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, host, &a.sin_addr);
    return Data(&a, sizeof a);
}

// The IPv6 counterpart of ipv4Address, with the same need for numeric text. Its structure is
// larger and laid out differently, so the two cannot share one body.
Data ipv6Address(const char* host, int port)
{
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET6, host, &a.sin6_addr);
    return Data(&a, sizeof a);
}

// A serving peer: its port once it listens.
struct Peer
{
    bdtest::ChildProcess process;
    int port = 0;
    // The greeting travels as a command-line argument, which cannot hold a zero byte. The tests
    // therefore pass a backslash and a 0 as text: "hi\\0" is four characters here, and the test
    // that uses it expects the three bytes 'h', 'i', NUL from the socket.
    explicit Peer(const std::string& greeting) : process(peerArgs({"serve", greeting}))
    {
        // Waits until the child has printed its port, so a connect that follows finds it
        // listening. Nothing is asserted here; each test checks port > 0 before it uses the peer.
        port = process.readPort("PORT ", 20);
    }
};

// Records the callbacks; thread-safe, since a moved socket calls back on another thread.
class Recorder : public VZStreamSocketDelegate
{
public:
    // Mutable so that the const getters can lock it. The tests also read the fields below without
    // it where the callbacks run on their own thread; once a socket has moved to a worker, a
    // direct read needs this lock.
    mutable std::mutex m;
    std::vector<std::string> events;
    std::vector<std::string> reads;
    // Stays empty when the connection ends without an error, which is how the tests tell a clean
    // close from a failure.
    std::optional<platform::Error> error;
    // Holds what unreadData gave during the will-disconnect callback. It has to be saved then,
    // because after the close the socket gives nothing.
    std::optional<std::string> unread;
    std::thread::id readThread;
    bool disconnected = false;
    bool hadWillDisconnect = false;

    void add(std::string e)
    {
        std::lock_guard lock(m);
        events.push_back(std::move(e));
    }
    bool isDisconnected() const
    {
        std::lock_guard lock(m);
        return disconnected;
    }
    std::size_t readCount() const
    {
        std::lock_guard lock(m);
        return reads.size();
    }

    void onSocketDidConnectToHost(VZStreamSocket&, const std::string& host, std::uint16_t) override
    {
        add("connect " + host);
    }
    void onSocketDidReadData(VZStreamSocket&, const Data& data, long tag) override
    {
        std::lock_guard lock(m);
        reads.emplace_back(data.view());
        readThread = std::this_thread::get_id();
        events.push_back("read " + std::to_string(tag));
    }
    // The socket is asked for its unread bytes before m is taken, so no socket code runs while the
    // lock is held. A null e means that the connection ended without an error and leaves the field
    // empty.
    void onSocketWillDisconnectWithError(VZStreamSocket& s, const platform::Error* e) override
    {
        auto left = s.unreadData();
        std::lock_guard lock(m);
        hadWillDisconnect = true;
        if (e)
            error = *e;
        if (left)
            unread = std::string(left->view());
        events.push_back("will disconnect");
    }
    void onSocketDidDisconnect(VZStreamSocket&) override
    {
        std::lock_guard lock(m);
        disconnected = true;
        events.push_back("disconnected");
    }
};

using Connection = presencetest::Connection<Recorder>;

// A listener's delegate: each accepted socket reads a line and answers it, then closes after the
// answer is written.
class EchoListener : public Recorder
{
public:
    std::vector<Ref<VZStreamSocket>> accepted;
    std::vector<std::string> hosts;
    int closed = 0;

    // Keeps a Ref, so the test can still look at the socket after it has closed, and queues the
    // read for one line at once. That read starts the chain: its callback writes the answer and
    // asks for the close.
    void onSocketDidAcceptNewSocket(VZStreamSocket&, const Ref<VZStreamSocket>& s) override
    {
        accepted.push_back(s);
        s->readDataToData(VZStreamSocket::LFData(), 10, 1);
    }
    void onSocketDidConnectToHost(VZStreamSocket& s, const std::string& host, std::uint16_t) override
    {
        hosts.push_back(host);
        EXPECT_TRUE(s.isConnected());
    }
    void onSocketDidReadData(VZStreamSocket& s, const Data& data, long) override
    {
        // The data still has its line feed at the end, so "hello 3\n" gives "echo hello 3\n" and
        // the client gets a whole line with nothing added.
        s.writeData(Data::fromString("echo " + std::string(data.view())), 10, 2);
        // Must come after writeData: the close then waits for the answer just queued, where a
        // plain disconnect would not.
        s.disconnectAfterWriting();
    }
    // Replaces the recording of the base class, so disconnected and events stay untouched here.
    // The listener has the same delegate, and its own close is counted too.
    void onSocketDidDisconnect(VZStreamSocket&) override { ++closed; }
};

} // namespace

// Follows twelve clients through accept, read, echo and close on one run loop, then checks that
// the listener has outlived them and ends only with its own disconnect.
TEST(VZStreamSocketListening, AcceptsManyClientsAtOnceAndEachGetsItsOwnSocket)
{
    ASSERT_TRUE(bdtest::requireTool(kPython));
    EchoListener delegate;
    auto listener = platform::make<VZStreamSocket>(&delegate);
    platform::Error error;
    // Port 0 lets the system choose a free port, which localPort then tells, so tests running side
    // by side do not collide.
    ASSERT_TRUE(listener->acceptOnAddress("localhost", 0, &error)) << error.localizedDescription();
    const std::uint16_t port = listener->localPort();
    ASSERT_NE(port, 0);
    EXPECT_TRUE(listener->isIPv4());
    EXPECT_EQ(listener->localHost(), "127.0.0.1");
    EXPECT_FALSE(listener->isConnected());

    constexpr int kClients = 12;
    bdtest::ChildProcess clients(peerArgs({"clients", std::to_string(port), std::to_string(kClients)}));
    // The listener is served only while this thread runs its loop, so this wait has to come before
    // the clients' output is collected.
    ASSERT_TRUE(bdtest::runUntil([&] { return delegate.closed == kClients; }, 30));
    std::string out = clients.readAll();
    // Clients may finish in any order, so each line is searched for. The closing line feed
    // matters: without it, "1 echo hello 1" would also be found inside "11 echo hello 11".
    for (int i = 0; i < kClients; ++i)
        EXPECT_NE(out.find(std::to_string(i) + " echo hello " + std::to_string(i) + "\n"), std::string::npos)
            << out;
    EXPECT_EQ(delegate.accepted.size(), static_cast<std::size_t>(kClients));
    EXPECT_EQ(delegate.hosts, std::vector<std::string>(kClients, "127.0.0.1"));
    for (const auto& s : delegate.accepted)
    {
        EXPECT_FALSE(s->isConnected());
        // These sockets are held by the delegate's own vector and would be released while the
        // delegate is being destroyed. With the pointer cleared, none of them can call back into
        // it then.
        s->setDelegate(nullptr);
    }
    EXPECT_NE(listener->localPort(), 0); // the listener itself still listens
    listener->disconnect();
    EXPECT_EQ(listener->localPort(), 0);
    // Twelve accepted sockets and the listener itself make 13 closes, the last one reported during
    // disconnect, without another turn of the loop.
    EXPECT_EQ(delegate.closed, kClients + 1);
}

// Separates two kinds of failure: misuse of the object throws, while a failure met during set-up
// returns false and fills in the error.
TEST(VZStreamSocketListening, SetUpFailuresAndMisuse)
{
    Recorder delegate;
    auto first = platform::make<VZStreamSocket>(&delegate);
    platform::Error error;
    ASSERT_TRUE(first->acceptOnAddress("127.0.0.1", 0, &error));
    EXPECT_FALSE(first->isIPv6()); // a numeric IPv4 address gives that family alone
    // A socket that already listens can neither listen again nor connect. Both throw, although an
    // error pointer is given.
    EXPECT_THROW((void)first->acceptOnPort(0, &error), platform::Exception);
    EXPECT_THROW((void)first->connectToHost("127.0.0.1", 1, &error), platform::Exception);

    struct Case
    {
        const char* name;
        std::string address;
        int port;
        std::string domain;
    };
    // The first socket still holds its port, so a second listener on the same address fails in the
    // socket layer. The .invalid domain is reserved and has no hosts, so the other case fails in
    // the name look-up and reports a different domain.
    const std::vector<Case> cases = {
        {"port taken", "127.0.0.1", first->localPort(), kStreamSocketErrorDomain},
        {"name not found", "no-such-host.invalid", 0, platform::net::kNetDBErrorDomain},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Connection conn;
        // Cleared in every round, so the domain checked below cannot be left over from the case
        // before.
        error = {};
        EXPECT_FALSE(conn.socket->acceptOnAddress(c.address, static_cast<std::uint16_t>(c.port), &error));
        EXPECT_EQ(error.domain, c.domain);
        EXPECT_EQ(conn.socket->localPort(), 0);
        // A listener that never started reports no disconnect; the return value and the error are
        // the whole report.
        EXPECT_FALSE(conn.delegate.disconnected);
        // The socket is idle again: it may listen elsewhere.
        EXPECT_TRUE(conn.socket->acceptOnAddress("127.0.0.1", 0, &error));
    }
    // Without a delegate nobody could be told of a connection, and listening is refused with an
    // exception.
    auto orphan = platform::make<VZStreamSocket>();
    EXPECT_THROW((void)orphan->acceptOnPort(0, &error), platform::Exception);
    first->setDelegate(nullptr);
}

TEST(VZStreamSocketAddress, ConnectsToARawAddressAndReportsBothEnds)
{
    ASSERT_TRUE(bdtest::requireTool(kPython));
    Peer peer("hi\\0");
    ASSERT_GT(peer.port, 0);
    Connection conn;
    platform::Error error;
    ASSERT_TRUE(conn.socket->connectToAddress(ipv4Address("127.0.0.1", peer.port), 5, &error))
        << error.localizedDescription();
    // Queued without waiting for the connection, so it also shows that a read may be requested
    // early. The events still begin with the connect.
    conn.socket->readDataToData(VZStreamSocket::ZeroData(), 5, 1);
    ASSERT_TRUE(bdtest::runUntil([&] { return conn.delegate.readCount() == 1; }, 10));
    // The length 3 is given because a string built from the literal alone would stop at the zero
    // byte. It also shows that the delimiter is part of the data handed out.
    EXPECT_EQ(conn.delegate.reads[0], std::string("hi\0", 3));
    EXPECT_EQ(conn.delegate.events.front(), "connect 127.0.0.1");
    EXPECT_TRUE(conn.socket->isConnected());
    EXPECT_TRUE(conn.socket->isIPv4());
    EXPECT_FALSE(conn.socket->isIPv6());
    EXPECT_EQ(conn.socket->connectedHost(), "127.0.0.1");
    EXPECT_EQ(conn.socket->connectedPort(), peer.port);
    EXPECT_EQ(conn.socket->localHost(), "127.0.0.1");
    EXPECT_NE(conn.socket->localPort(), 0);
    EXPECT_GE(conn.socket->getCFSocket(), 0);
    // The line "close" makes the peer end the connection, so this close comes from the far side.
    conn.socket->writeData(Data::fromString("close\n"), 5, 2);
    ASSERT_TRUE(bdtest::runUntil([&] { return conn.delegate.isDisconnected(); }, 10));
    EXPECT_FALSE(conn.delegate.error); // the peer's clean end
    // A closed socket gives up its descriptor and its remote port; -1 and 0 are the values for
    // "none".
    EXPECT_EQ(conn.socket->getCFSocket(), -1);
    EXPECT_EQ(conn.socket->connectedPort(), 0);
}

TEST(VZStreamSocketAddress, RefusedAndUnusableAddressesAreSocketErrors)
{
    bdtest::RefusingPort refusing;
    ASSERT_GT(refusing.port(), 0);
    Connection conn;
    platform::Error error;
    // Starting the attempt succeeds even though the port refuses; the refusal arrives later
    // through the delegate. The unusable addresses further down fail at once, with no callback.
    ASSERT_TRUE(conn.socket->connectToAddress(ipv4Address("127.0.0.1", refusing.port()), &error));
    ASSERT_TRUE(bdtest::runUntil([&] { return conn.delegate.isDisconnected(); }, 10));
    ASSERT_TRUE(conn.delegate.error);
    EXPECT_EQ(conn.delegate.error->domain, kStreamSocketErrorDomain);
    EXPECT_EQ(conn.delegate.error->code, VZStreamSocketCFSocketError);

    sockaddr_un local{};
    local.sun_family = AF_UNIX;
    Recorder u;
    auto other = platform::make<VZStreamSocket>(&u);
    // The first address is of a family that is neither IPv4 nor IPv6, the second is a single byte
    // and too short for any address. One socket takes both in turn, so the first failure must
    // leave it idle.
    for (const Data& bad : {Data(&local, sizeof local), Data("x", 1)})
    {
        error = {};
        EXPECT_FALSE(other->connectToAddress(bad, &error));
        EXPECT_EQ(error.domain, kStreamSocketErrorDomain);
        EXPECT_EQ(error.code, VZStreamSocketCFSocketError);
    }
    EXPECT_FALSE(u.disconnected);
    other->setDelegate(nullptr);
}

TEST(VZStreamSocketAddress, AddressTextsAndPorts)
{
    struct Case
    {
        Data address;
        std::string host;
        std::uint16_t port;
    };
    // Port 0 with a valid host is a legal entry here, so a 0 from addressPort does not by itself
    // mean a bad address.
    const std::vector<Case> cases = {
        {ipv4Address("127.0.0.1", 61613), "127.0.0.1", 61613},
        {ipv4Address("10.1.2.3", 0), "10.1.2.3", 0},
        {ipv6Address("::1", 443), "::1", 443},
        {ipv6Address("2001:db8::8:800:200c:417a", 8080), "2001:db8::8:800:200c:417a", 8080},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(VZStreamSocket::addressHost(c.address), c.host);
        EXPECT_EQ(VZStreamSocket::addressPort(c.address), c.port);
    }
    sockaddr_un local{};
    local.sun_family = AF_UNIX;
    for (const Data& bad : {Data(&local, sizeof local), Data(), Data("ab", 2)})
    {
        // Written as try and catch because the name and the reason of the exception are checked
        // too. The failure line is reached only when addressHost returns.
        try
        {
            (void)VZStreamSocket::addressHost(bad);
            ADD_FAILURE() << "no exception";
        }
        catch (const platform::Exception& e)
        {
            EXPECT_EQ(e.name(), platform::kInternalInconsistencyException);
            EXPECT_EQ(e.reason(), "Cannot convert address to string.");
        }
        // For the same bytes addressHost throws, but addressPort quietly gives 0.
        EXPECT_EQ(VZStreamSocket::addressPort(bad), 0);
    }
}

TEST(VZStreamSocketErrors, StreamErrorsMapToTheirDomains)
{
    struct Case
    {
        long domain;
        long code;
        const char* expected; // nullptr: no error
    };
    // Domain 0 with code 0 means no error, but domain 0 with code 5 is one and falls under the
    // unlisted text, just like the unknown domain 99. The other rows keep their code and change
    // only the domain from a number to a name.
    const std::vector<Case> cases = {
        {0, 0, nullptr},
        {0, 5, "CFStreamError (unlisted domain)"},
        {kVZStreamErrorDomainPOSIX, ECONNREFUSED, "NSPOSIXErrorDomain"},
        {kVZStreamErrorDomainMacOSStatus, -9807, "NSOSStatusErrorDomain"},
        {kVZStreamErrorDomainMach, 3, "NSMachErrorDomain"},
        {kVZStreamErrorDomainNetDB, EAI_NONAME, "kCFStreamErrorDomainNetDB"},
        {kVZStreamErrorDomainNetServices, -72000, "kCFStreamErrorDomainNetServices"},
        {kVZStreamErrorDomainSOCKS, 2, "kCFStreamErrorDomainSOCKS"},
        {kVZStreamErrorDomainSystemConfiguration, 1, "kCFStreamErrorDomainSystemConfiguration"},
        {kVZStreamErrorDomainSSL, -9806, "kCFStreamErrorDomainSSL"},
        {99, 7, "CFStreamError (unlisted domain)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.domain) + "/" + std::to_string(c.code));
        auto e = VZStreamSocket::errorFromCFStreamError({c.domain, c.code});
        // Has to be an ASSERT: a missing value where one is expected would otherwise pass unseen
        // through the continue below.
        ASSERT_EQ(e.has_value(), c.expected != nullptr);
        if (!e)
            continue;
        EXPECT_EQ(e->domain, c.expected);
        EXPECT_EQ(e->code, c.code);
        // Only the name look-up carries a description.
        EXPECT_EQ(e->userInfo.find(platform::kLocalizedDescriptionKey) != nullptr,
                  c.domain == kVZStreamErrorDomainNetDB);
    }
    EXPECT_EQ(VZStreamSocket::errorFromCFStreamError({kVZStreamErrorDomainNetDB, EAI_NONAME})
                  ->localizedDescription(),
              ::gai_strerror(EAI_NONAME));

    // Set directly before the call, since getErrnoError reads the thread's errno and a library
    // call in between could change it.
    errno = ECONNRESET;
    platform::Error e = VZStreamSocket::getErrnoError();
    EXPECT_EQ(e.domain, "NSPOSIXErrorDomain");
    EXPECT_EQ(e.code, ECONNRESET);
    EXPECT_EQ(e.localizedDescription(), std::strerror(ECONNRESET));

    const std::map<long, std::string> texts = {{-1, "General CFSocket error"},
                                               {1, "Connection canceled"},
                                               {2, "Attempt to connect to host timed out"},
                                               {3, "Read operation reached set maximum length"},
                                               {4, "Read operation timed out"},
                                               {5, "Write operation timed out"}};
    for (const auto& [code, text] : texts)
        EXPECT_EQ(streamSocketError(code).localizedDescription(), text);
}

// The greeting has no zero byte, so the read up to one stays unfinished and its 14 bytes are still
// held when the peer closes. They show up in the will-disconnect callback, and neither before nor
// after it.
TEST(VZStreamSocketUnread, BytesOfAnUnfinishedReadAreThereWhileClosingAndNotOtherwise)
{
    ASSERT_TRUE(bdtest::requireTool(kPython));
    Peer peer("CONNECTED:sess");
    ASSERT_GT(peer.port, 0);
    Connection conn;
    EXPECT_FALSE(conn.socket->unreadData());
    ASSERT_TRUE(conn.connect(peer.port));
    conn.socket->readDataToData(VZStreamSocket::ZeroData(), -1, 1);
    // Waits until the first bytes have arrived. With no read in progress the value is NaN, and NaN
    // > 0 is false; a read up to a delimiter gives infinity once it has bytes, which ends the
    // wait.
    ASSERT_TRUE(bdtest::runUntil(
        [&] { return conn.socket->progressOfReadReturningTag(nullptr, nullptr, nullptr) > 0; }, 10));
    EXPECT_FALSE(conn.socket->unreadData()); // not closing
    conn.socket->writeData(Data::fromString("close\n"), -1, 2);
    ASSERT_TRUE(bdtest::runUntil([&] { return conn.delegate.isDisconnected(); }, 10));
    ASSERT_TRUE(conn.delegate.unread);
    EXPECT_EQ(*conn.delegate.unread, "CONNECTED:sess");
    EXPECT_TRUE(conn.delegate.reads.empty());
    EXPECT_FALSE(conn.socket->unreadData()); // closed: nothing is kept
}

TEST(VZStreamSocketProgress, ProgressAndDescriptionFollowTheCurrentPackets)
{
    ASSERT_TRUE(bdtest::requireTool(kPython));
    Recorder idleDelegate;
    auto idle = platform::make<VZStreamSocket>(&idleDelegate);
    // NaN stands for "no current packet". It compares unequal even to itself, so isnan is needed.
    EXPECT_TRUE(std::isnan(idle->progressOfReadReturningTag(nullptr, nullptr, nullptr)));
    EXPECT_TRUE(std::isnan(idle->progressOfWriteReturningTag(nullptr, nullptr, nullptr)));
    char head[64];
    // The description contains the object's address, so the expected text is built with the same
    // pointer at run time.
    std::snprintf(head, sizeof head, "<StreamSocket %p ", static_cast<void*>(idle.get()));
    EXPECT_EQ(idle->description(), std::string(head) +
                                       "local nowhere remote nowhere has queued 0 reads 0 writes, no current "
                                       "read, no current write, read stream (nil) not open, write stream "
                                       "(nil) not open, not connected>");

    Peer peer("abcd");
    ASSERT_GT(peer.port, 0);
    Connection conn;
    ASSERT_TRUE(conn.connect(peer.port));
    // The first read becomes the current one and the second stays in the queue, hence "1 reads" in
    // the description below. The greeting has 4 bytes, so the first read stops at 4 of 10, which
    // is 0.4 and "40% done".
    conn.socket->readDataToLength(10, -1, 7);
    conn.socket->readDataToData(VZStreamSocket::ZeroData(), -1, 8);
    long tag = 0;
    std::size_t done = 0, total = 0;
    ASSERT_TRUE(bdtest::runUntil(
        [&] { return conn.socket->progressOfReadReturningTag(&tag, &done, &total) > 0; }, 10));
    EXPECT_DOUBLE_EQ(conn.socket->progressOfReadReturningTag(&tag, &done, &total), 0.4);
    EXPECT_EQ(tag, 7);
    EXPECT_EQ(done, 4u);
    EXPECT_EQ(total, 10u);
    const std::string text = conn.socket->description();
    for (const std::string& part :
         {std::string(" local 127.0.0.1 "), " remote 127.0.0.1 " + std::to_string(peer.port) + " ",
          std::string("has queued 1 reads 0 writes, "),
          std::string("currently read 10 bytes (40% done), no current write, "),
          std::string(" open, write stream ")})
        EXPECT_NE(text.find(part), std::string::npos) << text;
    EXPECT_EQ(text.find("not connected"), std::string::npos) << text;

    // The echo of "efghij1\n": the length read ends, the frame read holds 2 bytes of an open total.
    conn.socket->writeData(Data::fromString("efghij1\n"), -1, 1);
    // The first six bytes bring the length read from 4 to its 10 and end it. The remaining "1\n"
    // goes to the read with tag 8, which still has no zero byte to end on.
    ASSERT_TRUE(bdtest::runUntil([&] { return conn.delegate.readCount() == 1; }, 10));
    ASSERT_TRUE(bdtest::runUntil(
        [&] { return conn.socket->progressOfReadReturningTag(&tag, &done, &total) > 0; }, 10));
    EXPECT_EQ(tag, 8);
    EXPECT_EQ(done, 2u);
    // A read up to a delimiter has no known length: the total is given as 0 and the progress as
    // infinity.
    EXPECT_EQ(total, 0u);
    EXPECT_TRUE(std::isinf(conn.socket->progressOfReadReturningTag(&tag, &done, &total)));
    // The current read cannot finish, so the close stays pending and the description can show it.
    // The plain disconnect afterwards does not wait for that read.
    conn.socket->disconnectAfterReading();
    EXPECT_NE(conn.socket->description().find(", will disconnect after reads>"), std::string::npos)
        << conn.socket->description();
    conn.socket->disconnect();
}

TEST(VZStreamSocketRunLoop, ModesDecideWhenTheSocketIsServed)
{
    ASSERT_TRUE(bdtest::requireTool(kPython));
    Peer peer("x\\0");
    ASSERT_GT(peer.port, 0);
    Connection conn;
    // An empty list is refused, as the socket would then be served in no mode at all; setting the
    // modes it already has succeeds.
    EXPECT_FALSE(conn.socket->setRunLoopModes({}));
    EXPECT_TRUE(conn.socket->setRunLoopModes(conn.socket->runLoopModes()));
    ASSERT_TRUE(conn.connect(peer.port));
    // The connect callback must be in before the modes change, because afterwards the default mode
    // no longer serves the socket.
    ASSERT_TRUE(bdtest::runUntil([&] { return !conn.delegate.events.empty(); }, 10));
    const std::string privateMode = "VZStreamSocketTestMode";
    ASSERT_TRUE(conn.socket->setRunLoopModes({privateMode}));
    EXPECT_EQ(conn.socket->runLoopModes(), std::vector<std::string>{privateMode});
    conn.socket->readDataToData(VZStreamSocket::ZeroData(), -1, 1);
    // Once the frame is in the socket, the default mode still never hands it out: only its mode.
    pollfd p{conn.socket->getCFSocket(), POLLIN, 0};
    // Waits up to 10 seconds for bytes at the descriptor. Otherwise the count of 0 below could
    // simply mean that the peer had been slow.
    ASSERT_EQ(::poll(&p, 1, 10000), 1);
    auto& loop = platform::RunLoop::current();
    // Twenty passes with no waiting time give the default mode ample chance to deliver data that
    // is already there.
    for (int i = 0; i < 20; ++i)
        loop.runMode(platform::kDefaultRunLoopMode, 0);
    EXPECT_EQ(conn.delegate.readCount(), 0u);
    // At most 200 turns of 0.05 seconds, so about 10 seconds, and it ends as soon as the read is
    // reported.
    for (int i = 0; i < 200 && conn.delegate.readCount() == 0; ++i)
        loop.runMode(privateMode, 0.05);
    ASSERT_EQ(conn.delegate.readCount(), 1u);
    EXPECT_EQ(conn.delegate.reads[0], std::string("x\0", 2));
    conn.socket->disconnect();
}

namespace
{
// Stops and joins a worker thread when the test leaves, also when an assertion ends it early (a
// thread still joinable at its end would abort the whole program).
struct StoppedOnExit
{
    // Both members are references, so the guard must be declared after the flag and the thread; it
    // is then destroyed before them.
    std::atomic<bool>& stop;
    std::thread& thread;
    ~StoppedOnExit()
    {
        // The flag must be set before the join, or the worker would go on looping and the join
        // would not return.
        stop = true;
        // The test may have joined the thread itself already, and joining a second time would
        // throw.
        if (thread.joinable())
            thread.join();
    }
};
} // namespace

TEST(VZStreamSocketRunLoop, AMovedSocketIsServedOnTheOtherThread)
{
    ASSERT_TRUE(bdtest::requireTool(kPython));
    Peer peer("");
    ASSERT_GT(peer.port, 0);

    // The worker publishes its own loop here, as current() gives the loop of the thread that calls
    // it. The pointer is used only while the worker still runs.
    std::atomic<platform::RunLoop*> workerLoop{nullptr};
    std::atomic<bool> stop{false};
    std::thread::id workerId;
    std::thread worker(
        [&]
        {
            workerLoop = &platform::RunLoop::current();
            // Short turns of 0.05 seconds let the loop look at the flag again soon, even when
            // nothing arrives.
            while (!stop)
                platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0.05);
        });
    const StoppedOnExit stopWorker{stop, worker};
    // Taken while the thread is running; after a join get_id returns the empty id and the
    // comparison would fail.
    workerId = worker.get_id();
    ASSERT_TRUE(bdtest::yieldUntil([&] { return workerLoop.load() != nullptr; }, 10));

    Connection conn;
    ASSERT_TRUE(conn.connect(peer.port));
    ASSERT_TRUE(bdtest::runUntil([&] { return !conn.delegate.events.empty(); }, 10));
    // The write and the read are both queued before the move, so the test also shows that pending
    // work goes along to the new loop.
    conn.socket->writeData(Data::fromString("ping\n"), 10, 1);
    conn.socket->readDataToData(VZStreamSocket::LFData(), 10, 2);
    // A null loop is refused, and the socket can still be moved afterwards.
    EXPECT_FALSE(conn.socket->moveToRunLoop(nullptr));
    ASSERT_TRUE(conn.socket->moveToRunLoop(workerLoop.load()));
    // The main loop no longer serves it; the worker does, and the answer comes on the worker.
    ASSERT_TRUE(bdtest::yieldUntil([&] { return conn.delegate.readCount() == 1; }, 10));
    {
        // The fields were written on the worker, so they are read under the recorder's lock.
        std::lock_guard lock(conn.delegate.m);
        EXPECT_EQ(conn.delegate.reads[0], "ping\n");
        EXPECT_EQ(conn.delegate.readThread, workerId);
    }
    // Closed on its own thread, then the worker stops.
    std::atomic<bool> closed{false};
    // The worker now serves the socket, so the close is run there as well. The atomic flag tells
    // this thread when it is done; stopping the worker earlier could leave the block unrun.
    workerLoop.load()->perform(
        [&]
        {
            conn.socket->disconnect();
            closed = true;
        });
    ASSERT_TRUE(bdtest::yieldUntil([&] { return closed.load(); }, 10));
    stop = true;
    worker.join();
    EXPECT_TRUE(conn.delegate.isDisconnected());
}

namespace
{
// Sends each accepted socket to the worker's loop; the socket then answers there.
class HandOffListener : public VZStreamSocketDelegate
{
public:
    // Has to be set before the listener starts accepting, and the loop must stay alive as long as
    // accepted sockets use it.
    platform::RunLoop* worker = nullptr;
    std::mutex m;
    std::vector<Ref<VZStreamSocket>> accepted; // touched on the listener's thread only
    std::vector<std::thread::id> callbackThreads;
    // Atomic because the worker raises it while the test thread polls it.
    std::atomic<int> closed{0};

    void onSocketDidAcceptNewSocket(VZStreamSocket&, const Ref<VZStreamSocket>& s) override
    {
        accepted.push_back(s);
    }
    platform::RunLoop* onSocketWantsRunLoopForNewSocket(VZStreamSocket&, VZStreamSocket&) override
    {
        return worker;
    }
    void onSocketDidConnectToHost(VZStreamSocket& s, const std::string&, std::uint16_t) override
    {
        note();
        s.readDataToData(VZStreamSocket::LFData(), 10, 1);
    }
    void onSocketDidReadData(VZStreamSocket& s, const Data& data, long) override
    {
        note();
        s.writeData(Data::fromString("worker " + std::string(data.view())), 10, 2);
        s.disconnectAfterWriting();
    }
    void onSocketDidDisconnect(VZStreamSocket&) override
    {
        // Noted before the counter is raised, so once closed has reached the number of clients,
        // every callback thread is already in the list.
        note();
        ++closed;
    }
    // Called from the connect, read and disconnect callbacks, but not from the two that run on the
    // listener's side, which makes three entries for each accepted socket.
    void note()
    {
        std::lock_guard lock(m);
        callbackThreads.push_back(std::this_thread::get_id());
    }
};
} // namespace

TEST(VZStreamSocketListening, AnAcceptedSocketGoesToTheRunLoopTheDelegateNames)
{
    ASSERT_TRUE(bdtest::requireTool(kPython));
    std::atomic<platform::RunLoop*> workerLoop{nullptr};
    std::atomic<bool> stop{false};
    std::thread worker(
        [&]
        {
            workerLoop = &platform::RunLoop::current();
            while (!stop)
                platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0.05);
        });
    const StoppedOnExit stopWorker{stop, worker};
    ASSERT_TRUE(bdtest::yieldUntil([&] { return workerLoop.load() != nullptr; }, 10));

    HandOffListener delegate;
    delegate.worker = workerLoop.load();
    auto listener = platform::make<VZStreamSocket>(&delegate);
    ASSERT_TRUE(listener->acceptOnAddress("127.0.0.1", 0));
    constexpr int kClients = 3;
    bdtest::ChildProcess clients(
        peerArgs({"clients", std::to_string(listener->localPort()), std::to_string(kClients)}));
    // The listener's loop takes the connections; the worker serves them.
    ASSERT_TRUE(bdtest::runUntil([&] { return delegate.closed.load() == kClients; }, 30));
    const std::string out = clients.readAll();
    for (int i = 0; i < kClients; ++i)
        EXPECT_NE(out.find(std::to_string(i) + " worker hello " + std::to_string(i) + "\n"),
                  std::string::npos)
            << out;
    stop = true;
    // The id must be saved before the join clears it.
    const std::thread::id workerId = worker.get_id();
    worker.join();
    {
        std::lock_guard lock(delegate.m);
        // Three clients with a connect, a read and a disconnect each make 9 entries, and each must
        // carry the worker's id.
        EXPECT_EQ(delegate.callbackThreads.size(), static_cast<std::size_t>(3 * kClients));
        for (std::thread::id id : delegate.callbackThreads)
            EXPECT_EQ(id, workerId);
    }
    // As with the echo listener, the accepted sockets are held by the delegate, so they are
    // detached before it goes away.
    for (const auto& s : delegate.accepted)
        s->setDelegate(nullptr);
    listener->setDelegate(nullptr);
}
