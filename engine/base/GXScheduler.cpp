/*
 * Drives per-frame callbacks from tick, in two passes: first the update entries, kept in linked
 * lists for negative, zero and positive priority, then the interval timers, grouped in one element
 * per target. Two hash maps keyed by target address lead the schedule, unschedule and pause calls
 * to these entries and elements, which come with a counted reference to the target. Because a
 * callback may unschedule its own target or another, the update pass only marks removed entries
 * and frees them afterwards, while the timer pass keeps the running element and timer alive until
 * the call returns.
 */
#include "engine/base/GXScheduler.h"

#include "engine/base/gxInsertionList.h"
#include "engine/base/gxMacros.h"

#include "platform/foundation/Log.h"

#include <unordered_map>
#include <utility>

using platform::Object;
using platform::Ref;

// ---------------------------------------------------------------------------------------------------
// GXTimer

Ref<GXTimer> GXTimer::timerWithTarget(Object* target, const GXSelector& selector)
{
    return platform::make<GXTimer>(target, selector, 0.f);
}

Ref<GXTimer> GXTimer::timerWithTarget(Object* target, const GXSelector& selector, gxTime interval)
{
    return platform::make<GXTimer>(target, selector, interval);
}

GXTimer::GXTimer(Object* target, const GXSelector& selector, gxTime interval)
    : target_(target), selector_(selector), interval_(interval)
{
}

// elapsed_ starts at -1, which marks a timer never updated; the first call sets it to 0 and
// ignores dt. With interval 0.5 and dt 0.2 the sums are 0, 0.2, 0.4, 0.6, so the fourth call fires
// with 0.6. An interval of 0 fires on the first call too, with 0 elapsed.
void GXTimer::update(gxTime dt)
{
    if (elapsed_ == -1.f)
        elapsed_ = 0.f;
    else
        elapsed_ += dt;
    if (elapsed_ >= interval_)
    {
        const gxTime elapsed = elapsed_;
        // Reset before the call, so the callback already sees elapsed() at 0. The surplus is not
        // carried over: after firing at 0.6 against 0.5, counting restarts from 0, not 0.1.
        elapsed_ = 0.f;
        selector_(elapsed);
    }
}

std::string GXTimer::description() const
{
    return gx::describePrefix(*this) + " | target:" + (target_ ? gx::className(typeid(*target_)) : "(null)") +
           " selector:(" + platform::format("%p", selector_.target()) + ")>";
}

// ---------------------------------------------------------------------------------------------------
// GXScheduler

namespace
{

// One update callback in a priority list. The list is linear forwards but circular backwards: the
// tail's next is null while the head's prev reaches the tail, so appending needs no walk.
struct ListEntry
{
    ListEntry* prev = nullptr; // the head's prev is the tail
    ListEntry* next = nullptr;
    GXSelector callback;
    // Not counted: the matching HashUpdateEntry holds the reference, and deferredTargets takes it
    // over when the entry is removed during the update pass.
    Object* target = nullptr;
    int priority = 0;
    bool paused = false;
    bool markedForDeletion = false;
};

// Leads from a target to its entry and to the list head it hangs from, so removal needs neither a
// search nor the priority.
struct HashUpdateEntry
{
    ListEntry** list = nullptr;
    ListEntry* entry = nullptr;
    Ref<Object> target;
};

// The timers of one target. The index, current and salvaged members matter while tick runs this
// element: through them an unschedule call made inside a callback adjusts the running loop.
struct SelectorElement
{
    std::vector<Ref<GXTimer>> timers;
    Ref<Object> target;
    std::uint32_t timerIndex = 0;
    GXTimer* currentTimer = nullptr;
    bool currentTimerSalvaged = false;
    Ref<GXTimer> salvagedTimer; // keeps a timer removed during its own call alive until it returns
    bool paused = false;
    SelectorElement* prev = nullptr; // insertion order
    SelectorElement* next = nullptr;
};

void listAppend(ListEntry*& head, ListEntry* e)
{
    if (!head)
    {
        head = e;
        e->prev = e;
        e->next = nullptr;
        return;
    }
    e->prev = head->prev;
    head->prev->next = e;
    head->prev = e;
    e->next = nullptr;
}

void listInsertBefore(ListEntry*& head, ListEntry* before, ListEntry* e)
{
    // When before is the head, its prev is the tail, so e takes over the tail link as the new
    // head; otherwise the predecessor has to be pointed at e.
    e->next = before;
    e->prev = before->prev;
    if (before == head)
        head = e;
    else
        e->prev->next = e;
    before->prev = e;
}

void listDelete(ListEntry*& head, ListEntry* e)
{
    if (e->prev == e)
    {
        head = nullptr;
        return;
    }
    if (e == head)
    {
        // The new head must inherit the link to the tail, or the next append could not find the
        // end of the list.
        e->next->prev = e->prev;
        head = e->next;
    }
    else
    {
        e->prev->next = e->next;
        // The tail has no next to mend, so the head's link moves back to the new tail instead.
        if (e->next)
            e->next->prev = e->prev;
        else
            head->prev = e->prev;
    }
}

} // namespace

