#pragma once
// Posts or updates one score on the score server, signed with an MD5 hash over the field values
// in sorted key order followed by the game's secret key (which is never sent).

#include "platform/foundation/Data.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/net/URLConnection.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GXScoreServerPost;

// Both optional. The delegate is not retained: it outlives the post.
class GXScoreServerPostDelegate
{
public:
    virtual ~GXScoreServerPostDelegate() = default;
    virtual void scorePostOk(GXScoreServerPost*) {}
    virtual void scorePostFail(GXScoreServerPost*) {}
};

enum
{
    kPostStatusOK = 0,
    kPostStatusConnectionFailed = 1,
    kPostStatusPostFailed = 2,
};

class GXScoreServerPost : public platform::Object, public platform::URLConnectionDelegate
{
public:
    GXScoreServerPost();
    ~GXScoreServerPost() override;

    [[nodiscard]] static platform::Ref<GXScoreServerPost>
    serverWithGameName(const std::string& gameName, const std::string& gameKey,
                       GXScoreServerPostDelegate* delegate);
    [[nodiscard]] bool initWithGameName(const std::string& gameName, const std::string& gameKey,
                                        GXScoreServerPostDelegate* delegate);

    bool sendScore(const platform::Dictionary& score);
    // Raises "scoreServer:updateScore" when the score has no "gx_playername".
    bool updateScore(const platform::Dictionary& score);
    bool submitScore(const platform::Dictionary& score, bool forUpdate);

    [[nodiscard]] std::uint32_t ranking() const { return ranking_; }
    [[nodiscard]] bool scoreDidUpdate() const { return scoreDidUpdate_; }
    [[nodiscard]] int postStatus() const { return postStatus_; }
    [[nodiscard]] const platform::Ref<platform::URLConnection>& connection() const { return connection_; }
    void setConnection(platform::Ref<platform::URLConnection> c) { connection_ = std::move(c); }

    // The steps of a post, exposed for their own tests.
    [[nodiscard]] std::string encodeData(const std::string& text) const;
    void addValue(const std::string& value, const std::string& key);
    void calculateHashAndAddValue(const platform::Value& value, const std::string& key);
    [[nodiscard]] std::string getHashForData();
    [[nodiscard]] platform::Data getBodyValues() const;
    // A form POST to the path on the score server; empty when no server is set or the URL does not
    // parse.
    [[nodiscard]] platform::Ref<platform::URLRequest>
    scoreServerRequestWithURLString(const std::string& path) const;

    void didReceiveResponse(platform::URLConnection&, const platform::Ref<platform::URLResponse>&) override;
    void didReceiveData(platform::URLConnection&, const platform::Data& data) override;
    void didFinishLoading(platform::URLConnection&) override;
    void didFailWithError(platform::URLConnection&, const platform::Error&) override;
    platform::Ref<platform::URLRequest>
    willSendRequest(platform::URLConnection&, const platform::Ref<platform::URLRequest>& request,
                    const platform::Ref<platform::URLResponse>& redirect) override;

private:
    struct Digest;
    std::string gameKey_;
    std::string gameName_;
    GXScoreServerPostDelegate* delegate_ = nullptr;
    std::uint32_t ranking_ = 0;
    bool scoreDidUpdate_ = false;
    platform::Data receivedData_;
    std::vector<std::string> bodyValues_;
    int postStatus_ = kPostStatusOK;
    std::unique_ptr<Digest> md5_;
    platform::Ref<platform::URLConnection> connection_;
};
