/*
 * Connects the blob service to one game-wide delegate. Each request passes callbacks on a single
 * long-lived receiver object to VZCloudStorageService, and the returned handle is filed under the
 * module name. When a reply comes, the callback turns the untyped object into bytes, keys or a
 * status code and calls the delegate, or does nothing if none is set.
 */
#include "kit/services/VZCloudStorage.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/kernel/VZValueObject.h"
#include "kit/services/VZCloudStorageService.h"
#include "kit/services/VZRequestHandlesForModule.h"

#include <atomic>

namespace
{
// A plain pointer that owns nothing. Each callback loads it once into a local, so the null test
// and the call use the same value even if setDelegate runs in between.
std::atomic<VZCloudStorageDelegate*> sharedDelegate{nullptr};

int codeOf(platform::Object* status)
{
    // The cast gives null for a null object or another type, and the code is then 0.
    auto* s = dynamic_cast<VZCloudStorageStatus_Object*>(status);
    return s ? s->getStatusCode() : 0;
}

platform::Ref<VZRequestHandle> registered(platform::Ref<VZRequestHandle> handle)
{
    // The service gives a null handle when it refuses a request up front, for example for a bad
    // key, and there is nothing to cancel later.
    if (handle)
        VZRequestHandlesForModule::addHandle(handle, VZCloudStorage::kModule);
    return handle;
}
} // namespace

platform::Ref<VZCloudStorage> VZCloudStorage::receiver()
{
    // The delegates below are built from the raw pointer, so this static reference keeps the
    // receiver alive while requests are running.
    static const platform::Ref<VZCloudStorage> r = platform::make<VZCloudStorage>();
    return r;
}

void VZCloudStorage::setDelegate(VZCloudStorageDelegate* delegate)
{
    // Stored before the cancelling, so a callback that runs meanwhile already finds no delegate.
    sharedDelegate = delegate;
    if (!delegate)
        VZRequestHandlesForModule::cancelAllRequestsForModule(kModule);
}

platform::Ref<VZRequestHandle> VZCloudStorage::upload(const std::optional<platform::Data>& data,
                                                      const std::string& key)
{
    auto r = receiver();
    return registered(VZCloudStorageService::uploadBlob(data, key,
                                                        VZDelegate(r.get(), &VZCloudStorage::_uploadSuccess),
                                                        VZDelegate(r.get(), &VZCloudStorage::_uploadFail)));
}

platform::Ref<VZRequestHandle> VZCloudStorage::downloadDataWithKey(const std::string& key)
{
    auto r = receiver();
    return registered(VZCloudStorageService::downloadBlobWithKey(
        key, VZDelegate(r.get(), &VZCloudStorage::_downloadSuccess),
        VZDelegate(r.get(), &VZCloudStorage::_downloadFail)));
}

platform::Ref<VZRequestHandle> VZCloudStorage::downloadKeysForCurrentUser()
{
    auto r = receiver();
    return registered(VZCloudStorageService::getIndexOnSuccess(
        VZDelegate(r.get(), &VZCloudStorage::_downloadKeysForCurrentUserSuccess),
        VZDelegate(r.get(), &VZCloudStorage::_downloadKeysForCurrentUserFail)));
}

void VZCloudStorage::_uploadSuccess(platform::Object*)
{
    if (auto* d = sharedDelegate.load())
        d->didUpload();
}

void VZCloudStorage::_uploadFail(platform::Object* status)
{
    if (auto* d = sharedDelegate.load())
        d->didFailUpload(codeOf(status));
}

void VZCloudStorage::_downloadSuccess(platform::Object* data)
{
    auto* d = sharedDelegate.load();
    if (!d)
        return;
    // Null arrives here when onBlobDownloaded could not unpack the body, so a successful request
    // can still end as a failed download.
    auto* value = dynamic_cast<vz::ValueObject*>(data);
    if (!value)
    {
        // The body could not be read as a blob.
        d->didFailDownloadData(VZCloudStorageService::kFailedAfterOkCode);
        return;
    }
    d->didDownloadData(value->value().data());
}

void VZCloudStorage::_downloadFail(platform::Object* status)
{
    if (auto* d = sharedDelegate.load())
        d->didFailDownloadData(codeOf(status));
}

void VZCloudStorage::_downloadKeysForCurrentUserSuccess(platform::Object* page)
{
    std::vector<std::string> keys;
    if (auto* series = dynamic_cast<VZPaginatedSeries*>(page))
    {
        // Entries that are not blobs are skipped; the keys keep the order of the page.
        for (const auto& object : *series)
            if (auto* blob = dynamic_cast<VZCloudStorageBlob*>(object.get()))
                keys.push_back(blob->keyStr());
    }
    // An empty list is reported as a failure, so a player with no stored blobs gets
    // didFailDownloadKeysForCurrentUser, not an empty vector.
    if (keys.empty())
    {
        _downloadKeysForCurrentUserFail(nullptr);
        return;
    }
    if (auto* d = sharedDelegate.load())
        d->didDownloadKeysForCurrentUser(keys);
}

void VZCloudStorage::_downloadKeysForCurrentUserFail(platform::Object*)
{
    if (auto* d = sharedDelegate.load())
        d->didFailDownloadKeysForCurrentUser();
}
