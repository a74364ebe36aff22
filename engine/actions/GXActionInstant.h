#pragma once
// Actions without duration: they do their whole work once, when started. Run alone, one takes effect
// inside runAction() and is removed at the action manager's next pass over its target; inside a
// sequence it takes effect when the sequence reaches it. The kinds show, hide or toggle a node, flip
// a sprite, place a node, or call back into application code: a member function of a receiver (with
// no argument, with the node, with the node and an opaque pointer, or with an object) or a function
// (with no argument or with the node). The receiver of a call is retained for the action's life.

#include "engine/core/GXAction.h"

#include "platform/foundation/TargetAction.h"

#include <functional>
#include <typeinfo>

class GXActionInstant : public GXFiniteTimeAction
{
public:
    // Duration 0.
    bool init() override;

    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    [[nodiscard]] bool isDone() const override { return true; }
    void step(gxTime dt) override;
    // The kinds do their work in startWithTarget().
    void update(float) override {}
    // An instant action is its own reverse unless the kind says otherwise: a copy of itself.
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;
};

class GXShow : public GXActionInstant
{
public:
    static platform::Ref<GXShow> action();
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;
};

class GXHide : public GXActionInstant
{
public:
    static platform::Ref<GXHide> action();
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;
};

class GXToggleVisibility : public GXActionInstant
{
public:
    static platform::Ref<GXToggleVisibility> action();
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
};

class GXFlipX : public GXActionInstant
{
public:
    static platform::Ref<GXFlipX> actionWithFlipX(bool x);
    bool initWithFlipX(bool x);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;
    [[nodiscard]] bool flipX() const { return flipX_; }

protected:
    bool flipX_ = false;
};

class GXFlipY : public GXActionInstant
{
public:
    static platform::Ref<GXFlipY> actionWithFlipY(bool y);
    bool initWithFlipY(bool y);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;
    [[nodiscard]] bool flipY() const { return flipY_; }

protected:
    bool flipY_ = false;
};

class GXPlace : public GXActionInstant
{
public:
    // The point is in points.
    static platform::Ref<GXPlace> actionWithPosition(CGPoint position);
    bool initWithPosition(CGPoint position);
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
    [[nodiscard]] CGPoint position() const { return position_; }

protected:
    CGPoint position_{};
};

// Calls a member function without argument on a retained receiver.
class GXCallFunc : public GXActionInstant
{
public:
    using Selector = platform::TargetAction<void()>;

    template <class T> static platform::Ref<GXCallFunc> actionWithTarget(T* receiver, void (T::*selector)())
    {
        auto a = platform::make<GXCallFunc>();
        return a->initWithTarget(receiver, selector) ? a : nullptr;
    }
    template <class T> bool initWithTarget(T* receiver, void (T::*selector)())
    {
        if (!receiver || !selector)
            return false;
        return initWithSelector(receiver, Selector(receiver, selector), typeid(selector));
    }

    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
    // Makes the call (also callable directly).
    virtual void execute();

    [[nodiscard]] platform::Object* targetCallback() const { return targetCallback_.get(); }
    // "<GXCallFunc = 0012ABCD | Tag = -1 | target = Receiver | selector = void (Receiver::*)()>"
    [[nodiscard]] std::string description() const override;

protected:
    // Retains the receiver; every kind's initialiser goes through here.
    bool initWithReceiver(platform::Object* receiver, const std::type_info& selectorType);

    platform::Ref<platform::Object> targetCallback_;
    const std::type_info* selectorType_ = nullptr;

private:
    bool initWithSelector(platform::Object* receiver, const Selector& selector, const std::type_info& type);

    Selector selector_;
};

// Calls a member function with the action's target node.
class GXCallFuncN : public GXCallFunc
{
public:
    using SelectorN = platform::TargetAction<void(GXNode*)>;

    template <class T>
    static platform::Ref<GXCallFuncN> actionWithTarget(T* receiver, void (T::*selector)(GXNode*))
    {
        auto a = platform::make<GXCallFuncN>();
        return a->initWithTarget(receiver, selector) ? a : nullptr;
    }
    template <class T> bool initWithTarget(T* receiver, void (T::*selector)(GXNode*))
    {
        if (!receiver || !selector || !initWithReceiver(receiver, typeid(selector)))
            return false;
        selectorN_ = SelectorN(receiver, selector);
        return true;
    }

    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void execute() override;

private:
    SelectorN selectorN_;
};

// Calls a member function with the action's target node and the caller's pointer (neither owned nor
// freed by the action).
class GXCallFuncND : public GXCallFuncN
{
public:
    using CallbackMethod = platform::TargetAction<void(GXNode*, void*)>;

    template <class T>
    static platform::Ref<GXCallFuncND> actionWithTarget(T* receiver, void (T::*selector)(GXNode*, void*),
                                                        void* data)
    {
        auto a = platform::make<GXCallFuncND>();
        return a->initWithTarget(receiver, selector, data) ? a : nullptr;
    }
    template <class T> bool initWithTarget(T* receiver, void (T::*selector)(GXNode*, void*), void* data)
    {
        if (!receiver || !selector || !initWithReceiver(receiver, typeid(selector)))
            return false;
        callbackMethod_ = CallbackMethod(receiver, selector);
        data_ = data;
        return true;
    }

    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void execute() override;

    [[nodiscard]] const CallbackMethod& callbackMethod() const { return callbackMethod_; }
    void setCallbackMethod(const CallbackMethod& method) { callbackMethod_ = method; }
    [[nodiscard]] void* data() const { return data_; }

private:
    CallbackMethod callbackMethod_;
    void* data_ = nullptr;
};

// Calls a member function with an object that the action retains.
class GXCallFuncO : public GXCallFunc
{
public:
    using SelectorO = platform::TargetAction<void(platform::Object*)>;

    template <class T>
    static platform::Ref<GXCallFuncO> actionWithTarget(T* receiver, void (T::*selector)(platform::Object*),
                                                       platform::Object* object)
    {
        auto a = platform::make<GXCallFuncO>();
        return a->initWithTarget(receiver, selector, object) ? a : nullptr;
    }
    template <class T>
    bool initWithTarget(T* receiver, void (T::*selector)(platform::Object*), platform::Object* object)
    {
        if (!receiver || !selector || !initWithReceiver(receiver, typeid(selector)))
            return false;
        selectorO_ = SelectorO(receiver, selector);
        object_ = platform::Ref<platform::Object>(object);
        return true;
    }

    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void execute() override;

    [[nodiscard]] platform::Object* object() const { return object_.get(); }

private:
    SelectorO selectorO_;
    platform::Ref<platform::Object> object_;
};

// Calls a function without argument.
class GXCallBlock : public GXActionInstant
{
public:
    using Block = std::function<void()>;

    static platform::Ref<GXCallBlock> actionWithBlock(Block block);
    bool initWithBlock(Block block);

    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
    virtual void execute();

private:
    Block block_;
};

// Calls a function with the action's target node.
class GXCallBlockN : public GXActionInstant
{
public:
    using Block = std::function<void(GXNode*)>;

    static platform::Ref<GXCallBlockN> actionWithBlock(Block block);
    bool initWithBlock(Block block);

    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
    virtual void execute();

private:
    Block block_;
};
