/*
 * Loads HTTP and HTTPS requests with libcurl on one worker thread and delivers results to a
 * delegate on the connection's run loops, or to a blocked caller. start() posts Begin; handle()
 * asks the delegate and submits a Transfer to the Loader, whose curl callbacks post events to the
 * Core's queue, and drain() delivers them one at a time. A synchronous load uses the same worker
 * but ends in a SyncState. Other threads reach running transfers by queuing commands to the
 * worker. Each followed redirect is a new Transfer, and the delegate and owner are let go once the
 * load ends.
 */
#include "platform/net/URLConnection.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"
#include "platform/net/HTTPCookie.h"

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace platform
{

namespace
{

// ---------------------------------------------------------------------------------------------
// Settings

struct Settings
{
    // Guards the fields below. The accessors in net copy values out while holding it, so the
    // worker and other threads can read and set them at the same time.
    std::mutex mutex;
    // False until the extra CA path is settled, by setExtraCAFile() or by the first look at the
    // environment, which is not repeated.
    bool caRead = false;
    std::string extraCA;
    // 64 << 20 is 67,108,864 bytes.
    std::size_t maxSync = std::size_t{64} << 20;
    int maxRedirects = 16;
    // Seconds allowed for one exchange; zero or less means no bound, since checkTimeouts() asks
    // for a positive value.
    double loadDeadline = 300;
};

Settings& settings()
{
    static Settings s;
    return s;
}

// An unreadable file and an empty one both give "", and the callers treat the two alike.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The system's CA bundle as libcurl would use it, read once.
const std::string& systemCABundle()
{
    // The first candidate with contents wins. The result, even an empty one, is kept until the
    // process ends.
    static const std::string bundle = []
    {
        const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
        std::vector<std::string> candidates;
        if (info && info->cainfo)
            candidates.emplace_back(info->cainfo);
        candidates.emplace_back("/etc/ssl/certs/ca-certificates.crt");
        for (const auto& c : candidates)
        {
            std::string text = readFile(c);
            if (!text.empty())
                return text;
        }
        return std::string();
    }();
    return bundle;
}

bool sameOrigin(const URL& a, const URL& b)
{
    return a.scheme() == b.scheme() && asciiLowercase(a.host()) == asciiLowercase(b.host()) &&
           a.effectivePort() == b.effectivePort();
}

// An HTTP token (RFC 9110 section 5.6.2): method names and field names.
bool isToken(std::string_view s)
{
    if (s.empty())
        return false;
    for (char ch : s)
    {
        auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c))
            continue;
        if (std::string_view("!#$%&'*+-.^_`|~").find(ch) == std::string_view::npos)
            return false;
    }
    return true;
}

std::string withoutFragment(const URL& url)
{
    // The parser admits a single '#', so the first one found begins the fragment, which is not
    // sent to a server.
    const std::string& s = url.absoluteString();
    auto hash = s.find('#');
    return hash == std::string::npos ? s : s.substr(0, hash);
}

// A code that is not listed becomes the unknown error; finish() adds curl's own text as the
// detail, so the cause can still be found.
long errorForCurl(CURLcode code)
{
    switch (code)
    {
    case CURLE_OPERATION_TIMEDOUT:
        return kURLErrorTimedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return kURLErrorCannotFindHost;
    case CURLE_COULDNT_CONNECT:
        return kURLErrorCannotConnectToHost;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return kURLErrorUnsupportedURL;
    case CURLE_URL_MALFORMAT:
        return kURLErrorBadURL;
    case CURLE_PEER_FAILED_VERIFICATION:
        return kURLErrorServerCertificateUntrusted;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
        return kURLErrorSecureConnectionFailed;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
        return kURLErrorNetworkConnectionLost;
    case CURLE_BAD_CONTENT_ENCODING:
        return kURLErrorCannotDecodeContentData;
    case CURLE_WEIRD_SERVER_REPLY:
        return kURLErrorBadServerResponse;
    default:
        return kURLErrorUnknown;
    }
}

// url may be null: it is read for the certificate message alone, and checked there.
std::string descriptionFor(long code, const URL* url)
{
    switch (code)
    {
    case kURLErrorCancelled:
        return "cancelled";
    case kURLErrorBadURL:
        return "bad URL";
    case kURLErrorTimedOut:
        return "The request timed out.";
    case kURLErrorUnsupportedURL:
        return "unsupported URL";
    case kURLErrorCannotFindHost:
        return "A server with the specified hostname could not be found.";
    case kURLErrorCannotConnectToHost:
        return "Could not connect to the server.";
    case kURLErrorNetworkConnectionLost:
        return "The network connection was lost.";
    case kURLErrorHTTPTooManyRedirects:
        return "too many HTTP redirects";
    case kURLErrorBadServerResponse:
        return "bad server response";
    case kURLErrorUserCancelledAuthentication:
        return "The operation couldn't be completed. (NSURLErrorDomain error -1012.)";
    case kURLErrorCannotDecodeContentData:
        return "cannot decode raw data";
    case kURLErrorDataLengthExceedsMaximum:
        return "resource exceeds maximum size";
    case kURLErrorSecureConnectionFailed:
        return "An SSL error has occurred and a secure connection to the server cannot be made.";
    case kURLErrorServerCertificateUntrusted:
        return "The certificate for this server is invalid. You might be connecting to a server that is "
               "pretending to be \"" +
               (url ? url->host() : std::string()) +
               "\" which could put your confidential information at risk.";
    default:
        return "unknown error";
    }
}

// ---------------------------------------------------------------------------------------------
// What the worker hands to the thread that receives a connection's callbacks.

struct Event
{
    enum class Kind
    {
        Begin,
        Response,
        Body,
        Finish,
        Fail,
        Redirect,
        Challenge,
        Release
    };
    // Decides which fields are set: Response has the response, Body the data, Fail the error.
    // Redirect has the response, the held body and the proposed request; Challenge has the
    // response and the held body. Begin, Finish and Release carry nothing.
    Kind kind;
    Ref<URLResponse> response;
    Data data;
    Error error;
    Ref<URLRequest> request;
};

