/*
 * Moves blobs in two ways. The keyed calls check the key, and for an upload the size, then go to
 * the kit's server, and reply wrappers turn the loader into a value or a status object before the
 * caller's delegate runs. The S3 calls talk directly to a given storage URL through a separate
 * HTTP service, with a multipart form for the upload. Both ways depend on the singleton's
 * compression settings, so a blob has to be read under the settings it was written with. The
 * service must have passed init first, which makes the status objects and the S3 service.
 */
#include "kit/services/VZCloudStorageService.h"

#include "kit/core/VZProvider.h"
#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZBlobDownloadObserver.h"
#include "kit/kernel/VZCompressableData.h"
#include "kit/kernel/VZSerializer.h"
#include "kit/kernel/VZValueObject.h"
#include "kit/services/VZEndpointCall.h"
#include "kit/services/VZPathSegment.h"
#include "kit/services/VZServiceSupport.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <limits>
#include <mutex>

namespace
{
// One switch for the whole process, off at the start, and atomic because setter and readers may be
// on different threads.
std::atomic<bool> sAllowLoopbackHttp{false};

void append(platform::Data& d, std::string_view text)
{
    d.append(text.data(), text.size());
}

bool contains(const platform::Data& haystack, std::string_view needle)
{
    // A search over bytes with a known length, so zero bytes inside a blob do not end it early.
    return std::search(haystack.view().begin(), haystack.view().end(), needle.begin(), needle.end()) !=
           haystack.view().end();
}

// A storage URL from a reply is fetched only over https.
bool isHttpsURL(const std::string& url)
{
    // The scheme is 8 characters long, so 9 asks for at least one character after it.
    if (url.size() < 9)
        return false;
    std::string scheme = url.substr(0, 8);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return scheme == "https://";
}

// Storage-server URLs must be https; tests of the kit on loopback may allow plain http there.
bool storageURLAllowed(const std::string& url)
{
    if (isHttpsURL(url))
        return true;
    // The prefix is compared literally and includes the colon before the port, so a loopback URL
    // without a port is refused even with the switch on.
    return VZCloudStorageService::allowPlainHttpStorageForLoopbackTests() &&
           (url.rfind("http://127.0.0.1:", 0) == 0);
}

} // namespace

bool VZCloudStorageService::isAllowedStorageURL(const std::string& url)
{
    return storageURLAllowed(url);
}

namespace
{
// Used for refusals made before anything is sent: the delegate runs inside the call, before the
// caller gets its null handle.
void invokeNow(const VZDelegate& d, const platform::Ref<platform::Object>& value)
{
    d.invoke(value);
}
} // namespace

// --- resources

const VZClass* VZCloudStorageBlob::resourceClassRecord()
{
    // The static local registers the class on the first call only; later calls return the same
    // record.
    static const VZClass* cls = vz::ClassRegistry::shared().define<VZCloudStorageBlob>(
        "VZCloudStorageBlob", VZResource::resourceClass());
    return cls;
}

const VZResourceDataMap& VZCloudStorageBlob::getDataMap() const
{
    // Built once and shared by all instances. It holds setters and getters, not values, so it
    // needs no object state.
    static const VZResourceDataMap map = []
    {
        VZResourceDataMap m;
        m.addField("user_id", &VZCloudStorageBlob::setUserId, &VZCloudStorageBlob::userId);
        m.addField("key", &VZCloudStorageBlob::setKeyStr, &VZCloudStorageBlob::keyStr);
        return m;
    }();
    return map;
}

const VZClass* VZS3UploadParameters::resourceClassRecord()
{
    static const VZClass* cls = vz::ClassRegistry::shared().define<VZS3UploadParameters>(
        "VZS3UploadParameters", VZResource::resourceClass());
    return cls;
}

