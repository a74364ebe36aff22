#pragma once
// Per-player blobs on the game service under keys the game chooses, and larger blobs (score
// attachments) moved to and from a storage server with a multipart upload form the game service
// hands out. Blobs travel in the kit's serialized format (VZCompressableData).

#include "kit/core/VZResource.h"
#include "kit/core/VZService.h"
#include "kit/kernel/VZHttpService.h"
#include "kit/services/VZServiceSingleton.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class VZCloudStorageStatus_Object : public platform::Object
{
public:
    explicit VZCloudStorageStatus_Object(int code = 0) : m_code(code) {}
    [[nodiscard]] int getStatusCode() const noexcept { return m_code; }
    [[nodiscard]] bool isNetworkError() const noexcept { return m_code == 504; }
    [[nodiscard]] bool isAnyError() const noexcept { return m_code != 200; }

private:
    int m_code;
};

// One class per status the storage calls report; the service holds one shared instance of each.
template <int Code> class VZCloudStorageStatus_Coded : public VZCloudStorageStatus_Object
{
public:
    static constexpr int kStatusCode = Code;
    VZCloudStorageStatus_Coded() : VZCloudStorageStatus_Object(Code) {}
};
class VZCloudStorageStatus_Ok : public VZCloudStorageStatus_Coded<200>
{
};
class VZCloudStorageStatus_NotAcceptable : public VZCloudStorageStatus_Coded<406>
{
};
class VZCloudStorageStatus_NotFound : public VZCloudStorageStatus_Coded<404>
{
};
class VZCloudStorageStatus_GatewayTimeout : public VZCloudStorageStatus_Coded<504>
{
};
class VZCloudStorageStatus_InsufficientStorage : public VZCloudStorageStatus_Coded<507>
{
};

class VZCloudStorageBlob : public VZResource
{
public:
    static constexpr const char* kResourceName = "cloud_store";
    [[nodiscard]] static const VZClass* resourceClassRecord();
    [[nodiscard]] std::string getResourceName() const override { return kResourceName; }
    [[nodiscard]] std::string getResourceDiscoveredNotification() const override
    {
        return "vadozidor_cloud_storage_blob_discovered";
    }
    [[nodiscard]] const VZResourceDataMap& getDataMap() const override;

    [[nodiscard]] const std::string& userId() const noexcept { return m_userId; }
    void setUserId(const std::string& v) { m_userId = v; }
    [[nodiscard]] const std::string& keyStr() const noexcept { return m_keyStr; }
    void setKeyStr(const std::string& v) { m_keyStr = v; }

private:
    std::string m_userId;
    std::string m_keyStr;
};

// The storage server's upload form.
class VZS3UploadParameters : public VZResource
{
public:
    static constexpr const char* kResourceName = "blob_upload_parameters";
    [[nodiscard]] static const VZClass* resourceClassRecord();
    [[nodiscard]] std::string getResourceName() const override { return kResourceName; }
    [[nodiscard]] std::string getResourceDiscoveredNotification() const override
    {
        return "s3_upload_parameters_discovered";
    }
    [[nodiscard]] const VZResourceDataMap& getDataMap() const override;

    std::string action, key, AWSAccessKeyId, acl, policy, signature;
    void setAction(const std::string& v) { action = v; }
    void setKey(const std::string& v) { key = v; }
    void setAWSAccessKeyId(const std::string& v) { AWSAccessKeyId = v; }
    void setAcl(const std::string& v) { acl = v; }
    void setPolicy(const std::string& v) { policy = v; }
    void setSignature(const std::string& v) { signature = v; }
    [[nodiscard]] const std::string& getAction() const { return action; }
    [[nodiscard]] const std::string& getKey() const { return key; }
    [[nodiscard]] const std::string& getAWSAccessKeyId() const { return AWSAccessKeyId; }
    [[nodiscard]] const std::string& getAcl() const { return acl; }
    [[nodiscard]] const std::string& getPolicy() const { return policy; }
    [[nodiscard]] const std::string& getSignature() const { return signature; }

    // A new random boundary for each body (a fixed one could occur inside a blob and end its part).
    [[nodiscard]] static std::string getMultiPartBoundary();
    // The multipart body of the form fields and the blob with that boundary; nothing when a field
    // value or the blob holds the boundary (the caller then picks another).
    [[nodiscard]] std::optional<platform::Data> createS3HttpBodyForBlob(const platform::Data& blob,
                                                                        const std::string& boundary) const;
};

class VZCloudStorageService : public VZService, public vz::ServiceSingleton<VZCloudStorageService>
{
public:
    static constexpr std::size_t kMaxBlobBytes = 262144;

