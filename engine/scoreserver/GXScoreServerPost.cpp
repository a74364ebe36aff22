/*
 * Builds a signed form from a score dictionary, posts it and reports the outcome to a delegate.
 * submitScore drives the work: it resets the buffers and the hash, adds the sorted score fields,
 * then the fixed fields and the hash, and opens the connection. The connection callbacks collect
 * the reply in receivedData_, and didFinishLoading decides success from its text. Body, hash
 * context and reply buffer are members, so one object handles one post at a time.
 */
#include "engine/scoreserver/GXScoreServerPost.h"

#include "engine/scoreserver/GXScoreServerConfig.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"
#include "platform/net/URL.h"
#include "platform/net/URLRequest.h"

#include <openssl/evp.h>

#include <algorithm>

// Owns the OpenSSL context and keeps its type out of the header. The context is null when
// allocation fails, which initWithGameName reports as false; a copy would free it twice.
struct GXScoreServerPost::Digest
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~Digest() { EVP_MD_CTX_free(ctx); }
    Digest() = default;
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;
};

GXScoreServerPost::GXScoreServerPost() : md5_(std::make_unique<Digest>()) {}
// Defined here, where Digest is complete, because unique_ptr needs the full type to delete it.
GXScoreServerPost::~GXScoreServerPost() = default;

platform::Ref<GXScoreServerPost> GXScoreServerPost::serverWithGameName(const std::string& gameName,
                                                                       const std::string& gameKey,
                                                                       GXScoreServerPostDelegate* delegate)
{
    auto post = platform::make<GXScoreServerPost>();
    return post->initWithGameName(gameName, gameKey, delegate) ? post : nullptr;
}

bool GXScoreServerPost::initWithGameName(const std::string& gameName, const std::string& gameKey,
                                         GXScoreServerPostDelegate* delegate)
{
    gameName_ = gameName;
    gameKey_ = gameKey;
    delegate_ = delegate;
    ranking_ = 0;
    bodyValues_.reserve(5);
    return md5_->ctx != nullptr;
}

bool GXScoreServerPost::sendScore(const platform::Dictionary& score)
{
    return submitScore(score, false);
}

bool GXScoreServerPost::updateScore(const platform::Dictionary& score)
{
    if (!score.contains("gx_playername"))
        throw platform::Exception("scoreServer:updateScore", "gx_playername not found");
    return submitScore(score, true);
}

std::string GXScoreServerPost::encodeData(const std::string& text) const
{
    return gx::scoreServerEscape(text);
}

// The value comes first and the key second, the reverse of the key=value text produced. Both are
// strings, so swapped arguments would still compile.
void GXScoreServerPost::addValue(const std::string& value, const std::string& key)
{
    bodyValues_.push_back(encodeData(key) + "=" + encodeData(value));
}

// A value that is neither string nor number throws. Within submitScore that happens before the
// connection is opened, so nothing is sent.
void GXScoreServerPost::calculateHashAndAddValue(const platform::Value& value, const std::string& key)
{
    std::string text;
    if (value.isString())
        text = value.string();
    else if (value.isNumber())
        text = value.stringValue();
    else
        throw platform::Exception("Invalid format for value", "Invalid format for value. addValue");
    addValue(text, key);
    // The hash takes the raw text, while the body holds the escaped form.
    EVP_DigestUpdate(md5_->ctx, text.data(), text.size());
}

std::string GXScoreServerPost::getHashForData()
{
    // The key goes in last, and finalising closes the context. This therefore works once per
    // EVP_DigestInit_ex, after the last hashed value.
    EVP_DigestUpdate(md5_->ctx, gameKey_.data(), gameKey_.size());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_DigestFinal_ex(md5_->ctx, digest, &length);
    return platform::hexString(digest, length);
}

platform::Data GXScoreServerPost::getBodyValues() const
{
    std::string body;
    for (std::size_t i = 0; i < bodyValues_.size(); ++i)
    {
        if (i > 0)
            body += '&';
        body += bodyValues_[i];
    }
    return platform::Data::fromString(body);
}

platform::Ref<platform::URLRequest>
GXScoreServerPost::scoreServerRequestWithURLString(const std::string& path) const
{
    const std::string url = gx::scoreServerURL(path);
    auto parsed = url.empty() ? nullptr : platform::URL::URLWithString(url);
    if (!parsed)
        return nullptr;
    auto request = platform::URLRequest::requestWithURL(parsed);
    request->setTimeoutInterval(gx::kScoreServerTimeout);
    request->setHTTPMethod("POST");
    request->setValue("application/x-www-form-urlencoded", "Content-Type");
    return request;
}

