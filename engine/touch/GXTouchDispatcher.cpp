/*
 * Passes touch events to registered delegates in priority order. The four phase entry points share
 * one routine, which offers touches singly to the targeted handlers and then hands the ones not
 * swallowed, as a set, to the standard handlers. While it runs, locked_ is set and changes to the
 * registrations are queued, so the handler lists keep their size and order during the walk. The
 * queues are applied at the end of the event: removals, then additions, then a requested removal
 * of everything.
 */
#include "engine/touch/GXTouchDispatcher.h"

#include <algorithm>
#include <mutex>

using platform::Ref;

namespace
{
// Guards the creation and lookup of the shared dispatcher only; registration and delivery do not
// take it.
std::mutex s_sharedLock;
GXTouchDispatcher* s_sharedDispatcher = nullptr;
} // namespace

GXTouchDispatcher* GXTouchDispatcher::sharedDispatcher()
{
    std::lock_guard lock(s_sharedLock);
    if (!s_sharedDispatcher)
    {
        s_sharedDispatcher = new GXTouchDispatcher();
        // This reference belongs to the static pointer and is not given back here, so the shared
        // dispatcher outlives its callers' references.
        s_sharedDispatcher->retain();
    }
    return s_sharedDispatcher;
}

GXTouchDispatcher::GXTouchDispatcher()
{
    targetedHandlers_.reserve(8);
    standardHandlers_.reserve(4);
    handlersToAdd_.reserve(8);
    handlersToRemove_.reserve(8);
}

// Lower priority numbers come first. Counting the strictly lower ones gives the insertion point in
// a sorted list, so a newcomer goes ahead of its equals: adding 5 to 0, 5, 9 inserts at index 1.
template <class H> void GXTouchDispatcher::forceAddHandler(const Ref<H>& handler, std::vector<Ref<H>>& list)
{
    std::size_t index = 0;
    for (const Ref<H>& h : list)
        if (h->priority() < handler->priority())
            ++index;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), handler);
}

void GXTouchDispatcher::addStandardDelegate(platform::Object* delegate, int priority)
{
    Ref<GXStandardTouchHandler> handler = GXStandardTouchHandler::handlerWithDelegate(delegate, priority);
    if (!handler)
        return;
    // During delivery an insertion could shift the handlers under the index loop, so that one is
    // visited twice. The new handler waits and does not see the current event.
    if (locked_)
    {
        handlersToAdd_.emplace_back(handler);
        toAdd_ = true;
    }
    else
        forceAddHandler(handler, standardHandlers_);
}

void GXTouchDispatcher::addTargetedDelegate(platform::Object* delegate, int priority, bool swallowsTouches)
{
    Ref<GXTargetedTouchHandler> handler =
        GXTargetedTouchHandler::handlerWithDelegate(delegate, priority, swallowsTouches);
    if (!handler)
        return;
    if (locked_)
    {
        handlersToAdd_.emplace_back(handler);
        toAdd_ = true;
    }
    else
        forceAddHandler(handler, targetedHandlers_);
}

// Looks in both lists, since one delegate may be registered in each, and takes out the first match
// from each. A delegate that is not registered changes nothing.
void GXTouchDispatcher::forceRemoveDelegate(const platform::Object* delegate)
{
    auto t = std::find_if(targetedHandlers_.begin(), targetedHandlers_.end(),
                          [delegate](const auto& h) { return h->delegate() == delegate; });
    if (t != targetedHandlers_.end())
        targetedHandlers_.erase(t);
    auto s = std::find_if(standardHandlers_.begin(), standardHandlers_.end(),
                          [delegate](const auto& h) { return h->delegate() == delegate; });
    if (s != standardHandlers_.end())
        standardHandlers_.erase(s);
}

void GXTouchDispatcher::removeDelegate(const platform::Object* delegate)
{
    if (!delegate)
        return;
    if (locked_)
    {
        // The cast only satisfies the queue's element type; the pointer is later just compared.
        // Until the queue is applied, the delegate's handler stays listed and can still receive
        // messages of this event.
        handlersToRemove_.emplace_back(const_cast<platform::Object*>(delegate));
        toRemove_ = true;
    }
    else
        forceRemoveDelegate(delegate);
}

void GXTouchDispatcher::forceRemoveAllDelegates()
{
    // Moved out first: a delegate released here may unregister itself while it goes.
    auto targeted = std::move(targetedHandlers_);
    auto standard = std::move(standardHandlers_);
    // A moved-from vector is not promised to be empty, so both are cleared before the local lists
    // release their handlers at the end of the function.
    targetedHandlers_.clear();
    standardHandlers_.clear();
}

void GXTouchDispatcher::removeAllDelegates()
{
    if (locked_)
        toQuit_ = true;
    else
        forceRemoveAllDelegates();
}

// With dispatchEvents_ off, the event is dropped, not stored for later; the other three phases do
// the same.
void GXTouchDispatcher::touchesBegan(const GXTouchSet& touches, platform::Event* event)
{
    if (dispatchEvents_)
        this->touches(touches, event, 0);
}

void GXTouchDispatcher::touchesMoved(const GXTouchSet& touches, platform::Event* event)
{
    if (dispatchEvents_)
        this->touches(touches, event, 1);
}

void GXTouchDispatcher::touchesEnded(const GXTouchSet& touches, platform::Event* event)
{
    if (dispatchEvents_)
        this->touches(touches, event, 2);
}

void GXTouchDispatcher::touchesCancelled(const GXTouchSet& touches, platform::Event* event)
{
    if (dispatchEvents_)
        this->touches(touches, event, 3);
}

