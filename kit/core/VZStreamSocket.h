#pragma once
// A TCP connection driven by the run loop of the thread that connects it. The owner queues reads
// and writes, each with a time-out and a tag, and hears of their completion, of the connection, of
// TLS and of the disconnection through its delegate, on that same thread (or the run loop it was
// moved to). It connects to a host and port or to a raw socket address, or listens and accepts.
// Incoming bytes are split by length, by a terminator or into whatever has arrived; while no read is
// queued at most 64 KiB are taken in ahead, the rest waits with the system (and the peer). Every byte
// received before the peer's end is handed out to the reads that follow, or left in unreadData
// when the socket closes with an error; the end is reported after them. TLS starts in order with
// the queued traffic and always verifies the peer; a TLS failure closes the connection, so nothing queued
// after the TLS marker ever goes out in the clear. Every failure becomes an error of the domain
// "StreamSocketErrorDomain" (or the stream's own domain for stream errors).
//
// Built on platform::net::SocketStream (the same TCP/TLS layer as the HTTP client).

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/SocketStream.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kStreamSocketErrorDomain = "StreamSocketErrorDomain";
inline constexpr const char* kStreamSocketException = "StreamSocketException";

enum VZStreamSocketError : long
{
    VZStreamSocketCFSocketError = -1,
    VZStreamSocketCanceledError = 1,
    VZStreamSocketConnectTimeoutError = 2,
    VZStreamSocketReadMaxedOutError = 3,
    VZStreamSocketReadTimeoutError = 4,
    VZStreamSocketWriteTimeoutError = 5,
};

// The error of this domain for a code, with its default description.
[[nodiscard]] platform::Error streamSocketError(long code);

// A stream layer's error as the platform reports it: a domain number and a code.
struct VZStreamErrorCode
{
    long domain = 0;
    long code = 0;
};
// The stream layer's error domains.
enum VZStreamErrorDomain : long
{
    kVZStreamErrorDomainCustom = -1,
    kVZStreamErrorDomainPOSIX = 1,
    kVZStreamErrorDomainMacOSStatus = 2,
    kVZStreamErrorDomainSSL = 3,
    kVZStreamErrorDomainSOCKS = 5,
    kVZStreamErrorDomainNetServices = 10,
    kVZStreamErrorDomainMach = 11,
    kVZStreamErrorDomainNetDB = 12,
    kVZStreamErrorDomainSystemConfiguration = 17,
};

class VZStreamSocket;

// Every operation is optional; all run on the socket's thread.
class VZStreamSocketDelegate
{
public:
    virtual ~VZStreamSocketDelegate() = default;
    // Answering false cancels the connection (error code 1).
    virtual bool onSocketWillConnect(VZStreamSocket&) { return true; }
    virtual void onSocketDidConnectToHost(VZStreamSocket&, const std::string& host, std::uint16_t port) {}
    // A listening socket accepted a connection. The new socket has the listener's delegate and
    // run-loop modes; keep the reference, or it closes when this call returns.
    virtual void onSocketDidAcceptNewSocket(VZStreamSocket& listener,
                                            const platform::Ref<VZStreamSocket>& newSocket)
    {
    }
    // The run loop the new socket goes to (its thread's loop); null means the listener's own.
    virtual platform::RunLoop* onSocketWantsRunLoopForNewSocket(VZStreamSocket& listener,
                                                                VZStreamSocket& newSocket)
    {
        return nullptr;
    }
    virtual void onSocketDidReadData(VZStreamSocket&, const platform::Data& data, long tag) {}
    virtual void onSocketDidReadPartialDataOfLength(VZStreamSocket&, std::size_t length, long tag) {}
    virtual void onSocketDidWriteDataWithTag(VZStreamSocket&, long tag) {}
    // A positive answer (seconds) extends the timed-out operation.
    virtual double onSocketShouldTimeoutRead(VZStreamSocket&, long tag, double elapsed, std::size_t bytesDone)
    {
        return 0;
    }
    virtual double onSocketShouldTimeoutWrite(VZStreamSocket&, long tag, double elapsed,
                                              std::size_t bytesDone)
    {
        return 0;
    }
    virtual void onSocketDidSecure(VZStreamSocket&, bool secured) {}
    // error is null for a clean end of stream.
    virtual void onSocketWillDisconnectWithError(VZStreamSocket&, const platform::Error* error) {}
    virtual void onSocketDidDisconnect(VZStreamSocket&) {}
};

struct VZStreamSocketTLSSettings
{
    // Off only in tests; the host name is verified either way.
    bool validatesCertificateChain = true;
};

class VZStreamSocket : public platform::Object
{
public:
    explicit VZStreamSocket(VZStreamSocketDelegate* delegate = nullptr, long userData = 0);
    ~VZStreamSocket() override;

