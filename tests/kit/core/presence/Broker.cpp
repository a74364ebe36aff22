/*
 * Runs a STOMP broker written in Python as a child process, with one TLS and one plain port, so
 * that tests can talk to a real server. The constructor prepares a certificate, starts the broker
 * and reads its ports; helper peers then connect through the plain port. What the broker has seen
 * is read back from a file of frames in the temporary directory.
 */
#include "tests/kit/core/presence/Broker.h"

#include "tests/platform/net/TestServer.h"
#include "tests/support/Require.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace presencetest
{
namespace
{
const std::string kPython = "/usr/bin/python3";

std::string script(const char* name)
{
    return std::string(BD_SOURCE_DIR) + "/tests/kit/core/presence/" + name;
}
} // namespace

bool Broker::require()
{
    return bdtest::requireTool(kPython) && bdtest::requireTool("openssl") &&
           bdtest::requireCapability(std::system("/usr/bin/python3 -c 'import stomp' 2>/dev/null") == 0,
                                     "python3-stomp");
}

Broker::Broker(bool selfSigned)
{
    std::string cert = m_dir.file("server.pem");
    std::string key = m_dir.file("server.key");
    if (selfSigned)
    {
        std::string cmd = "cd '" + m_dir.path() +
                          "' && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
                          "-keyout self.key -out self.pem -days 2 -subj /CN=localhost "
                          "-addext subjectAltName=DNS:localhost,IP:127.0.0.1 >/dev/null 2>&1";
        // Leaves before m_broker is created, so no child process runs.
        if (std::system(cmd.c_str()) != 0)
            return;
        cert = m_dir.file("self.pem");
        key = m_dir.file("self.key");
    }
    else if (!bdtest::makeCertificates(m_dir.path()))
    {
        return;
    }
    m_broker = std::make_unique<bdtest::ChildProcess>(
        std::vector<std::string>{kPython, script("stomp_broker.py"), cert, key, m_dir.file("frames.jsonl")});
    std::string line = m_broker->readFirstLine(20);
    // A line such as "TLS 5001 PLAIN 5002" converts two numbers. With fewer, both ports become 0,
    // so a half-read pair is never used.
    if (std::sscanf(line.c_str(), "TLS %d PLAIN %d", &m_tlsPort, &m_plainPort) != 2)
        m_tlsPort = m_plainPort = 0;
}

Broker::~Broker() = default;

std::vector<std::string> Broker::log() const
{
    std::vector<std::string> lines;
    // Opened anew on each call to pick up frames written since. A missing file gives an empty
    // list.
    std::ifstream in(m_dir.file("frames.jsonl"));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool Broker::logHas(const std::vector<std::string>& parts, int atLeast) const
{
    int found = 0;
    for (const std::string& line : log())
    {
        // All parts must occur in the same line, in whatever order.
        bool all = true;
        for (const std::string& p : parts)
            all = all && line.find(p) != std::string::npos;
        found += all ? 1 : 0;
    }
    return found >= atLeast;
}

bool Broker::startResponder(const std::string& queue)
{
    // Kept in a member so that the peer goes on answering after this call returns.
    m_responder = std::make_unique<bdtest::ChildProcess>(std::vector<std::string>{
        kPython, script("stomp_peer.py"), "respond", std::to_string(m_plainPort), queue});
    return m_responder->readFirstLine(20) == "READY";
}

bool Broker::push(const std::string& destination, const std::string& text)
{
    std::string file = m_dir.file("push" + std::to_string(++m_pushes) + ".txt");
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the peer starts.
    std::ofstream(file) << text;
    bdtest::ChildProcess peer(std::vector<std::string>{kPython, script("stomp_peer.py"), "push",
                                                       std::to_string(m_plainPort), destination, file});
    return peer.readFirstLine(20) == "PUSHED";
}

bool Broker::setAway(bool away)
{
    // True means the peer reported the push; the broker's reaction is not awaited.
    return push("broker-control", away ? "away" : "back");
}

} // namespace presencetest
