#pragma once
// An HTTP service observer that hands a download to two delegates. A finished request whose status is
// outside 200-299 counts as failed. Response mode: success gets a VZS3Response with the body, the
// request's user data and the status; failure gets one with no data. Data mode: success gets the
// body, uncompressed (a vz::ValueObject holding the data); failure gets nil.

#include "kit/kernel/VZDelegate.h"
#include "kit/kernel/VZHttpService.h"

#include <functional>
#include <optional>

class VZBlobDownloadObserver : public VZHttpServiceObserver
{
public:
    using Uncompressor = std::function<std::optional<platform::Data>(const platform::Data&)>;

    VZBlobDownloadObserver(VZDelegate onSuccess, VZDelegate onFailure, bool responseMode);

    void onFinishedDownloading(const VZPointer<VZHttpRequest>& request) override;
    void onFailedDownloading(const VZPointer<VZHttpRequest>& request) override;

    // How data mode uncompresses a body (the cloud storage's blob format installs it); until then
    // the body is passed as it is. An uncompressor answering nothing fails the download.
    static void setUncompressor(Uncompressor uncompressor);

private:
    VZDelegate m_onSuccess;
    VZDelegate m_onFailure;
    bool m_responseMode;
};
