#pragma once
// A loopback TCP server on a thread of its own that plays a script against the first connection
// it accepts: send bytes, wait for bytes from the client, close. Bound to port 0; every blocking
// step is bounded in time, so a client that misbehaves cannot hang the test. Its sends are
// buffered generously (as far as the system allows), so that a burst can be sent in full while
// the client reads nothing.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace presencetest
{

struct Step
{
    enum Kind
    {
        Send,  // write text
        Await, // read until `text` has been seen (a sync point), at most 5 s
        Close, // close the connection
        Hold,  // keep the connection open until the server is destroyed
        Stall, // keep it open but read nothing more (the client's writes back up)
    } kind;
    std::string text;
};

class ScriptedServer
{
public:
    explicit ScriptedServer(std::vector<Step> script);
    ~ScriptedServer();
    [[nodiscard]] int port() const { return m_port; }
    // Everything the client sent, so far.
    [[nodiscard]] std::string received() const;
    [[nodiscard]] bool finished() const { return m_finished; }
    // How many steps of the script are done (a Send once the system has taken all its bytes).
    [[nodiscard]] int stepsDone() const { return m_stepsDone; }

private:
    void run();
    std::vector<Step> m_script;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
    std::atomic<int> m_stepsDone{0};
    mutable std::mutex m_mutex;
    std::string m_received;
    std::thread m_thread;
};

} // namespace presencetest
