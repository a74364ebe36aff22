/*
 * Turns the four request calls into one path: each picks its HTTP method and hands over to
 * _performAction, which wraps the caller's callbacks in the service's own and passes the request
 * to the provider. On completion the wrappers run first, on the HTTP thread: success parses the
 * reply with the known-resource map and then calls on, failure forwards the loader. init() has to
 * run before any request, since parsing dereferences that map.
 */
#include "kit/core/VZService.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VZProvider.h"
#include "kit/core/VZResource.h"
#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZXmlDocument.h"
#include "platform/foundation/Log.h"
#include "platform/net/URLConnection.h"

bool VZService::init()
{
    // The map must exist before the hook runs, because populateKnownResources gets a reference to
    // it.
    mKnownResources = platform::make<VZResourceNameMap>();
    populateKnownResources(*mKnownResources);
    return true;
}

platform::Ref<VZRequestHandle> VZService::getAction(const std::string& action,
                                                    const VZHttpNestedQueryStringWriter* parameters,
                                                    const VZDelegate& success, const VZDelegate& failure,
                                                    int requestType, platform::Ref<VZNotificationData> notice,
                                                    bool requiringAuthentication)
{
    // Null parameters stay null here, so the provider gets no list at all rather than an empty
    // one.
    return _performAction(action, parameters, "GET", success, failure, requestType, std::move(notice),
                          requiringAuthentication);
}

platform::Ref<VZRequestHandle>
VZService::postAction(const std::string& action, const VZHttpNestedQueryStringWriter* parameters,
                      const VZDelegate& success, const VZDelegate& failure, int requestType,
                      platform::Ref<VZNotificationData> notice, bool requiringAuthentication)
{
    return _performAction(action, parameters, "POST", success, failure, requestType, std::move(notice),
                          requiringAuthentication);
}

platform::Ref<VZRequestHandle> VZService::putAction(const std::string& action,
                                                    const VZHttpNestedQueryStringWriter* parameters,
                                                    const VZDelegate& success, const VZDelegate& failure,
                                                    int requestType, platform::Ref<VZNotificationData> notice)
{
    // Stands in for null, so the provider gets a list that is present but empty. A local is
    // enough, because _performAction turns it into a list before it returns.
    const VZHttpNestedQueryStringWriter empty;
    return _performAction(action, parameters ? parameters : &empty, "PUT", success, failure, requestType,
                          std::move(notice), true);
}

platform::Ref<VZRequestHandle> VZService::deleteAction(const std::string& action,
                                                       const VZHttpNestedQueryStringWriter* parameters,
                                                       const VZDelegate& success, const VZDelegate& failure,
                                                       int requestType,
                                                       platform::Ref<VZNotificationData> notice)
{
    const VZHttpNestedQueryStringWriter empty;
    return _performAction(action, parameters ? parameters : &empty, "DELETE", success, failure, requestType,
                          std::move(notice), true);
}

platform::Ref<VZRequestHandle>
VZService::_performAction(const std::string& action, const VZHttpNestedQueryStringWriter* parameters,
                          const std::string& httpMethod, const VZDelegate& success, const VZDelegate& failure,
                          int requestType, platform::Ref<VZNotificationData> notice,
                          bool requiringAuthentication)
{
    auto provider = VZProvider::shared();
    // Without a provider nothing is sent and neither callback is invoked; the null handle is the
    // caller's only sign.
    if (!provider)
        return nullptr;
    std::optional<OAuthURLRequestParameter::List> list;
    if (parameters)
        list = parameters->getQueryParametersAsOAuthURLRequestParameters();
    auto http = VadoZidor::getHttpThread();
    // Both callbacks travel with the success path, since a transfer that succeeds can still bring
    // a reply that cannot be parsed.
    VZDelegate onSuccess(
        this, &VZService::_onActionSucceeded,
        platform::Ref<platform::Object>(platform::make<vz::ServiceReplyCalls>(success, failure)), http.get());
    // The caller's failure delegate rides along as the next call that _onActionFailed receives.
    VZDelegate onFailure(this, &VZService::_onActionFailed, failure, http.get());
    return provider->performAction(action, list, httpMethod, onSuccess, onFailure, requestType,
                                   std::move(notice), requiringAuthentication);
}

void VZService::_onActionSucceeded(OAuthAPIRequestLoader* loader, vz::ServiceReplyCalls* calls)
{
    if (!loader)
        return;
    // Holds a reference for the whole handler and is what the failure callback receives.
    platform::Ref<OAuthAPIRequestLoader> keep(loader);
    std::string error;
    auto series = VZResource::resourcesFromXmlData(loader->data().view(), *mKnownResources, &error);
    if (!series)
    {
        // A reply that does not parse (malformed, too large, too deep) fails the request: the
        // caller's failure path gets the loader, and no half-filled series is delivered.
        platform::log("VZService: reply of " + std::to_string(loader->data().length()) +
                      " bytes refused: " + error);
        // The same callback a failed transfer reaches, so its handler may get a loader that holds
        // reply data.
        if (calls)
            calls->failure.invoke(keep);
        return;
    }
    // The status is set only when the response is an HTTP one; otherwise the series keeps the
    // value it had.
    if (auto response = loader->oauthResponse())
        if (platform::ref_cast<platform::HTTPURLResponse>(response->urlResponse()))
            series->setHttpResponseStatusCode(response->statusCode());
    // Reached only after a successful parse, and before the caller's callback is invoked.
    VadoZidor::subsystems().screens->showDefaultNotice();
    if (calls)
        calls->success.invoke(series);
}

void VZService::_onActionFailed(OAuthAPIRequestLoader* loader, VZDelegateChained* nextCall)
{
    if (nextCall)
        nextCall->invokeWith(platform::Ref<OAuthAPIRequestLoader>(loader));
}
