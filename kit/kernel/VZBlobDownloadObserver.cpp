#include "kit/kernel/VZBlobDownloadObserver.h"

#include "kit/kernel/VZCompressableData.h"
#include "kit/kernel/VZValueObject.h"

VZBlobDownloadObserver::VZBlobDownloadObserver(VZDelegate onSuccess, VZDelegate onFailure, bool responseMode)
    : m_onSuccess(std::move(onSuccess)), m_onFailure(std::move(onFailure)), m_responseMode(responseMode)
{
}

void VZBlobDownloadObserver::onFinishedDownloading(const VZPointer<VZHttpRequest>& request)
{
    int status = request->statusCode();
    if (status < 200 || status > 299)
    {
        onFailedDownloading(request);
        return;
    }
    if (m_responseMode)
    {
        auto response = platform::make<VZS3Response>();
        response->initWithData(request->data(), request->userData(), status);
        m_onSuccess.invoke(response);
        return;
    }
    std::optional<platform::Data> body =
        VZCompressableData::uncompressedDataFromSerializedData(request->data());
    if (!body)
    {
        m_onFailure.invoke(nullptr);
        return;
    }
    m_onSuccess.invoke(vz::ValueObject::with(platform::Value(std::move(*body))));
}

void VZBlobDownloadObserver::onFailedDownloading(const VZPointer<VZHttpRequest>& request)
{
    if (m_responseMode)
    {
        auto response = platform::make<VZS3Response>();
        response->initWithData(std::nullopt, request->userData(), request->statusCode());
        m_onFailure.invoke(response);
        return;
    }
    m_onFailure.invoke(nullptr);
}