struct SyncState
{
    // The worker fills the fields and sets done under this mutex, then wakes the caller through
    // cv. data without a value means failure, while an empty Data is a successful reply without a
    // body.
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    Ref<URLResponse> response;
    std::optional<Data> data;
    Error error;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// A connection's state, shared by its owner thread and the worker.

struct URLConnection::Core
{
    // Guards the queue, the schedule, current, draining and the letting go of delegate and owner.
    // It is not recursive, so delegate callbacks run with it released.
    std::mutex mutex;
    URLConnectionDelegate* delegate = nullptr;
    // Held until releaseDelegate(), so what the creator passed in lives as long as callbacks may
    // come.
    Ref<Object> owner;
    Ref<URLRequest> original;
    Ref<URLRequest> current;
    std::vector<std::pair<RunLoopHandle, std::string>> schedule;
    bool started = false;
    // Set when the outcome is settled or the load is cancelled; from then on drain() drops queued
    // events other than Release.
    std::atomic<bool> done{false};
    bool draining = false;
    std::atomic<bool> cancelled{false};
    std::deque<Event> events;
    int redirects = 0;
    // Id of the latest Transfer, 0 before the first. Each followed redirect replaces it.
    std::atomic<std::uint64_t> transfer{0};
    // Body bytes posted and not yet delivered; above kMaxQueuedBytes the transfer pauses until the
    // run loop has taken half of them.
    std::atomic<std::size_t> queuedBytes{0};
    // Set by onBody() when it wants to pause. The side that clears it with exchange() is the one
    // that gets the transfer going again.
    std::atomic<bool> paused{false};
    int status = 0; // of the response delivered (for the outcome observer)

    // One posted drain call, shared by the copies queued on each scheduled loop.
    struct Delivery
    {
        explicit Delivery(Ref<URLConnection> c) : connection(std::move(c)) {}
        Delivery(const Delivery&) = delete;
        Delivery& operator=(const Delivery&) = delete;
        ~Delivery();
        Ref<URLConnection> connection;
        // Set by the first copy that runs. If the last copy is dropped while this is false, the
        // destructor abandons the connection.
        std::atomic<bool> ran{false};
    };

    void post(URLConnection* self, Event ev);
    void drain(URLConnection& self);
    void handle(URLConnection& self, Event& ev);
    void deliverFinal(URLConnection& self, const Ref<URLResponse>& response, const Data& body);
    void fail(URLConnection& self, const Error& error);
    void releaseDelegate();
    void abandon();
    void setCurrent(const Ref<URLRequest>& r)
    {
        std::lock_guard lock(mutex);
        current = r;
    }
    bool onScheduledLoop();
    void submit(URLConnection& self, const Ref<URLRequest>& request);
};

namespace
{

// 8,388,608 bytes. Transfers resume at half of it, 4,194,304, so that they do not stop and start
// at every chunk.
constexpr std::size_t kMaxQueuedBytes = std::size_t{8} << 20;

// ---------------------------------------------------------------------------------------------
// One HTTP exchange on the worker.

std::atomic<int>& loadsInFlightCount()
{
    static std::atomic<int> count{0};
    return count;
}

// Counts a transfer from its making to its end (URLConnection::loadsInFlight).
struct InFlight
{
    InFlight() { ++loadsInFlightCount(); }
    ~InFlight() { --loadsInFlightCount(); }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;
};

struct Transfer
{
    // The first member is destroyed last, so a transfer counts as in flight until its curl handle
    // is gone.
    InFlight inFlight;
    std::uint64_t id = 0;
    Ref<URLRequest> request;
    Ref<URLConnection> connection; // asynchronous loads
    std::shared_ptr<URLConnection::Core> core;
    std::shared_ptr<SyncState> sync; // synchronous loads
    int redirectsSoFar = 0;

    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::string url;
    // Curl reads the body from this buffer without copying it, so it must stay unchanged while the
    // exchange runs. The same goes for caBlob.
    std::string body;
    std::string caBlob;
    char errorText[CURL_ERROR_SIZE] = {};

    int status = 0;
    HTTPHeaders headers;
    bool headersDone = false;
    bool redirect = false;
    bool challenge = false;
    Ref<URLRequest> redirectRequest;
    Ref<HTTPURLResponse> response;
    // The body kept back while holdsBody() is true, up to maxSynchronousReplyBytes().
    Data held;
    // This flag and the next two record that the worker itself ended the exchange, and why;
    // finish() looks at them before curl's result.
    bool overflow = false;
    bool timedOut = false;
    bool pastDeadline = false;
    // Used on the worker alone, unlike the Core's flag of the same name. While it is set, silence
    // does not count towards the idle timeout.
    bool paused = false;
    double timeout = URLRequest::kDefaultTimeoutInterval;
    double lastActivity = 0;
    // When the exchange started and the most it may take (0: no bound), read once at its start.
    double startedAt = 0;
    double deadline = 0;
    curl_off_t seenDown = 0;
    curl_off_t seenUp = 0;

    // The handle must have left the multi by now. Members are destroyed after this body has run,
    // so the buffers curl points to outlive the handle.
    ~Transfer()
    {
        if (headerList)
            curl_slist_free_all(headerList);
        if (easy)
            curl_easy_cleanup(easy);
    }

    // A synchronous reply is returned whole, and the body of a redirect or challenge waits for the
    // delegate's decision. The last two flags are known once headersComplete() has run.
    [[nodiscard]] bool holdsBody() const { return sync || redirect || challenge; }
};

Ref<URLRequest> makeRedirectRequest(const URLRequest& from, int status, const std::string& location)
{
    auto target = URL::URLWithString(location, from.URL());
    if (!target || (target->scheme() != "http" && target->scheme() != "https") || target->host().empty())
        return {};
    auto absolute = URL::URLWithString(target->absoluteString());
    auto r = from.copy();
    r->setURL(absolute);
    const std::string& method = from.HTTPMethod();
    // 303 turns every method but HEAD into GET, 301 and 302 do so for POST alone, and 307 and 308
    // keep method and body. A PUT answered with 302 is therefore sent again as a PUT.
    if ((status == 303 && method != "HEAD") || ((status == 301 || status == 302) && method == "POST"))
    {
        r->setHTTPMethod("GET");
        r->setHTTPBody(Data());
        r->removeHTTPHeaderField("Content-Type");
        r->removeHTTPHeaderField("Content-Length");
    }
    // Credentials set by the caller do not follow a redirect to another origin.
    if (!sameOrigin(*from.URL(), *absolute))
    {
        r->removeHTTPHeaderField("Authorization");
        r->removeHTTPHeaderField("Cookie");
    }
    return r;
}

class Loader
{
public:
    static Loader& instance()
    {
        static Loader loader;
        return loader;
    }