    [[nodiscard]] VZStreamSocketDelegate* delegate() const { return m_delegate; }
    void setDelegate(VZStreamSocketDelegate* delegate) { m_delegate = delegate; }
    [[nodiscard]] long userData() const { return m_userData; }
    void setUserData(long value) { m_userData = value; }
    // True only when both queues are empty and nothing is in progress.
    [[nodiscard]] bool canSafelySetDelegate() const;
    void enablePreBuffering() { m_flags |= kPreBuffering; }
    // The native socket (the IPv4 one when there is one, else the IPv6 one), or -1.
    [[nodiscard]] int getCFSocket() const;
    // The connection's stream (one object carries both directions), or null.
    [[nodiscard]] platform::Ref<platform::net::SocketStream> getCFReadStream() const { return m_stream; }
    [[nodiscard]] platform::Ref<platform::net::SocketStream> getCFWriteStream() const { return m_stream; }
    [[nodiscard]] bool isIPv4() const;
    [[nodiscard]] bool isIPv6() const;

    [[nodiscard]] const std::vector<std::string>& runLoopModes() const { return m_runLoopModes; }
    // False for an empty list; moves everything scheduled (streams, listeners, timers, pending
    // dequeues) to the new modes.
    bool setRunLoopModes(const std::vector<std::string>& modes);
    // Moves the socket to another thread's run loop: call it on the socket's own thread; from then
    // on the socket is used on the new loop's thread only, and its callbacks come there. False for
    // none, or when the socket is not held by a reference.
    bool moveToRunLoop(platform::RunLoop* runLoop);

    // Raise kStreamSocketException without a delegate or while connected. A negative time-out is
    // none. False (with error) when the connection cannot be set up; no disconnect callback then.
    bool connectToHost(const std::string& host, std::uint16_t port, platform::Error* error = nullptr);
    bool connectToHost(const std::string& host, std::uint16_t port, double timeout, platform::Error* error);
    // address holds a socket address (IPv4 or IPv6; any other family is error code -1).
    bool connectToAddress(const platform::Data& address, platform::Error* error = nullptr);
    bool connectToAddress(const platform::Data& address, double timeout, platform::Error* error);
    // Listens on every address (both families). Port 0 lets the system choose (localPort tells).
    bool acceptOnPort(std::uint16_t port, platform::Error* error = nullptr);
    // address: empty for every address, "localhost" or "loopback" for both loopbacks, else a name or
    // numeric address that is looked up (its first IPv4 and first IPv6 result).
    bool acceptOnAddress(const std::string& address, std::uint16_t port, platform::Error* error = nullptr);

    void readDataToLength(std::size_t length, double timeout, long tag);
    void readDataToData(const platform::Data& terminator, double timeout, long tag);
    // maxLength < 0: no maximum. A read reaching the maximum without the terminator closes the
    // socket with error code 3.
    void readDataToData(const platform::Data& terminator, double timeout, long maxLength, long tag);
    void readDataWithTimeout(double timeout, long tag);
    void writeData(const platform::Data& data, double timeout, long tag);
    void startTLS(const VZStreamSocketTLSSettings& settings = {});

    [[nodiscard]] static platform::Data ZeroData();
    [[nodiscard]] static platform::Data LFData();
    [[nodiscard]] static platform::Data CRData();
    [[nodiscard]] static platform::Data CRLFData();

    void disconnect();
    void disconnectAfterReading();
    void disconnectAfterWriting();
    void disconnectAfterReadingAndWriting();
    // Only while closing (inside onSocketWillDisconnectWithError): the bytes received and not handed
    // out (those of an unfinished read first), with what the stream still holds; else none.
    [[nodiscard]] std::optional<platform::Data> unreadData();

    [[nodiscard]] bool isConnected() const;
    [[nodiscard]] std::string connectedHost() const;
    [[nodiscard]] std::uint16_t connectedPort() const;
    [[nodiscard]] std::string localHost() const;
    [[nodiscard]] std::uint16_t localPort() const;
    // The fraction done of the current read or write (NaN when none is in progress), with its tag,
    // the bytes done and the total (0 for terminator and all-available reads: their fraction is
    // done / 0, or 1.0 for 0 of 0). Any out-pointer may be null.
    [[nodiscard]] double progressOfReadReturningTag(long* tag, std::size_t* done, std::size_t* total) const;
    [[nodiscard]] double progressOfWriteReturningTag(long* tag, std::size_t* done, std::size_t* total) const;
    [[nodiscard]] std::string description() const;

