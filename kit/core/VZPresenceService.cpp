/*
 * Runs the single presence instance, its connection thread and the table of HTTP requests piped
 * over that connection. connect() starts a thread whose body, presenceMain(), owns the STOMP
 * client and its run loop; disconnect() only signals it, and the thread cleans up by itself. A
 * piped request passes from wrapUrlConnection() through fileHttpRequest() on the caller's thread
 * to sendHttpRequest() on the presence thread, and its reply comes back as a STOMP message.
 * Whoever removes a request's record from the table under m_mutex is the one that answers its
 * delegate. Delegates are called with the mutex released.
 */
#include "kit/core/VZPresenceService.h"

#include "kit/kernel/VZXmlDocument.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/net/SocketStream.h"

#include <cstdlib>

using platform::Data;
using platform::Error;
using platform::Ref;

namespace
{
// Guards only the gInstance pointer, and is held just long enough to copy or move it; the
// service's own state has its own mutex.
std::mutex gInstanceMutex;
Ref<VZPresenceService> gInstance;

// A piped request without its own time-out waits this long for its reply.
constexpr double kDefaultPipedRequestTimeout = 60.0;
constexpr int kPresenceNoticeCategory = 8;
constexpr int kUserOnlineNoticeType = 6;

// Drops each NUL but keeps what follows it, so "ab", NUL, "c" becomes "abc". Applied to message
// bodies before they are parsed or handed to a delegate.
std::string withoutNULs(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\0')
            out.push_back(c);
    return out;
}

// The match is exact: "TRUE" or " true" with a leading space counts as false.
bool isTrue(const std::string& text)
{
    return text == "true" || text == "1" || text == "yes" || text == "YES";
}

// The OAuth connection's view of the service.
class PresencePipe : public OAuthConnectionPipe
{
public:
    bool isHttpPipeEnabled() override { return VZPresenceService::isHttpPipeEnabled(); }
    void wrapUrlConnection(const Ref<platform::URLConnection>& connection,
                           const Ref<platform::URLRequest>& request,
                           platform::URLConnectionDelegate* delegate, Ref<platform::Object> owner) override
    {
        if (Ref<VZPresenceService> service = VZPresenceService::sharedInstance())
            return service->wrapUrlConnection(connection, request, delegate, std::move(owner));
        // The service went between the question and the hand-over: plain HTTP after all.
        connection->scheduleInRunLoop(platform::RunLoop::current(), platform::kDefaultRunLoopMode);
        connection->start();
    }
};

// Adds the root slash only when there is neither a path nor a query; a bare host with a query is
// left as it is.
std::string absoluteNormalizedString(const platform::URL& url)
{
    std::string text = url.absoluteString();
    if (url.path().empty() && !url.query())
        text += "/";
    return text;
}
} // namespace

// MARK: resources of the pushed messages

std::vector<Ref<platform::Object>> presenceResourcesFromXml(const std::string& xml)
{
    std::vector<Ref<platform::Object>> out;
    auto doc = VZXmlDocument::xmlDocumentWithString(xml);
    // Text that does not parse, or has another root element, yields an empty list and no error.
    if (!doc || !doc->root() || doc->root()->name() != "resources")
        return out;
    for (const auto& element : doc->root()->children())
    {
        if (element->name() == "user")
        {
            auto user = platform::make<VZUser>();
            // Fields may come in any order; a repeated field overwrites the earlier one, an
            // unknown one is ignored and a missing one leaves the new user's initial value.
            for (const auto& field : element->children())
            {
                if (field->name() == "id")
                    user->setResourceId(field->text());
                else if (field->name() == "name")
                    user->setName(field->text());
                else if (field->name() == "online")
                    user->setOnline(isTrue(field->text()));
            }
            out.push_back(user);
        }
        else if (element->name() == VZPresenceQueue::getResourceName())
        {
            auto queue = platform::make<VZPresenceQueue>();
            // A queue element without a name is still added to the list, with an empty name.
            if (auto name = element->firstChildNamed("name"))
                queue->setName(name->text());
            out.push_back(queue);
        }
    }
    return out;
}

// MARK: the single instance

