#pragma once
// A request of the kit's API as data: its method, its path with the places of its path arguments,
// the names of its query or form arguments, its request type, the notice shown while it runs and
// whether it needs the player's approval of the kit. The rows are in VZEndpointTable.h; the
// executor that sends them is in VZEndpointCall.h.

#include <array>
#include <cstddef>
#include <string_view>

namespace vz
{
enum class Api : std::size_t;

struct Endpoint
{
    Api api;
    const char* method; // "GET", "POST", "PUT" or "DELETE"
    // Each "{}" takes the next path argument as one escaped segment.
    const char* path;
    // The argument names in the order of the call's values; unused places stay empty.
    std::array<const char*, 6> parameters{};
    int requestType = 0;
    const char* notice = nullptr; // the foreground notice shown while it runs, if any
    bool requiringAuthentication = true;
};

[[nodiscard]] constexpr std::size_t parameterCount(const Endpoint& e)
{
    std::size_t n = 0;
    while (n < e.parameters.size() && e.parameters[n])
        ++n;
    return n;
}

[[nodiscard]] constexpr std::size_t pathArgumentCount(const Endpoint& e)
{
    std::size_t n = 0;
    for (std::string_view p = e.path; !p.empty(); p.remove_prefix(1))
        if (p.starts_with("{}"))
            ++n;
    return n;
}
} // namespace vz