const VZResourceDataMap& VZS3UploadParameters::getDataMap() const
{
    static const VZResourceDataMap map = []
    {
        using P = VZS3UploadParameters;
        VZResourceDataMap m;
        // This is the URL to post to. The other five fields go into the form in
        // createS3HttpBodyForBlob, and this one does not.
        m.addField("action", &P::setAction, &P::getAction);
        m.addField("key", &P::setKey, &P::getKey);
        m.addField("AWSAccessKeyId", &P::setAWSAccessKeyId, &P::getAWSAccessKeyId);
        m.addField("acl", &P::setAcl, &P::getAcl);
        m.addField("policy", &P::setPolicy, &P::getPolicy);
        m.addField("signature", &P::setSignature, &P::getSignature);
        return m;
    }();
    return map;
}

std::string VZS3UploadParameters::getMultiPartBoundary()
{
    // 20 random bytes become 40 hex digits, which need no quoting or escaping in a header or body.
    auto bytes = platform::randomBytes(20);
    return platform::hexString(bytes.data(), bytes.size());
}

std::optional<platform::Data> VZS3UploadParameters::createS3HttpBodyForBlob(const platform::Data& blob,
                                                                            const std::string& boundary) const
{
    // For a boundary "ab" a part opens with "--ab" and a line break, and the form closes with
    // "--ab--".
    const std::string start = "--" + boundary + "\r\n";
    const std::string end = "--" + boundary + "--";
    // A boundary inside the content would end its part too early. None tells uploadS3Blob to try
    // another boundary; the fields get the same test below.
    if (contains(blob, boundary))
        return std::nullopt;
    platform::Data body;
    // Pairs each form name with a pointer to the member, so the values are not copied for the
    // loop.
    const std::pair<const char*, const std::string*> fields[] = {{"key", &key},
                                                                 {"AWSAccessKeyId", &AWSAccessKeyId},
                                                                 {"acl", &acl},
                                                                 {"policy", &policy},
                                                                 {"signature", &signature}};
    for (const auto& [name, value] : fields)
    {
        if (value->find(boundary) != std::string::npos)
            return std::nullopt;
        append(body, start);
        append(body, std::string("Content-Disposition: form-data; name=\"") + name + "\"\r\n");
        // The empty line separates the part's headers from its value.
        append(body, "\r\n");
        append(body, *value);
        append(body, "\r\n");
    }
    // The file part has to come last, because S3 ignores form fields that follow it.
    append(body, start);
    append(body, "Content-Disposition: form-data; name=\"file\"; filename=\"test.blob\"\r\n");
    append(body, "Content-Type: application/octet-stream\r\n");
    append(body, "\r\n");
    body.append(blob);
    // This line break belongs to the closing boundary, not to the file, so the stored blob gains
    // no bytes.
    append(body, "\r\n");
    append(body, end);
    return body;
}

// --- service

VZCloudStorageService::VZCloudStorageService() = default;

VZCloudStorageService::~VZCloudStorageService()
{
    // Null if init never got as far as making it. Running downloads hold delegates that point to
    // this object, so they are cancelled before it goes.
    if (mS3HttpService)
        mS3HttpService->cancelAllRequests();
}

bool VZCloudStorageService::init()
{
    if (!VZService::init())
        return false;
    mS3HttpService = platform::make<VZHttpService>("", false);
    // The status objects are made once and handed out for each failure of their kind, so a
    // receiver must not change them.
    mStatusOk = platform::make<VZCloudStorageStatus_Ok>();
    mStatusNotAcceptable = platform::make<VZCloudStorageStatus_NotAcceptable>();
    mStatusNotFound = platform::make<VZCloudStorageStatus_NotFound>();
    mStatusGatewayTimeout = platform::make<VZCloudStorageStatus_GatewayTimeout>();
    mStatusInsufficientStorage = platform::make<VZCloudStorageStatus_InsufficientStorage>();
    // For a reply with status 200 that still ended in a failure handler.
    m_statusFailedAfterOk = platform::make<VZCloudStorageStatus_Object>(kFailedAfterOkCode);
    return true;
}

