// The stream socket's reads over a loopback connection. The input is a short plan of reads (its
// first byte says how many plan bytes follow, at most 7) and then the bytes a peer sends in one
// piece before it closes. The socket reads them with the planned reads in turn, each queued from
// the previous one's callback, as the STOMP client does. Every byte sent must be handed out, or
// left in unreadData when the close comes with an error; a clean close only once all of it was.
#include "fuzz/FuzzInput.h"
#include "kit/core/VZStreamSocket.h"

#include "platform/foundation/RunLoop.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

class PlannedReader : public VZStreamSocketDelegate
{
public:
    explicit PlannedReader(std::vector<std::uint8_t> plan) : m_plan(std::move(plan)) {}

    // Each plan byte is one read: its low two bits the kind, the rest its size.
    void queueNextRead(VZStreamSocket& socket)
    {
        const std::uint8_t step = m_plan.empty() ? 0 : m_plan[m_next++ % m_plan.size()];
        switch (step & 3)
        {
        case 0:
            socket.readDataToData(VZStreamSocket::ZeroData(), -1, 0);
            break;
        case 1:
            socket.readDataToData(VZStreamSocket::CRLFData(), -1, (step & 0x80) ? 2 + ((step >> 2) & 31) : -1,
                                  0);
            break;
        case 2:
            socket.readDataToLength(1 + (step >> 2), -1, 0);
            break;
        default:
            socket.readDataWithTimeout(-1, 0);
            break;
        }
    }

    void onSocketDidReadData(VZStreamSocket& socket, const platform::Data& data, long) override
    {
        handedOut.append(data.view());
        queueNextRead(socket);
    }
    void onSocketWillDisconnectWithError(VZStreamSocket& socket, const platform::Error* error) override
    {
        closedWithError = error != nullptr;
        if (auto rest = socket.unreadData())
            unread.assign(rest->view());
    }
    void onSocketDidDisconnect(VZStreamSocket&) override { closed = true; }

    std::string handedOut;
    std::string unread;
    bool closedWithError = false;
    bool closed = false;

private:
    std::vector<std::uint8_t> m_plan;
    std::size_t m_next = 0;
};

int listenOnLoopback(std::uint16_t& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 1) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0)
        std::abort();
    port = ntohs(addr.sin_port);
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t planLength = std::min<std::size_t>(data[0] % 8, size - 1);
    PlannedReader reader(std::vector<std::uint8_t>(data + 1, data + 1 + planLength));
    const std::string sent(bdfuzz::text(data + 1 + planLength, size - 1 - planLength));

    std::uint16_t port = 0;
    const int listener = listenOnLoopback(port);
    auto socket = platform::make<VZStreamSocket>(&reader);
    if (!socket->connectToHost("127.0.0.1", port, nullptr))
        std::abort();
    const int peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0)
        std::abort();
    // Small inputs fit the loopback buffers whole: the peer's send does not wait for the reader.
    for (std::size_t done = 0; done < sent.size();)
    {
        const ssize_t n = ::send(peer, sent.data() + done, sent.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            std::abort();
        done += static_cast<std::size_t>(n);
    }
    ::close(peer);
    ::close(listener);

    reader.queueNextRead(*socket);
    for (int pass = 0; pass < 400 && !reader.closed; ++pass)
        platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0.025);
    if (!reader.closed)
        std::abort(); // the socket holds what the peer sent although a read is always queued
    if (reader.handedOut + reader.unread != sent)
        std::abort(); // bytes were lost or changed
    if (!reader.closedWithError && !reader.unread.empty())
        std::abort(); // a clean end reported while bytes were still unread
    socket->setDelegate(nullptr);
    return 0;
}
