#pragma once
// The process-wide owner of every running action. For each target node it keeps the list of the
// node's actions (in the order added) and a paused flag; once per frame the scheduler calls update(),
// which steps every action of every unpaused target, in the order the targets got their first action,
// and removes the actions that are done (sending them stop() first). Actions removed from outside are
// released without stop().
//
// A step may add actions, remove any action (its own included) or all actions of any target, or pause
// a target: the walk survives all of these without copying its lists. An action removed during its
// own step stays alive until the step returns; a target that lost all its actions during its own turn
// is dropped after its turn.

#include "engine/base/GXTypes.h"

#include "platform/foundation/Object.h"

#include <cstdint>
#include <unordered_map>

class GXAction;
class GXNode;
struct gxArray;

class GXActionManager : public platform::Object
{
public:
    // Made on first use; registers its update with the shared scheduler at priority 0, not paused.
    [[nodiscard]] static GXActionManager* sharedManager();
    // Unschedules and releases the shared manager; its actions are released without stop().
    static void purgeSharedManager();

    GXActionManager();
    ~GXActionManager() override;
    GXActionManager(const GXActionManager&) = delete;
    GXActionManager& operator=(const GXActionManager&) = delete;

    // Registers with the shared scheduler.
    bool init();

    // Retains the target (while it has actions) and the action, then starts the action on the target.
    // paused is used only when the target has no actions yet. Both must be non-nil (nil is ignored),
    // and the action must not be running already.
    void addAction(GXAction* action, GXNode* target, bool paused);

    void removeAllActions();
    void removeAllActionsFromTarget(GXNode* target);
    // Found through the action's original target.
    void removeAction(GXAction* action);
    // The first action of the target with the tag.
    void removeActionByTag(int tag, GXNode* target);

    // The first action of the target with the tag, or nil.
    [[nodiscard]] GXAction* getActionByTag(int tag, GXNode* target) const;
    [[nodiscard]] int numberOfRunningActionsInTarget(GXNode* target) const;

    // Take effect from the target's next turn in update(); nothing for a target without actions.
    void pauseTarget(GXNode* target);
    void resumeTarget(GXNode* target);

    void update(gxTime dt);

    struct HashElement;

private:
    void actionAllocWithHashElement(HashElement* element);
    void removeActionAtIndex(std::uint32_t index, HashElement* element);
    void deleteHashElement(HashElement* element);
    [[nodiscard]] HashElement* find(const GXNode* target) const;

    // Every target with actions; the elements are also linked in insertion order.
    std::unordered_map<const GXNode*, HashElement*> table_;
    HashElement* first_ = nullptr;
    HashElement* last_ = nullptr;
    HashElement* currentTarget_ = nullptr;
    // The element the walk in update() goes to next; moved on when that element is deleted.
    HashElement* walkNext_ = nullptr;
    bool currentTargetSalvaged_ = false;
};
