/*
 * Turns a row of the endpoint table into a request. endpointPath fills the row's path first, so a
 * bad argument is found before anything is sent. dispatch then chooses the service's action by the
 * method text and hands it the row's settings.
 */
#include "kit/services/VZEndpointCall.h"

#include "kit/services/VZPathSegment.h"

#include <string_view>

namespace vz
{
std::optional<std::string> endpointPath(const Endpoint& e, std::initializer_list<std::string_view> arguments)
{
    // The loop below takes an argument at each "{}" without testing for the end, so the counts
    // must agree here.
    if (arguments.size() != pathArgumentCount(e))
        return std::nullopt;
    std::string path;
    auto next = arguments.begin();
    for (std::string_view rest = e.path; !rest.empty();)
    {
        if (rest.starts_with("{}"))
        {
            auto segment = pathSegment(*next++);
            if (!segment)
                return std::nullopt;
            // With the argument 12, topics/{}/discussions.xml becomes topics/12/discussions.xml.
            path += *segment;
            rest.remove_prefix(2);
            continue;
        }
        path += rest.front();
        rest.remove_prefix(1);
    }
    return path;
}

platform::Ref<VZRequestHandle> dispatch(VZService& service, const Endpoint& e, const std::string& path,
                                        const VZHttpNestedQueryStringWriter* parameters,
                                        const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    auto notice = e.notice ? foregroundNotice(e.notice) : nullptr;
    const std::string_view method = e.method;
    // putAction and deleteAction are given no authentication flag, so a row's
    // requiringAuthentication has no effect for these two methods.
    if (method == "PUT")
        return service.putAction(path, parameters, onSuccess, onFailure, e.requestType, std::move(notice));
    if (method == "DELETE")
        return service.deleteAction(path, parameters, onSuccess, onFailure, e.requestType, std::move(notice));
    if (method == "POST")
        return service.postAction(path, parameters, onSuccess, onFailure, e.requestType, std::move(notice),
                                  e.requiringAuthentication);
    return service.getAction(path, parameters, onSuccess, onFailure, e.requestType, std::move(notice),
                             e.requiringAuthentication);
}
} // namespace vz
