#pragma once
// Hands the GL view's touch events to the registered delegates: targeted delegates in ascending
// priority are offered each new touch and may claim (and swallow) it; standard delegates get what
// was not swallowed. Registering and removing during a dispatch takes effect when it ends.

#include "engine/touch/GXTouchDelegateProtocol.h"
#include "engine/touch/GXTouchHandler.h"

#include "platform/foundation/Object.h"

#include <vector>

class GXTouchDispatcher : public platform::Object, public EAGLTouchDelegate
{
public:
    // Made on first use; any thread may ask.
    [[nodiscard]] static GXTouchDispatcher* sharedDispatcher();

    GXTouchDispatcher();

    // The delegate must be an object adopting the matching protocol; it is retained while registered.
    // Lower priorities are served first; a new delegate goes before those of equal priority.
    void addStandardDelegate(platform::Object* delegate, int priority);
    void addTargetedDelegate(platform::Object* delegate, int priority, bool swallowsTouches);
    // Removes one targeted and one standard registration of the delegate.
    void removeDelegate(const platform::Object* delegate);
    void removeAllDelegates();
    // Priorities are fixed at registration: this does nothing.
    void setPriority(int priority, const platform::Object* delegate) {}

    [[nodiscard]] bool dispatchEvents() const { return dispatchEvents_; }
    void setDispatchEvents(bool dispatch) { dispatchEvents_ = dispatch; }

    void touchesBegan(const GXTouchSet& touches, platform::Event* event) override;
    void touchesMoved(const GXTouchSet& touches, platform::Event* event) override;
    void touchesEnded(const GXTouchSet& touches, platform::Event* event) override;
    void touchesCancelled(const GXTouchSet& touches, platform::Event* event) override;

    void touches(const GXTouchSet& touches, platform::Event* event, unsigned phase);

    [[nodiscard]] const std::vector<platform::Ref<GXTargetedTouchHandler>>& targetedHandlers() const
    {
        return targetedHandlers_;
    }
    [[nodiscard]] const std::vector<platform::Ref<GXStandardTouchHandler>>& standardHandlers() const
    {
        return standardHandlers_;
    }

private:
    template <class H>
    void forceAddHandler(const platform::Ref<H>& handler, std::vector<platform::Ref<H>>& list);
    void forceRemoveDelegate(const platform::Object* delegate);
    void forceRemoveAllDelegates();

    std::vector<platform::Ref<GXTargetedTouchHandler>> targetedHandlers_;
    std::vector<platform::Ref<GXStandardTouchHandler>> standardHandlers_;
    bool locked_ = false;
    bool toAdd_ = false;
    bool toRemove_ = false;
    std::vector<platform::Ref<GXTouchHandler>> handlersToAdd_;
    std::vector<platform::Ref<platform::Object>> handlersToRemove_;
    bool toQuit_ = false;
    bool dispatchEvents_ = true;
    GXTouchSet remaining_; // the touches not swallowed yet, reused between events
};
