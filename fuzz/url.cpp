// URL parsing, alone and against a base, with the derived parts.
#include "platform/net/URL.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Static, so the base is parsed once and kept for later inputs. It has a user, port, path,
    // query and fragment, so a relative text is resolved against a full URL.
    static const auto base = platform::URL::URLWithString("http://user@example.com:8080/a/b/c?q=1#f");
    const auto text = bdfuzz::text(data, size);
    for (const auto& url : {platform::URL::URLWithString(text), platform::URL::URLWithString(text, base)})
    {
        // Either parse may refuse the text.
        if (!url)
            continue;
        (void)url->path();
        (void)url->pathAndQuery();
        (void)url->lastPathComponent();
        (void)url->pathExtension();
        (void)url->effectivePort();
        (void)url->absoluteURL();
    }
    return 0;
}