void VZPresenceService::initializeService(std::shared_ptr<VZPresenceKit> kit)
{
    {
        std::lock_guard<std::mutex> lock(gInstanceMutex);
        // A second call keeps the existing instance with its kit and drops the new kit.
        if (gInstance)
            return;
        gInstance = platform::make<VZPresenceService>(std::move(kit));
    }
    // Installed after the instance is set, so that a request reaching the pipe can find a service.
    setOAuthConnectionPipe(std::make_shared<PresencePipe>());
}

// Empties the global before anything else, so new callers of sharedInstance() get null, and then
// removes the pipe. The local reference keeps the service alive for the calls below.
void VZPresenceService::shutdownService()
{
    Ref<VZPresenceService> instance;
    {
        std::lock_guard<std::mutex> lock(gInstanceMutex);
        instance = std::move(gInstance);
        gInstance = {};
    }
    setOAuthConnectionPipe({});
    if (instance)
    {
        instance->disconnect();
        // A connect still waiting from reconnect() or a failed queue request would otherwise start
        // the service again after the shutdown.
        platform::cancelPreviousPerformRequests(instance.get());
    }
}

Ref<VZPresenceService> VZPresenceService::sharedInstance()
{
    std::lock_guard<std::mutex> lock(gInstanceMutex);
    return gInstance;
}

// Asks for four things at once: an instance, an active service, the setting that allows piping,
// and a connection that has come up. The answer can be outdated as soon as it is given, so the
// later steps fall back to plain HTTP.
bool VZPresenceService::isHttpPipeEnabled()
{
    Ref<VZPresenceService> s = sharedInstance();
    return s && s->isActive() && s->m_pipeHttpOverPresence && s->m_httpPipeAvailable;
}

VZPresenceService::VZPresenceService(std::shared_ptr<VZPresenceKit> kit) : m_kit(std::move(kit)) {}

VZPresenceService::~VZPresenceService() = default;

void VZPresenceService::setPresenceQueue(std::string queue)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_presenceQueue = std::move(queue);
}

std::string VZPresenceService::presenceQueue() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_presenceQueue;
}

std::size_t VZPresenceService::pendingHttpRequestCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_httpRequests.size();
}

bool VZPresenceService::hasPresenceThread() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<bool>(m_presenceThread);
}

// MARK: connecting

void VZPresenceService::connect()
{
    m_httpPipeAvailable = false;
    if (m_isPresenceActive)
        return;
    if (!m_kit || !m_kit->isAuthenticated())
        return;
    // Counts every pass, including those that only ask for a queue name or wait for an old thread.
    // With the count at 31 the attempt goes ahead and leaves 32; the next call stops here.
    // stompClientDidConnect() sets it back to 0.
    if (m_retriesAttempted++ >= kMaxConnectAttempts)
        return;
    // The attempt ends here for now; onPresenceQueueLoaded() calls connect() again once the reply
    // is in.
    if (presenceQueue().empty())
        return requestNewPresenceQueue();

    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_presenceThread)
    {
        // Must be set before the thread starts, since presenceMain() leaves its loop as soon as it
        // reads false.
        m_isPresenceActive = true;
        Ref<VZPresenceService> self(this);
        // Recorded here, under the lock, so that a disconnect before the thread runs reaches it.
        m_presenceThread = platform::Thread::detachNew([self] { self->presenceMain(); }, "presence");
        return;
    }
    // The earlier thread was told to stop but has not yet cleared m_presenceThread. Starting
    // another now would give two threads sharing the same members, so the attempt is repeated
    // after a delay.
    if (m_presenceThread->isCancelled())
    {
        lock.unlock();
        Ref<VZPresenceService> self(this);
        platform::performAfterDelay(
            this, "connect", [self] { self->connect(); }, kRetryWhileEndingDelay);
    }
}

