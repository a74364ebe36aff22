/*
 * Keeps one record per module name, each with the handles of that module's requests, in a lazily
 * made list that is changed on the main thread. addHandle files a handle and, on first use, hooks
 * both request loaders so that every finished request comes back through completeRequest, which
 * detaches and removes its handles. cancelAllRequestsForModule removes a whole record at once.
 * Changes asked for on another thread are queued, so they may not be visible yet when the call
 * returns.
 */
#include "kit/services/VZRequestHandlesForModule.h"

#include "kit/core/VZProvider.h"
#include "kit/kernel/VZHttpService.h"
#include "kit/netlib/oauth/OAuthAPIRequestLoader.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace
{

using Registry = std::vector<platform::Ref<VZRequestHandlesForModule>>;

// Touched on the main thread only.
std::unique_ptr<Registry>& registry()
{
    // Null means that no registry exists. addHandle makes it, and removing the last record resets
    // it to null.
    static std::unique_ptr<Registry> r;
    return r;
}

// Runs fn now on the main thread, or posts it there.
template <class Fn> void onMain(Fn&& fn)
{
    // On another thread fn outlives the caller's frame, so the lambdas passed here must capture by
    // value.
    if (platform::Thread::isMainThread())
        fn();
    else
        platform::performOnMainThread(std::forward<Fn>(fn), false);
}

} // namespace

void VZRequestHandlesForModule::addHandle(platform::Ref<VZRequestHandle> handle, const std::string& module)
{
    if (!handle)
        return;
    // Requests of both kinds detach from their handles when they finish.
    static std::once_flag hooks;
    // The hooks go in before the first handle is filed, and call_once keeps simultaneous first
    // calls from installing them twice.
    std::call_once(hooks,
                   []
                   {
                       VZProvider::setLoaderCompletionHook([](OAuthAPIRequestLoader* l)
                                                           { completeRequest(l); });
                       VZHttpService::setRequestCompletionHook([](VZHttpRequest* r) { completeRequest(r); });
                   });
    onMain(
        [handle = std::move(handle), module]
        {
            auto& r = registry();
            if (!r)
            {
                r = std::make_unique<Registry>();
                r->reserve(64);
            }
            for (auto& record : *r)
            {
                if (record->module() == module)
                {
                    record->handles().push_back(handle);
                    return;
                }
            }
            // Reached only when no record has this name, which keeps module names unique; the
            // lookups rely on that when they stop at the first match.
            auto record = platform::make<VZRequestHandlesForModule>();
            record->setModule(module);
            record->handles().reserve(8);
            record->handles().push_back(handle);
            r->push_back(record);
        });
}

void VZRequestHandlesForModule::completeRequest(const platform::Object* request)
{
    if (!request)
        return;
    // Compared by identity only. A registered handle holds its request, so no other object can
    // have that address while a handle names it.
    onMain(
        [request]
        {
            auto& r = registry();
            if (!r)
                return;
            for (auto& record : *r)
            {
                auto& handles = record->handles();
                std::erase_if(handles,
                              [request](const platform::Ref<VZRequestHandle>& h)
                              {
                                  if (h->request().get() != request)
                                      return false;
                                  // Detached before it is removed, because the caller of the
                                  // request may still hold this handle and would otherwise keep
                                  // naming a finished request. An emptied record stays, so a
                                  // registry can exist without handles.
                                  h->setRequest(nullptr);
                                  return true;
                              });
            }
        });
}

void VZRequestHandlesForModule::cancelAllRequestsForModule(const std::string& module)
{
    onMain(
        [module]
        {
            auto& r = registry();
            if (!r)
                return;
            std::erase_if(*r, [&](const platform::Ref<VZRequestHandlesForModule>& record)
                          { return record->module() == module; });
            // Only this method removes records, so only here can the list become empty.
            if (r->empty())
                r.reset();
        });
}

bool VZRequestHandlesForModule::registryExists()
{
    return static_cast<bool>(registry());
}

std::vector<std::string> VZRequestHandlesForModule::modules()
{
    std::vector<std::string> out;
    if (registry())
        for (const auto& record : *registry())
            out.push_back(record->module());
    return out;
}

std::vector<platform::Ref<VZRequestHandle>>
VZRequestHandlesForModule::handlesForModule(const std::string& module)
{
    // Returns a copy of the list, so later changes to the registry do not affect it; an unknown
    // module gives an empty one.
    if (registry())
        for (const auto& record : *registry())
            if (record->module() == module)
                return record->handles();
    return {};
}
