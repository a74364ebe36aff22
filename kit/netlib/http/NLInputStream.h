#pragma once
// The body stream of a request: the bytes of a file or of data, read through the class-wide
// bandwidth allowance (reads shrink to what the limit leaves while the client is throttled).

#include "platform/foundation/Data.h"
#include "platform/net/HTTPMessageStream.h"

#include <cstdio>
#include <memory>
#include <string>

class NLHTTPRequest;

class NLInputStream : public platform::net::HTTPBodySource
{
public:
    // nullptr when the file cannot be opened.
    static std::shared_ptr<NLInputStream> inputStreamWithFileAtPath(const std::string& path,
                                                                    NLHTTPRequest* request);
    static std::shared_ptr<NLInputStream> inputStreamWithData(std::shared_ptr<const platform::Data> data,
                                                              NLHTTPRequest* request);
    ~NLInputStream() override;

    long read(std::uint8_t* buffer, std::size_t length) override;
    void close();
    // The request is gone or no longer reads through this stream.
    void detachRequest() { m_request = nullptr; }
    // The length the last read asked for (what the allowance gave).
    [[nodiscard]] std::size_t lastReadLength() const { return m_lastReadLength; }

private:
    NLInputStream() = default;
    std::FILE* m_file = nullptr;
    std::shared_ptr<const platform::Data> m_data;
    std::size_t m_offset = 0;
    NLHTTPRequest* m_request = nullptr;
    std::size_t m_lastReadLength = 0;
};