// Does not wait for the thread: hasPresenceThread() can stay true for a while after the return.
void VZPresenceService::disconnect()
{
    if (!m_isPresenceActive)
        return;
    // Cleared first, so that a stompClientDidDisconnect() that follows sees a wanted end and
    // schedules no reconnect.
    m_isPresenceActive = false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_presenceThread)
        m_presenceThread->cancel();
    // The handle is empty until presenceMain() records it. No wake-up is needed before that,
    // because the thread tests the flag and the cancellation before its first wait.
    if (m_presenceLoop)
        m_presenceLoop.perform([] {}); // wakes the thread so that it sees the cancellation
}

// Does nothing on an inactive service, so a disconnect() that runs between the loss of the
// connection and this posted call wins.
void VZPresenceService::reconnect()
{
    if (!m_isPresenceActive)
        return;
    disconnect();
    Ref<VZPresenceService> self(this);
    platform::performAfterDelay(
        this, "connect", [self] { self->connect(); }, kReconnectDelay);
}

// Both outcomes lead back to connect(): success at once, failure after kReconnectDelay. The
// attempt limit there is what ends a series of failures.
void VZPresenceService::requestNewPresenceQueue()
{
    Ref<VZPresenceService> self(this);
    m_kit->requestPresenceQueue([self](const std::vector<Ref<platform::Object>>& resources)
                                { self->onPresenceQueueLoaded(resources); },
                                [self]
                                {
                                    platform::performAfterDelay(
                                        self.get(), "connect", [self] { self->connect(); }, kReconnectDelay);
                                });
}

void VZPresenceService::onPresenceQueueLoaded(const std::vector<Ref<platform::Object>>& resources)
{
    // Any reply other than exactly one queue resource leaves the stored name alone. If that name
    // is still empty, connect() asks again.
    if (resources.size() == 1)
        if (auto queue = platform::ref_cast<VZPresenceQueue>(resources[0]))
            setPresenceQueue(queue->name());
    connect();
}

// Body of the presence thread. The closure made in connect() holds a reference to the service for
// as long as this runs, which lets the client use `this` as its delegate.
void VZPresenceService::presenceMain()
{
    platform::RunLoop& loop = platform::RunLoop::current();
    platform::Thread* me = platform::Thread::current();
    auto client = platform::make<VZStompClient>(m_kit->presenceHost(), m_kit->presencePort(),
                                                m_kit->localUserId(), m_kit->accessToken(), this, true);
    {
        // From here on fileHttpRequest() can post work to this thread and disconnect() can wake
        // it.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_presenceLoop = loop.handle();
        m_stompClient = client;
    }
    // A pass waits for the socket, a post or a timer; with nothing registered it waits for posts.
    while (m_isPresenceActive && !(me && me->isCancelled()))
        loop.runMode(platform::kDefaultRunLoopMode, 1.0e9, true);

    // Called without m_mutex, because stompClientDidDisconnect() takes that lock through
    // failAllPendingRequests().
    client->disconnect();
    std::map<std::string, PendingRequest> orphans;
    {
        // The loop handle and the table are cleared in one locked step. fileHttpRequest() tests
        // the handle under the same lock, so a request is either among the orphans or finds no
        // loop and goes as plain HTTP; none is left behind unanswered.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_presenceLoop = {};
        m_stompClient = {};
        orphans.swap(m_httpRequests);
    }
    for (auto& entry : orphans)
    {
        PendingRequest& record = entry.second;
        if (record.timer)
            record.timer->invalidate();
        record.delegate->didFailWithError(
            *record.connection,
            platform::net::urlError(platform::kURLErrorNetworkConnectionLost, record.request->URL().get()));
    }
    orphans.clear();
    client = {};
    // The broker's TLS streams are gone: the TLS library's state for this thread goes before the
    // thread can be seen to end.
    platform::net::releaseThreadTLSState();
    // Last step of the thread: an empty m_presenceThread is what allows connect() to start a new
    // one.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_presenceThread = {};
}

// MARK: STOMP callbacks (presence thread)

void VZPresenceService::stompClientDidConnect(VZStompClient& client)
{
    // Replies to piped requests arrive as messages, so the pipe is opened only after the
    // subscription has been made.
    client.subscribeToDestination(presenceQueue(),
                                  VZStompHeaderList{{"auto-delete", "true"}, {"exclusive", "true"}});
    m_httpPipeAvailable = true;
    // A connection that came up ends the run of failed attempts.
    m_retriesAttempted = 0;
}