struct GXScheduler::Impl
{
    ListEntry* updatesNeg = nullptr;
    ListEntry* updates0 = nullptr;
    ListEntry* updatesPos = nullptr;
    std::unordered_map<const Object*, HashUpdateEntry> hashForUpdates;

    std::unordered_map<const Object*, SelectorElement*> hashForSelectors;
    SelectorElement* firstElement = nullptr;
    SelectorElement* lastElement = nullptr;
    SelectorElement* currentTarget = nullptr;
    bool currentTargetSalvaged = false;

    // While the update pass runs, removed entries stay linked (marked) and are freed after it.
    bool updateLocked = false;
    std::vector<std::pair<ListEntry**, ListEntry*>> deferredEntries;
    std::vector<Ref<Object>> deferredTargets;

    // Not for the element tick is visiting, whose next is still to be read; for that one callers
    // set currentTargetSalvaged. The map entry goes first, as its key is read from
    // element->target, which is moved out below.
    void removeHashElement(SelectorElement* element)
    {
        hashForSelectors.erase(element->target.get());
        gx::unlinkFromInsertionList(element, firstElement, lastElement);
        // The element goes first, then its timers and target: their destruction may call back.
        std::vector<Ref<GXTimer>> timers = std::move(element->timers);
        Ref<Object> target = std::move(element->target);
        delete element;
    }

    void freeDeferred()
    {
        for (auto& [list, entry] : deferredEntries)
        {
            listDelete(*list, entry);
            delete entry;
        }
        deferredEntries.clear();
        // Released last and through a swap, since a target's destruction may unschedule others.
        std::vector<Ref<Object>> targets;
        targets.swap(deferredTargets);
    }

    // Keeps the list in ascending priority. The strict comparison puts an equal priority behind
    // those present: into -3, -1 a new -2 goes before -1, while a second -1 goes to the end.
    void priorityIn(ListEntry*& list, const GXSelector& cb, Object* target, int priority, bool paused)
    {
        auto* e = new ListEntry{nullptr, nullptr, cb, target, priority, paused, false};
        if (!list)
            listAppend(list, e);
        else
        {
            bool added = false;
            for (ListEntry* el = list; el; el = el->next)
            {
                if (priority < el->priority)
                {
                    listInsertBefore(list, el, e);
                    added = true;
                    break;
                }
            }
            if (!added)
                listAppend(list, e);
        }
        // This would overwrite an entry the target already had, so the caller must first check
        // that there is none.
        hashForUpdates[target] = HashUpdateEntry{&list, e, Ref<Object>(target)};
    }

    void appendIn(ListEntry*& list, const GXSelector& cb, Object* target, bool paused)
    {
        auto* e = new ListEntry{nullptr, nullptr, cb, target, 0, paused, false};
        listAppend(list, e);
        hashForUpdates[target] = HashUpdateEntry{&list, e, Ref<Object>(target)};
    }
};

namespace
{
GXScheduler* s_sharedScheduler = nullptr;
}

GXScheduler* GXScheduler::sharedScheduler()
{
    if (!s_sharedScheduler)
    {
        s_sharedScheduler = new GXScheduler();
        // This reference belongs to the static pointer and is given up in purgeSharedScheduler.
        s_sharedScheduler->retain();
    }
    return s_sharedScheduler;
}

void GXScheduler::purgeSharedScheduler()
{
    // The pointer is cleared before the release, so code run by the destruction no longer gets
    // this scheduler from sharedScheduler().
    if (GXScheduler* s = std::exchange(s_sharedScheduler, nullptr))
        s->release();
}

GXScheduler::GXScheduler() : impl_(std::make_unique<Impl>()) {}

