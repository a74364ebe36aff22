#pragma once
// The service's clock: one GET of "server_timestamp" whose reply is a time stamp resource, and the
// public class that asks for it and reports to the one delegate set on the class.

#include "kit/core/VZRequestHandle.h"
#include "kit/core/VZResource.h"
#include "kit/core/VZService.h"
#include "kit/kernel/VZDelegate.h"
#include "kit/services/VZResourceDeclaration.h"
#include "kit/services/VZServiceSingleton.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>

class VZTimeStamp;

class VZTimeStampDelegate
{
public:
    virtual ~VZTimeStampDelegate() = default;
    virtual void didGetServerTime(const platform::Ref<VZTimeStamp>& /*timeStamp*/) {}
    virtual void didFailGetServerTime() {}
};

class VZTimeStampService : public VZService, public vz::ServiceSingleton<VZTimeStampService>
{
public:
    void populateKnownResources(VZResourceNameMap& map) override;

    static constexpr const char* kAction = "server_timestamp";
    // The handle of the GET, or nothing (onFailure called) when there is no service to send it.
    static platform::Ref<VZRequestHandle> getServerTime(const VZDelegate& onSuccess,
                                                        const VZDelegate& onFailure);
};

class VZTimeStamp : public vz::ResourceDeclaration<VZTimeStamp, "VZTimeStamp">, public VZCallbackable
{
public:
    static constexpr const char* kResourceName = "server_timestamp";
    static constexpr const char* kModule = "VZTimeStamp";
    // "timestamp" → time (the server's date-time text, GMT), "seconds_since_epoch".
    static void describeFields(VZResourceDataMap& m);

    [[nodiscard]] const std::optional<platform::Date>& time() const noexcept { return m_time; }
    // An unparsable text leaves no time.
    void setTime(const std::string& text);
    [[nodiscard]] std::int32_t secondsSinceEpoch() const noexcept { return m_secondsSinceEpoch; }
    void setSecondsSinceEpoch(const std::string& text);

    // Not retained. Clearing it drops the class's request handles without cancelling them.
    static void setDelegate(VZTimeStampDelegate* delegate);
    // The handle of the request (registered under the class), or nothing when nothing is sent
    // (the delegate then hears of the failure at once).
    static platform::Ref<VZRequestHandle> getServerTime();

    bool canReceiveCallbacksNow() override { return true; }
    void _getServerTimeSuccess(platform::Object* page);
    void _getServerTimeFailure(platform::Object* ignored);

private:
    static platform::Ref<VZTimeStamp> receiver();

    std::optional<platform::Date> m_time;
    std::int32_t m_secondsSinceEpoch = 0;
};
