// The socket and TLS stream on its own, against loopback servers: TLS peers are checked by chain
// and by host name, and the chain switch never turns the name check off.

#include "platform/net/SocketStream.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/URLConnection.h"
#include "tests/platform/net/TestServer.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RunLoopWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace platform;
using platform::net::SocketStream;

namespace
{

// Opens a stream and runs the loop until it opened or failed; the event it ended with.
unsigned openAndWait(const Ref<SocketStream>& s)
{
    unsigned last = 0;
    s->setClient([&](SocketStream::Event e) { last = e; });
    s->scheduleInRunLoop(RunLoop::current(), kDefaultRunLoopMode);
    if (!s->open())
        return SocketStream::ErrorOccurred;
    bdtest::runUntil([&] { return last != 0; }, 20);
    return last;
}

// A certificate signed by the test CA that names only other.example.
bool makeOtherNameCertificate(const std::string& dir)
{
    std::string cmd =
        "cd '" + dir +
        "' && printf 'subjectAltName=DNS:other.example\\n' > other.ext && "
        "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout other.key "
        "-out other.csr -subj '/CN=other.example' >/dev/null 2>&1 && "
        "openssl x509 -req -in other.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out other.pem "
        "-days 2 -extfile other.ext >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

class SocketStreamTLS : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bdtest::makeCertificates(dir.path()));
        ASSERT_TRUE(makeOtherNameCertificate(dir.path()));
        net::setExtraCAFile(dir.file("ca.pem"));
    }
    void TearDown() override { net::setExtraCAFile(""); }
    bdtest::TempDir dir;
};

TEST_F(SocketStreamTLS, APeerIsAcceptedOnlyWithATrustedChainAndItsOwnName)
{
    bdtest::TestServer good(dir.file("server.pem"), dir.file("server.key"));
    bdtest::TestServer misnamed(dir.file("other.pem"), dir.file("other.key"));
    ASSERT_TRUE(good.ok() && misnamed.ok());
    struct Case
    {
        const char* name;
        int port;
        std::string host;
        bool validatesChain;
        std::string extraCA;
        bool opens;
    };
    const Case cases[] = {
        {"trusted, named", good.port(), "localhost", true, dir.file("ca.pem"), true},
        {"trusted, by IP", good.port(), "127.0.0.1", true, dir.file("ca.pem"), true},
        {"untrusted chain", good.port(), "localhost", true, "", false},
        {"chain off, named", good.port(), "localhost", false, "", true},
        {"wrong name", misnamed.port(), "localhost", true, dir.file("ca.pem"), false},
        {"chain off, wrong name", misnamed.port(), "localhost", false, "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        net::setExtraCAFile(c.extraCA);
        net::SocketOptions options;
        options.tls = true;
        options.validatesCertificateChain = c.validatesChain;
        Ref<SocketStream> s = SocketStream::create(c.host, c.port, options);
        unsigned event = openAndWait(s);
        EXPECT_EQ(event == SocketStream::OpenCompleted, c.opens);
        if (!c.opens)
        {
            EXPECT_EQ(s->error().domain, net::kOSStatusErrorDomain);
            EXPECT_GE(s->error().code, -9818);
            EXPECT_LE(s->error().code, -9800);
        }
        s->close();
    }
}

TEST(SocketStream, ExchangesBytesAndSeesTheEnd)
{
    bdtest::TestServer server;
    ASSERT_TRUE(server.ok());
    Ref<SocketStream> s = SocketStream::create("127.0.0.1", server.port());
    std::string reply;
    bool ended = false;
    const std::string request = "GET /hello HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    std::size_t sent = 0;
    s->setClient(
        [&](SocketStream::Event e)
        {
            if (e == SocketStream::OpenCompleted)
                s->setWantsWrite(true);
            if (e == SocketStream::CanAcceptBytes)
            {
                auto io = s->write(request.data() + sent, request.size() - sent);
                sent += io.count;
                if (sent == request.size())
                    s->setWantsWrite(false);
            }
            if (e == SocketStream::HasBytesAvailable)
            {
                char buf[512];
                for (;;)
                {
                    auto io = s->read(buf, sizeof buf);
                    if (io.kind == SocketStream::IO::Bytes)
                        reply.append(buf, io.count);
                    else
                    {
                        ended = io.kind == SocketStream::IO::End;
                        break;
                    }
                }
            }
        });
    s->scheduleInRunLoop(RunLoop::current(), kDefaultRunLoopMode);
    ASSERT_TRUE(s->open());
    ASSERT_TRUE(bdtest::runUntil([&] { return ended; }, 20));
    EXPECT_NE(reply.find("hello world"), std::string::npos);
    EXPECT_EQ(s->status(), SocketStream::Status::AtEnd);
}

TEST(SocketStream, ARefusedConnectionIsAnError)
{
    // A port that was bound and is now closed: nothing listens there.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    Ref<SocketStream> s = SocketStream::create("127.0.0.1", ntohs(addr.sin_port));
    EXPECT_EQ(openAndWait(s), SocketStream::ErrorOccurred);
    ::close(fd);
    EXPECT_EQ(s->error().domain, net::kPOSIXErrorDomain);
}

TEST(SocketStream, AnUnknownHostFailsToOpen)
{
    Ref<SocketStream> s = SocketStream::create("no-such-host.invalid", 80);
    EXPECT_FALSE(s->open());
    EXPECT_EQ(s->status(), SocketStream::Status::Error);
    EXPECT_EQ(s->error().domain, net::kNetDBErrorDomain);
}

} // namespace

