#pragma once
// An HTTP service observer that hands a download to two delegates. A finished request whose status is
// outside 200-299 counts as failed. Response mode: success gets a VZS3Response with the body, the
// request's user data and the status; failure gets one with the error body of a server's answer
// (none for a transfer that broke). Data mode: success gets the
// body read as the kit's serialized blob format (VZCompressableData), as a vz::ValueObject holding
// the data; failure gets nil, also for a body whose blob format is refused.

#include "kit/kernel/VZDelegate.h"
#include "kit/kernel/VZHttpService.h"

class VZBlobDownloadObserver : public VZHttpServiceObserver
{
public:
    VZBlobDownloadObserver(VZDelegate onSuccess, VZDelegate onFailure, bool responseMode);

    void onFinishedDownloading(const VZPointer<VZHttpRequest>& request) override;
    void onFailedDownloading(const VZPointer<VZHttpRequest>& request) override;

private:
    VZDelegate m_onSuccess;
    VZDelegate m_onFailure;
    bool m_responseMode;
};
