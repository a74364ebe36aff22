// NLInputStream: a body read from memory or a file, at the pace the bandwidth throttle allows.

#include "kit/netlib/http/NLInputStream.h"

#include "kit/netlib/http/NLHTTPRequest.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

using platform::Data;
using platform::Error;
using platform::Ref;
using platform::URL;
namespace net = platform::net;

// ---------------------------------------------------------------- NLInputStream

std::shared_ptr<NLInputStream> NLInputStream::inputStreamWithFileAtPath(const std::string& path,
                                                                        NLHTTPRequest* request)
{
    std::FILE* f = std::fopen(path.c_str(), "rbe");
    if (!f)
        return nullptr;
    std::shared_ptr<NLInputStream> s(new NLInputStream());
    s->m_file = f;
    s->m_request = request;
    return s;
}

std::shared_ptr<NLInputStream> NLInputStream::inputStreamWithData(std::shared_ptr<const Data> data,
                                                                  NLHTTPRequest* request)
{
    std::shared_ptr<NLInputStream> s(new NLInputStream());
    s->m_data = std::move(data);
    s->m_request = request;
    return s;
}

NLInputStream::~NLInputStream()
{
    close();
}

void NLInputStream::close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

long NLInputStream::read(std::uint8_t* buffer, std::size_t length)
{
    static std::mutex readLock;
    std::size_t toRead = length;
    {
        std::lock_guard lock(readLock);
        if (NLHTTPRequest::isBandwidthThrottled())
        {
            std::size_t allowance = NLHTTPRequest::maxUploadReadLength();
            toRead = std::min(toRead, allowance);
            if (toRead == 0)
                toRead = 1;
            if (m_request)
                m_request->performThrottling();
        }
        NLHTTPRequest::incrementBandwidthUsedInLastSecond(static_cast<std::uint32_t>(toRead));
    }
    m_lastReadLength = toRead;
    if (m_file)
    {
        std::size_t n = std::fread(buffer, 1, toRead, m_file);
        if (n == 0 && std::ferror(m_file))
            return -1;
        return static_cast<long>(n);
    }
    if (!m_data)
        return 0;
    std::size_t n = std::min(toRead, m_data->length() - m_offset);
    std::memcpy(buffer, m_data->bytes() + m_offset, n);
    m_offset += n;
    return static_cast<long>(n);
}
