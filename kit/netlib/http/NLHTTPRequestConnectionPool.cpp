// NLHTTPRequest's class-wide pool of kept-alive connections: choosing one for a request, reusing
// or replacing it, expiring idle ones and dropping a broken one.

#include "kit/netlib/http/NLHTTPRequest.h"

#include "kit/netlib/http/NLHTTPRequestInternal.h"

#include <algorithm>

using platform::Data;
using platform::Error;
using platform::Ref;
using platform::URL;
namespace net = platform::net;
using namespace nl::detail;

// ---------------------------------------------------------------- connection pool

void NLHTTPRequest::expirePersistentConnections()
{
    // Streams are collected under the lock and closed after it is released, so closing one doesn't
    // hold up other users of the pool. These references keep them alive once their records are
    // erased.
    std::vector<Ref<net::HTTPMessageStream>> toClose;
    {
        std::lock_guard lock(g().connectionsLock);
        auto& pool = g().pool;
        const double t = now();
        for (std::size_t i = 0; i < pool.size();)
        {
            // A record held by a request is never expired here, however old. An idle one whose
            // expiry is still 0 goes at once. The index advances only when nothing was erased, as
            // the next record moves into the freed place.
            if (!pool[i]->request && pool[i]->expires <= t)
            {
                if (pool[i]->stream)
                    toClose.push_back(pool[i]->stream);
                pool.erase(pool.begin() + static_cast<long>(i));
                continue;
            }
            ++i;
        }
    }
    for (auto& s : toClose)
        s->close();
}

// Counts records in use as well as idle ones.
std::size_t NLHTTPRequest::persistentConnectionCount()
{
    std::lock_guard lock(g().connectionsLock);
    return g().pool.size();
}

// Binds the stream to a pool record: the one this request already has if it still fits, else an
// idle one for the same host, scheme and port, else a new one. Expiry runs first, outside the
// lock, because it takes the same non-recursive mutex.
void NLHTTPRequest::chooseConnection(const Ref<net::HTTPMessageStream>& stream)
{
    expirePersistentConnections();
    Ref<net::HTTPMessageStream> previous;
    {
        std::lock_guard lock(g().connectionsLock);
        Ref<URL> u = url();
        const std::string host = u ? u->host() : std::string();
        const std::string scheme = u ? u->scheme() : std::string();
        // Compared as written in the URL: one naming port 443 and one naming no port don't share a
        // connection, even for https.
        const int port = u ? u->port().value_or(0) : 0;
        if (host.empty() || scheme.empty())
        {
            m_connectionInfo.reset();
            m_shouldAttemptPersistentConnection = false;
        }
        if (m_shouldAttemptPersistentConnection)
        {
            auto& pool = g().pool;
            if (m_connectionInfo)
            {
                bool same = m_connectionInfo->host == host && m_connectionInfo->scheme == scheme &&
                            m_connectionInfo->port == port;
                bool expired = !m_connectionInfo->request && m_connectionInfo->expires <= now() &&
                               m_connectionInfo->expires != 0;
                if (!same || expired)
                {
                    // An expired record leaves the pool. One that merely belongs to another server
                    // is released if this request still holds it, and stays available to others.
                    if (expired)
                        pool.erase(std::remove(pool.begin(), pool.end(), m_connectionInfo), pool.end());
                    else if (m_connectionInfo->request == m_requestID)
                        m_connectionInfo->request.reset();
                    m_connectionInfo.reset();
                }
            }
            if (!m_connectionInfo)
            {
                // The loop doesn't stop at the first match, so the last fitting record in the
                // pool, the most recently added, is taken.
                for (auto& rec : pool)
                    if (!rec->request && rec->host == host && rec->scheme == scheme && rec->port == port)
                        m_connectionInfo = rec;
            }
            if (m_connectionInfo && m_connectionInfo->stream && m_connectionInfo->stream != stream)
                previous = m_connectionInfo->stream;
            if (!m_connectionInfo)
            {
                auto rec = std::make_shared<NLConnectionRecord>();
                rec->id = ++g().nextConnectionNumber;
                rec->host = host;
                rec->port = port;
                rec->scheme = scheme;
                pool.push_back(rec);
                m_connectionInfo = rec;
            }
            // The number is given once and kept across later calls, which lets the check above
            // recognise a record this request holds. Counting starts at 1.
            if (!m_requestID)
                m_requestID = ++g().nextRequestNumber;
            // The claim happens under the same lock as the search, so two requests can't pick the
            // same idle record.
            m_connectionInfo->request = m_requestID;
            m_connectionInfo->stream = stream;
            stream->setAttemptPersistentConnection(true);
            stream->setStreamID(m_connectionInfo->id);
        }
        else
        {
            stream->setAttemptPersistentConnection(false);
        }
    }
    if (previous)
    {
        // The old stream of this connection is closed once the new one has taken its socket: the
        // socket is taken when the new stream opens, so it is closed right after that open.
        m_previousStreamToClose = previous;
    }
}

// Takes the record out of the pool so that no later request can find it. The stream is not closed
// here, and this request still points to the record.
void NLHTTPRequest::dropConnectionFromPool()
{
    std::lock_guard lock(g().connectionsLock);
    if (!m_connectionInfo)
        return;
    m_connectionInfo->request.reset();
    auto& pool = g().pool;
    pool.erase(std::remove(pool.begin(), pool.end(), m_connectionInfo), pool.end());
}