void GXTouchDispatcher::touches(const GXTouchSet& touches, platform::Event* event, unsigned phase)
{
    if (phase > 3)
        return;
    // A delegate may drop the last reference to the dispatcher while it runs.
    Ref<GXTouchDispatcher> keep = platform::retainIfOwned(this);
    locked_ = true;
    // Phases 0, 1, 2, 3 become 1, 2, 4, 8, the values of GXTouchPhaseBits, so the result can be
    // tested against enabledSelectors.
    const int bit = 1 << phase;
    const std::size_t targetedCount = targetedHandlers_.size();
    const std::size_t standardCount = standardHandlers_.size();
    const bool needsCopy = targetedCount && standardCount;
    // Only when standard delegates wait for what the targeted ones leave is a copy kept (in a
    // buffer reused from event to event).
    if (needsCopy)
        remaining_.assign(touches.begin(), touches.end());
    // Hides a swallowed touch from the standard handlers. Without a copy there are none to hide it
    // from.
    auto withhold = [&](platform::Touch* touch)
    {
        if (!needsCopy)
            return;
        auto it = std::find(remaining_.begin(), remaining_.end(), touch);
        if (it != remaining_.end())
            remaining_.erase(it);
    };

    if (targetedCount)
    {
        for (platform::Touch* touch : touches)
        {
            // Walk by index over the handlers there at the start: additions wait for the end.
            for (std::size_t i = 0; i < targetedHandlers_.size(); ++i)
            {
                // Holds the handler while its delegate runs, whatever the delegate does to other
                // references.
                Ref<GXTargetedTouchHandler> handler = targetedHandlers_[i];
                // A reference to the handler's own list, which lasts from event to event and ties
                // later phases to the handler that claimed the touch at the start.
                auto& claimed = handler->claimedTouches();
                if (phase == 0)
                {
                    // Sent without checking enabledSelectors, because the answer decides the
                    // claim.
                    if (handler->targetedDelegate()->gxTouchBegan(touch, event))
                    {
                        if (std::find(claimed.begin(), claimed.end(), touch) == claimed.end())
                            claimed.push_back(touch);
                        if (handler->swallowsTouches())
                        {
                            withhold(touch);
                            // Targeted handlers further down the list are not offered a swallowed
                            // touch.
                            break;
                        }
                    }
                }
                else
                {
                    auto it = std::find(claimed.begin(), claimed.end(), touch);
                    if (it == claimed.end())
                        continue;
                    if (handler->enabledSelectors() & bit)
                    {
                        GXTargetedTouchDelegate* d = handler->targetedDelegate();
                        switch (phase)
                        {
                        case 1:
                            d->gxTouchMoved(touch, event);
                            break;
                        case 2:
                            d->gxTouchEnded(touch, event);
                            break;
                        default:
                            d->gxTouchCancelled(touch, event);
                            break;
                        }
                    }
                    // The claim ends with the touch even if the handler has no interest in this
                    // phase; otherwise the pointer would stay in the list after the touch is over.
                    if (phase == 2 || phase == 3)
                    {
                        // Searched afresh, because the delegate call above may have changed the
                        // list and made the earlier iterator invalid.
                        auto again = std::find(claimed.begin(), claimed.end(), touch);
                        if (again != claimed.end())
                            claimed.erase(again);
                    }
                    // Applies even when the phase message was not sent, so a swallowed touch stays
                    // hidden in later phases too. If touches A and B move and a swallowing handler
                    // has claimed A, the standard handlers get only B.
                    if (handler->swallowsTouches())
                    {
                        withhold(touch);
                        break;
                    }
                }
            }
        }
    }

    const GXTouchSet& forStandard = needsCopy ? remaining_ : touches;
    if (standardCount && !forStandard.empty())
    {
        for (std::size_t i = 0; i < standardHandlers_.size(); ++i)
        {
            Ref<GXStandardTouchHandler> handler = standardHandlers_[i];
            // Unlike targeted handlers, standard ones are filtered by this bit for the began phase
            // as well.
            if (!(handler->enabledSelectors() & bit))
                continue;
            GXStandardTouchDelegate* d = handler->standardDelegate();
            switch (phase)
            {
            case 0:
                d->gxTouchesBegan(forStandard, event);
                break;
            case 1:
                d->gxTouchesMoved(forStandard, event);
                break;
            case 2:
                d->gxTouchesEnded(forStandard, event);
                break;
            default:
                d->gxTouchesCancelled(forStandard, event);
                break;
            }
        }
    }

    remaining_.clear();
    // Unlocked before the queues are applied, so a delegate that unregisters itself while being
    // released below is handled at once.
    locked_ = false;

    // Removals go before additions, so a delegate removed and then added again during one event
    // ends up registered with its new handler.
    if (toRemove_)
    {
        toRemove_ = false;
        auto queued = std::move(handlersToRemove_);
        handlersToRemove_.clear();
        for (const auto& delegate : queued)
            forceRemoveDelegate(delegate.get());
    }
    if (toAdd_)
    {
        toAdd_ = false;
        auto queued = std::move(handlersToAdd_);
        handlersToAdd_.clear();
        for (const auto& handler : queued)
        {
            // The queue mixes both kinds of handler; the cast finds which list each belongs to.
            if (auto targeted = platform::ref_cast<GXTargetedTouchHandler>(handler))
                forceAddHandler(targeted, targetedHandlers_);
            else if (auto standard = platform::ref_cast<GXStandardTouchHandler>(handler))
                forceAddHandler(standard, standardHandlers_);
        }
    }
    // Comes last, so handlers just taken from the add queue are dropped as well.
    if (toQuit_)
    {
        toQuit_ = false;
        forceRemoveAllDelegates();
    }
}
