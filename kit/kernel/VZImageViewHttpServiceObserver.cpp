/*
 * Turns the end of a picture download into one delegate call, counting a null request or an empty
 * body as failure.
 */
#include "kit/kernel/VZImageViewHttpServiceObserver.h"

void VZImageViewHttpServiceObserver::onFinishedDownloading(const VZPointer<VZHttpRequest>& request)
{
    if (request && request->data().length() > 0)
        m_success.invoke(request);
    else
        m_failure.invoke(nullptr);
}

void VZImageViewHttpServiceObserver::onFailedDownloading(const VZPointer<VZHttpRequest>&)
{
    m_failure.invoke(nullptr);
}
