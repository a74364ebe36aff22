// Set-Cookie header values (one a line) from a fixed site, stored, then sent back to its paths.
#include "fuzz/FuzzInput.h"
#include "platform/net/HTTPCookie.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    platform::HTTPHeaders headers;
    for (const auto& line : bdfuzz::lines(data, size, 64))
        headers.add("Set-Cookie", line);
    static const auto site = platform::URL::URLWithString("https://www.example.com/a/b/c");
    static const auto other = platform::URL::URLWithString("http://example.com/");
    platform::HTTPCookieStorage storage;
    storage.storeCookiesFromResponse(headers, *site);
    (void)storage.cookieHeaderForURL(*site);
    (void)storage.cookieHeaderForURL(*other);
    for (const auto& cookie : platform::HTTPCookie::cookiesWithResponseHeaderFields(headers, *site))
        (void)cookie->domain();
    return 0;
}
