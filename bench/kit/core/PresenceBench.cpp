// Presence messages per second into a subscribed STOMP client over TLS on loopback: the kit's client
// (VZStompClient over VZStreamSocket, on this thread's run loop) next to python3-stomp, a plain STOMP
// client, receiving the same messages in the same run. Two paths:
//
//  broker   the presence tests' broker (stomp_broker.py) hands every message a python3-stomp
//           publisher sends to both subscribers, one after the other (the kit's client over TLS,
//           python3-stomp in the clear, as the tests' peers connect);
//  direct   a sender thread of this program writes pre-built MESSAGE frames as fast as the socket
//           takes them, to one client at a time, so that the figure is the client's own cost
//           (python3-stomp in the clear again, the others over TLS). Here the floor is shown too: a
//           small blocking reader (OpenSSL reads, frames split into command, header map and body)
//           on the same frames over TLS.
//
// Each round runs every receiver once, in alternating order; the figures are the medians of the
// rounds. A rate is (messages - 1) over the time from the first message to the last. Ratios are
// ours over the peer's (above 1.0 the kit receives faster).
//
//   bench_kit_presence [--rounds R] [--messages N] [--kit-only]
//
// --kit-only runs the direct path into the kit's client alone (for a profiler).

#include "kit/core/VZStompClient.h"
#include "tests/kit/core/presence/Broker.h"
#include "tests/support/ChildProcess.h"

#include "platform/foundation/RunLoop.h"
#include "platform/net/URLConnection.h"

#include "bench/support/Median.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

const std::string kPython = "/usr/bin/python3";

std::string script()
{
    return std::string(BD_SOURCE_DIR) + "/bench/kit/core/stomp_rate.py";
}

// A presence notice as the service sends one: a small JSON body.
std::string noticeBody()
{
    return R"({"type":"presence","user_id":"4012","name":"Player 4012","status":"online",)"
           R"("game":"Brinedash","at":"2011-03-04T10:11:12Z"})";
}

using bdbench::median;

double rate(int messages, double seconds)
{
    return seconds > 0 ? (messages - 1) / seconds : 0;
}

// The kit's client, subscribed to one destination, counting what reaches its delegate.
class KitReceiver : public VZStompClientDelegate
{
public:
    KitReceiver(int port, std::string destination, int expected, bool syncWithReceipt)
        : m_destination(std::move(destination)), m_expected(expected), m_sync(syncWithReceipt)
    {
        m_client = platform::make<VZStompClient>("localhost", static_cast<std::uint32_t>(port), "bench",
                                                 "bench-token", this, true);
    }
    ~KitReceiver() override
    {
        m_client->setDelegate(nullptr);
        m_client->disconnect();
    }

    // Runs this thread's run loop until pred holds or the time is up.
    template <class Pred> bool runUntil(Pred pred, double seconds)
    {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (!pred() && !m_disconnected)
        {
            if (Clock::now() > deadline)
                return false;
            platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0.05, false);
        }
        return pred();
    }
    bool waitReady(double seconds)
    {
        return runUntil([&] { return m_ready; }, seconds);
    }
    bool waitAll(double seconds)
    {
        return runUntil([&] { return m_count >= m_expected; }, seconds);
    }
    [[nodiscard]] double seconds() const { return std::chrono::duration<double>(m_last - m_first).count(); }
    [[nodiscard]] int count() const { return m_count; }

    void stompClientDidConnect(VZStompClient& c) override
    {
        c.subscribeToDestination(m_destination);
        if (!m_sync)
        {
            m_ready = true;
            return;
        }
        // The broker answers a receipt after the frames before it: the subscription is in place.
        VZStompHeaderList headers = {{"destination", "bench-sync"}, {"receipt", "subscribed"}};
        const std::string body = "sync";
        c.sendFrame("SEND", &headers, &body);
    }
    void serverDidSendReceipt(VZStompClient&, const std::string&) override { m_ready = true; }
    void stompClientMessageReceived(VZStompClient&, const std::string&, const VZStompHeaders&) override
    {
        const auto now = Clock::now();
        if (m_count++ == 0)
            m_first = now;
        m_last = now;
    }
    void stompClientDidDisconnect(VZStompClient&) override { m_disconnected = true; }

private:
    platform::Ref<VZStompClient> m_client;
    std::string m_destination;
    int m_expected;
    bool m_sync;
    bool m_ready = false;
    bool m_disconnected = false;
    int m_count = 0;
    Clock::time_point m_first, m_last;
};