void VZCloudStorageService::populateKnownResources(VZResourceNameMap& map)
{
    // VZCloudStorage casts the entries of the index page to this same class to read their keys.
    map.addResource(VZCloudStorageBlob::kResourceName, VZCloudStorageBlob::resourceClassRecord());
}

void VZCloudStorageService::setAllowPlainHttpStorageForLoopbackTests(bool allow)
{
    sAllowLoopbackHttp = allow;
}

bool VZCloudStorageService::allowPlainHttpStorageForLoopbackTests()
{
    return sAllowLoopbackHttp;
}

bool VZCloudStorageService::keyIsValid(std::u16string_view key)
{
    // The empty test must come first, since key[0] and begin() + 1 need a character. "save1"
    // passes, "1save" does not.
    if (key.empty() || !charIsAlpha(key[0]))
        return false;
    return std::all_of(key.begin() + 1, key.end(),
                       [](char16_t c)
                       { return charIsAlpha(c) || charIsNum(c) || charIsPunctAllowedInKey(c); });
}

bool VZCloudStorageService::keyIsValid(const std::string& utf8Key)
{
    // The check runs on UTF-16 units, so a character outside the basic plane is tested as two
    // separate halves.
    return keyIsValid(platform::toUTF16(utf8Key));
}

platform::Ref<VZRequestHandle> VZCloudStorageService::uploadBlob(const std::optional<platform::Data>& blob,
                                                                 const std::string& key,
                                                                 const VZDelegate& onSuccess,
                                                                 const VZDelegate& onFailure)
{
    auto self = sharedInstance();
    if (!self)
        return vz::refuse(onFailure);
    if (!blob)
    {
        invokeNow(onFailure, self->mStatusNotAcceptable);
        return nullptr;
    }
    // Packed before the size check, so the limit applies to the bytes that are sent: a large blob
    // that shrinks below it is accepted. When both size and key are wrong, the size is what gets
    // reported.
    platform::Data bytes = self->mUseCompression ? VZCompressableData::serializedDataFromData(*blob) : *blob;
    if (bytes.length() > kMaxBlobBytes)
    {
        invokeNow(onFailure, self->mStatusInsufficientStorage);
        return nullptr;
    }
    if (!keyIsValid(key))
    {
        invokeNow(onFailure, self->mStatusNotAcceptable);
        return nullptr;
    }
    VZHttpNestedQueryStringWriter writer;
    writer.io("key", key);
    writer.io("blob", bytes, "application/octet-stream");
    // Only the failure is wrapped, to turn the HTTP status into a status object. A successful
    // reply goes to the caller as it comes.
    VZDelegate failure(self.get(), &VZCloudStorageService::onUploadFailure, onFailure);
    return self->postAction("/cloud_stores", &writer, onSuccess, failure, 0, nullptr);
}

platform::Ref<VZRequestHandle> VZCloudStorageService::downloadBlobWithKey(const std::string& key,
                                                                          const VZDelegate& onSuccess,
                                                                          const VZDelegate& onFailure)
{
    auto self = sharedInstance();
    if (!self)
        return vz::refuse(onFailure);
    // Checked before the key is put in the path, so a malformed key costs no request and is
    // reported as not acceptable rather than not found.
    if (!keyIsValid(key))
    {
        invokeNow(onFailure, self->mStatusNotAcceptable);
        return nullptr;
    }
    auto provider = VZProvider::shared();
    if (!provider)
        return nullptr;
    // Here the success is wrapped too, because the caller expects the unpacked blob and not the
    // loader.
    VZDelegate success(self.get(), &VZCloudStorageService::onBlobDownloaded, onSuccess);
    VZDelegate failure(self.get(), &VZCloudStorageService::onDownloadFailure, onFailure);
    return provider->performAction("cloud_stores/" + vz::escapedPathSegment(key) + ".blob", std::nullopt,
                                   "GET", success, failure, 0, nullptr, true);
}