    void run(std::function<void()> command)
    {
        {
            std::lock_guard lock(m_mutex);
            m_commands.push_back(std::move(command));
        }
        // Ends the worker's poll early; without it the command could wait for up to 50 ms.
        curl_multi_wakeup(m_multi);
    }

    void add(std::unique_ptr<Transfer> t)
    {
        // std::function needs a callable that can be copied, which a captured unique_ptr would
        // prevent. Ownership therefore crosses as a raw pointer and is taken up again when the
        // command runs.
        auto* raw = t.release();
        run([this, raw] { start(std::unique_ptr<Transfer>(raw)); });
    }

    void cancel(std::uint64_t id)
    {
        if (id == 0)
            return;
        run(
            [this, id]
            {
                // The transfer may have ended before this command runs, and then there is nothing
                // to do. Should the command overtake the one from add(), start() still stops,
                // because callers set the core's cancelled flag first.
                auto it = m_transfers.find(id);
                if (it == m_transfers.end())
                    return;
                // The handle has to leave the multi before the erase destroys it.
                curl_multi_remove_handle(m_multi, it->second->easy);
                m_transfers.erase(it);
            });
    }

    void resume(std::uint64_t id)
    {
        run(
            [this, id]
            {
                auto it = m_transfers.find(id);
                if (it == m_transfers.end() || !it->second->paused)
                    return;
                // Cleared before curl_easy_pause(), which may call onBody() at once and have it
                // pause again. touch() restarts the idle clock, or the paused time would count as
                // silence.
                it->second->paused = false;
                touch(it->second.get());
                curl_easy_pause(it->second->easy, CURLPAUSE_CONT);
            });
    }

    // The first id is 1, which leaves 0 to mean that there is no transfer.
    std::uint64_t nextId() { return ++m_lastId; }

private:
    Loader()
    {
        // What the worker uses must outlive it: made first, such statics are destroyed after it.
        (void)HTTPCookieStorage::sharedHTTPCookieStorage();
        (void)settings();
        (void)systemCABundle();
        curl_global_init(CURL_GLOBAL_DEFAULT);
        m_multi = curl_multi_init();
        // Started last, because loop() uses the multi handle straight away.
        m_thread = std::thread([this] { loop(); });
    }

    ~Loader()
    {
        // Joining the worker first leaves the map and the multi to this thread. The handles are
        // then removed and destroyed before the multi is cleaned up, the order libcurl asks for.
        m_stop = true;
        curl_multi_wakeup(m_multi);
        m_thread.join();
        for (auto& [id, t] : m_transfers)
            curl_multi_remove_handle(m_multi, t->easy);
        m_transfers.clear();
        curl_multi_cleanup(m_multi);
    }

    void loop()
    {
        while (!m_stop)
        {
            std::deque<std::function<void()>> commands;
            {
                std::lock_guard lock(m_mutex);
                // Swapping takes the whole queue under one short lock. The commands run without
                // it, so other threads can queue more meanwhile.
                commands.swap(m_commands);
            }
            for (auto& c : commands)
                c();
            int running = 0;
            curl_multi_perform(m_multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(m_multi, &left))
            {
                if (msg->msg != CURLMSG_DONE)
                    continue;
                Transfer* t = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
                // Copied now, because removing the handle from the multi invalidates msg.
                CURLcode result = msg->data.result;
                curl_multi_remove_handle(m_multi, msg->easy_handle);
                finish(t, result);
            }
            checkTimeouts();
            // The 50 ms limit brings checkTimeouts() round again even when no socket has anything
            // to report.
            curl_multi_poll(m_multi, nullptr, 0, 50, nullptr);
        }
    }

    void checkTimeouts()
    {
        double now = clock().now();
        // finish() erases from m_transfers, so the late ones are gathered first and ended once the
        // iteration is over.
        std::vector<Transfer*> late;
        for (auto& [id, t] : m_transfers)
        {
            // A peer that keeps sending a little at a time never goes idle: the exchange as a whole
            // is bounded too.
            if (t->deadline > 0 && now - t->startedAt > t->deadline)
                t->pastDeadline = true;
            // A paused transfer is excused from the idle timeout but not from the deadline. With a
            // timeout of 60 and the last activity at 100, a transfer is late once now exceeds 160.
            if (t->pastDeadline || (!t->paused && now - t->lastActivity > t->timeout))
                late.push_back(t.get());
        }
        for (Transfer* t : late)
        {
            t->timedOut = true;
            curl_multi_remove_handle(m_multi, t->easy);
            finish(t, CURLE_OPERATION_TIMEDOUT);
        }
    }

    static void touch(Transfer* t) { t->lastActivity = clock().now(); }

    // Curl passes one header line per call, line ending included. A return value other than n
    // would abort the transfer, so lines that are ignored return n as well.
    static size_t onHeader(char* bytes, size_t size, size_t count, void* userData)
    {
        auto* t = static_cast<Transfer*>(userData);
        std::size_t n = size * count;
        touch(t);
        std::string line(bytes, n);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        // Trailer fields of a chunked reply come after the body: they change nothing.
        if (t->headersDone)
            return n;
        // A status line starts the fields afresh, so those of an interim reply do not end up in
        // the final one. In "HTTP/1.1 200 OK" the first space is at 8 and the number read is 200.
        if (line.rfind("HTTP/", 0) == 0)
        {
            t->headers = HTTPHeaders();
            t->headersDone = false;
            auto space = line.find(' ');
            t->status = space == std::string::npos ? 0 : std::atoi(line.c_str() + space + 1);
            return n;
        }
        if (line.empty())
        {
            // An interim reply such as 100 is followed by another status line, so its blank line
            // does not complete the headers.
            if (t->status >= 100 && t->status < 200)
                return n;
            t->headersDone = true;
            headersComplete(t);
            return n;
        }
        if ((line[0] == ' ' || line[0] == '\t') && !t->headers.empty())
        {
            // An obsolete folded line continues the last field; one of blanks only adds nothing.
            const auto start = line.find_first_not_of(" \t");
            if (start == std::string::npos)
                return n;
            auto fields = t->headers.fields();
            std::string name = fields.back().first;
            std::string value = fields.back().second + " " + line.substr(start);
            // The folded text extends the latest value under that name: with "1" and "2" already
            // there, a line " 3" makes them "1" and "2 3". The values are removed and added back
            // in their order.
            auto all = t->headers.values(name);
            all.back() = value;
            t->headers.remove(name);
            for (const auto& v : all)
                t->headers.add(name, v);
            return n;
        }
        auto colon = line.find(':');
        // A line without a colon is no field and is skipped; the transfer goes on.
        if (colon == std::string::npos)
            return n;
        std::string name = line.substr(0, colon);
        std::string value = line.substr(colon + 1);
        auto first = value.find_first_not_of(" \t");
        value = first == std::string::npos ? std::string() : value.substr(first);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
            value.pop_back();
        t->headers.add(name, value);
        return n;
    }

