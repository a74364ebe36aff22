#pragma once
// A TCP byte stream to a host and port, optionally over TLS, driven by the run loop of the thread
// that uses it: connecting, the TLS handshake, reading and writing never block (the address lookup
// does, briefly: keep it off the main thread). Readiness is watched through file-descriptor sources
// of the run loop, in the modes the stream is scheduled in; the client hears the stream's events
// there. TLS peers are always verified by host name (or IP address); the certificate chain is
// verified against the system's CA store plus net::extraCAFile() unless the options turn chain
// validation off (for tests only).
//
// A stream is used from one thread at a time: scheduling, reading, writing and closing happen on
// the thread whose run loop it is scheduled in. A stream that is not scheduled anywhere (an idle
// kept-alive socket) may be handed to another thread, which schedules it in its own loop.

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform::net
{

// Error domains and codes of the stream layer, as the platform names them.
inline constexpr const char* kPOSIXErrorDomain = "NSPOSIXErrorDomain";
inline constexpr const char* kOSStatusErrorDomain = "NSOSStatusErrorDomain";
inline constexpr const char* kNetDBErrorDomain = "kCFStreamErrorDomainNetDB";
inline constexpr const char* kCFNetworkErrorDomain = "kCFErrorDomainCFNetwork";
// Secure-transport status codes used for TLS failures (the platform's range is -9818 to -9800).
inline constexpr long kSSLProtocolError = -9800;
inline constexpr long kSSLCertificateChainInvalid = -9807;
// The connection closed before the exchange ended.
inline constexpr long kCFNetworkConnectionLost = -1005;

struct SocketOptions
{
    bool tls = false;
    // Off only in tests: the chain is then not checked, the host name still is.
    bool validatesCertificateChain = true;
    // TCP keep-alive probes after this many idle seconds (0: the system's setting).
    int keepAliveIdleSeconds = 0;
};

class SocketStream : public Object
{
public:
    enum class Status
    {
        NotOpen,
        Opening,
        Open,
        AtEnd,
        Closed,
        Error
    };
    enum Event : unsigned
    {
        OpenCompleted = 1,
        HasBytesAvailable = 2,
        CanAcceptBytes = 4,
        ErrorOccurred = 8,
        EndEncountered = 16,
        // The TLS handshake that startTLS() began on an open stream is done (the peer verified).
        SecureCompleted = 32
    };
    // The outcome of one read or write.
    struct IO
    {
        enum Kind
        {
            Bytes,      // count bytes moved
            WouldBlock, // nothing now; an event follows when there is
            End,        // the peer closed its side (reads only)
            Failed      // error() tells why
        } kind = Failed;
        std::size_t count = 0;
    };
    using Client = std::function<void(Event)>;

    static Ref<SocketStream> create(std::string host, int port, SocketOptions options = {});
    // A stream over a TCP socket made elsewhere (accepted by a listener, or connecting to a raw
    // address): the stream owns fd from now on and closes it. open() looks nothing up: it waits for
    // the socket to be connected (at once for an accepted one) and then goes on as create()'s
    // streams do. host and port name the peer (TLS verifies host as it does for create()).
    static Ref<SocketStream> adopt(int fd, std::string host, int port, SocketOptions options = {});
    ~SocketStream() override;

    // The client hears each event once, in whichever scheduled mode runs first.
    void setClient(Client client);
    // Only on the thread that owns runLoop (its current loop).
    void scheduleInRunLoop(RunLoop& runLoop, std::string_view mode);
    void removeFromRunLoop(RunLoop& runLoop, std::string_view mode);
    [[nodiscard]] bool isScheduled() const;

    // Looks the host up and starts connecting; false (status Error) when the lookup fails or no
    // socket can be made. OpenCompleted follows once connected (and the TLS handshake is done).
    bool open();
    // Upgrades an open plain stream to TLS, verified as the options say (host name always). Reads
    // and writes are not to be made until SecureCompleted; a failed handshake is ErrorOccurred.
    // False when the stream is not open in the clear.
    bool startTLS(bool validatesCertificateChain = true);
    // Closes the socket; no event follows. Also unschedules it.
    void close();

    IO read(void* buffer, std::size_t length);
    IO write(const void* bytes, std::size_t length);
    // Whether CanAcceptBytes events are wanted (off by default).
    void setWantsWrite(bool wants);
    // Whether HasBytesAvailable events are wanted (on by default). Off, what the peer sends waits
    // in the system's buffers (and the peer is held back by flow control) until it is on again;
    // bytes already taken in by TLS are read by the next read() all the same.
    void setWantsRead(bool wants);

    [[nodiscard]] Status status() const;
    [[nodiscard]] const Error& error() const;
    [[nodiscard]] const std::string& host() const;
    [[nodiscard]] int port() const;
    [[nodiscard]] const SocketOptions& options() const;
    [[nodiscard]] int nativeSocket() const;
    // For an idle open stream: true when the peer has closed it or it has failed (or unread bytes
    // arrived, which makes it unusable for a new exchange). Reads nothing.
    [[nodiscard]] bool isStale() const;

    struct Impl;

private:
    SocketStream();
    std::unique_ptr<Impl> m_impl;
};

// The description of an Error of this layer, for logs.
[[nodiscard]] std::string describe(const Error& error);

// Frees what the TLS library keeps for the calling thread (its error queue and random generators).
// A thread of its own that used TLS streams calls it once it is done with them, before it lets
// anyone see it end: left to the system thread's exit, that state is lost for good when the exit
// comes after the process's exit handlers have shut the library down.
void releaseThreadTLSState();

} // namespace platform::net
