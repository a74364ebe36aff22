// NLHTTPRequest's request as the caller gives it: its header list and its body, in memory or in a
// file, gzip-compressed when asked.

#include "kit/netlib/http/NLHTTPRequest.h"

#include "kit/netlib/http/NLCompression.h"
#include "kit/netlib/http/NLHTTPRequestInternal.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

using platform::Data;
using platform::Error;
using platform::Ref;
using platform::URL;
namespace net = platform::net;
using namespace nl::detail;

// ---------------------------------------------------------------- headers and body

void NLHTTPRequest::addRequestHeader(const std::string& name, const std::string& value)
{
    std::lock_guard lock(m_propsMutex);
    if (!m_requestHeaders)
        m_requestHeaders.emplace();
    // Names are compared exactly, case included, so "Accept" and "accept" would be two headers. A
    // match keeps its place in the list and takes the new value, which is why later steps can call
    // this again without sending a header twice.
    for (auto& h : *m_requestHeaders)
    {
        if (h.first == name)
        {
            h.second = value;
            return;
        }
    }
    m_requestHeaders->emplace_back(name, value);
}

// Returns a copy, so callers can loop over it while adding headers to the request. An unset list
// reads as empty.
NLHeaderList NLHTTPRequest::requestHeaders() const
{
    std::lock_guard lock(m_propsMutex);
    return m_requestHeaders ? *m_requestHeaders : NLHeaderList{};
}

void NLHTTPRequest::setRequestHeaders(std::optional<NLHeaderList> headers)
{
    lockedSet(m_requestHeaders, std::move(headers));
}

// Makes the destination for body bytes ready and can be called before every append. In memory it
// creates the buffer once; on disk it opens a stream once, on a new temporary file if no path was
// given.
void NLHTTPRequest::setupPostBody()
{
    if (!m_shouldStreamPostDataFromDisk)
    {
        std::lock_guard lock(m_propsMutex);
        if (!m_postBody)
            m_postBody = std::make_shared<Data>();
        return;
    }
    if (m_postBodyFilePath.empty())
    {
        // A private temporary file, made exclusively with mode 0600.
        auto file = platform::makeTemporaryFile("body-");
        if (!file)
        {
            failInternally(NLFileManagementError, "Unable to create a temporary file for the request body");
            return;
        }
        std::lock_guard lock(m_propsMutex);
        m_postBodyFilePath = file->path;
        // Marks the file as made here rather than named by the caller.
        m_didCreateTemporaryPostDataFile = true;
        // From here the stream owns the descriptor, and fclose will close it. If fdopen fails,
        // ownership stays here, so the descriptor is closed by hand.
        m_postBodyWriteStream = ::fdopen(file->fd, "wb");
        if (!m_postBodyWriteStream)
            ::close(file->fd);
        return;
    }
    // Opening for writing truncates the file at the given path. An open stream is kept, so later
    // appends continue after the earlier bytes.
    if (!m_postBodyWriteStream)
        m_postBodyWriteStream = std::fopen(m_postBodyFilePath.c_str(), "wbe");
}

void NLHTTPRequest::appendPostData(const Data& data)
{
    // Runs even for empty data, so an empty append still leaves a body buffer or file behind.
    setupPostBody();
    if (data.empty())
        return;
    if (m_shouldStreamPostDataFromDisk)
    {
        if (m_postBodyWriteStream)
            std::fwrite(data.bytes(), 1, data.length(), m_postBodyWriteStream);
        return;
    }
    std::lock_guard lock(m_propsMutex);
    m_postBody->append(data);
}

void NLHTTPRequest::appendPostDataFromFile(const std::string& path)
{
    setupPostBody();
    std::FILE* in = std::fopen(path.c_str(), "rbe");
    if (!in)
        return;
    // The file is copied in blocks of 262144 bytes, so streaming to disk never holds it whole in
    // memory: 600000 bytes go as 262144, 262144 and 75712.
    std::vector<std::uint8_t> buf(262144);
    for (;;)
    {
        std::size_t n = std::fread(buf.data(), 1, buf.size(), in);
        if (n == 0)
            break;
        if (m_shouldStreamPostDataFromDisk)
        {
            if (m_postBodyWriteStream)
                std::fwrite(buf.data(), 1, n, m_postBodyWriteStream);
        }
        else
        {
            // Locked per block, so the lock is not held while reading from disk.
            std::lock_guard lock(m_propsMutex);
            m_postBody->append(buf.data(), n);
        }
    }
    std::fclose(in);
}

// Fixes the body's final form and length, then adjusts method and headers to match. The flag is
// set only at the end, so a failure to measure the file leaves the body unbuilt, while a finished
// one is not compressed or counted again.
void NLHTTPRequest::buildPostBody()
{
    if (m_haveBuiltPostBody)
        return;
    if (!m_postBodyFilePath.empty())
    {
        if (m_postBodyWriteStream)
        {
            // Closing flushes the stream's buffer; without it the size and the compressed copy
            // could miss the last bytes.
            std::fclose(m_postBodyWriteStream);
            m_postBodyWriteStream = nullptr;
        }
        std::string measured = m_postBodyFilePath;
        if (m_shouldCompressRequestBody)
        {
            auto file = platform::makeTemporaryFile("body-gz-");
            if (file)
            {
                ::close(file->fd);
                // The compressor works on paths, so the temporary file only reserves a unique name
                // and its descriptor is already closed. The length is then taken from this file,
                // because Content-Length must count the compressed bytes.
                m_compressedPostBodyFilePath = file->path;
                nl::compressDataFromFile(m_postBodyFilePath, m_compressedPostBodyFilePath);
                measured = m_compressedPostBodyFilePath;
            }
        }
        const auto size = fileSizeOrFail(measured);
        if (!size)
            return;
        m_postLength = *size;
    }
    else
    {
        std::lock_guard lock(m_propsMutex);
        if (m_shouldCompressRequestBody && m_postBody)
        {
            auto gz = nl::compressData(*m_postBody);
            m_compressedPostBody = gz ? std::make_shared<Data>(std::move(*gz)) : nullptr;
            m_postLength = m_compressedPostBody ? m_compressedPostBody->length() : 0;
        }
        else
        {
            m_postLength = m_postBody ? m_postBody->length() : 0;
        }
    }
    // A body turns GET, DELETE and HEAD into POST, while a method such as PUT stays. With an empty
    // body neither the method nor the headers change. The properties lock has been released by
    // now, as addRequestHeader takes it again.
    if (m_postLength > 0)
    {
        std::string method = requestMethod();
        if (method == "GET" || method == "DELETE" || method == "HEAD")
            setRequestMethod("POST");
        addRequestHeader("Content-Length", std::to_string(m_postLength.load()));
    }
    m_haveBuiltPostBody = true;
}

// An empty result means the request has already been failed with an error, so callers only need to
// return.
std::optional<std::uint64_t> NLHTTPRequest::fileSizeOrFail(const std::string& path)
{
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0)
    {
        // Saved before anything else, because building the strings below may change errno.
        int err = errno;
        failWithError(makeError(NLFileManagementError,
                                "Failed to get attributes for file at path '" + path + "'",
                                posixFileError(err, path)));
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(st.st_size);
}