    // Runs when the final header block ends and settles the course of the body: held back, or
    // streamed to the delegate. In the second case it posts Response, so that it is queued ahead
    // of the Body events.
    static void headersComplete(Transfer* t)
    {
        // -1 stands for an unknown length; a missing, negative or unreadable Content-Length leaves
        // it so.
        std::int64_t length = -1;
        if (auto cl = t->headers.value("Content-Length"))
        {
            char* end = nullptr;
            long long v = std::strtoll(cl->c_str(), &end, 10);
            if (end != cl->c_str() && v >= 0)
                length = v;
        }
        // Curl hands over decoded bytes, while Content-Length counts the encoded ones, so the
        // number would not match what is received.
        if (auto enc = t->headers.value("Content-Encoding"); enc && asciiLowercase(*enc) != "identity")
            length = -1;
        t->response = make<HTTPURLResponse>(t->request->URL(), t->status, t->headers, length);
        // Done for redirects too, before they are followed, so that the request for the next hop
        // finds the new cookies in the store.
        if (t->request->HTTPShouldHandleCookies())
            HTTPCookieStorage::sharedHTTPCookieStorage().storeCookiesFromResponse(t->headers,
                                                                                  *t->request->URL());

        int s = t->status;
        if (s == 301 || s == 302 || s == 303 || s == 307 || s == 308)
        {
            // Without a Location that can be followed the redirect flag stays false, and the reply
            // is treated like any other.
            if (auto location = t->headers.value("Location"))
            {
                t->redirectRequest = makeRedirectRequest(*t->request, s, *location);
                t->redirect = static_cast<bool>(t->redirectRequest);
            }
        }
        else if ((s == 401 && t->headers.contains("WWW-Authenticate")) ||
                 (s == 407 && t->headers.contains("Proxy-Authenticate")))
            t->challenge = true;

        if (!t->holdsBody())
            t->core->post(t->connection.get(), Event{Event::Kind::Response, t->response, {}, {}, {}});
    }

    static size_t onBody(char* bytes, size_t size, size_t count, void* userData)
    {
        auto* t = static_cast<Transfer*>(userData);
        std::size_t n = size * count;
        touch(t);
        if (t->holdsBody())
        {
            // held grows by decoded bytes, so the limit also bounds a small reply that unpacks to
            // a large one. Returning 0 makes curl fail the transfer, and finish() reports the
            // overflow instead of curl's write error.
            if (t->held.length() + n > net::maxSynchronousReplyBytes())
            {
                t->overflow = true;
                return 0;
            }
            t->held.append(bytes, n);
            return n;
        }
        // Takes the bytes and drops them until the queued cancel command removes the transfer.
        if (t->core->cancelled)
            return n;
        URLConnection::Core& core = *t->core;
        // Tested before the chunk is added, so the queue may exceed the limit by one chunk.
        if (core.queuedBytes > kMaxQueuedBytes)
        {
            // The receiving run loop is behind: hold the reply in the socket until it catches up.
            // Whoever clears the flag first resumes; if the run loop has already caught up, go on.
            core.paused = true;
            // With 9,000,000 bytes queued the transfer pauses. If the loop has got down to
            // 4,000,000 since the first test, exchange() returning true means the flag was still
            // set here and the chunk is posted. False means handle() took it and sends a resume,
            // so pausing is right.
            if (core.queuedBytes > kMaxQueuedBytes / 2 || !core.paused.exchange(false))
            {
                t->paused = true;
                // Curl keeps these bytes and offers them again on resuming, so they must not be
                // counted or posted now.
                return CURL_WRITEFUNC_PAUSE;
            }
        }
        // Counted before posting: the run loop may take the event at once, and subtracting first
        // would wrap the unsigned counter.
        core.queuedBytes += n;
        core.post(t->connection.get(), Event{Event::Kind::Body, {}, Data(bytes, n), {}, {}});
        return n;
    }

    static int onProgress(void* userData, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow)
    {
        auto* t = static_cast<Transfer*>(userData);
        // Curl also calls this while nothing moves, so only changed counters are activity. This is
        // what keeps a long upload from looking idle, since no header or body of the reply arrives
        // during it.
        if (dlnow != t->seenDown || ulnow != t->seenUp)
        {
            t->seenDown = dlnow;
            t->seenUp = ulnow;
            touch(t);
        }
        return 0;
    }

    // Runs on the worker, for new loads and for the next hop of synchronous ones. A return before
    // the transfer enters the map destroys it; the error, if there is one, has been reported
    // through complete() by then.
    void start(std::unique_ptr<Transfer> t)
    {
        if (t->core && t->core->cancelled)
            return;
        const URL& url = *t->request->URL();
        t->url = withoutFragment(url);
        t->timeout = t->request->timeoutInterval() > 0 ? t->request->timeoutInterval()
                                                       : URLRequest::kDefaultTimeoutInterval;
        t->lastActivity = clock().now();
        t->startedAt = t->lastActivity;
        // The hops of a redirect chain each come through here, so each has the full deadline to
        // itself.
        t->deadline = net::loadDeadline();
        if (url.scheme() != "http" && url.scheme() != "https")
        {
            complete(t.get(), net::urlError(kURLErrorUnsupportedURL, &url));
            return;
        }
        if (url.host().empty())
        {
            complete(t.get(), net::urlError(kURLErrorBadURL, &url));
            return;
        }

        CURL* e = t->easy = curl_easy_init();
        curl_easy_setopt(e, CURLOPT_URL, t->url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // Keeps libcurl from using signals for its timeouts, which do not suit a program with
        // several threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        // Redirects are followed by finish() and handle() instead, where the limit, the rule on
        // credentials and the delegate come in.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        // A proxy's reply to CONNECT would otherwise reach onHeader() first, and its blank line
        // would mark the headers as done.
        curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Loader::onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Loader::onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Loader::onProgress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
        // The added millisecond keeps a tiny timeout from being cut to 0, which libcurl takes as a
        // request for its own default: 0.0004 s becomes 1 ms, and 60 s becomes 60001 ms.
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t->timeout * 1000) + 1);
        // Loopback never goes through a proxy from the environment.
        std::string noProxy = "localhost,127.0.0.1,::1";
        // Setting the option makes curl disregard this variable, so its value is appended to the
        // list.
        if (const char* env = std::getenv("no_proxy"); env && *env)
            noProxy += std::string(",") + env;
        curl_easy_setopt(e, CURLOPT_NOPROXY, noProxy.c_str());

