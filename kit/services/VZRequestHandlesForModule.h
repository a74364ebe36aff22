#pragma once
// The registry of the handles on requests that a public class started, by the class (module) that
// started them. A finished request detaches from its handles; a class drops all
// of its handles at once when its delegate is cleared.
//
// The registry lives on the main thread: calls from other threads (completions arrive on the HTTP
// thread) are posted to the main run loop and take effect there. A handle holds its request until
// the request completes, so it never names a request that has gone: a later cancel acts on a live
// request or on nothing.

#include "kit/core/VZRequestHandle.h"
#include "platform/foundation/Object.h"

#include <string>
#include <vector>

class VZRequestHandlesForModule : public platform::Object
{
public:
    // A module is the name of the public class that started the requests ("VZTimeStamp").
    static void addHandle(platform::Ref<VZRequestHandle> handle, const std::string& module);
    // Every handle on the request is detached (its request cleared) and removed from its list.
    static void completeRequest(const platform::Object* request);
    // Drops the module's record and its handles, without cancelling their requests. The registry
    // goes when its last record does.
    static void cancelAllRequestsForModule(const std::string& module);

    // For tests and diagnostics, on the main thread: whether the registry exists, its modules in
    // order, and a module's handles.
    [[nodiscard]] static bool registryExists();
    [[nodiscard]] static std::vector<std::string> modules();
    [[nodiscard]] static std::vector<platform::Ref<VZRequestHandle>>
    handlesForModule(const std::string& module);

    [[nodiscard]] const std::string& module() const noexcept { return m_module; }
    void setModule(std::string module) { m_module = std::move(module); }
    [[nodiscard]] std::vector<platform::Ref<VZRequestHandle>>& handles() noexcept { return m_handles; }

private:
    std::string m_module;
    std::vector<platform::Ref<VZRequestHandle>> m_handles;
};
