#pragma once
// The presence tests' broker (stomp_broker.py) with a throw-away CA, started on loopback, and the
// python3-stomp peers around it.

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <memory>
#include <string>
#include <vector>

namespace presencetest
{

class Broker
{
public:
    // selfSigned: the broker's certificate is its own issuer (no CA the client trusts).
    explicit Broker(bool selfSigned = false);
    ~Broker();
    [[nodiscard]] bool ok() const { return m_tlsPort > 0 && m_plainPort > 0; }
    [[nodiscard]] int tlsPort() const { return m_tlsPort; }
    [[nodiscard]] int plainPort() const { return m_plainPort; }
    [[nodiscard]] std::string caFile() const { return m_dir.file("ca.pem"); }
    // The frames the broker received so far, one JSON line each.
    [[nodiscard]] std::vector<std::string> log() const;
    // Whether at least `atLeast` of those frames hold every one of the parts.
    [[nodiscard]] bool logHas(const std::vector<std::string>& parts, int atLeast = 1) const;
    // Starts the piped-request responder for the client's queue; true once it is subscribed.
    bool startResponder(const std::string& queue);
    // Sends text to a destination through an independent client; true when the broker took it.
    bool push(const std::string& destination, const std::string& text);
    // Takes the broker away (TLS clients dropped and refused) or brings it back.
    bool setAway(bool away);

    // Whether the tools are there (skips, or fails under BD_REQUIRE_ALL=1, when not).
    static bool require();

private:
    bdtest::TempDir m_dir;
    std::unique_ptr<bdtest::ChildProcess> m_broker;
    std::unique_ptr<bdtest::ChildProcess> m_responder;
    int m_tlsPort = 0;
    int m_plainPort = 0;
    int m_pushes = 0;
};

} // namespace presencetest