        std::string extra = net::extraCAFile();
        if (!extra.empty() && url.scheme() == "https")
        {
            std::string ca = readFile(extra);
            if (ca.empty())
                logf("URLConnection: cannot read the extra CA file %s", extra.c_str());
            // The blob takes the place of curl's CA file, so the system's certificates go in as
            // well; if the extra file cannot be read, they still work. Curl refers to caBlob
            // without copying it.
            t->caBlob = systemCABundle() + "\n" + ca;
            curl_blob blob{t->caBlob.data(), t->caBlob.size(), CURL_BLOB_NOCOPY};
            curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, &blob);
        }

        const std::string& method = t->request->HTTPMethod();
        const Data& body = t->request->HTTPBody();
        // The method is written into the request line as given, so a space or line break in it
        // would change the request.
        if (!isToken(method))
        {
            complete(t.get(), net::urlError(kURLErrorBadURL, &url, "the HTTP method is not a token"));
            return;
        }
        // Tells curl not to wait for a body, whatever Content-Length the reply names.
        if (method == "HEAD")
            curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        else if (method != "GET" || !body.empty())
        {
            t->body = body.toString();
            // The explicit size lets a body with zero bytes in it go out whole. A DELETE without a
            // body comes here too, with size 0.
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.c_str());
            // POSTFIELDS turns the request into a POST; this puts the real verb back, also for a
            // GET that has a body.
            if (method != "POST")
                curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
        }

        for (const auto& [name, value] : t->request->allHTTPHeaderFields().fields())
        {
            // A line break in a field would start another field (or the body) on the wire.
            if (!isToken(name) || value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            {
                logf("URLConnection: header field \"%s\" is not valid and is not sent",
                     isToken(name) ? name.c_str() : "?");
                continue;
            }
            // In curl's header lists "Name:" with nothing behind it removes a header, while
            // "Name;" sends it with an empty value.
            std::string line = value.empty() ? name + ";" : name + ": " + value;
            t->headerList = curl_slist_append(t->headerList, line.c_str());
        }
        // A body without a Content-Type goes as "application/x-www-form-urlencoded" (libcurl's
        // default for a posted body, and what the platform sends too).
        t->headerList = curl_slist_append(t->headerList, "Expect:");
        // A Cookie field set by the caller takes the place of the stored cookies.
        if (t->request->HTTPShouldHandleCookies() && !t->request->allHTTPHeaderFields().contains("Cookie"))
        {
            std::string cookies = HTTPCookieStorage::sharedHTTPCookieStorage().cookieHeaderForURL(url);
            if (!cookies.empty())
                t->headerList = curl_slist_append(t->headerList, ("Cookie: " + cookies).c_str());
        }
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);

        std::uint64_t id = t->id;
        Transfer* raw = t.get();
        // Entered in the map first, as finish() looks transfers up there by id. The move empties
        // t, hence the raw pointer for the next call.
        m_transfers.emplace(id, std::move(t));
        curl_multi_add_handle(m_multi, raw->easy);
    }

    // Ends a transfer that curl has finished (or that timed out); it is no longer in the multi.
    void finish(Transfer* t, CURLcode result)
    {
        auto it = m_transfers.find(t->id);
        if (it == m_transfers.end())
            return;
        // Keeps t valid until the function returns, although its map entry is gone.
        std::unique_ptr<Transfer> owned = std::move(it->second);
        m_transfers.erase(it);
        const URL* url = t->request->URL().get();

        // The order of these tests matters. checkTimeouts() sets timedOut together with
        // pastDeadline, and an overflow shows in result as a write error, so the more exact cause
        // has to come first.
        if (t->pastDeadline)
        {
            char seconds[32];
            // "%g" prints 300 as "300" and 2.5 as "2.5".
            std::snprintf(seconds, sizeof seconds, "%g", t->deadline);
            Error error = net::urlError(kURLErrorTimedOut, url);
            error.userInfo.set(kLocalizedDescriptionKey,
                               std::string("The request timed out: the reply did not end within ") + seconds +
                                   " seconds.");
            return complete(t, error);
        }
        if (t->timedOut)
            return complete(t, net::urlError(kURLErrorTimedOut, url));
        if (t->overflow)
            return complete(t, net::urlError(kURLErrorDataLengthExceedsMaximum, url));
        if (result != CURLE_OK)
            return complete(t, net::urlError(errorForCurl(result), url, t->errorText));
        // Success from curl is not enough: without a completed header block there is no response
        // to deliver.
        if (!t->headersDone || !t->response)
            return complete(t, net::urlError(kURLErrorBadServerResponse, url));

        if (t->redirect)
        {
            if (t->sync)
            {
                // With a limit of 16, redirectsSoFar values 0 to 15 are followed; a redirect in
                // reply to the 17th request is the error.
                if (t->redirectsSoFar >= net::maximumRedirects())
                    return complete(t, net::urlError(kURLErrorHTTPTooManyRedirects, url));
                auto next = std::make_unique<Transfer>();
                next->id = nextId();
                next->request = t->redirectRequest;
                // The same SyncState passes to the next hop, so the caller sleeps until the last
                // hop settles it.
                next->sync = t->sync;
                next->redirectsSoFar = t->redirectsSoFar + 1;
                start(std::move(next));
                return;
            }
            // This exchange is over. The delegate decides on its run loop whether the proposed
            // request is submitted.
            t->core->post(
                t->connection.get(),
                Event{Event::Kind::Redirect, t->response, std::move(t->held), {}, t->redirectRequest});
            return;
        }
        if (t->challenge)
        {
            // There is no delegate to answer the challenge, so it counts as an error; complete()
            // still passes the 401 or 407 response on.
            if (t->sync)
                return complete(t, net::urlError(kURLErrorUserCancelledAuthentication, url));
            t->core->post(t->connection.get(),
                          Event{Event::Kind::Challenge, t->response, std::move(t->held), {}, {}});
            return;
        }
        if (t->sync)
        {
            std::lock_guard lock(t->sync->mutex);
            t->sync->response = t->response;
            t->sync->data = std::move(t->held);
            t->sync->done = true;
            t->sync->cv.notify_all();
            return;
        }
        t->core->post(t->connection.get(), Event{Event::Kind::Finish, {}, {}, {}, {}});
    }

    // Settles a failed load: it wakes the synchronous caller or posts Fail. The synchronous
    // response is set if the headers had arrived and is empty otherwise.
    static void complete(Transfer* t, const Error& error)
    {
        if (t->sync)
        {
            std::lock_guard lock(t->sync->mutex);
            t->sync->response = t->response;
            t->sync->data.reset();
            t->sync->error = error;
            t->sync->done = true;
            t->sync->cv.notify_all();
            return;
        }
        t->core->post(t->connection.get(), Event{Event::Kind::Fail, {}, {}, error, {}});
    }

    CURLM* m_multi = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    // Guards m_commands alone. m_transfers needs no lock, since it is used on the worker and,
    // after the join, by the destructor.
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_commands;
    std::map<std::uint64_t, std::unique_ptr<Transfer>> m_transfers;
    std::atomic<std::uint64_t> m_lastId{0};
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Delivery on the connection's run loop.

