#pragma once
// The executor of the endpoint table: the refusal of a service that is not started, the path with
// its arguments validated and escaped as one segment each, the writer of the row's arguments and
// the dispatch by the row's method, request type, notice and authentication. A call of the common
// shape is one `vz::call`; one whose parameters need code of their own (scopes, repeated or
// conditional arguments) writes them and hands them to `vz::callWithParameters`; either may wrap
// the caller's delegates in the service's own first.

#include "kit/core/VZService.h"
#include "kit/services/VZEndpointTable.h"
#include "kit/services/VZServiceSupport.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace vz
{
// The row's path with each "{}" replaced by the next argument as one escaped segment; nothing when
// an argument names no segment (empty, "." or "..") or their count is not the row's.
[[nodiscard]] std::optional<std::string> endpointPath(const Endpoint& e,
                                                      std::initializer_list<std::string_view> arguments);

// Sends the request by the row's method, request type, notice and authentication; PUT and DELETE
// without parameters send an empty parameter list.
platform::Ref<VZRequestHandle> dispatch(VZService& service, const Endpoint& e, const std::string& path,
                                        const VZHttpNestedQueryStringWriter* parameters,
                                        const VZDelegate& onSuccess, const VZDelegate& onFailure);

namespace detail
{
template <class V> void writeParameter(VZHttpNestedQueryStringWriter& w, const char* name, const V& value)
{
    w.io(name, value);
}
// An argument left out when it has no value.
template <class V>
void writeParameter(VZHttpNestedQueryStringWriter& w, const char* name, const std::optional<V>& value)
{
    if (value)
        w.io(name, *value);
}
} // namespace detail

// The values of the row's arguments, in the order of its names.
template <Api A, class... V> void writeParameters(VZHttpNestedQueryStringWriter& w, const V&... values)
{
    constexpr const Endpoint& e = endpoint(A);
    static_assert(parameterCount(e) == sizeof...(V), "one value for each argument name of the row");
    [[maybe_unused]] std::size_t i = 0;
    (detail::writeParameter(w, e.parameters[i++], values), ...);
}

namespace detail
{
template <class S>
platform::Ref<VZRequestHandle> send(const Endpoint& e, std::initializer_list<std::string_view> pathArguments,
                                    const VZHttpNestedQueryStringWriter* parameters,
                                    const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    auto self = S::sharedInstance();
    if (!self)
        return refuse(onFailure);
    auto path = endpointPath(e, pathArguments);
    if (!path)
        return refuse(onFailure);
    return dispatch(*self, e, *path, parameters, onSuccess, onFailure);
}
} // namespace detail

// A call on service S whose parameters its builder writes itself (scopes, repeated or conditional
// arguments): the same refusals as `call`.
template <class S, Api A>
platform::Ref<VZRequestHandle> callWithParameters(std::initializer_list<std::string_view> pathArguments,
                                                  const VZHttpNestedQueryStringWriter& parameters,
                                                  const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    static_assert(parameterCount(endpoint(A)) == 0,
                  "a row with argument names takes its values through call");
    return detail::send<S>(endpoint(A), pathArguments, &parameters, onSuccess, onFailure);
}

// A call of the common shape on service S: refused (the failure hears it at once) when S is not
// started or a path argument names no segment.
template <class S, Api A, class... V>
platform::Ref<VZRequestHandle> call(std::initializer_list<std::string_view> pathArguments,
                                    const VZDelegate& onSuccess, const VZDelegate& onFailure,
                                    const V&... values)
{
    if constexpr (parameterCount(endpoint(A)) == 0)
    {
        static_assert(sizeof...(V) == 0, "the row has no argument names");
        return detail::send<S>(endpoint(A), pathArguments, nullptr, onSuccess, onFailure);
    }
    else
    {
        VZHttpNestedQueryStringWriter w;
        writeParameters<A>(w, values...);
        return detail::send<S>(endpoint(A), pathArguments, &w, onSuccess, onFailure);
    }
}
} // namespace vz