void VZPresenceService::stompClientDidDisconnect(VZStompClient&)
{
    // Closed before the pending requests are failed, so that a request started by one of their
    // delegates takes plain HTTP.
    m_httpPipeAvailable = false;
    failAllPendingRequests();
    if (!m_isPresenceActive)
        return;
    Ref<VZPresenceService> self(this);
    platform::performOnMainThread([self] { self->reconnect(); }, false);
}

void VZPresenceService::serverDidSendError(VZStompClient&, const std::string& message, const std::string&)
{
    platform::logf("Presence server error: %s", message.c_str());
    Ref<VZPresenceService> self(this);
    // Ends the connection instead of calling reconnect(), so no new attempt is scheduled from
    // here.
    platform::performOnMainThread([self] { self->disconnect(); }, false);
}

void VZPresenceService::stompClientMessageReceived(VZStompClient& client, const std::string& body,
                                                   const VZStompHeaders& headers)
{
    auto header = [&](const char* name) -> std::optional<std::string>
    {
        auto it = headers.find(name);
        if (it == headers.end())
            return std::nullopt;
        return it->second;
    };
    // This header marks the reply to a piped request and carries the id made in fileHttpRequest();
    // a message without it is a push.
    if (std::optional<std::string> requestId = header("X-HTTP-REQUEST"))
    {
        // The record is moved out under the lock, so a reply and a time-out cannot both answer the
        // delegate. A late reply, whose record is gone, is dropped but still acknowledged below.
        std::optional<PendingRequest> record;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_httpRequests.find(*requestId);
            if (it != m_httpRequests.end())
            {
                record = std::move(it->second);
                m_httpRequests.erase(it);
            }
        }
        if (record)
        {
            if (record->timer)
                record->timer->invalidate();
            // Reads leading digits only: "404 Not Found" gives 404, while a missing or non-numeric
            // header gives 0.
            const int status = std::atoi(header("X-HTTP-STATUS").value_or("0").c_str());
            auto response = platform::make<VZPresenceHTTPResponse>(status);
            record->delegate->didReceiveResponse(*record->connection, response);
            record->delegate->didReceiveData(*record->connection, Data::fromString(withoutNULs(body)));
            record->delegate->didFinishLoading(*record->connection);
        }
    }
    else
    {
        Ref<VZPresenceService> self(this);
        // Parsing stays on the presence thread; only the announcement of each resource moves to
        // the main thread.
        for (const Ref<platform::Object>& resource : m_kit->resourcesFromXml(withoutNULs(body)))
            platform::performOnMainThread([self, resource] { self->postInMainThread(resource); }, false);
    }
    client.ack(header("message-id").value_or(""));
}

// MARK: announcing pushes (main thread)

void VZPresenceService::postInMainThread(const Ref<platform::Object>& resource)
{
    auto user = platform::ref_cast<VZUser>(resource);
    if (!user)
        return; // the queue resource names no discovery notification
    // Observers receive an array with one dictionary of plain values, not the VZUser itself.
    platform::Dictionary fields{
        {"id", user->resourceId()}, {"name", user->name()}, {"online", user->online()}};
    platform::NotificationCenter::defaultCenter().postNotificationName(
        VZUserDiscoveredNotification, nullptr,
        platform::Dictionary{{VZPollerNotificationKeyResources, platform::Array{platform::Value(fields)}}});
    // A user going offline is announced by the notification above but shows no notice.
    if (user->online())
        m_kit->showBackgroundNotice(user->name() + " is online", kPresenceNoticeCategory,
                                    kUserOnlineNoticeType);
}

// MARK: the HTTP pipe

void VZPresenceService::wrapUrlConnection(const Ref<platform::URLConnection>& connection,
                                          const Ref<platform::URLRequest>& request,
                                          platform::URLConnectionDelegate* delegate,
                                          Ref<platform::Object> delegateOwner)
{
    // Filed on the requesting thread's next turn: the caller (the OAuth connection inside its
    // loader) finishes recording the connection before any reply can reach its delegate.
    Ref<VZPresenceService> self(this);
    // The closure holds the owner as well, because the delegate is a raw pointer that must stay
    // valid until the request is answered.
    platform::RunLoop::current().perform(
        [self, connection, request, delegate, delegateOwner]
        { self->fileHttpRequest(connection, request, delegate, delegateOwner); });
}