platform::Ref<VZRequestHandle> VZCloudStorageService::getIndexOnSuccess(const VZDelegate& onSuccess,
                                                                        const VZDelegate& onFailure)
{
    // The delegates go in unwrapped, so none of this class's status objects is made for a failed
    // index request.
    return vz::call<VZCloudStorageService, vz::Api::cloudIndex>({}, onSuccess, onFailure);
}

void VZCloudStorageService::uploadS3Blob(const std::optional<platform::Data>& blob,
                                         const VZS3UploadParameters& parameters,
                                         platform::Ref<platform::Object> passThroughUserData,
                                         const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    auto self = sharedInstance();
    if (!self || parameters.action.empty() || !blob)
        return;
    // Tested before the blob is packed, so a refused URL costs no compression.
    if (!storageURLAllowed(parameters.action))
    {
        platform::log("VadoZidor: refusing a storage upload that is not over https.");
        return;
    }
    std::optional<platform::Data> bytes = *blob;
    if (self->mUseCompression)
        bytes = compressBlob(*blob);
    if (!bytes)
        return;
    // A boundary that happens to occur in the blob or a field is replaced by a new one.
    std::string boundary;
    std::optional<platform::Data> body;
    // The limit of 8 keeps the loop finite. With 40 random digits a clash is very unlikely, so the
    // first pass nearly always succeeds.
    for (int attempt = 0; attempt < 8 && !body; ++attempt)
    {
        boundary = VZS3UploadParameters::getMultiPartBoundary();
        body = parameters.createS3HttpBodyForBlob(*bytes, boundary);
    }
    if (!body)
        return;
    auto observer = platform::make<VZBlobDownloadObserver>(onSuccess, onFailure, true);
    // The boundary passed here must be the one the body was built with, or the receiver cannot
    // split the form.
    self->mS3HttpService->startRequest(parameters.action, "POST", body, "", "", passThroughUserData, boundary,
                                       observer);
}

platform::Ref<VZRequestHandle>
VZCloudStorageService::downloadS3Blob(const std::string& url,
                                      platform::Ref<platform::Object> passThroughUserData,
                                      const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    auto self = sharedInstance();
    if (!self)
        return nullptr;
    if (!storageURLAllowed(url))
    {
        platform::log("VadoZidor: refusing a storage download that is not over https.");
        return nullptr;
    }
    // Success goes through onS3BlobDownloaded to be unpacked first; failure goes directly to the
    // caller, without a status object.
    VZDelegate success(self.get(), &VZCloudStorageService::onS3BlobDownloaded, onSuccess);
    auto observer = platform::make<VZBlobDownloadObserver>(success, onFailure, true);
    auto request = self->mS3HttpService->startRequest(url, "GET", std::nullopt, "", "", passThroughUserData,
                                                      "", observer);
    return VZRequestHandle::requestHandle(request);
}

std::optional<platform::Data> VZCloudStorageService::compressBlob(const std::optional<platform::Data>& blob)
{
    if (!blob || blob->empty())
        return std::nullopt;
    auto self = sharedInstance();
    // Without the legacy setting this is the same packed form that uploadBlob sends.
    if (!self || !self->mUseLegacyHeaderlessCompression)
        return VZCompressableData::serializedDataFromData(*blob);
    // Keeps length * 2 + 128 within uLong, which is only 32 bits wide on some platforms.
    if (blob->length() > std::numeric_limits<uLong>::max() / 2 - 128)
        return std::nullopt;
    // A blob of 1000 bytes gets a buffer of 2128, which leaves room for data that grows when
    // packed.
    uLongf outLength = static_cast<uLongf>(blob->length() * 2 + 128);
    platform::Data out;
    out.setLength(outLength);
    // zlib reads outLength as the room available and overwrites it with the size written, so the
    // second setLength trims the buffer. If 1000 bytes pack to 250, the buffer shrinks to 250 and
    // the log says 25 percent.
    if (compress(out.mutableBytes(), &outLength, blob->bytes(), static_cast<uLong>(blob->length())) != Z_OK)
        return std::nullopt;
    out.setLength(outLength);
    if (self->mVerboseCompression)
        platform::logf(
            "VadoZidor: BLOB compressed. Compressed size is %d percent of original size.",
            static_cast<int>(static_cast<double>(outLength) / static_cast<double>(blob->length()) * 100.0));
    return out;
}

