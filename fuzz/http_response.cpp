// An HTTP/1.x response as the client's message stream reads it: fed in two pieces (the first byte
// of the input chooses where it is cut), then the peer closing, with the head and body collected.
#include "platform/net/HTTPResponseParser.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto* bytes = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;
    const std::size_t cut = length == 0 ? 0 : data[0] % (length + 1);

    platform::net::HTTPResponseParser parser;
    std::uint64_t delivered = 0;
    parser.setCallbacks({[](const platform::net::HTTPResponseHead& head) { (void)head.statusLine(); },
                         [&](const char*, std::size_t n) { delivered += n; }, [] {}});
    parser.setNoBody((data[0] & 0x80) != 0);
    const std::size_t used = parser.feed(bytes, cut);
    if (used == cut)
        parser.feed(bytes + cut, length - cut);
    parser.finish();
    if (parser.headComplete())
        (void)parser.head().field("content-type");
    // Every body byte the parser counts has been handed to the callback, and no more.
    if (delivered != parser.bodyBytes())
        __builtin_trap();
    return 0;
}
