#pragma once
// The observer of a picture download: the success delegate gets the finished request when its reply
// has a body, the failure delegate gets nothing otherwise (an empty body, a failed request or a
// status outside 200-299). Each delegate is called on its own thread (the main thread by default).

#include "kit/kernel/VZDelegate.h"
#include "kit/kernel/VZHttpService.h"

class VZImageViewHttpServiceObserver : public VZHttpServiceObserver
{
public:
    VZImageViewHttpServiceObserver(VZDelegate success, VZDelegate failure)
        : m_success(std::move(success)), m_failure(std::move(failure))
    {
    }
    void onFinishedDownloading(const VZPointer<VZHttpRequest>& request) override;
    void onFailedDownloading(const VZPointer<VZHttpRequest>& request) override;

private:
    VZDelegate m_success, m_failure;
};
