#include "kit/core/VZStompClient.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"

#include <atomic>

namespace
{
std::atomic<long> gMaxFrameBytes{1024 * 1024};

bool safeField(const std::string& text, bool isName)
{
    for (char c : text)
        if (c == '\r' || c == '\n' || c == '\0' || (isName && c == ':'))
            return false;
    return true;
}
} // namespace

void VZStompClient::setMaxFrameBytes(long bytes)
{
    gMaxFrameBytes = bytes > 0 ? bytes : 1;
}

long VZStompClient::maxFrameBytes()
{
    return gMaxFrameBytes;
}

VZStompClient::VZStompClient(std::string host, std::uint32_t port, std::string login, std::string passcode,
                             VZStompClientDelegate* delegate, bool autoconnect)
    : m_delegate(delegate), m_host(std::move(host)), m_port(port), m_login(std::move(login)),
      m_passcode(std::move(passcode)), m_doAutoconnect(autoconnect)
{
    m_socket = platform::make<VZStreamSocket>(this);
    platform::Error error;
    if (!m_socket->connectToHost(m_host, static_cast<std::uint16_t>(m_port), &error))
        platform::logf("StompService error: %s", error.localizedDescription().c_str());
}

VZStompClient::VZStompClient() : m_host("localhost")
{
    m_socket = platform::make<VZStreamSocket>(this);
}

VZStompClient::~VZStompClient()
{
    // The socket goes with the client: no callback reaches a client being destroyed.
    if (m_socket)
    {
        if (m_socket->delegate() == this)
            m_socket->setDelegate(nullptr);
        m_socket->disconnect();
    }
    m_delegate = nullptr;
}

void VZStompClient::setSocket(platform::Ref<VZStreamSocket> socket)
{
    if (socket == m_socket)
        return;
    if (m_socket && m_socket->delegate() == this)
        m_socket->setDelegate(nullptr);
    m_socket = std::move(socket);
}

void VZStompClient::retrySocket()
{
    if (!m_socket)
        return;
    platform::Error error;
    if (!m_socket->connectToHost(m_host, static_cast<std::uint16_t>(m_port), &error))
        platform::logf("StompService retry error: %s", error.localizedDescription().c_str());
}

// MARK: frames out

std::optional<std::string> VZStompClient::frameText(const std::string& command,
                                                    const VZStompHeaderList* headers, const std::string* body)
{
    if (command.empty() || !safeField(command, true))
        return std::nullopt;
    std::string out = command + "\n";
    if (headers)
    {
        for (const auto& [name, value] : *headers)
        {
            if (name.empty() || !safeField(name, true) || !safeField(value, false))
                return std::nullopt;
            out += name + ":" + value + "\n";
        }
    }
    if (body)
        out += "\n" + *body;
    out += "\n";
    out.push_back('\0');
    return out;
}

bool VZStompClient::sendFrame(const std::string& command, const VZStompHeaderList* headers,
                              const std::string* body)
{
    std::optional<std::string> text = frameText(command, headers, body);
    if (!text)
    {
        platform::logf("StompService refused to send a %s frame: a header holds CR, LF or NUL",
                       safeField(command, true) ? command.c_str() : "malformed");
        return false;
    }
    if (!m_socket)
        return false;
    m_socket->writeData(platform::Data::fromString(*text), kWriteTimeout, kWriteTag);
    return true;
}

bool VZStompClient::sendFrame(const std::string& command)
{
    return sendFrame(command, nullptr, nullptr);
}

void VZStompClient::connect()
{
    VZStompHeaderList headers = {{"login", m_login}, {"passcode", m_passcode}};
    if (sendFrame("CONNECT", &headers, nullptr))
        readFrame();
}

bool VZStompClient::subscribeToDestination(const std::string& destination, const VZStompHeaderList& headers)
{
    VZStompHeaderList all = headers;
    all.emplace_back("destination", destination);
    return sendFrame("SUBSCRIBE", &all, nullptr);
}

bool VZStompClient::subscribeToDestination(const std::string& destination, int ackMode)
{
    VZStompHeaderList headers = {{"destination", destination}, {"ack", ackMode == 1 ? "client" : "auto"}};
    return sendFrame("SUBSCRIBE", &headers, nullptr);
}

bool VZStompClient::subscribeToDestination(const std::string& destination)
{
    return subscribeToDestination(destination, 0);
}

bool VZStompClient::unsubscribeFromDestination(const std::string& destination)
{
    VZStompHeaderList headers = {{"destination", destination}};
    return sendFrame("UNSUBSCRIBE", &headers, nullptr);
}

bool VZStompClient::ack(const std::string& messageId)
{
    VZStompHeaderList headers = {{"message-id", messageId}};
    return sendFrame("ACK", &headers, nullptr);
}

bool VZStompClient::begin(const std::string& transaction)
{
    VZStompHeaderList headers = {{"transaction", transaction}};
    return sendFrame("BEGIN", &headers, nullptr);
}