void URLConnection::Core::post(URLConnection* self, Event ev)
{
    std::vector<std::pair<RunLoopHandle, std::string>> targets;
    {
        std::lock_guard lock(mutex);
        // Checked under the mutex that cancel() holds to clear the queue, so no event slips in
        // after the clearing. Release has to pass, because it is posted after a cancel.
        if (cancelled && ev.kind != Event::Kind::Release)
            return;
        events.push_back(std::move(ev));
        // Copied so that perform() is called unlocked: when a call is dropped, ~Delivery() runs
        // abandon(), which takes the same mutex.
        targets = schedule;
    }
    if (targets.empty())
        return;
    // The loops are held by handle: the thread that started the connection may have ended since,
    // or may end with this call still queued. A call that no loop ever runs abandons the connection,
    // so that its delegate and owner are let go even when no event can reach them.
    auto delivery = std::make_shared<Delivery>(Ref<URLConnection>(self));
    for (auto& [loop, mode] : targets)
        loop.perform(
            [delivery]
            {
                delivery->ran = true;
                delivery->connection->m_core->drain(*delivery->connection);
            },
            mode);
}

URLConnection::Core::Delivery::~Delivery()
{
    // Reached on whichever thread drops the last copy of the call.
    if (!ran)
        connection->m_core->abandon();
}

bool URLConnection::Core::onScheduledLoop()
{
    std::lock_guard lock(mutex);
    for (auto& [loop, mode] : schedule)
        if (loop.isCurrent())
            return true;
    return false;
}

void URLConnection::Core::drain(URLConnection& self)
{
    {
        std::lock_guard lock(mutex);
        // A callback that runs the run loop again must not overtake the event in progress.
        if (draining)
            return;
        draining = true;
    }
    for (;;)
    {
        Event ev;
        {
            std::lock_guard lock(mutex);
            if (events.empty())
            {
                // Cleared under the lock that found the queue empty. An event posted later brings
                // a drain of its own, so none is left behind.
                draining = false;
                return;
            }
            ev = std::move(events.front());
            events.pop_front();
        }
        // Must come before the test of cancelled, which would discard it.
        if (ev.kind == Event::Kind::Release)
        {
            releaseDelegate();
            continue;
        }
        if (cancelled || done)
            continue;
        // Called without the mutex, because a callback may call cancel(), which locks it.
        handle(self, ev);
    }
}

// No run loop is left to deliver to: the transfer stops and the delegate is let go here.
void URLConnection::Core::abandon()
{
    // exchange() keeps the message from being logged for a connection that had been cancelled
    // already.
    if (!cancelled.exchange(true))
        log("URLConnection: no run loop is left to receive the connection's callbacks; it is cancelled");
    {
        std::lock_guard lock(mutex);
        events.clear();
        done = true;
    }
    Loader::instance().cancel(transfer);
    releaseDelegate();
}

void URLConnection::Core::releaseDelegate()
{
    // Declared outside the locked block, so the owner is destroyed after unlocking; its destructor
    // may call back into the connection.
    Ref<Object> drop;
    {
        std::lock_guard lock(mutex);
        delegate = nullptr;
        drop = std::move(owner);
    }
}

void URLConnection::Core::submit(URLConnection& self, const Ref<URLRequest>& request)
{
    auto t = std::make_unique<Transfer>();
    t->id = Loader::instance().nextId();
    // The worker reads its own copy, so later changes to the request object do not reach it.
    t->request = request->copy();
    // Keeps the connection alive until the Transfer is destroyed, even if its user lets go of it
    // during the load.
    t->connection = Ref<URLConnection>(&self);
    t->core = self.m_core;
    // Published before add(), so that a cancel() from here on names this transfer.
    transfer = t->id;
    Loader::instance().add(std::move(t));
}

namespace
{
std::function<void(const URLConnection::Outcome&)>& outcomeObserver()
{
    static std::function<void(const URLConnection::Outcome&)> observer;
    return observer;
}
// status stays 0 when no HTTP response goes with the outcome, and error is empty on success. The
// URL is reported without its fragment.
void tellOutcome(const Ref<URLRequest>& request, int status, std::string error)
{
    if (!outcomeObserver())
        return;
    URLConnection::Outcome o;
    if (request)
    {
        o.method = request->HTTPMethod();
        o.url = request->URL() ? withoutFragment(*request->URL()) : std::string();
    }
    o.status = status;
    o.error = std::move(error);
    outcomeObserver()(o);
}
} // namespace

int URLConnection::loadsInFlight()
{
    return loadsInFlightCount();
}

void URLConnection::setOutcomeObserver(std::function<void(const Outcome&)> observer)
{
    outcomeObserver() = std::move(observer);
}

void URLConnection::Core::fail(URLConnection& self, const Error& error)
{
    tellOutcome(current, 0, error.localizedDescription());
    // Set before the callback, so events queued behind the failure are dropped. The outcome above
    // has status 0 even if a response had been delivered.
    done = true;
    if (delegate)
        delegate->didFailWithError(self, error);
    releaseDelegate();
}

