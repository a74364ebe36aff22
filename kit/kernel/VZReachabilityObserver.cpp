/*
 * Links the reachability singleton to a delegate for exactly the lifetime of this object; the
 * previous status is not passed on.
 */
#include "kit/kernel/VZReachabilityObserver.h"

#include "kit/kernel/VZValueObject.h"

VZReachabilityObserver::VZReachabilityObserver(const VZDelegate& delegate) : m_delegate(delegate)
{
    if (auto* reachability = VZReachability::Instance())
        reachability->addObserver(this);
}

VZReachabilityObserver::~VZReachabilityObserver()
{
    // Asked for again, not kept from the constructor, since there may be none by now.
    if (auto* reachability = VZReachability::Instance())
        reachability->removeObserver(this);
}

void VZReachabilityObserver::onGameServerReachabilityChanges(int /*previous*/, int now)
{
    m_delegate.invoke(vz::ValueObject::with(platform::Value(static_cast<std::int64_t>(now))));
}