    // The numeric text of a socket address; raises platform::kInternalInconsistencyException when
    // it cannot be converted.
    [[nodiscard]] static std::string addressHost(const platform::Data& address);
    // The port of a socket address in host order (0 for a family without one).
    [[nodiscard]] static std::uint16_t addressPort(const platform::Data& address);
    // The stream layer's (domain, code) as an error; none for domain 0 with code 0.
    [[nodiscard]] static std::optional<platform::Error> errorFromCFStreamError(VZStreamErrorCode error);
    // A POSIX-domain error from the current errno, with its text.
    [[nodiscard]] static platform::Error getErrnoError();

private:
    enum Flags : std::uint16_t
    {
        kPreBuffering = 0x0001,
        kDidPassConnectMethod = 0x0002,
        kDidCompleteOpenForRead = 0x0004,
        kDidCompleteOpenForWrite = 0x0008,
        kStartingTLS = 0x0010,
        kForbidReadsWrites = 0x0020,
        kDisconnectAfterReads = 0x0040,
        kDisconnectAfterWrites = 0x0080,
        kClosingWithError = 0x0100,
        kDequeueReadScheduled = 0x0200,
        kDequeueWriteScheduled = 0x0400,
    };
    struct Packet
    {
        enum Kind
        {
            Read,
            Write,
            TLS
        } kind = Read;
        platform::Data buffer;
        std::size_t bytesDone = 0;
        double timeout = -1;
        long maxLength = -1;
        long tag = 0;
        std::optional<platform::Data> term;
        bool readAllAvailable = false;
        VZStreamSocketTLSSettings tls;
    };

    // Bytes received and not yet handed out, taken from the front and added at the back, each in
    // time proportional to the bytes moved (however many reads it serves).
    class PartialBuffer
    {
    public:
        [[nodiscard]] bool empty() const { return size() == 0; }
        [[nodiscard]] std::size_t size() const { return m_bytes.size() - m_front; }
        [[nodiscard]] const std::uint8_t* data() const { return m_bytes.data() + m_front; }
        void append(const std::uint8_t* bytes, std::size_t count);
        void prepend(const std::uint8_t* bytes, std::size_t count);
        void consume(std::size_t count);
        void clear();

    private:
        std::vector<std::uint8_t> m_bytes;
        std::size_t m_front = 0; // bytes before it are handed out already
    };

    struct Listener
    {
        int fd = -1;
        std::vector<platform::RunLoop::SourceId> sources;
    };

    void checkCanStart(const char* noDelegate, const char* busy) const;
    bool startStream(platform::Ref<platform::net::SocketStream> stream, double timeout, bool connectsAddress,
                     platform::Error* error);
    bool acceptNativeSocket(int fd);
    void onAcceptReady(int listenFd);
    void attachListeners();
    void detachListeners();
    void closeListeners();
    void attachToCurrentRunLoop();
    void detachFromRunLoop();
    void startConnectTimer(double seconds);
    void onStreamEvent(platform::net::SocketStream::Event event);
    void onOpened();
    void scheduleDequeueRead();
    void scheduleDequeueWrite();
    void maybeDequeueRead();
    void maybeDequeueWrite();
    void maybeStartTLS();
    void doBytesAvailable();
    void doSendBytes();
    void completeCurrentRead();
    void endCurrentRead();
    void completeCurrentWrite();
    void endCurrentWrite();
    void startTimer(bool read, double seconds);
    void onTimeout(bool read);
    [[nodiscard]] std::size_t readLengthForTerm() const;
    [[nodiscard]] std::size_t termReadLengthFromBuffer(bool& foundTerm) const;
    void readFromStreamWhileNothingIsAsked();
    void setReadingFromStream(bool on);
    void maybeScheduleDisconnect();
    void closeWithError(const platform::Error* error);
    void close();
    [[nodiscard]] const std::vector<std::string>& modes() const { return m_runLoopModes; }
    [[nodiscard]] int localFd() const;

    VZStreamSocketDelegate* m_delegate = nullptr;
    long m_userData = 0;
    std::uint16_t m_flags = kPreBuffering;
    platform::Ref<platform::net::SocketStream> m_stream;
    Listener m_listen4;
    Listener m_listen6;
    platform::RunLoop* m_runLoop = nullptr;
    std::vector<std::string> m_runLoopModes{std::string(platform::kDefaultRunLoopMode)};
    platform::Ref<platform::Timer> m_connectTimer;
    // When each armed timer is due (clock time), so that a move re-arms it for what is left.
    double m_connectDeadline = 0;
    double m_readDeadline = 0;
    double m_writeDeadline = 0;
    int m_peerFamily = 0;
    bool m_connectsAddress = false; // a raw-address connect not yet open: its failure is code -1
    std::deque<Packet> m_readQueue;
    std::optional<Packet> m_currentRead;
    platform::Ref<platform::Timer> m_readTimer;
    PartialBuffer m_partialReadBuffer;
    std::deque<Packet> m_writeQueue;
    std::optional<Packet> m_currentWrite;
    platform::Ref<platform::Timer> m_writeTimer;
};