void VZPresenceService::fileHttpRequest(const Ref<platform::URLConnection>& connection,
                                        const Ref<platform::URLRequest>& request,
                                        platform::URLConnectionDelegate* delegate,
                                        const Ref<platform::Object>& delegateOwner)
{
    const std::string requestId = platform::uuidString();
    bool sent = false;
    {
        // Testing the loop, filing the record and posting the work share one lock, so the thread
        // cannot clean up between them.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_presenceLoop)
        {
            m_httpRequests[requestId] = PendingRequest{connection, request, delegate, delegateOwner, {}};
            Ref<VZPresenceService> self(this);
            sent = m_presenceLoop.perform([self, requestId] { self->sendHttpRequest(requestId); });
            // The loop refused the work, so the record is taken back; otherwise the plain HTTP
            // load below and the table would both answer for this request.
            if (!sent)
                m_httpRequests.erase(requestId);
        }
    }
    if (!sent)
    {
        // No presence thread to carry it: the request goes as plain HTTP.
        connection->scheduleInRunLoop(platform::RunLoop::current(), platform::kDefaultRunLoopMode);
        connection->start();
    }
}

void VZPresenceService::sendHttpRequest(const std::string& requestId)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto it = m_httpRequests.find(requestId);
    // The record may already be gone, for instance when the connection ended between the filing
    // and this turn.
    if (it == m_httpRequests.end())
        return;
    PendingRequest& record = it->second;
    if (record.request->valueForHTTPHeaderField("Content-Type"))
    {
        // Requests with a body type (every POST) go as plain HTTP, from this thread.
        Ref<platform::URLConnection> connection = record.connection;
        // The erase destroys the record, which is why the connection was copied out first. It also
        // leaves the plain HTTP load as the only one to answer.
        m_httpRequests.erase(it);
        lock.unlock();
        connection->scheduleInRunLoop(platform::RunLoop::current(), platform::kDefaultRunLoopMode);
        connection->start();
        return;
    }
    Ref<platform::URLRequest> request = record.request;
    // The real connection will not load anything, but it stays in the record because the
    // delegate's callbacks take it as their argument.
    record.connection->cancel();
    // A zero or negative interval counts as unset and gives 60 seconds; 5 stays 5.
    const double timeout =
        request->timeoutInterval() > 0 ? request->timeoutInterval() : kDefaultPipedRequestTimeout;
    Ref<VZPresenceService> self(this);
    // Stored in the record while the lock is held, so whoever takes the record out can also stop
    // the timer.
    record.timer =
        platform::Timer::timer(timeout, false,
                               [self, requestId](platform::Timer&)
                               { self->failPendingRequest(requestId, platform::kURLErrorTimedOut); });
    platform::RunLoop::current().addTimer(record.timer, platform::kDefaultRunLoopMode);
    Ref<VZStompClient> client = m_stompClient;
    // Released before sending, since failPendingRequest() below locks the same mutex, which is not
    // recursive.
    lock.unlock();

    const std::string url = request->URL() ? absoluteNormalizedString(*request->URL()) : std::string();
    const bool queued = client && client->pipeHttpRequest(requestId, request->HTTPMethod(),
                                                          "application/x-www-form-urlencoded", url,
                                                          stringFromStreamData(request->HTTPBody()));
    // A client that refuses the request is reported as a bad URL, a client that is absent as a
    // lost connection.
    if (!queued)
        failPendingRequest(requestId,
                           client ? platform::kURLErrorBadURL : platform::kURLErrorNetworkConnectionLost);
}

