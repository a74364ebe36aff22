// The cookie store's file, loaded, then asked for cookies.
#include "fuzz/FuzzInput.h"
#include "platform/net/HTTPCookie.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    bdfuzz::MemoryFile file(data, size);
    platform::HTTPCookieStorage storage;
    if (!storage.setPersistentStoragePath(file.path()))
        return 0;
    static const auto site = platform::URL::URLWithString("http://www.example.com/any/where");
    (void)storage.cookieHeaderForURL(*site);
    // Not written back: the store's path is the input.
    (void)storage.setPersistentStoragePath("");
    return 0;
}
