/*
 * Holds the score server's base URL behind a mutex, builds request URLs from it, and prepares text
 * for requests and log lines.
 */
#include "engine/scoreserver/GXScoreServerConfig.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"

#include <mutex>

namespace
{
std::mutex gMutex;
std::string gBaseURL = gx::kScoreServerDefaultBaseURL;
} // namespace

std::string gx::scoreServerBaseURL()
{
    std::lock_guard lock(gMutex);
    return gBaseURL;
}

void gx::setScoreServerBaseURL(std::string url)
{
    std::lock_guard lock(gMutex);
    gBaseURL = std::move(url);
}

std::string gx::scoreServerURL(const std::string& pathAndQuery)
{
    std::string base = scoreServerBaseURL();
    if (base.rfind("https://", 0) != 0)
    {
        platform::log("scoreserver: refused: the server URL is not https");
        return {};
    }
    // Paths bring their own leading slash, so trailing ones are trimmed to keep the join from
    // doubling them.
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + pathAndQuery;
}

std::string gx::scoreServerEscape(const std::string& text)
{
    return platform::percentEscapeUnreserved(text);
}

std::string gx::scoreServerExcerpt(const std::string& reply)
{
    std::string out;
    for (char c : reply)
    {
        // The dots come on top of the 64 characters, so a shortened excerpt is 67 long.
        if (out.size() >= 64)
        {
            out += "...";
            break;
        }
        // Bytes from 0x80 up fail one of the two tests whether char is signed or unsigned.
        out += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return out;
}
