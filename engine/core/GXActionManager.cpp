/*
 * Steps the actions of many nodes in one pass that tolerates changes made by the steps themselves.
 * Each target has one element, found through a hash table by node pointer and walked through a
 * linked list in insertion order. A removal that empties an element deletes it at once, unless it
 * is the one being stepped; then a flag leaves the deletion to update(). An action removed during
 * its own step or stop() is likewise kept alive by one extra reference, which update() gives back.
 */
#include "engine/core/GXActionManager.h"

#include "engine/base/GXArray.h"
#include "engine/base/GXScheduler.h"
#include "engine/base/gxInsertionList.h"
#include "engine/core/GXAction.h"
#include "engine/core/GXNode.h"

#include <memory>
#include <utility>

using platform::Ref;

// One per target that has actions.
struct GXActionManager::HashElement
{
    gxArray* actions = nullptr; // retained actions, in the order added
    // Strong, so that the raw node pointer used as the table key stays valid as long as the
    // element exists.
    Ref<GXNode> target;
    std::uint32_t actionIndex = 0; // wraps to 0xFFFFFFFF when the first action is removed in a step
    // Not retained; set only around the step() and stop() calls in update(), and null otherwise.
    GXAction* currentAction = nullptr;
    bool currentActionSalvaged = false; // the manager holds one extra reference on currentAction
    bool paused = false;
    HashElement* prev = nullptr; // insertion order
    HashElement* next = nullptr;
};

namespace
{
GXActionManager* s_sharedManager = nullptr;
} // namespace

GXActionManager* GXActionManager::sharedManager()
{
    if (!s_sharedManager)
    {
        // Stored before init() runs, so a call back into sharedManager() during registration finds
        // this instance instead of making a second. The retain here is the reference that
        // purgeSharedManager() releases.
        auto* m = new GXActionManager();
        m->retain();
        s_sharedManager = m;
        m->init();
    }
    return s_sharedManager;
}

void GXActionManager::purgeSharedManager()
{
    if (GXActionManager* m = s_sharedManager)
    {
        GXScheduler::sharedScheduler()->unscheduleUpdateForTarget(m);
        // Cleared before the release: code that runs while the old manager's actions are let go
        // and asks for the shared manager gets a new one, not the one being destroyed.
        s_sharedManager = nullptr;
        m->release();
    }
}

GXActionManager::GXActionManager() = default;

GXActionManager::~GXActionManager()
{
    // The table holds plain pointers, so its own destructor would not free the elements.
    removeAllActions();
    if (s_sharedManager == this)
        s_sharedManager = nullptr;
}

bool GXActionManager::init()
{
    GXScheduler::sharedScheduler()->scheduleUpdateForTarget(this, 0, false);
    return true;
}

// Null is never a key, because addAction() refuses it, so a null target simply finds nothing.
GXActionManager::HashElement* GXActionManager::find(const GXNode* target) const
{
    auto it = table_.find(target);
    return it == table_.end() ? nullptr : it->second;
}

// --- adding -----------------------------------------------------------------------------------------

void GXActionManager::actionAllocWithHashElement(HashElement* element)
{
    // Starts with room for 4 actions; when full it asks for as many extra places as it already
    // has, so 4 grows by another 4.
    if (!element->actions)
        element->actions = gxArrayNew(4);
    else if (element->actions->count == element->actions->capacity)
        gxArrayEnsureExtraCapacity(element->actions, element->actions->capacity);
}

void GXActionManager::addAction(GXAction* action, GXNode* target, bool paused)
{
    if (!action || !target)
        return;
    HashElement* element = find(target);
    if (!element)
    {
        auto owned = std::make_unique<HashElement>();
        owned->paused = paused;
        owned->target = platform::Ref<GXNode>(target);
        table_.emplace(target, owned.get());
        element = owned.release();
        gx::appendToInsertionList(element, first_, last_);
    }
    actionAllocWithHashElement(element);
    gxArrayAppendObject(element->actions, action);
    // Called last, once the action is listed, so a start that looks up or removes actions sees a
    // complete element. Do not use element after this call, as the start may have led to its
    // deletion.
    action->startWithTarget(target);
}

// --- removing ---------------------------------------------------------------------------------------

void GXActionManager::deleteHashElement(HashElement* element)
{
    // Unlinked before anything is released, so that whatever a release sets off finds the table
    // already without the element.
    table_.erase(element->target.get());
    // Matters when deleting one element sets off the deletion of the next. With A, B, C and A's
    // turn over, walkNext_ is B; if releasing A's actions removes B, the walk goes on to C instead
    // of a freed element.
    if (walkNext_ == element)
        walkNext_ = element->next;
    gx::unlinkFromInsertionList(element, first_, last_);
    gxArrayFree(element->actions);
    element->actions = nullptr;
    // The target goes after its actions, so it is still alive while they are released.
    element->target.reset();
    delete element;
}

void GXActionManager::removeActionAtIndex(std::uint32_t index, HashElement* element)
{
    GXAction* action = static_cast<GXAction*>(element->actions->arr[index]);
    // The array may hold the last reference to the action whose step() or stop() is on the stack.
    // The flag ensures that only one extra reference is taken.
    if (action == element->currentAction && !element->currentActionSalvaged)
    {
        action->retain();
        element->currentActionSalvaged = true;
    }
    // Later actions move down one place, so the step index must follow. With a, b, c, d and c
    // being stepped at index 2, removing a puts c at 1; the loop's increment then gives 2, which
    // is d. Removing the action at index 0 during its own step wraps the index, and the increment
    // brings it back to 0.
    gxArrayRemoveObjectAtIndex(element->actions, index);
    // The action that moved into the removed place is stepped next.
    if (element->actionIndex >= index)
        element->actionIndex--;
    if (element->actions->count == 0)
    {
        if (element == currentTarget_)
            currentTargetSalvaged_ = true;
        else
            deleteHashElement(element);
    }
}