GXScheduler::~GXScheduler()
{
    unscheduleAllSelectors();
    impl_->freeDeferred();
    // After a purge the pointer is null or may already name a newer scheduler, which must not be
    // forgotten.
    if (s_sharedScheduler == this)
        s_sharedScheduler = nullptr;
}

void GXScheduler::scheduleSelector(const GXSelector& selector, Object* target, gxTime interval, bool paused)
{
    if (!selector || !target)
        return;
    Impl& d = *impl_;
    SelectorElement* element;
    auto it = d.hashForSelectors.find(target);
    if (it == d.hashForSelectors.end())
    {
        element = new SelectorElement;
        element->target = Ref<Object>(target);
        element->paused = paused;
        element->timers.reserve(10);
        gx::appendToInsertionList(element, d.firstElement, d.lastElement);
        d.hashForSelectors.emplace(target, element);
    }
    else
    {
        element = it->second;
        for (const Ref<GXTimer>& timer : element->timers)
        {
            if (timer->selector() == selector)
            {
                // The elapsed time is kept: a timer at 0.4 whose interval drops from 1 to 0.3
                // fires on its next update.
                timer->setInterval(interval);
                return;
            }
        }
    }
    // tick rereads the number of timers on each step, so one added by a callback of the same
    // target can get its first update in the same tick.
    element->timers.push_back(GXTimer::timerWithTarget(target, selector, interval));
}

void GXScheduler::scheduleUpdateForTarget(const GXSelector& update, Object* target, int priority, bool paused)
{
    if (!update || !target)
        return;
    Impl& d = *impl_;
    // One update entry per target: a second one would leave the first unreachable (and, once
    // unscheduled, pointing at a released target). The first registration stays.
    if (d.hashForUpdates.count(target))
        return;
    if (priority == 0)
        d.appendIn(d.updates0, update, target, paused);
    else if (priority < 0)
        d.priorityIn(d.updatesNeg, update, target, priority, paused);
    else
        d.priorityIn(d.updatesPos, update, target, priority, paused);
}

void GXScheduler::unscheduleSelector(const GXSelector& selector, const Object* target)
{
    if (!target || !selector)
        return;
    Impl& d = *impl_;
    auto it = d.hashForSelectors.find(target);
    if (it == d.hashForSelectors.end())
        return;
    SelectorElement* element = it->second;
    for (std::uint32_t i = 0; i < element->timers.size(); ++i)
    {
        GXTimer* timer = element->timers[i].get();
        if (!(timer->selector() == selector))
            continue;
        // The running timer needs another reference before the erase, which could otherwise
        // destroy it while its update is still on the call stack.
        if (timer == element->currentTimer && !element->currentTimerSalvaged)
        {
            element->salvagedTimer = element->timers[i];
            element->currentTimerSalvaged = true;
        }
        // Later timers move down one place: with index 2 running, removing timer 0 leaves the
        // running one at index 1.
        element->timers.erase(element->timers.begin() + i);
        // Keep the running index on the same timer: the tick neither skips nor repeats one. The
        // counter may wrap below 0; the tick's increment brings it back.
        if (element->timerIndex >= i)
            --element->timerIndex;
        if (element->timers.empty())
        {
            // tick still needs the element it is visiting, so that one is only flagged and tick
            // removes it.
            if (d.currentTarget == element)
                d.currentTargetSalvaged = true;
            else
                d.removeHashElement(element);
        }
        return;
    }
}

void GXScheduler::unscheduleUpdateForTarget(const Object* target)
{
    if (!target)
        return;
    Impl& d = *impl_;
    auto it = d.hashForUpdates.find(target);
    if (it == d.hashForUpdates.end())
        return;
    HashUpdateEntry h = std::move(it->second);
    // Leaving the map at once lets the target be scheduled again during the same pass; the marked
    // entry and the new one then both stay linked until freeDeferred.
    d.hashForUpdates.erase(it);
    if (d.updateLocked)
    {
        h.entry->markedForDeletion = true;
        d.deferredEntries.emplace_back(h.list, h.entry);
        // The reference is parked as well, because the callback now running may belong to this
        // very target.
        d.deferredTargets.push_back(std::move(h.target));
        return;
    }
    listDelete(*h.list, h.entry);
    delete h.entry;
    // h.target is released here, after the scheduler's state is consistent again.
}

