/*
 * Turns the end of an HTTP request into a call on one of two delegates. A finished request is
 * sorted by status first, and a rejected one is passed on to the failure method, so both kinds of
 * failure are reported from one place. The mode fixed at construction decides whether a delegate
 * gets a response object or the bare result.
 */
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
    // While compression is disabled this hands the body back unchanged, so the failure branch
    // below is reached only with compression enabled.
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
        // A server's answer keeps its body (its error document tells a real "no such object"
        // from any other failure); a transfer that broke carries none.
        auto response = platform::make<VZS3Response>();
        std::optional<platform::Data> body;
        // A 404 with an empty body gives a response with no data but still the status 404.
        if (request->statusCode() != 0 && !request->data().empty())
            body = request->data();
        response->initWithData(std::move(body), request->userData(), request->statusCode());
        m_onFailure.invoke(response);
        return;
    }
    m_onFailure.invoke(nullptr);
}