// python3-stomp receiving over TLS; its own timing of the first to the last message.
class PeerReceiver
{
public:
    PeerReceiver(int port, const std::string& caFile, const std::string& destination, int expected, bool sync,
                 bool tls)
        : m_process(std::vector<std::string>{kPython, script(), "receive", std::to_string(port), caFile,
                                             destination, std::to_string(expected), sync ? "sync" : "nosync",
                                             tls ? "tls" : "plain"})
    {
    }
    bool waitReady()
    {
        m_out = m_process.readUntil("READY\n", 30);
        const std::size_t at = m_out.find("READY\n");
        if (at == std::string::npos)
            return false;
        m_out.erase(0, at + 6);
        return true;
    }
    // The seconds from the first message to the last, or nothing.
    std::optional<double> result()
    {
        const std::string out =
            m_out.find('\n') != std::string::npos ? m_out : m_out + m_process.readUntil("\n", 150);
        int n = 0;
        double seconds = 0;
        if (std::sscanf(out.c_str(), " GOT %d SECONDS %lf", &n, &seconds) != 2)
        {
            std::fprintf(stderr, "python3-stomp receiver: %s\n", out.c_str());
            return std::nullopt;
        }
        return seconds;
    }

private:
    bdtest::ChildProcess m_process;
    std::string m_out; // what came after READY
};

// MARK: broker path

struct Figures
{
    std::vector<double> ours, peer, floor;
};

bool brokerRound(presencetest::Broker& broker, int round, int messages, Figures& figures)
{
    const std::string destination = "bench-presence-" + std::to_string(round);
    // The broker hands a message to its subscribers in the order they connected: alternate it.
    std::optional<KitReceiver> kit;
    std::optional<PeerReceiver> peer;
    auto startKit = [&]
    {
        kit.emplace(broker.tlsPort(), destination, messages, true);
        const bool ok = kit->waitReady(30);
        if (!ok)
            std::fprintf(stderr, "the kit's client did not subscribe\n");
        return ok;
    };
    auto startPeer = [&]
    {
        // The broker's peers connect in the clear, as the presence tests' do (its TLS side is for the
        // client under test); each message goes to both in turn either way.
        peer.emplace(broker.plainPort(), broker.caFile(), destination, messages, true, false);
        const bool ok = peer->waitReady();
        if (!ok)
            std::fprintf(stderr, "python3-stomp did not subscribe\n");
        return ok;
    };
    const bool ready = round % 2 ? (startPeer() && startKit()) : (startKit() && startPeer());
    if (!ready)
    {
        std::fprintf(stderr, "broker round %d: a receiver did not subscribe\n", round);
        return false;
    }
    const std::string bodyFile = broker.caFile() + ".body";
    std::ofstream(bodyFile) << noticeBody();
    bdtest::ChildProcess publisher(std::vector<std::string>{kPython, script(), "publish",
                                                            std::to_string(broker.plainPort()), destination,
                                                            std::to_string(messages), bodyFile});
    if (!kit->waitAll(150))
    {
        std::fprintf(stderr, "broker round %d: the kit's client got %d of %d\n", round, kit->count(),
                     messages);
        return false;
    }
    std::optional<double> peerSeconds = peer->result();
    if (!peerSeconds)
        return false;
    figures.ours.push_back(rate(messages, kit->seconds()));
    figures.peer.push_back(rate(messages, *peerSeconds));
    return true;
}

// MARK: direct path

