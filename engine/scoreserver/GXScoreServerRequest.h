/*
 * Pairs a URL connection with the caller waiting for its answer. The request object is itself a
 * connection delegate, so the network events come in through its five overrides, while the caller
 * is told through a separate delegate interface. Those callbacks carry no result, only the
 * request, and the receiver reads the reply from it with parseScores() or parseRank(). The object
 * must therefore still be alive, with its data, when a callback runs.
 */
#pragma once
// Asks the score server for a list of scores (JSON) or for the rank a score would have (text).

#include "platform/foundation/Data.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/net/URLConnection.h"

#include <optional>
#include <string>

class GXScoreServerRequest;

// All optional. The delegate is not retained: it outlives the request.
class GXScoreServerRequestDelegate
{
public:
    // The bodies are empty so that a delegate overrides just the outcomes it cares about.
    virtual ~GXScoreServerRequestDelegate() = default;
    virtual void scoreRequestOk(GXScoreServerRequest*) {}
    virtual void scoreRequestRankOk(GXScoreServerRequest*) {}
    virtual void scoreRequestFail(GXScoreServerRequest*) {}
};

// Plain consecutive values, to be passed one at a time: kQueryDay | kQueryWeek would be 3, which
// is kQueryMonth.
enum
{
    kQueryIgnore = 0,
    kQueryDay = 1,
    kQueryWeek = 2,
    kQueryMonth = 3,
    kQueryAllTime = 4,
};

// Separate bits, so they can be combined: kQueryFlagByCountry | kQueryFlagByDevice is 3 and keeps
// both.
enum
{
    kQueryFlagIgnore = 0,
    kQueryFlagByCountry = 1 << 0,
    kQueryFlagByDevice = 1 << 1,
};

class GXScoreServerRequest : public platform::Object, public platform::URLConnectionDelegate
{
public:
    [[nodiscard]] static platform::Ref<GXScoreServerRequest>
    serverWithGameName(const std::string& gameName, GXScoreServerRequestDelegate* delegate);
    [[nodiscard]] bool initWithGameName(const std::string& gameName, GXScoreServerRequestDelegate* delegate);

    bool requestScores(int type, int limit, int offset, int flags, const std::string& category);
    bool requestScores(int type, int limit, int offset, int flags)
    {
        // An empty category stands for a call that names none.
        return requestScores(type, limit, offset, flags, "");
    }
    bool requestRankForScore(int score, const std::string& category);

    // From the success callbacks: the "scores" array of the reply, or none when it is not JSON.
    [[nodiscard]] std::optional<platform::Array> parseScores() const;
    [[nodiscard]] int parseRank() const;

    [[nodiscard]] const platform::Ref<platform::URLConnection>& connection() const { return connection_; }
    void setConnection(platform::Ref<platform::URLConnection> c) { connection_ = std::move(c); }

    void didReceiveResponse(platform::URLConnection&, const platform::Ref<platform::URLResponse>&) override;
    void didReceiveData(platform::URLConnection&, const platform::Data& data) override;
    void didFinishLoading(platform::URLConnection&) override;
    void didFailWithError(platform::URLConnection&, const platform::Error&) override;
    platform::Ref<platform::URLRequest>
    willSendRequest(platform::URLConnection&, const platform::Ref<platform::URLRequest>& request,
                    const platform::Ref<platform::URLResponse>& redirect) override;

private:
    bool get(const std::string& pathAndQuery);

    std::string gameName_; // escaped
    GXScoreServerRequestDelegate* delegate_ = nullptr;
    platform::Data receivedData_;
    bool reqRankOnly_ = false;
    platform::Ref<platform::URLConnection> connection_;
};
