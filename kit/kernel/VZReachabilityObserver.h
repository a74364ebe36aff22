#pragma once
// Turns the game server's reachability changes into a VZDelegate call with the new status (a
// vz::ValueObject holding 0 none, 1 WWAN or 2 Wi-Fi), on the delegate's thread.

#include "kit/kernel/VZDelegate.h"
#include "kit/kernel/VZReachability.h"
#include "kit/kernel/VZSmartObject.h"

class VZReachabilityObserver : public VZSmartObject, public VZIReachabilityObserver
{
public:
    // Copies the delegate and registers with the reachability singleton (when there is one).
    explicit VZReachabilityObserver(const VZDelegate& delegate);
    // Unregisters, then drops the delegate.
    ~VZReachabilityObserver() override;
    VZReachabilityObserver(const VZReachabilityObserver&) = delete;
    VZReachabilityObserver& operator=(const VZReachabilityObserver&) = delete;

    void onGameServerReachabilityChanges(int previous, int now) override;

private:
    VZDelegate m_delegate;
};
