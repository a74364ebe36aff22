#pragma once
// A TCP connection driven by the run loop of the thread that connects it. The owner queues reads
// and writes, each with a time-out and a tag, and hears of their completion, of the connection, of
// TLS and of the disconnection through its delegate, on that same thread. Incoming bytes are split
// by length, by a terminator or into whatever has arrived. TLS starts in order with the queued
// traffic and always verifies the peer; a TLS failure closes the connection, so nothing queued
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

class VZStreamSocket;

// Every operation is optional; all run on the socket's thread.
class VZStreamSocketDelegate
{
public:
    virtual ~VZStreamSocketDelegate() = default;
    // Answering false cancels the connection (error code 1).
    virtual bool onSocketWillConnect(VZStreamSocket&) { return true; }
    virtual void onSocketDidConnectToHost(VZStreamSocket&, const std::string& host, std::uint16_t port) {}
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

    // Raise kStreamSocketException without a delegate or while connected. A negative time-out is
    // none. False (with error) when the connection cannot be set up; no disconnect callback then.
    bool connectToHost(const std::string& host, std::uint16_t port, platform::Error* error = nullptr);
    bool connectToHost(const std::string& host, std::uint16_t port, double timeout, platform::Error* error);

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

    [[nodiscard]] bool isConnected() const;
    [[nodiscard]] std::string connectedHost() const;
    [[nodiscard]] std::uint16_t connectedPort() const;
    [[nodiscard]] std::uint16_t localPort() const;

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
    void maybeScheduleDisconnect();
    void closeWithError(const platform::Error* error);
    void close();
    [[nodiscard]] std::vector<std::string> modes() const { return {m_runLoopMode}; }

    VZStreamSocketDelegate* m_delegate = nullptr;
    long m_userData = 0;
    std::uint16_t m_flags = kPreBuffering;
    platform::Ref<platform::net::SocketStream> m_stream;
    platform::RunLoop* m_runLoop = nullptr;
    std::string m_runLoopMode = std::string(platform::kDefaultRunLoopMode);
    platform::Ref<platform::Timer> m_connectTimer;
    std::deque<Packet> m_readQueue;
    std::optional<Packet> m_currentRead;
    platform::Ref<platform::Timer> m_readTimer;
    std::vector<std::uint8_t> m_partialReadBuffer;
    std::deque<Packet> m_writeQueue;
    std::optional<Packet> m_currentWrite;
    platform::Ref<platform::Timer> m_writeTimer;
    bool m_streamAtEnd = false;
    bool m_disconnectScheduled = false;
};