std::optional<platform::Data> VZCloudStorageService::uncompressBlob(const std::optional<platform::Data>& blob)
{
    if (!blob || blob->empty())
        return std::nullopt;
    // Must choose the format by the same test as compressBlob, otherwise blobs written by one
    // cannot be read by the other.
    auto self = sharedInstance();
    if (!self || !self->mUseLegacyHeaderlessCompression)
        return VZCompressableData::uncompressedDataFromSerializedData(*blob);
    // Headerless blobs carry no length: their growth stops at the store limit.
    return VZCompressableData::inflateBounded(*blob, kMaxBlobBytes);
}

// --- reply wrappers

void VZCloudStorageService::onBlobDownloaded(OAuthAPIRequestLoader* loader, VZDelegateChained* nextCall)
{
    if (!nextCall)
        return;
    platform::Data body = loader ? loader->data() : platform::Data();
    // With compression on, a body that cannot be unpacked gives none; with it off, the body is
    // passed on as it is, even when empty.
    std::optional<platform::Data> out =
        mUseCompression ? VZCompressableData::uncompressedDataFromSerializedData(body) : std::optional(body);
    // None becomes a null object on the success path, so the receiver has to test for it, as
    // VZCloudStorage::_downloadSuccess does.
    nextCall->invokeWith(out ? vz::ValueObject::with(platform::Value(std::move(*out)))
                             : platform::Ref<platform::Object>());
}

namespace
{
int statusOf(OAuthAPIRequestLoader* loader)
{
    // 0 stands for no response at all, and the handlers below report it as a gateway timeout.
    if (!loader || !loader->oauthResponse())
        return 0;
    return loader->oauthResponse()->statusCode();
}
} // namespace

void VZCloudStorageService::onDownloadFailure(OAuthAPIRequestLoader* loader, VZDelegateChained* nextCall)
{
    if (!nextCall)
        return;
    int status = statusOf(loader);
    // Other statuses are folded into not found, so a 500 reaches the caller the same way as a 404.
    nextCall->invokeWith(status == 0     ? mStatusGatewayTimeout
                         : status == 200 ? m_statusFailedAfterOk
                                         : mStatusNotFound);
}

void VZCloudStorageService::onUploadFailure(OAuthAPIRequestLoader* loader, VZDelegateChained* nextCall)
{
    if (!nextCall)
        return;
    int status = statusOf(loader);
    // Unlike a download, an upload keeps 507 apart, so a full store on the server looks the same
    // to the caller as a blob refused here for its size.
    nextCall->invokeWith(status == 0     ? mStatusGatewayTimeout
                         : status == 200 ? m_statusFailedAfterOk
                         : status == 507 ? mStatusInsufficientStorage
                                         : mStatusNotFound);
}

void VZCloudStorageService::onS3BlobDownloaded(VZS3Response* response, VZDelegateChained* nextCall)
{
    if (!nextCall)
        return;
    // Holds the response through the unpacking and the chained call. A null response is passed on
    // as null.
    platform::Ref<VZS3Response> keep(response);
    // Replaces the data before the caller sees the response. An empty body comes back from
    // uncompressBlob as none, so the response then carries no data.
    if (response && mUseCompression)
        response->setData(uncompressBlob(response->data()));
    nextCall->invokeWith(keep);
}