bool VZStompClient::commit(const std::string& transaction)
{
    VZStompHeaderList headers = {{"transaction", transaction}};
    return sendFrame("COMMIT", &headers, nullptr);
}

bool VZStompClient::abort(const std::string& transaction)
{
    VZStompHeaderList headers = {{"transaction", transaction}};
    return sendFrame("ABORT", &headers, nullptr);
}

bool VZStompClient::sendMessage(const std::string& message, const std::string& destination)
{
    VZStompHeaderList headers = {{"destination", destination}, {"exchange", "amq.topic"}};
    return sendFrame("SEND", &headers, &message);
}

bool VZStompClient::pingMcp()
{
    VZStompHeaderList headers = {{"destination", "mcp"}};
    const std::string body = "ping";
    return sendFrame("SEND", &headers, &body);
}

bool VZStompClient::pipeHttpRequest(const std::string& requestId, const std::string& method,
                                    const std::string& contentType, const std::string& url,
                                    const std::string& body)
{
    VZStompHeaderList headers = {{"destination", "mcp"},
                                 {"X-HTTP-REQUEST", requestId},
                                 {"X-HTTP-METHOD", method},
                                 {"X-HTTP-CONTENT-TYPE", contentType},
                                 {"X-HTTP-URL", url}};
    return sendFrame("SEND", &headers, &body);
}

void VZStompClient::disconnect()
{
    if (m_socket)
        m_socket->disconnect();
}

// MARK: frames in

void VZStompClient::readFrame()
{
    if (m_socket)
        m_socket->readDataToData(VZStreamSocket::ZeroData(), -1, maxFrameBytes(), 0);
}

std::optional<VZStompFrame> VZStompClient::parseFrame(std::string_view bytes)
{
    // Frames are nearly always ASCII: only from the first byte above it on does the text need
    // decoding to be checked (an ASCII prefix ends on a character boundary).
    std::size_t ascii = 0;
    while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80)
        ++ascii;
    if (ascii < bytes.size() && !platform::isValidUTF8(bytes.substr(ascii)))
        return std::nullopt;
    // The frame is its LF-separated lines: the command, the headers up to an empty line, then the
    // body, whose lines each keep a LF (the last one, which holds the NUL, gains one).
    std::size_t pos = 0;
    bool more = true; // a line starts at pos (the text after the last LF is one, even empty)
    auto nextLine = [&]
    {
        const std::size_t lf = bytes.find('\n', pos);
        std::string_view line;
        if (lf == std::string_view::npos)
        {
            line = bytes.substr(pos);
            pos = bytes.size();
            more = false;
        }
        else
        {
            line = bytes.substr(pos, lf - pos);
            pos = lf + 1;
        }
        return line;
    };
    if (bytes.empty() || bytes.front() == '\n')
        nextLine(); // the LF a server sends after the previous frame's NUL
    VZStompFrame frame;
    if (more)
        frame.command = std::string(nextLine());
    while (more)
    {
        const std::string_view line = nextLine();
        if (line.empty())
        {
            if (more)
            {
                frame.body.reserve(bytes.size() - pos + 1);
                frame.body.append(bytes.substr(pos));
                frame.body.push_back('\n');
            }
            break;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            frame.headers.insert_or_assign(std::string(line), std::string());
        else
            frame.headers.insert_or_assign(std::string(line.substr(0, colon)),
                                           std::string(line.substr(colon + 1)));
    }
    return frame;
}

void VZStompClient::receiveFrame(const std::string& command, const VZStompHeaders& headers,
                                 const std::string& body)
{
    auto header = [&](const char* name)
    {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    };
    if (!m_delegate)
        return;
    if (command == "CONNECTED")
    {
        m_delegate->stompClientDidConnect(*this);
        m_sessionId = header("session");
    }
    else if (command == "MESSAGE")
    {
        m_delegate->stompClientMessageReceived(*this, body, headers);
    }
    else if (command == "RECEIPT")
    {
        m_delegate->serverDidSendReceipt(*this, header("receipt-id"));
    }
    else if (command == "ERROR")
    {
        m_delegate->serverDidSendError(*this, header("message"), body);
    }
}

// MARK: socket callbacks

void VZStompClient::onSocketDidConnectToHost(VZStreamSocket& socket, const std::string&, std::uint16_t)
{
    socket.startTLS();
}

void VZStompClient::onSocketDidSecure(VZStreamSocket&, bool secured)
{
    if (secured && m_doAutoconnect)
        connect();
}

void VZStompClient::onSocketDidReadData(VZStreamSocket&, const platform::Data& data, long)
{
    auto keep = platform::retainIfOwned(this);
    if (std::optional<VZStompFrame> frame = parseFrame(data.view()))
        receiveFrame(frame->command, frame->headers, frame->body);
    readFrame();
}

void VZStompClient::onSocketDidDisconnect(VZStreamSocket&)
{
    auto keep = platform::retainIfOwned(this);
    if (m_delegate)
        m_delegate->stompClientDidDisconnect(*this);
}