void URLConnection::Core::deliverFinal(URLConnection& self, const Ref<URLResponse>& response,
                                       const Data& body)
{
    // Delivers a held redirect or challenge reply as the result of the load, in the order of a
    // streamed one: response, data, finish. A callback may cancel the connection, hence the tests
    // between the steps.
    if (delegate)
        delegate->didReceiveResponse(self, response);
    if (cancelled)
        return;
    if (!body.empty() && delegate)
        delegate->didReceiveData(self, body);
    if (cancelled)
        return;
    done = true;
    const auto* http = dynamic_cast<const HTTPURLResponse*>(response.get());
    tellOutcome(current, http ? http->statusCode() : 0, {});
    if (delegate)
        delegate->didFinishLoading(self);
    releaseDelegate();
}

void URLConnection::Core::handle(URLConnection& self, Event& ev)
{
    switch (ev.kind)
    {
    case Event::Kind::Begin:
    {
        Ref<URLRequest> req = delegate ? delegate->willSendRequest(self, current, {}) : current;
        if (cancelled)
            return;
        // A delegate that returns no request here ends the load silently, with neither a finish
        // nor a failure callback.
        if (!req || !req->URL())
        {
            done = true;
            releaseDelegate();
            return;
        }
        setCurrent(req);
        submit(self, req);
        return;
    }
    case Event::Kind::Response:
        // Finish carries no response, so the status is remembered for the outcome.
        if (const auto* http = dynamic_cast<const HTTPURLResponse*>(ev.response.get()))
            status = http->statusCode();
        if (delegate)
            delegate->didReceiveResponse(self, ev.response);
        return;
    case Event::Kind::Body:
    {
        // Subtracts and reads the new count in one atomic step. From 4,200,000 a chunk of 16,384
        // leaves 4,183,616, which is below half the limit, so a waiting transfer is resumed.
        std::size_t left = queuedBytes -= ev.data.length();
        if (left <= kMaxQueuedBytes / 2 && paused.exchange(false))
            Loader::instance().resume(transfer);
        if (delegate)
            delegate->didReceiveData(self, ev.data);
        return;
    }
    case Event::Kind::Finish:
        tellOutcome(current, status, {});
        done = true;
        if (delegate)
            delegate->didFinishLoading(self);
        releaseDelegate();
        return;
    case Event::Kind::Fail:
        fail(self, ev.error);
        return;
    case Event::Kind::Redirect:
    {
        // redirects counts the hops followed so far, so with a limit of 16 the 17th redirect
        // fails.
        if (redirects >= net::maximumRedirects())
            return fail(self, net::urlError(kURLErrorHTTPTooManyRedirects, ev.response->URL().get()));
        Ref<URLRequest> next =
            delegate ? delegate->willSendRequest(self, ev.request, ev.response) : ev.request;
        if (cancelled)
            return;
        if (next && next->URL())
        {
            ++redirects;
            setCurrent(next);
            submit(self, next);
            return;
        }
        // No request from the delegate means that the redirect is not followed; its own response
        // and body become the result.
        deliverFinal(self, ev.response, ev.data);
        return;
    }
    case Event::Kind::Challenge:
    {
        // Refers into ev.response, which drain() keeps until handle() returns.
        const URL& url = *ev.response->URL();
        auto http = ref_cast<HTTPURLResponse>(ev.response);
        std::string header =
            http ? http->valueForHTTPHeaderField(http->statusCode() == 407 ? "Proxy-Authenticate"
                                                                           : "WWW-Authenticate")
                       .value_or("")
                 : std::string();
        std::string scheme = asciiLowercase(header.substr(0, header.find(' ')));
        std::string realm;
        // The search uses a lower-case copy, the cut is made from the original to keep the realm's
        // case. In 'Basic realm="Staff"' r is 6, the text starts at 13 and the quote is at 18, so
        // 18 - 6 - 7 = 5 characters are taken. Without a closing quote the rest of the header is
        // used.
        if (auto r = asciiLowercase(header).find("realm=\""); r != std::string::npos)
        {
            auto end = header.find('"', r + 7);
            realm = header.substr(r + 7, end == std::string::npos ? std::string::npos : end - r - 7);
        }
        auto challenge =
            make<URLAuthenticationChallenge>(url.host(), url.effectivePort(), scheme, realm, ev.response);
        if (delegate)
            delegate->didReceiveAuthenticationChallenge(self, *challenge);
        if (cancelled)
            return;
        // A challenge left unanswered when the delegate returns is cancelled: the stand-in has no
        // way to wait for a later answer without leaving the load hanging.
        if (challenge->answer() == URLAuthenticationChallenge::Answer::ContinueWithoutCredential)
            deliverFinal(self, ev.response, ev.data);
        else
            fail(self, net::urlError(kURLErrorUserCancelledAuthentication, &url));
        return;
    }
    // drain() deals with Release itself; the case keeps the switch complete.
    case Event::Kind::Release:
        return;
    }
}

// ---------------------------------------------------------------------------------------------

URLAuthenticationChallenge::URLAuthenticationChallenge(std::string host, int port, std::string scheme,
                                                       std::string realm, Ref<URLResponse> failureResponse)
    : m_host(std::move(host)), m_port(port), m_realm(std::move(realm)), m_response(std::move(failureResponse))
{
    // Expects lower case, as handle() passes it. Other schemes, and an empty one, get the default
    // method.
    if (scheme == "basic")
        m_method = "NSURLAuthenticationMethodHTTPBasic";
    else if (scheme == "digest")
        m_method = "NSURLAuthenticationMethodHTTPDigest";
    else if (scheme == "ntlm")
        m_method = "NSURLAuthenticationMethodNTLM";
    else
        m_method = "NSURLAuthenticationMethodDefault";
}

void URLAuthenticationChallenge::continueWithoutCredential()
{
    // The first answer stands: a later call of either method changes nothing.
    if (m_answer == Answer::None)
        m_answer = Answer::ContinueWithoutCredential;
}

void URLAuthenticationChallenge::cancel()
{
    if (m_answer == Answer::None)
        m_answer = Answer::Cancel;
}

URLConnection::URLConnection() : m_core(std::make_shared<Core>()) {}

URLConnection::~URLConnection() = default;

