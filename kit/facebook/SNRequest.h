#pragma once
// One call of the network's REST API: the caller's parameters completed with the session's
// credentials, signed with an MD5 digest, paced by the session, sent as a multipart POST over
// HTTPS (or, for a plain URL, as a GET with escaped parameters), the XML reply turned into values.

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/PlatformImage.h"
#include "platform/net/URLConnection.h"

#include <optional>
#include <string>

class SNSession;
class SNRequest;

class SNRequestDelegate
{
public:
    virtual ~SNRequestDelegate() = default;
    virtual void requestLoading(SNRequest& /*request*/) {}
    virtual void requestDidReceiveResponse(SNRequest& /*request*/,
                                           const platform::Ref<platform::URLResponse>&)
    {
    }
    virtual void requestDidFailWithError(SNRequest& /*request*/, const platform::Error& /*error*/) {}
    virtual void requestDidLoad(SNRequest& /*request*/, const platform::Value& /*result*/) {}
    virtual void requestWasCancelled(SNRequest& /*request*/) {}
};

class SNRequest : public platform::Object, public platform::URLConnectionDelegate
{
public:
    static constexpr const char* kAPIVersion = "1.0";
    static constexpr const char* kAPIFormat = "XML";
    static constexpr const char* kUserAgent = "FacebookConnect";
    static constexpr const char* kStringBoundary = "3i2ndDfv2rTHiSisAbouNdArYfORhtTPEefj3q2f";
    static constexpr double kTimeoutInterval = 180.0;
    // The network's "invalid parameter" error code, for a request this client refuses to send.
    static constexpr int kInvalidParameterCode = 100;

    static platform::Ref<SNRequest> requestWithSession(SNSession* session,
                                                       SNRequestDelegate* delegate = nullptr);
    static platform::Ref<SNRequest> requestWithDelegate(SNRequestDelegate* delegate);

    explicit SNRequest(SNSession* session);
    ~SNRequest() override;

    void call(const std::string& method, const platform::Dictionary& params,
              std::optional<platform::Data> dataParam = std::nullopt);
    // The same with an image to upload (sent as "photo", PNG).
    void call(const std::string& method, const platform::Dictionary& params,
              platform::Ref<platform::PlatformImage> imageParam);
    void post(const std::string& url, const platform::Dictionary& params);
    void cancel();
    // Starts the transfer; the session's pacing calls it.
    void connect();

    [[nodiscard]] const std::string& url() const { return m_url; }
    [[nodiscard]] const std::optional<std::string>& method() const { return m_method; }
    [[nodiscard]] const platform::Dictionary& params() const { return m_params; }
    [[nodiscard]] std::optional<double> timestamp() const { return m_timestamp; }
    [[nodiscard]] bool loading() const { return static_cast<bool>(m_connection); }
    [[nodiscard]] std::string description() const;
    void setDelegate(SNRequestDelegate* delegate) { m_delegate = delegate; }
    [[nodiscard]] SNRequestDelegate* delegate() const { return m_delegate; }

    // The URL a plain-URL request is sent to (names and values percent-escaped).
    [[nodiscard]] std::string getURL() const;
    [[nodiscard]] platform::Data generatePostBody() const;
    [[nodiscard]] std::string generateSig() const;
    // False when a part of the multipart body would hold the boundary, or a part name a quote or a
    // line break: such text would change the body's structure, so the request is not sent.
    [[nodiscard]] static bool isSafeMultipartPart(std::string_view name, std::string_view value);

    // The reply body as a result, or the error it stands for.
    static platform::Value parseXMLResponse(const platform::Data& body,
                                            std::optional<platform::Error>* error);

    // URL connection callbacks.
    void didReceiveResponse(platform::URLConnection&,
                            const platform::Ref<platform::URLResponse>& response) override;
    void didReceiveData(platform::URLConnection&, const platform::Data& data) override;
    void didFinishLoading(platform::URLConnection&) override;
    void didFailWithError(platform::URLConnection&, const platform::Error& error) override;

private:
    void finish();

    SNSession* m_session;
    SNRequestDelegate* m_delegate = nullptr;
    std::string m_url;
    std::optional<std::string> m_method;
    platform::Dictionary m_params;
    std::optional<platform::Data> m_dataParam;
    platform::Ref<platform::PlatformImage> m_imageParam;
    std::optional<double> m_timestamp;
    platform::Ref<platform::URLConnection> m_connection;
    platform::Data m_responseText;
};

// Lower-case hexadecimal MD5 of the text's bytes.
std::string snMD5Hex(std::string_view text);
