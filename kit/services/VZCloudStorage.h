#pragma once
// The game's entry to per-player blob storage: upload a blob under a key, download it by key, list
// the player's keys. Results go to the one delegate set on the class; handles are registered under
// "VZCloudStorage" so that clearing the delegate drops them.

#include "kit/core/VZRequestHandle.h"
#include "kit/kernel/VZDelegate.h"
#include "platform/foundation/Data.h"

#include <optional>
#include <string>
#include <vector>

class VZCloudStorageDelegate
{
public:
    virtual ~VZCloudStorageDelegate() = default;
    virtual void didUpload() {}
    // The status code of the failure: 404, 406, 502 (failed although the server said 200), 504 or 507.
    virtual void didFailUpload(int /*statusCode*/) {}
    virtual void didDownloadData(const platform::Data& /*data*/) {}
    virtual void didFailDownloadData(int /*statusCode*/) {}
    virtual void didDownloadKeysForCurrentUser(const std::vector<std::string>& /*keys*/) {}
    virtual void didFailDownloadKeysForCurrentUser() {}
};

class VZCloudStorage : public platform::Object, public VZCallbackable
{
public:
    static constexpr const char* kModule = "VZCloudStorage";

    // Not retained. Clearing it drops the class's request handles; running requests then report
    // nothing.
    static void setDelegate(VZCloudStorageDelegate* delegate);

    static platform::Ref<VZRequestHandle> upload(const std::optional<platform::Data>& data,
                                                 const std::string& key);
    static platform::Ref<VZRequestHandle> downloadDataWithKey(const std::string& key);
    static platform::Ref<VZRequestHandle> downloadKeysForCurrentUser();

    bool canReceiveCallbacksNow() override { return true; }

    // Callbacks of the service.
    void _uploadSuccess(platform::Object* ignored);
    void _uploadFail(platform::Object* status);
    void _downloadSuccess(platform::Object* data);
    void _downloadFail(platform::Object* status);
    void _downloadKeysForCurrentUserSuccess(platform::Object* page);
    void _downloadKeysForCurrentUserFail(platform::Object* ignored);

private:
    static platform::Ref<VZCloudStorage> receiver();
};
