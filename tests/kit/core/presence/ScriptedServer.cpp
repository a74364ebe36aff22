/*
 * Plays a list of steps against one TCP client on loopback, on a thread that the constructor
 * starts and the destructor stops and joins. The socket is bound and listening before the thread
 * starts, so a client can connect as soon as the object exists. The thread gathers the client's
 * bytes in m_received under m_mutex, while the atomic flags and the step count let a test follow
 * it without the lock.
 */
#include "tests/kit/core/presence/ScriptedServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace presencetest
{

ScriptedServer::ScriptedServer(std::vector<Step> script) : m_script(std::move(script))
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(m_listen, 4);
    // Port 0 lets the system choose a free port; getsockname reads back which one it took.
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { run(); });
}

ScriptedServer::~ScriptedServer()
{
    m_stop = true;
    m_thread.join();
    ::close(m_listen);
}

std::string ScriptedServer::received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

void ScriptedServer::run()
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    // Waits in slices of 50 ms, so that a server destroyed before a client came ends promptly.
    pollfd lp{m_listen, POLLIN, 0};
    while (!m_stop && Clock::now() < deadline && ::poll(&lp, 1, 50) == 0)
    {
    }
    if (m_stop || !(lp.revents & POLLIN))
        return;
    int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    int sendBuffer = 8 * 1024 * 1024; // the system caps it at its own maximum
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    auto readSome = [&](int waitMs)
    {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0)
            return false;
        char buf[4096];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return false;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_received.append(buf, static_cast<std::size_t>(n));
        return true;
    };
    // Where the next Await starts searching, just past the last match. With "AxA" received, a
    // first Await of "A" sets it to 1 and a second one finds the "A" at 2, not the first again.
    std::size_t seen = 0;
    for (const Step& step : m_script)
    {
        if (m_stop)
            break;
        if (step.kind == Step::Send)
        {
            ::send(fd, step.text.data(), step.text.size(), MSG_NOSIGNAL);
            ++m_stepsDone;
        }
        else if (step.kind == Step::Await)
        {
            const auto until = Clock::now() + std::chrono::seconds(5);
            for (;;)
            {
                std::string got = received();
                std::size_t at = got.find(step.text, seen);
                if (at != std::string::npos)
                {
                    seen = at + step.text.size();
                    break;
                }
                if (m_stop || Clock::now() > until)
                    break;
                readSome(50);
            }
            // Counted even when the wait ran out, so stepsDone() alone does not prove that the
            // text came.
            ++m_stepsDone;
        }
        else if (step.kind == Step::Close)
        {
            ::close(fd);
            fd = -1;
            ++m_stepsDone;
            break;
        }
        else if (step.kind == Step::Hold)
        {
            while (!m_stop)
                readSome(50);
        }
        else if (step.kind == Step::Stall)
        {
            int small = 4096;
            ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
            while (!m_stop)
                ::poll(nullptr, 0, 50);
        }
    }
    if (fd >= 0)
    {
        // Reads until the client has been quiet for 20 ms, because closing with unread bytes can
        // reset the connection and lose data still on its way to the client.
        while (!m_stop && readSome(20))
        {
        }
        ::close(fd);
    }
    m_finished = true;
}

} // namespace presencetest
