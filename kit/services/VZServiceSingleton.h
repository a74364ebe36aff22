#pragma once
// The one life cycle of a service class: S derives from ServiceSingleton<S> and so has
// initializeService, shutdownService and sharedInstance as its own static members.

#include "platform/foundation/Object.h"

#include <mutex>

namespace vz
{
template <class S> class ServiceSingleton
{
public:
    // Makes and starts the instance when there is none; one whose init fails is not kept. A call
    // the service's init makes to sharedInstance sees no instance yet.
    static void initializeService()
    {
        auto& s = singletonState();
        std::lock_guard lock(s.mutex);
        if (s.instance)
            return;
        auto service = platform::make<S>();
        if (service->init())
            s.instance = service;
    }
    // Stops sharing the instance, then runs its serviceDidShutDown hook outside the lock (where it
    // may ask for the service and find none); the instance goes with its last reference.
    static void shutdownService()
    {
        platform::Ref<S> gone;
        {
            auto& s = singletonState();
            std::lock_guard lock(s.mutex);
            gone = std::move(s.instance);
            s.instance = nullptr;
        }
        if (gone)
            gone->serviceDidShutDown();
    }
    [[nodiscard]] static platform::Ref<S> sharedInstance()
    {
        auto& s = singletonState();
        std::lock_guard lock(s.mutex);
        return s.instance;
    }

    // The shutdown hook: a service with work to stop (timers, transfers) declares its own, public.
    void serviceDidShutDown() {}

private:
    struct SingletonState
    {
        std::recursive_mutex mutex;
        platform::Ref<S> instance;
    };
    static SingletonState& singletonState()
    {
        // Never destroyed: a service still running at process exit is not torn down in an order
        // that static destruction would choose.
        static auto* s = new SingletonState;
        return *s;
    }
};
} // namespace vz