// A TLS server on loopback for one client at a time: it answers CONNECT, and on SUBSCRIBE writes the
// pre-built frames as fast as the socket takes them; it answers a SEND's receipt, and ends when the
// client goes.
class FrameSender
{
public:
    FrameSender(const std::string& certFile, const std::string& keyFile, std::string frames)
        : m_frames(std::move(frames))
    {
        m_ctx = SSL_CTX_new(TLS_server_method());
        if (!m_ctx || SSL_CTX_use_certificate_chain_file(m_ctx, certFile.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(m_ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
            return;
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(m_listen, 4) != 0 ||
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        m_port = ntohs(addr.sin_port);
    }
    ~FrameSender()
    {
        if (m_thread.joinable())
            m_thread.join();
        if (m_listen >= 0)
            ::close(m_listen);
        SSL_CTX_free(m_ctx);
    }
    [[nodiscard]] int port() const { return m_port; }

    // Serves the next connection on a thread of its own, with TLS or in the clear.
    void serveOne(bool tls = true)
    {
        if (m_thread.joinable())
            m_thread.join();
        m_thread = std::thread([this, tls] { serve(tls); });
    }
    void finish()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void serve(bool tls)
    {
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        const int fd = ::accept(m_listen, reinterpret_cast<sockaddr*>(&peer), &len);
        if (fd < 0)
            return;
        timeval tv{150, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        if (!tls)
        {
            converse(nullptr, fd);
            ::close(fd);
            return;
        }
        SSL* ssl = SSL_new(m_ctx);
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) == 1)
            converse(ssl, fd);
        SSL_shutdown(ssl);
        SSL_free(ssl);
        ::close(fd);
    }
    static bool writeAll(SSL* ssl, int fd, const char* p, std::size_t n)
    {
        while (n > 0)
        {
            const int chunk = static_cast<int>(std::min<std::size_t>(n, 16384));
            const int w =
                ssl ? SSL_write(ssl, p, chunk) : static_cast<int>(::send(fd, p, chunk, MSG_NOSIGNAL));
            if (w <= 0)
                return false;
            p += w;
            n -= static_cast<std::size_t>(w);
        }
        return true;
    }
    void converse(SSL* ssl, int fd)
    {
        std::string in;
        char buf[16384];
        bool sent = false;
        for (;;)
        {
            const int r =
                ssl ? SSL_read(ssl, buf, sizeof buf) : static_cast<int>(::recv(fd, buf, sizeof buf, 0));
            if (r <= 0)
                return;
            in.append(buf, static_cast<std::size_t>(r));
            for (std::size_t nul; (nul = in.find('\0')) != std::string::npos;)
            {
                std::string frame = in.substr(0, nul);
                in.erase(0, nul + 1);
                frame.erase(0, frame.find_first_not_of("\r\n"));
                const std::string command = frame.substr(0, frame.find('\n'));
                if (command == "CONNECT" || command == "STOMP")
                {
                    static const std::string connected = std::string("CONNECTED\nsession:bench\n\n") + '\0';
                    if (!writeAll(ssl, fd, connected.data(), connected.size()))
                        return;
                }
                else if (command == "SUBSCRIBE" && !sent)
                {
                    sent = true;
                    if (!writeAll(ssl, fd, m_frames.data(), m_frames.size()))
                        return;
                }
                else if (command == "DISCONNECT")
                    return;
            }
        }
    }

    SSL_CTX* m_ctx = nullptr;
    int m_listen = -1;
    int m_port = 0;
    std::string m_frames;
    std::thread m_thread;
};

// N MESSAGE frames as a broker writes them (each NUL followed by a LF).
std::string messageFrames(int messages)
{
    std::string out;
    const std::string body = noticeBody();
    for (int i = 0; i < messages; ++i)
    {
        out += "MESSAGE\ndestination:/topic/presence.u42\nmessage-id:msg-" + std::to_string(i + 1) +
               "\ncontent-type:application/json\ncontent-length:" + std::to_string(body.size()) + "\n\n" +
               body;
        out.push_back('\0');
        out.push_back('\n');
    }
    return out;
}

// The floor: a blocking TLS reader that splits the frames into command, header map and body.
std::optional<double> floorReceive(int port, const std::string& caFile, int messages)
{
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    if (SSL_CTX_load_verify_locations(ctx, caFile.c_str(), nullptr) != 1)
    {
        SSL_CTX_free(ctx);
        return std::nullopt;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    timeval tv{150, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::optional<double> result;
    SSL* ssl = SSL_new(ctx);
    SSL_set_tlsext_host_name(ssl, "localhost");
    SSL_set1_host(ssl, "localhost");
    SSL_set_fd(ssl, fd);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && SSL_connect(ssl) == 1)
    {
        const std::string hello = std::string("CONNECT\nlogin:bench\npasscode:bench-token\n\n") + '\0' +
                                  "SUBSCRIBE\ndestination:/topic/presence.u42\nack:auto\n\n" + '\0';
        SSL_write(ssl, hello.data(), static_cast<int>(hello.size()));
        std::string in;
        char buf[65536];
        int count = 0;
        Clock::time_point first, last;
        while (count < messages)
        {
            const int r = SSL_read(ssl, buf, sizeof buf);
            if (r <= 0)
                break;
            in.append(buf, static_cast<std::size_t>(r));
            std::size_t start = 0;
            for (std::size_t nul; (nul = in.find('\0', start)) != std::string::npos; start = nul + 1)
            {
                std::string_view frame(in.data() + start, nul - start);
                while (!frame.empty() && frame.front() == '\n')
                    frame.remove_prefix(1);
                const std::size_t headEnd = frame.find("\n\n");
                const std::string_view head = frame.substr(0, headEnd);
                std::string command(head.substr(0, head.find('\n')));
                std::map<std::string, std::string> headers;
                for (std::size_t at = head.find('\n'); at != std::string_view::npos;)
                {
                    const std::size_t next = head.find('\n', at + 1);
                    const std::string_view line =
                        head.substr(at + 1, next == std::string_view::npos ? next : next - at - 1);
                    const std::size_t colon = line.find(':');
                    headers[std::string(line.substr(0, colon))] =
                        colon == std::string_view::npos ? std::string() : std::string(line.substr(colon + 1));
                    at = next;
                }
                std::string body(headEnd == std::string_view::npos ? std::string_view()
                                                                   : frame.substr(headEnd + 2));
                if (command == "MESSAGE")
                {
                    const auto now = Clock::now();
                    if (count++ == 0)
                        first = now;
                    last = now;
                }
            }
            in.erase(0, start);
        }
        if (count == messages)
            result = std::chrono::duration<double>(last - first).count();
        const std::string bye = std::string("DISCONNECT\n\n") + '\0';
        SSL_write(ssl, bye.data(), static_cast<int>(bye.size()));
    }
    SSL_free(ssl);
    ::close(fd);
    SSL_CTX_free(ctx);
    return result;
}

bool directRound(FrameSender& sender, const std::string& caFile, int round, int messages, Figures& figures,
                 bool kitOnly)
{
    auto runKit = [&]
    {
        sender.serveOne();
        KitReceiver kit(sender.port(), "/topic/presence.u42", messages, false);
        const bool ok = kit.waitAll(150);
        if (!ok)
            std::fprintf(stderr, "direct round %d: the kit's client got %d of %d\n", round, kit.count(),
                         messages);
        else
            figures.ours.push_back(rate(messages, kit.seconds()));
        return ok;
    };
    auto runPeer = [&]
    {
        // In the clear: python3-stomp over TLS now and then stalls before its CONNECT goes out (its
        // reading thread and its writer share one TLS connection), and a run with it would hang.
        // The kit's client does the TLS work besides, so the comparison only leans against the kit.
        sender.serveOne(false);
        PeerReceiver peer(sender.port(), caFile, "/topic/presence.u42", messages, false, false);
        if (!peer.waitReady())
        {
            std::fprintf(stderr, "direct round %d: python3-stomp did not subscribe\n", round);
            return false;
        }
        std::optional<double> seconds = peer.result();
        if (seconds)
            figures.peer.push_back(rate(messages, *seconds));
        return seconds.has_value();
    };
    auto runFloor = [&]
    {
        sender.serveOne();
        std::optional<double> seconds = floorReceive(sender.port(), caFile, messages);
        if (seconds)
            figures.floor.push_back(rate(messages, *seconds));
        else
            std::fprintf(stderr, "direct round %d: the blocking reader did not get every message\n", round);
        return seconds.has_value();
    };
    bool ok = kitOnly     ? runKit()
              : round % 2 ? (runFloor() && runPeer() && runKit())
                          : (runKit() && runPeer() && runFloor());
    sender.finish();
    return ok;
}

void printLine(const char* name, const char* peerName, double ours, double peer)
{
    std::printf("%-44s %12.0f/s %12.0f/s %7.2fx\n", (std::string(name) + " vs " + peerName).c_str(), ours,
                peer, peer > 0 ? ours / peer : 0);
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 5;
    int messages = 5000;
    bool kitOnly = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--kit-only") == 0)
            kitOnly = true;
        else if (i + 1 == argc)
            break;
        else if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--messages") == 0)
            messages = std::max(2, std::atoi(argv[++i]));
    }
    if (!presencetest::Broker::require())
    {
        std::fprintf(stderr, "needs python3, openssl and python3-stomp\n");
        return 1;
    }
    presencetest::Broker broker;
    if (!broker.ok())
    {
        std::fprintf(stderr, "the broker did not start\n");
        return 1;
    }
    platform::net::setExtraCAFile(broker.caFile());
    const std::string dir = broker.caFile().substr(0, broker.caFile().rfind('/'));

    Figures viaBroker, direct;
    for (int r = 0; r < rounds && !kitOnly; ++r)
        if (!brokerRound(broker, r, messages, viaBroker))
            return 1;
    FrameSender sender(dir + "/server.pem", dir + "/server.key", messageFrames(messages));
    if (sender.port() == 0)
    {
        std::fprintf(stderr, "the frame sender did not start\n");
        return 1;
    }
    for (int r = 0; r < rounds; ++r)
        if (!directRound(sender, broker.caFile(), r, messages, direct, kitOnly))
            return 1;

    std::printf("\n%d rounds of %d messages, medians (messages per second)\n", rounds, messages);
    std::printf("%-44s %14s %14s %8s\n", "ours vs peer", "ours", "peer", "ratio");
    printLine("broker -> VZStompClient", "python3-stomp", median(viaBroker.ours), median(viaBroker.peer));
    printLine("sender -> VZStompClient", "python3-stomp", median(direct.ours), median(direct.peer));
    printLine("sender -> VZStompClient", "blocking reader", median(direct.ours), median(direct.floor));
    return 0;
}