// Common end for time-outs, failed sends and lost connections. An id that is no longer filed is
// ignored, so it may be called for a request that has just been answered. The moved-out record
// keeps the connection and the delegate's owner alive through the callback.
void VZPresenceService::failPendingRequest(const std::string& requestId, long urlErrorCode)
{
    std::optional<PendingRequest> record;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_httpRequests.find(requestId);
        if (it == m_httpRequests.end())
            return;
        record = std::move(it->second);
        m_httpRequests.erase(it);
    }
    if (record->timer)
        record->timer->invalidate();
    record->delegate->didFailWithError(*record->connection,
                                       platform::net::urlError(urlErrorCode, record->request->URL().get()));
}

void VZPresenceService::failAllPendingRequests()
{
    // The ids are copied first because failPendingRequest() locks the mutex and erases from the
    // map; calling it inside the locked loop would deadlock.
    std::vector<std::string> ids;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& entry : m_httpRequests)
            ids.push_back(entry.first);
    }
    for (const std::string& id : ids)
        failPendingRequest(id, platform::kURLErrorNetworkConnectionLost);
}

// MARK: body text for the pipe

std::string VZPresenceService::stringFromStreamData(const Data& body)
{
    if (body.empty())
        return "";
    const std::string_view bytes = body.view();
    // A body that is valid UTF-8 throughout goes out unchanged; the steps below are for bodies
    // with binary content.
    if (platform::isValidUTF8(bytes))
        return std::string(bytes);
    // A masked twin of the body: NULs and bytes from 128 up become '_', one for one. The length
    // stays the same, so a position found in the copy is also valid in the original.
    std::string copy(bytes);
    for (char& c : copy)
    {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0 || b >= 128)
            c = '_';
    }
    auto skipSpace = [](const std::string& s, std::size_t from)
    {
        while (from < s.size() && (s[from] == ' ' || s[from] == '\t' || s[from] == '\r' || s[from] == '\n'))
            ++from;
        return from;
    };
    const std::size_t lineStart = skipSpace(copy, 0);
    std::size_t lineEnd = copy.find("\r\n", lineStart);
    if (lineEnd == std::string::npos)
        lineEnd = copy.size();
    // The first line after leading white space is taken as a multipart boundary. If it does not
    // begin with "--", the whole body is replaced by its size, such as "<<1234 bytes>>".
    const std::string boundary = copy.substr(lineStart, lineEnd - lineStart);
    if (boundary.rfind("--", 0) != 0)
        return "<<" + std::to_string(body.length()) + " bytes>>";

    // Splits at each boundary: with "--X", the text "--XAAA--XBBB--X--" gives "", "AAA", "BBB" and
    // "--". The boundary has at least two characters, so every round moves forward.
    std::vector<std::string> pieces;
    for (std::size_t from = 0;;)
    {
        std::size_t at = copy.find(boundary, from);
        if (at == std::string::npos)
        {
            pieces.push_back(copy.substr(from));
            break;
        }
        pieces.push_back(copy.substr(from, at - from));
        from = at + boundary.size();
    }
    // Start of the current piece in the original bytes. In the example above it goes 0, 3, 9, 15,
    // adding the piece and one boundary each time.
    std::size_t offset = 0;
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i)
    {
        const std::string& piece = pieces[i];
        const std::string_view original = bytes.substr(offset, piece.size());
        std::string text;
        if (platform::isValidUTF8(original))
        {
            text = std::string(original);
        }
        else
        {
            // A binary part keeps its header text, taken from the masked copy, and has the rest
            // replaced by a count. That count covers the line breaks too: a line break, "H: a", a
            // blank line and 10 data bytes make 20, less 4 for the header, so "<<16 bytes>>".
            const std::size_t headerStart = skipSpace(piece, 0);
            std::size_t headerEnd = piece.find("\r\n\r\n", headerStart);
            // Without a blank line the rest of the piece counts as header and is kept in masked
            // form.
            if (headerEnd == std::string::npos)
                headerEnd = piece.size();
            const std::string header = piece.substr(headerStart, headerEnd - headerStart);
            text = "\r" + header + "\r<<" + std::to_string(piece.size() - header.size()) + " bytes>>\r";
        }
        // The split removed the boundaries, so one goes back before each piece except the first.
        if (i > 0)
            out += boundary;
        out += text;
        offset += piece.size() + boundary.size();
    }
    return out;
}