bool GXScoreServerPost::submitScore(const platform::Dictionary& score, bool forUpdate)
{
    receivedData_.setLength(0);
    bodyValues_.clear();
    postStatus_ = kPostStatusOK;
    auto request = scoreServerRequestWithURLString(forUpdate ? "/api/update-score" : "/api/post-score");
    if (!request)
        return false;

    // Starts a fresh hash, even after an earlier submit that threw halfway.
    EVP_DigestInit_ex(md5_->ctx, EVP_md5(), nullptr);
    std::vector<std::string> keys = score.keys();
    // The hash depends on the order of the values, so the keys are sorted first, ignoring case. A
    // score with b = 2 and A = 1 and the game key K hashes the text 12K, and its body starts with
    // A=1&b=2.
    std::stable_sort(
        keys.begin(), keys.end(),
        [](const std::string& a, const std::string& b)
        { return platform::localizedCaseInsensitiveCompare(a, b) == platform::ComparisonResult::Ascending; });
    for (const auto& key : keys)
        calculateHashAndAddValue(score[key], key);
    // The fields from here on go through addValue alone, so they are sent but not hashed.
    addValue(platform::Device::currentDevice()->uniqueIdentifier(), "gx_device_id");
    addValue(gameName_, "gx_gamename");
    addValue(getHashForData(), "gx_hash");
    addValue("1.1", "gx_prot_ver");
    request->setHTTPBody(getBodyValues());

    connection_ = platform::URLConnection::connectionWithRequest(request, this);
    // True means only that a connection was created; the result arrives later through the
    // delegate.
    return static_cast<bool>(connection_);
}

platform::Ref<platform::URLRequest>
GXScoreServerPost::willSendRequest(platform::URLConnection&,
                                   const platform::Ref<platform::URLRequest>& request,
                                   const platform::Ref<platform::URLResponse>& redirect)
{
    // A redirect gets null in place of a request, so this class does not approve sending the
    // signed form to another address.
    return redirect ? nullptr : request;
}

void GXScoreServerPost::didReceiveResponse(platform::URLConnection&,
                                           const platform::Ref<platform::URLResponse>&)
{
    // Only data after the latest response counts. The response object is not examined, so an HTTP
    // status plays no part in the result.
    receivedData_.setLength(0);
}

void GXScoreServerPost::didReceiveData(platform::URLConnection&, const platform::Data& data)
{
    receivedData_.append(data);
}

void GXScoreServerPost::didFailWithError(platform::URLConnection&, const platform::Error&)
{
    postStatus_ = kPostStatusConnectionFailed;
    // Holds a reference until the method returns, so neither releasing the connection nor a
    // delegate that drops its post can destroy the object midway. connection_ is cleared before
    // the callback, so a new post started there keeps its own connection.
    platform::Ref<GXScoreServerPost> keep(this);
    connection_ = nullptr;
    if (delegate_)
        delegate_->scorePostFail(this);
}

void GXScoreServerPost::didFinishLoading(platform::URLConnection&)
{
    platform::Ref<GXScoreServerPost> keep(this);
    connection_ = nullptr;
    const std::string reply = receivedData_.toString();
    // The reply OK:ranking=3,score_updated=1 splits at the colon, then at commas, then at equals
    // signs, which sets ranking_ to 3 and reads score_updated from the text 1. Parts without an
    // equals sign and unknown names are skipped, as is anything after a second colon.
    if (reply.rfind("OK:", 0) == 0)
    {
        const auto pieces = platform::split(reply, ":");
        if (pieces.size() > 1)
            for (const auto& part : platform::split(pieces[1], ","))
            {
                const auto pair = platform::split(part, "=");
                if (pair.size() < 2)
                    continue;
                // A negative ranking becomes 0, because the cast to unsigned would turn -1 into
                // 4294967295.
                if (pair[0] == "ranking")
                    ranking_ = static_cast<std::uint32_t>(std::max(0, platform::Value(pair[1]).intValue()));
                else if (pair[0] == "score_updated")
                    scoreDidUpdate_ = platform::Value(pair[1]).boolValue();
            }
        postStatus_ = kPostStatusOK;
        if (delegate_)
            delegate_->scorePostOk(this);
    }
    else if (reply.rfind("OK", 0) == 0)
    {
        // Without the colon no fields are read, so ranking_ and scoreDidUpdate_ stay as they were.
        postStatus_ = kPostStatusOK;
        if (delegate_)
            delegate_->scorePostOk(this);
    }
    else
    {
        // Never the whole reply: a short, printable excerpt.
        platform::logf("scoreserver: Post Score failed. Reason: %s", gx::scoreServerExcerpt(reply).c_str());
        postStatus_ = kPostStatusPostFailed;
        if (delegate_)
            delegate_->scorePostFail(this);
    }
}