TEST_F(SocketStreamTLS, WritingToAPeerThatHasClosedFailsWithoutEndingTheProcess)
{
    bdtest::TestServer server(dir.file("server.pem"), dir.file("server.key"));
    ASSERT_TRUE(server.ok());
    Ref<SocketStream> s = SocketStream::create("localhost", server.port(), net::SocketOptions{true});
    ASSERT_EQ(openAndWait(s), SocketStream::OpenCompleted);
    s->setClient([](SocketStream::Event) {}); // the reply is left unread
    const std::string request = "GET /hello HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n";
    ASSERT_EQ(s->write(request.data(), request.size()).kind, SocketStream::IO::Bytes);
    // The server answers and closes; the reply is left unread.
    ASSERT_TRUE(bdtest::runUntil([&] { return s->isStale(); }, 20));
    SocketStream::IO io;
    const std::string more(16 * 1024, 'x');
    for (int i = 0; i < 200; ++i)
    {
        io = s->write(more.data(), more.size());
        if (io.kind == SocketStream::IO::Failed)
            break;
        RunLoop::current().runMode(kDefaultRunLoopMode, 0.01);
    }
    // Before, the write(2) under OpenSSL raised SIGPIPE here, which ended the test program.
    EXPECT_EQ(io.kind, SocketStream::IO::Failed);
}

namespace
{

constexpr const char* kExitOrderPort = "BD_TLS_EXIT_ORDER_PORT";
constexpr const char* kExitOrderCA = "BD_TLS_EXIT_ORDER_CA";
constexpr const char* kExitOrderRelease = "BD_TLS_EXIT_ORDER_RELEASE";

std::thread gLateThread;
std::atomic<bool> gLateThreadMayEnd{false};

} // namespace

// Started by the test below as a program of its own. A thread opens a TLS stream, closes it and
// (when asked) releases its TLS state; it ends only in an exit handler that runs after the TLS
// library's own (registered first, before the library starts), as a thread joined at the
// process's exit does.
TEST(SocketStreamThreadState, DISABLED_AThreadThatEndsAfterTheExitHandlers)
{
    const char* port = std::getenv(kExitOrderPort);
    const char* ca = std::getenv(kExitOrderCA);
    const char* release = std::getenv(kExitOrderRelease);
    ASSERT_TRUE(port && ca && release) << "only the exit-order test runs this";
    std::atexit(
        []
        {
            gLateThreadMayEnd = true;
            if (gLateThread.joinable())
                gLateThread.join();
        });
    net::setExtraCAFile(ca);
    std::atomic<int> opened{-1};
    gLateThread = std::thread(
        [&, port = std::atoi(port), release = std::string(release) == "1"]
        {
            {
                net::SocketOptions options;
                options.tls = true;
                Ref<SocketStream> s = SocketStream::create("localhost", port, options);
                const unsigned event = openAndWait(s);
                s->close();
                s = {};
                if (release)
                    net::releaseThreadTLSState();
                opened = event == SocketStream::OpenCompleted ? 1 : 0;
            }
            while (!gLateThreadMayEnd)
                std::this_thread::yield();
        });
    while (opened < 0)
        std::this_thread::yield();
    std::printf("opened %d\n", opened.load());
    std::fflush(stdout);
    std::exit(opened == 1 ? 0 : 3);
}

// The TLS state of a thread that ends after the process's exit handlers is freed only when the
// thread released it itself: the leak checker of the sanitizer build finds it otherwise (the plain
// build cannot see it, and both runs pass there).
TEST_F(SocketStreamTLS, AThreadReleasesItsTLSStateBeforeItEnds)
{
    bdtest::TestServer server(dir.file("server.pem"), dir.file("server.key"));
    ASSERT_TRUE(server.ok());
#if defined(__SANITIZE_ADDRESS__)
    const bool leakChecked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    const bool leakChecked = true;
#else
    const bool leakChecked = false;
#endif
#else
    const bool leakChecked = false;
#endif
    for (const bool release : {true, false})
    {
        SCOPED_TRACE(release ? "released" : "left to the thread's exit");
        bdtest::ChildProcess child(
            {std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_also_run_disabled_tests",
             "--gtest_filter=SocketStreamThreadState.DISABLED_AThreadThatEndsAfterTheExitHandlers"},
            bdtest::ChildProcess::Output::Pipe,
            {std::string(kExitOrderPort) + "=" + std::to_string(server.port()),
             std::string(kExitOrderCA) + "=" + dir.file("ca.pem"),
             std::string(kExitOrderRelease) + "=" + (release ? "1" : "0")});
        const std::string out = child.readAll();
        EXPECT_NE(out.find("opened 1"), std::string::npos) << out;
        const int status = child.wait();
        if (release || !leakChecked)
            EXPECT_EQ(status, 0) << out;
        else
            EXPECT_NE(status, 0) << "the leak checker should have found the thread's TLS state";
    }
}
