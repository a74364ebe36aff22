// One received STOMP frame (the bytes up to its NUL), split into command, headers and body, and
// its command and headers written back as a frame.
#include "fuzz/FuzzInput.h"
#include "kit/core/VZStompClient.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = bdfuzz::text(data, size);
    if (auto frame = VZStompClient::parseFrame(bytes))
    {
        VZStompHeaderList headers(frame->headers.begin(), frame->headers.end());
        (void)VZStompClient::frameText(frame->command, &headers, &frame->body);
    }
    return 0;
}
