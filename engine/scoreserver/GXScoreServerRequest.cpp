/*
 * Fetches score lists and ranks from the score server with GET requests. requestScores and
 * requestRankForScore each clear the reply buffer, record the kind of query in reqRankOnly_ and
 * start the connection through get. The callbacks fill receivedData_, and that flag selects the
 * delegate method called at the end. parseScores and parseRank then read the buffer, which holds
 * until the next request or response clears it, so one object serves one request at a time.
 */
#include "engine/scoreserver/GXScoreServerRequest.h"

#include "engine/json/GXJSONDeserializer.h"
#include "engine/scoreserver/GXScoreServerConfig.h"

#include "platform/foundation/Device.h"
#include "platform/net/URL.h"
#include "platform/net/URLRequest.h"

#include <cctype>
#include <string>

platform::Ref<GXScoreServerRequest>
GXScoreServerRequest::serverWithGameName(const std::string& gameName, GXScoreServerRequestDelegate* delegate)
{
    auto request = platform::make<GXScoreServerRequest>();
    return request->initWithGameName(gameName, delegate) ? request : nullptr;
}

bool GXScoreServerRequest::initWithGameName(const std::string& gameName,
                                            GXScoreServerRequestDelegate* delegate)
{
    // Stored already escaped, so the query builders insert it as it is. Escaping a%20b a second
    // time would give a%2520b.
    gameName_ = gx::scoreServerEscape(gameName);
    delegate_ = delegate;
    return true;
}

bool GXScoreServerRequest::get(const std::string& pathAndQuery)
{
    const std::string url = gx::scoreServerURL(pathAndQuery);
    auto parsed = url.empty() ? nullptr : platform::URL::URLWithString(url);
    // Null covers both a base URL that was refused and one that does not parse; no connection is
    // made and no delegate method is called.
    if (!parsed)
        return false;
    auto request = platform::URLRequest::requestWithURL(parsed);
    request->setTimeoutInterval(gx::kScoreServerTimeout);
    request->setHTTPMethod("GET");
    connection_ = platform::URLConnection::connectionWithRequest(request, this);
    return static_cast<bool>(connection_);
}

bool GXScoreServerRequest::requestScores(int type, int limit, int offset, int flags,
                                         const std::string& category)
{
    receivedData_.setLength(0);
    reqRankOnly_ = false;
    // The device identifier leaves the device only when the flag asks for it. Otherwise the device
    // parameter is still sent, but empty.
    const std::string device =
        (flags & kQueryFlagByDevice)
            ? gx::scoreServerEscape(platform::Device::currentDevice()->uniqueIdentifier())
            : "";
    return get("/api/get-scores?gamename=" + gameName_ + "&querytype=" + std::to_string(type) +
               "&offset=" + std::to_string(offset) + "&limit=" + std::to_string(limit) + "&flags=" +
               std::to_string(flags) + "&category=" + gx::scoreServerEscape(category) + "&device=" + device);
}

bool GXScoreServerRequest::requestRankForScore(int score, const std::string& category)
{
    receivedData_.setLength(0);
    // Set before the connection starts, since didFinishLoading picks the callback from it.
    reqRankOnly_ = true;
    return get("/api/get-rank-for-score?gamename=" + gameName_ +
               "&category=" + gx::scoreServerEscape(category) + "&score=" + std::to_string(score));
}

std::optional<platform::Array> GXScoreServerRequest::parseScores() const
{
    platform::Error error;
    auto reply = GXJSONDeserializer::deserializer()->deserializeAsDictionary(receivedData_, &error);
    // An empty optional means the reply could not be read as a JSON dictionary; the details in
    // error are dropped.
    if (!reply)
        return std::nullopt;
    return (*reply)["scores"].array();
}

int GXScoreServerRequest::parseRank() const
{
    std::string text = receivedData_.toString();
    // Trims everything outside the first and last digit, so a reply of "rank: 42" followed by a
    // newline becomes 42. A leading minus sign is trimmed as well. The cast to unsigned char is
    // needed because isdigit is undefined for negative values. Without digits, first reaches last
    // and the substring is empty.
    std::size_t first = 0, last = text.size();
    while (first < last && !std::isdigit(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && !std::isdigit(static_cast<unsigned char>(text[last - 1])))
        --last;
    return platform::Value(text.substr(first, last - first)).intValue();
}

platform::Ref<platform::URLRequest>
GXScoreServerRequest::willSendRequest(platform::URLConnection&,
                                      const platform::Ref<platform::URLRequest>& request,
                                      const platform::Ref<platform::URLResponse>& redirect)
{
    // Redirects get null in place of a request; a request without a redirect response passes
    // unchanged.
    return redirect ? nullptr : request;
}

void GXScoreServerRequest::didReceiveResponse(platform::URLConnection&,
                                              const platform::Ref<platform::URLResponse>&)
{
    // Drops data from an earlier response, so the parsers see only the latest body.
    receivedData_.setLength(0);
}

void GXScoreServerRequest::didReceiveData(platform::URLConnection&, const platform::Data& data)
{
    receivedData_.append(data);
}

void GXScoreServerRequest::didFailWithError(platform::URLConnection&, const platform::Error&)
{
    // Keeps the object alive through the callback, in which the delegate may drop its own
    // reference.
    platform::Ref<GXScoreServerRequest> keep(this);
    connection_ = nullptr;
    if (delegate_)
        delegate_->scoreRequestFail(this);
}

void GXScoreServerRequest::didFinishLoading(platform::URLConnection&)
{
    platform::Ref<GXScoreServerRequest> keep(this);
    // Cleared before the delegate runs, so a follow-up request started in the callback is not
    // wiped out.
    connection_ = nullptr;
    if (!delegate_)
        return;
    // Reaching this point means only that loading ended. The content of the reply is first checked
    // when it is parsed.
    if (reqRankOnly_)
        delegate_->scoreRequestRankOk(this);
    else
        delegate_->scoreRequestOk(this);
}
