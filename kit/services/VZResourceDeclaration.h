#pragma once
// The one-line declaration of a resource class of the services: T derives from
// ResourceDeclaration<T, "ClassName"> and so has its class record (registered under that name, a
// subclass of VZResource), its element name (T::kResourceName), its fields when T describes them
// in a static describeFields(VZResourceDataMap&) and, when T declares kDiscoveredNotification, the
// notification posted when one is discovered.

#include "kit/core/VZResource.h"
#include "kit/kernel/VZClass.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace vz
{
// A class name as a template argument.
template <std::size_t N> struct ClassName
{
    constexpr ClassName(const char (&text)[N]) { std::copy_n(text, N, value); }
    char value[N];
};

template <class T, ClassName Name> class ResourceDeclaration : public VZResource
{
public:
    [[nodiscard]] static const VZClass* resourceClassRecord()
    {
        static const VZClass* cls =
            ClassRegistry::shared().define<T>(Name.value, VZResource::resourceClass());
        return cls;
    }
    [[nodiscard]] std::string getResourceName() const override { return T::kResourceName; }
    // Built once, from T::describeFields.
    [[nodiscard]] const VZResourceDataMap& getDataMap() const override
    {
        if constexpr (requires(VZResourceDataMap & m) { T::describeFields(m); })
        {
            static const VZResourceDataMap map = []
            {
                VZResourceDataMap m;
                T::describeFields(m);
                return m;
            }();
            return map;
        }
        else
            return VZResource::getDataMap();
    }
    [[nodiscard]] std::string getResourceDiscoveredNotification() const override
    {
        if constexpr (requires { T::kDiscoveredNotification; })
            return T::kDiscoveredNotification;
        else
            return VZResource::getResourceDiscoveredNotification();
    }
};
} // namespace vz