void GXActionManager::removeAllActionsFromTarget(GXNode* target)
{
    if (!target)
        return;
    HashElement* element = find(target);
    if (!element)
        return;
    // Same protection as in removeActionAtIndex(), needed here because the array is emptied in one
    // go.
    if (element->currentAction && !element->currentActionSalvaged &&
        gxArrayContainsObject(element->actions, element->currentAction))
    {
        element->currentAction->retain();
        element->currentActionSalvaged = true;
    }
    gxArrayRemoveAllObjects(element->actions);
    if (element == currentTarget_)
        currentTargetSalvaged_ = true;
    else
        deleteHashElement(element);
}

void GXActionManager::removeAllActions()
{
    // The target being stepped keeps its (now empty) element until its turn ends; every other one is
    // deleted, from the first in walk order.
    if (currentTarget_)
        removeAllActionsFromTarget(currentTarget_->target.get());
    // Starts again from first_ on each pass, since releasing one target's actions may remove other
    // elements and leave a saved next pointer stale. With A, B, C and B being stepped, A goes
    // first, then C through B's next pointer, and the loop ends.
    for (;;)
    {
        HashElement* e = first_;
        if (e && e == currentTarget_)
            e = e->next;
        if (!e)
            break;
        removeAllActionsFromTarget(e->target.get());
    }
}

void GXActionManager::removeAction(GXAction* action)
{
    if (!action)
        return;
    HashElement* element = find(action->originalTarget());
    if (!element || !element->actions)
        return;
    // An action that is no longer listed is ignored, so removing it twice has no further effect.
    const std::uint32_t i = gxArrayGetIndexOfObject(element->actions, action);
    if (i != NSNotFound)
        removeActionAtIndex(i, element);
}

void GXActionManager::removeActionByTag(int tag, GXNode* target)
{
    HashElement* element = find(target);
    if (!element || !element->actions)
        return;
    const std::uint32_t n = element->actions->count;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        auto* a = static_cast<GXAction*>(element->actions->arr[i]);
        if (a->tag() == tag && a->originalTarget() == target)
        {
            removeActionAtIndex(i, element);
            // Stopping here is required: the removal may have deleted element, and n no longer
            // matches the array.
            break;
        }
    }
}

// --- queries ----------------------------------------------------------------------------------------

GXAction* GXActionManager::getActionByTag(int tag, GXNode* target) const
{
    HashElement* element = find(target);
    if (!element || !element->actions)
        return nullptr;
    for (std::uint32_t i = 0; i < element->actions->count; ++i)
    {
        auto* a = static_cast<GXAction*>(element->actions->arr[i]);
        // The pointer is borrowed; a caller that keeps it beyond the action's removal must retain
        // it.
        if (a->tag() == tag)
            return a;
    }
    return nullptr;
}

// Actions of a paused target are counted too.
int GXActionManager::numberOfRunningActionsInTarget(GXNode* target) const
{
    HashElement* element = find(target);
    return element && element->actions ? static_cast<int>(element->actions->count) : 0;
}

void GXActionManager::pauseTarget(GXNode* target)
{
    if (HashElement* element = find(target))
        element->paused = true;
}

void GXActionManager::resumeTarget(GXNode* target)
{
    if (HashElement* element = find(target))
        element->paused = false;
}

// --- the frame --------------------------------------------------------------------------------------

void GXActionManager::update(gxTime dt)
{
    // A step may purge the shared manager: finish the pass first.
    Ref<GXActionManager> keep = platform::retainIfOwned(this);
    for (HashElement* element = first_; element; element = walkNext_)
    {
        // From here until the next turn, removals that empty this element set the flag below
        // instead of deleting it under the loop.
        currentTarget_ = element;
        currentTargetSalvaged_ = false;
        if (!element->paused)
        {
            // The count is read again on every pass: actions added during the pass are stepped in it.
            for (element->actionIndex = 0; element->actionIndex < element->actions->count;
                 ++element->actionIndex)
            {
                auto* action = static_cast<GXAction*>(element->actions->arr[element->actionIndex]);
                element->currentAction = action;
                element->currentActionSalvaged = false;
                action->step(dt);
                if (element->currentActionSalvaged)
                {
                    // Removed during its own step: drop the reference that kept it alive.
                    element->currentAction = nullptr;
                    action->release();
                }
                else if (action->isDone())
                {
                    // currentAction is still set during stop(), so an action that removes itself
                    // there is kept alive until the call returns.
                    action->stop();
                    // Must be cleared before removeAction(), which would otherwise take the extra
                    // reference for an action that is already finished, with nothing left to
                    // release it.
                    element->currentAction = nullptr;
                    if (element->currentActionSalvaged)
                        action->release(); // its stop() removed it already
                    else
                        removeAction(action);
                }
                element->currentAction = nullptr;
            }
        }
        // Read only after the turn, so targets appended by these steps are still reached in this
        // pass, and before the deletion below frees element.
        walkNext_ = element->next;
        // The count is checked as well as the flag, because a step may remove all actions and then
        // add a new one; the element must then stay.
        if (currentTargetSalvaged_ && element->actions->count == 0)
            deleteHashElement(element);
    }
    // Outside the walk no element is current, so removals delete emptied elements immediately.
    walkNext_ = nullptr;
    currentTarget_ = nullptr;
}