Ref<URLConnection> URLConnection::create(const Ref<URLRequest>& request, URLConnectionDelegate* delegate,
                                         Ref<Object> owner, bool startImmediately)
{
    if (!request || !request->URL())
        return {};
    Ref<URLConnection> c(new URLConnection());
    c->m_core->delegate = delegate;
    c->m_core->owner = std::move(owner);
    // A copy, so that changes the caller makes to its request afterwards do not affect the load.
    c->m_core->original = request->copy();
    c->m_core->current = c->m_core->original;
    if (startImmediately)
        c->start();
    return c;
}

bool URLConnection::canHandleRequest(const Ref<URLRequest>& request)
{
    return request && request->URL() &&
           (request->URL()->scheme() == "http" || request->URL()->scheme() == "https");
}

void URLConnection::scheduleInRunLoop(RunLoop& runLoop, std::string_view mode)
{
    std::lock_guard lock(m_core->mutex);
    // A pair listed twice would have each event's delivery queued twice on that loop.
    for (auto& [loop, m] : m_core->schedule)
        if (loop.refersTo(runLoop) && m == mode)
            return;
    m_core->schedule.emplace_back(runLoop.handle(), std::string(mode));
}

void URLConnection::unscheduleFromRunLoop(RunLoop& runLoop, std::string_view mode)
{
    std::lock_guard lock(m_core->mutex);
    std::erase_if(m_core->schedule,
                  [&](const auto& s) { return s.first.refersTo(runLoop) && s.second == mode; });
}

void URLConnection::start()
{
    {
        std::lock_guard lock(m_core->mutex);
        // A second start, or one after cancel(), does nothing.
        if (m_core->started || m_core->cancelled)
            return;
        m_core->started = true;
        // Without a schedule the callbacks come on the run loop of the thread that calls start().
        if (m_core->schedule.empty())
            m_core->schedule.emplace_back(RunLoop::current().handle(), std::string(kDefaultRunLoopMode));
    }
    // Posted after the block has released the mutex, which post() takes itself.
    m_core->post(this, Event{Event::Kind::Begin, {}, {}, {}, {}});
}

void URLConnection::cancel()
{
    // Set before the queue is cleared, so that post() refuses what the worker still sends. A
    // second call ends here.
    if (m_core->cancelled.exchange(true))
        return;
    {
        std::lock_guard lock(m_core->mutex);
        m_core->events.clear();
        m_core->done = true;
    }
    Loader::instance().cancel(m_core->transfer);
    // From another thread a callback may be in progress, so the delegate is let go by a Release
    // event on the scheduled loop. On such a loop, or before the start, it happens at once.
    if (m_core->onScheduledLoop() || !m_core->started)
        m_core->releaseDelegate();
    else
        m_core->post(this, Event{Event::Kind::Release, {}, {}, {}, {}});
}

const Ref<URLRequest>& URLConnection::originalRequest() const
{
    // Needs no lock, since original is not replaced after create().
    return m_core->original;
}

Ref<URLRequest> URLConnection::currentRequest() const
{
    // Returned by value under the lock, because a redirect may replace current meanwhile.
    std::lock_guard lock(m_core->mutex);
    return m_core->current;
}

std::optional<Data> URLConnection::sendSynchronousRequest(const Ref<URLRequest>& request,
                                                          Ref<URLResponse>* response, Error* error)
{
    if (response)
        response->reset();
    if (!request || !request->URL())
    {
        if (error)
            *error = net::urlError(kURLErrorBadURL, nullptr);
        return std::nullopt;
    }
    auto state = std::make_shared<SyncState>();
    auto t = std::make_unique<Transfer>();
    t->id = Loader::instance().nextId();
    t->request = request->copy();
    t->sync = state;
    Loader::instance().add(std::move(t));

    std::unique_lock lock(state->mutex);
    // The predicate covers a reply that was settled before the wait began, as well as spurious
    // wake-ups.
    state->cv.wait(lock, [&] { return state->done; });
    const auto* http = dynamic_cast<const HTTPURLResponse*>(state->response.get());
    tellOutcome(request, http ? http->statusCode() : 0,
                state->data ? std::string() : state->error.localizedDescription());
    // Filled on failure too if headers had arrived, as for a 401.
    if (response)
        *response = state->response;
    // On success the caller's error is left untouched.
    if (!state->data && error)
        *error = state->error;
    return state->data;
}

namespace net
{

void setExtraCAFile(const std::string& path)
{
    std::lock_guard lock(settings().mutex);
    settings().extraCA = path;
    // Marks the path as settled, so the environment cannot replace it afterwards, not even when
    // path is empty.
    settings().caRead = true;
}

std::string extraCAFile()
{
    std::lock_guard lock(settings().mutex);
    if (!settings().caRead)
    {
        settings().caRead = true;
        if (const char* env = std::getenv("BD_EXTRA_CA_FILE"))
            settings().extraCA = env;
    }
    return settings().extraCA;
}

void setMaxSynchronousReplyBytes(std::size_t bytes)
{
    std::lock_guard lock(settings().mutex);
    // onBody() asks for the limit at each held chunk, so a change also reaches transfers under
    // way.
    settings().maxSync = bytes;
}

std::size_t maxSynchronousReplyBytes()
{
    std::lock_guard lock(settings().mutex);
    return settings().maxSync;
}

void setMaximumRedirects(int count)
{
    std::lock_guard lock(settings().mutex);
    // A limit of 0 makes the first redirect fail, as 0 >= 0 holds.
    settings().maxRedirects = count;
}

void setLoadDeadline(double seconds)
{
    std::lock_guard lock(settings().mutex);
    // Read by start(), so exchanges already running keep the deadline they began with.
    settings().loadDeadline = seconds;
}

double loadDeadline()
{
    std::lock_guard lock(settings().mutex);
    return settings().loadDeadline;
}

int maximumRedirects()
{
    std::lock_guard lock(settings().mutex);
    return settings().maxRedirects;
}

Error urlError(long code, const URL* failingURL, const std::string& detail)
{
    Error e(kURLErrorDomain, code, descriptionFor(code, failingURL));
    // Without a URL both entries are left out; with one, the two keys get the same string.
    if (failingURL)
    {
        e.userInfo.set(kURLErrorFailingURLErrorKey, failingURL->absoluteString());
        e.userInfo.set(kURLErrorFailingURLStringErrorKey, failingURL->absoluteString());
    }
    // The detail, such as curl's error text, has a key of its own, so the localized description
    // keeps the wording from descriptionFor().
    if (!detail.empty())
        e.userInfo.set("NSDebugDescription", detail);
    return e;
}

} // namespace net

} // namespace platform