void GXScheduler::unscheduleAllSelectorsForTarget(const Object* target)
{
    if (!target)
        return;
    Impl& d = *impl_;
    auto it = d.hashForSelectors.find(target);
    if (it != d.hashForSelectors.end())
    {
        SelectorElement* element = it->second;
        // currentTimer is a plain pointer, so the vector is searched for the counted reference
        // that can keep the running timer alive.
        if (element->currentTimer && !element->currentTimerSalvaged)
        {
            for (const Ref<GXTimer>& t : element->timers)
            {
                if (t.get() == element->currentTimer)
                {
                    element->salvagedTimer = t;
                    element->currentTimerSalvaged = true;
                    break;
                }
            }
        }
        std::vector<Ref<GXTimer>> timers = std::move(element->timers);
        element->timers.clear();
        if (d.currentTarget == element)
            d.currentTargetSalvaged = true;
        else
            d.removeHashElement(element);
    }
    // The element may have held the last reference to the target, so from here the pointer serves
    // only as a map key.
    unscheduleUpdateForTarget(target);
}

void GXScheduler::unscheduleAllSelectors()
{
    Impl& d = *impl_;
    for (SelectorElement* element = d.firstElement; element;)
    {
        SelectorElement* next = element->next;
        unscheduleAllSelectorsForTarget(element->target.get());
        element = next;
    }
    for (ListEntry** list : {&d.updates0, &d.updatesNeg, &d.updatesPos})
    {
        for (ListEntry* e = *list; e;)
        {
            ListEntry* next = e->next;
            // A marked entry has already left the map; looking up its target could hit a newer
            // entry instead.
            if (!e->markedForDeletion)
                unscheduleUpdateForTarget(e->target);
            e = next;
        }
    }
}

void GXScheduler::pauseTarget(const Object* target)
{
    Impl& d = *impl_;
    // Scheduling refuses null, so a null or unknown target matches nothing in either map.
    if (auto it = d.hashForSelectors.find(target); it != d.hashForSelectors.end())
        it->second->paused = true;
    if (auto it = d.hashForUpdates.find(target); it != d.hashForUpdates.end())
        it->second.entry->paused = true;
}

void GXScheduler::resumeTarget(const Object* target)
{
    Impl& d = *impl_;
    if (auto it = d.hashForSelectors.find(target); it != d.hashForSelectors.end())
        it->second->paused = false;
    if (auto it = d.hashForUpdates.find(target); it != d.hashForUpdates.end())
        it->second.entry->paused = false;
}

void GXScheduler::tick(gxTime dt)
{
    Impl& d = *impl_;
    // The scheduler may be purged by a callback; it stays alive until the tick returns.
    Ref<GXScheduler> keep = platform::retainIfOwned(this);
    // Scaled once for both passes: at 0.5 a frame of 0.1 s counts as 0.05 s for updates and timers
    // alike.
    if (timeScale_ != 1.f)
        dt *= timeScale_;

    d.updateLocked = true;
    for (ListEntry** list : {&d.updatesNeg, &d.updates0, &d.updatesPos})
    {
        for (ListEntry* e = *list; e;)
        {
            // Read before the callback, so an entry inserted directly behind this one is first
            // called on the next tick. Entries unscheduled during the pass are still linked, hence
            // the check of the mark below.
            ListEntry* next = e->next;
            if (!e->paused && !e->markedForDeletion)
                e->callback(dt);
            e = next;
        }
    }
    d.updateLocked = false;
    if (!d.deferredEntries.empty() || !d.deferredTargets.empty())
        d.freeDeferred();

    for (SelectorElement* element = d.firstElement; element;)
    {
        d.currentTarget = element;
        d.currentTargetSalvaged = false;
        if (!element->paused)
        {
            for (element->timerIndex = 0; element->timerIndex < element->timers.size(); ++element->timerIndex)
            {
                element->currentTimer = element->timers[element->timerIndex].get();
                element->currentTimerSalvaged = false;
                element->currentTimer->update(dt);
                // Drops the reference taken when the callback removed its own timer; the timer may
                // be destroyed now that its update has returned.
                if (element->currentTimerSalvaged)
                    element->salvagedTimer.reset();
                element->currentTimer = nullptr;
            }
        }
        // Read only after the callbacks, since they may have added a following element or unlinked
        // and freed the one that was there.
        SelectorElement* next = element->next;
        // The flag alone does not decide: a callback can remove its last timer and then schedule a
        // new one, and the element must then stay.
        if (d.currentTargetSalvaged && element->timers.empty())
        {
            d.currentTarget = nullptr;
            d.removeHashElement(element);
        }
        element = next;
    }
    d.currentTarget = nullptr;
}