    static platform::Ref<VZRequestHandle> uploadBlob(const std::optional<platform::Data>& blob,
                                                     const std::string& key, const VZDelegate& onSuccess,
                                                     const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle>
    downloadBlobWithKey(const std::string& key, const VZDelegate& onSuccess, const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle> getIndexOnSuccess(const VZDelegate& onSuccess,
                                                            const VZDelegate& onFailure);
    // Nothing is sent and no callback runs without an action URL or a blob, or when the action
    // is not an https URL (the blob would travel in the clear).
    static void uploadS3Blob(const std::optional<platform::Data>& blob,
                             const VZS3UploadParameters& parameters,
                             platform::Ref<platform::Object> passThroughUserData, const VZDelegate& onSuccess,
                             const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle> downloadS3Blob(const std::string& url,
                                                         platform::Ref<platform::Object> passThroughUserData,
                                                         const VZDelegate& onSuccess,
                                                         const VZDelegate& onFailure);

    // Storage URLs are https only; tests that run a storage peer on loopback allow plain
    // "http://127.0.0.1:" with this switch (off by default).
    static void setAllowPlainHttpStorageForLoopbackTests(bool allow);
    [[nodiscard]] static bool allowPlainHttpStorageForLoopbackTests();
    // Whether a storage URL handed out by the service may be fetched: https, or loopback http
    // with the switch above.
    [[nodiscard]] static bool isAllowedStorageURL(const std::string& url);

    static std::optional<platform::Data> compressBlob(const std::optional<platform::Data>& blob);
    static std::optional<platform::Data> uncompressBlob(const std::optional<platform::Data>& blob);

    [[nodiscard]] static bool keyIsValid(std::u16string_view key);
    [[nodiscard]] static bool keyIsValid(const std::string& utf8Key);
    [[nodiscard]] static bool charIsAlpha(char16_t c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
    [[nodiscard]] static bool charIsNum(char16_t c) { return c >= '0' && c <= '9'; }
    [[nodiscard]] static bool charIsPunctAllowedInKey(char16_t c) { return c == '-' || c == '_'; }

    void disableCompression() { mUseCompression = false; }
    [[nodiscard]] bool isCompressionEnabled() const { return mUseCompression; }
    void enableVeboseCompression() { mVerboseCompression = true; }
    [[nodiscard]] bool isVerboseCompressionEnabled() const { return mVerboseCompression; }
    void useLegacyHeaderlessCompression() { mUseLegacyHeaderlessCompression = true; }
    [[nodiscard]] bool isUsingLegacyHeaderlessCompression() const { return mUseLegacyHeaderlessCompression; }
    [[nodiscard]] const VZPointer<VZHttpService>& getS3HttpService() const { return mS3HttpService; }
    [[nodiscard]] platform::Ref<VZCloudStorageStatus_Object> getStatusObject_Ok() const { return mStatusOk; }
    [[nodiscard]] platform::Ref<VZCloudStorageStatus_Object> getStatusObject_NotAcceptable() const
    {
        return mStatusNotAcceptable;
    }
    [[nodiscard]] platform::Ref<VZCloudStorageStatus_Object> getStatusObject_NotFound() const
    {
        return mStatusNotFound;
    }
    [[nodiscard]] platform::Ref<VZCloudStorageStatus_Object> getStatusObject_GatewayTimeout() const
    {
        return mStatusGatewayTimeout;
    }
    [[nodiscard]] platform::Ref<VZCloudStorageStatus_Object> getStatusObject_InsufficientStorage() const
    {
        return mStatusInsufficientStorage;
    }
    // A failure that came with HTTP 200 (the transfer broke after the status, or the reply could
    // not be read): a code of its own, so that the game never hears "failed with 200".
    [[nodiscard]] platform::Ref<VZCloudStorageStatus_Object> getStatusObject_FailedAfterOk() const
    {
        return m_statusFailedAfterOk;
    }
    static constexpr int kFailedAfterOkCode = 502;

    // Reply wrappers.
    void onBlobDownloaded(OAuthAPIRequestLoader* loader, VZDelegateChained* nextCall);
    void onDownloadFailure(OAuthAPIRequestLoader* loader, VZDelegateChained* nextCall);
    void onUploadFailure(OAuthAPIRequestLoader* loader, VZDelegateChained* nextCall);
    void onS3BlobDownloaded(VZS3Response* response, VZDelegateChained* nextCall);

    VZCloudStorageService();
    ~VZCloudStorageService() override;
    [[nodiscard]] bool init() override;
    void populateKnownResources(VZResourceNameMap& map) override;

private:
    VZPointer<VZHttpService> mS3HttpService;
    bool mUseCompression = true;
    bool mVerboseCompression = false;
    bool mUseLegacyHeaderlessCompression = false;
    platform::Ref<VZCloudStorageStatus_Object> mStatusOk, mStatusNotAcceptable, mStatusNotFound,
        mStatusGatewayTimeout, mStatusInsufficientStorage, m_statusFailedAfterOk;
};
