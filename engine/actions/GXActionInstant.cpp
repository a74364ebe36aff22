#include "engine/actions/GXActionInstant.h"

#include "engine/core/GXSprite.h"

#include "engine/base/gxMacros.h"
#include "engine/core/GXNode.h"

#include "platform/foundation/Log.h"

using platform::Ref;

namespace
{
// Makes a T with its plain init.
template <class T> Ref<T> makeInstant()
{
    auto a = platform::make<T>();
    return a->init() ? a : nullptr;
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// GXActionInstant

bool GXActionInstant::init()
{
    if (!GXFiniteTimeAction::init())
        return false;
    duration_ = 0.f;
    return true;
}

Ref<GXAction> GXActionInstant::copy() const
{
    return makeInstant<GXActionInstant>();
}

void GXActionInstant::step(gxTime)
{
    update(1.f);
}

Ref<GXFiniteTimeAction> GXActionInstant::reverse() const
{
    return gxCopyAction(this);
}

// ---------------------------------------------------------------------------------------------------
// Visibility

Ref<GXShow> GXShow::action()
{
    return makeInstant<GXShow>();
}
Ref<GXAction> GXShow::copy() const
{
    return action();
}
void GXShow::startWithTarget(GXNode* target)
{
    GXActionInstant::startWithTarget(target);
    if (target_)
        target_->setVisible(true);
}
Ref<GXFiniteTimeAction> GXShow::reverse() const
{
    return GXHide::action();
}

Ref<GXHide> GXHide::action()
{
    return makeInstant<GXHide>();
}
Ref<GXAction> GXHide::copy() const
{
    return action();
}
void GXHide::startWithTarget(GXNode* target)
{
    GXActionInstant::startWithTarget(target);
    if (target_)
        target_->setVisible(false);
}
Ref<GXFiniteTimeAction> GXHide::reverse() const
{
    return GXShow::action();
}

Ref<GXToggleVisibility> GXToggleVisibility::action()
{
    return makeInstant<GXToggleVisibility>();
}
Ref<GXAction> GXToggleVisibility::copy() const
{
    return action();
}
void GXToggleVisibility::startWithTarget(GXNode* target)
{
    GXActionInstant::startWithTarget(target);
    if (target_)
        target_->setVisible(!target_->visible());
}

// ---------------------------------------------------------------------------------------------------
// Flips

Ref<GXFlipX> GXFlipX::actionWithFlipX(bool x)
{
    auto a = platform::make<GXFlipX>();
    return a->initWithFlipX(x) ? a : nullptr;
}
bool GXFlipX::initWithFlipX(bool x)
{
    if (!GXActionInstant::init())
        return false;
    flipX_ = x;
    return true;
}
Ref<GXAction> GXFlipX::copy() const
{
    return actionWithFlipX(flipX_);
}
void GXFlipX::startWithTarget(GXNode* target)
{
    GXActionInstant::startWithTarget(target);
    if (auto* sprite = dynamic_cast<GXSprite*>(target))
        sprite->setFlipX(flipX_);
}
Ref<GXFiniteTimeAction> GXFlipX::reverse() const
{
    return actionWithFlipX(!flipX_);
}

Ref<GXFlipY> GXFlipY::actionWithFlipY(bool y)
{
    auto a = platform::make<GXFlipY>();
    return a->initWithFlipY(y) ? a : nullptr;
}
bool GXFlipY::initWithFlipY(bool y)
{
    if (!GXActionInstant::init())
        return false;
    flipY_ = y;
    return true;
}
Ref<GXAction> GXFlipY::copy() const
{
    return actionWithFlipY(flipY_);
}
void GXFlipY::startWithTarget(GXNode* target)
{
    GXActionInstant::startWithTarget(target);
    if (auto* sprite = dynamic_cast<GXSprite*>(target))
        sprite->setFlipY(flipY_);
}
Ref<GXFiniteTimeAction> GXFlipY::reverse() const
{
    return actionWithFlipY(!flipY_);
}

// ---------------------------------------------------------------------------------------------------
// GXPlace

Ref<GXPlace> GXPlace::actionWithPosition(CGPoint position)
{
    auto a = platform::make<GXPlace>();
    return a->initWithPosition(position) ? a : nullptr;
}
bool GXPlace::initWithPosition(CGPoint position)
{
    if (!GXActionInstant::init())
        return false;
    position_ = position;
    return true;
}
Ref<GXAction> GXPlace::copy() const
{
    return actionWithPosition(position_);
}
void GXPlace::startWithTarget(GXNode* target)
{
    GXActionInstant::startWithTarget(target);
    if (target_)
        target_->setPosition(position_);
}

// ---------------------------------------------------------------------------------------------------
// Calls

bool GXCallFunc::initWithReceiver(platform::Object* receiver, const std::type_info& selectorType)
{
    if (!receiver || !GXActionInstant::init())
        return false;
    targetCallback_ = platform::Ref<platform::Object>(receiver);
    selectorType_ = &selectorType;
    return true;
}

bool GXCallFunc::initWithSelector(platform::Object* receiver, const Selector& selector,
                                  const std::type_info& type)
{
    if (!initWithReceiver(receiver, type))
        return false;
    selector_ = selector;
    return true;
}

Ref<GXAction> GXCallFunc::copy() const
{
    auto c = platform::make<GXCallFunc>();
    c->initWithSelector(targetCallback_.get(), selector_, *selectorType_);
    return c;
}

void GXCallFunc::startWithTarget(GXNode* target)
{
    GXActionInstant::startWithTarget(target);
    execute();
}

void GXCallFunc::execute()
{
    if (selector_)
        selector_();
}

std::string GXCallFunc::description() const
{
    std::string receiver = "(null)";
    if (targetCallback_)
    {
        const auto& target = *targetCallback_;
        receiver = gx::className(typeid(target));
    }
    const std::string selector = selectorType_ ? gx::className(*selectorType_) : "(null)";
    return gx::describePrefix(*this) + platform::format(" | Tag = %i | target = %s | selector = %s>", tag_,
                                                        receiver.c_str(), selector.c_str());
}

Ref<GXAction> GXCallFuncN::copy() const
{
    auto c = platform::make<GXCallFuncN>();
    c->initWithReceiver(targetCallback_.get(), *selectorType_);
    c->selectorN_ = selectorN_;
    return c;
}

void GXCallFuncN::execute()
{
    if (selectorN_)
        selectorN_(target_);
}

Ref<GXAction> GXCallFuncND::copy() const
{
    auto c = platform::make<GXCallFuncND>();
    c->initWithReceiver(targetCallback_.get(), *selectorType_);
    c->callbackMethod_ = callbackMethod_;
    c->data_ = data_;
    return c;
}

void GXCallFuncND::execute()
{
    if (callbackMethod_)
        callbackMethod_(target_, data_);
}

Ref<GXAction> GXCallFuncO::copy() const
{
    auto c = platform::make<GXCallFuncO>();
    c->initWithReceiver(targetCallback_.get(), *selectorType_);
    c->selectorO_ = selectorO_;
    c->object_ = object_;
    return c;
}

void GXCallFuncO::execute()
{
    if (selectorO_)
        selectorO_(object_.get());
}

// ---------------------------------------------------------------------------------------------------
// Blocks

Ref<GXCallBlock> GXCallBlock::actionWithBlock(Block block)
{
    auto a = platform::make<GXCallBlock>();
    return a->initWithBlock(std::move(block)) ? a : nullptr;
}
bool GXCallBlock::initWithBlock(Block block)
{
    if (!GXActionInstant::init())
        return false;
    block_ = std::move(block);
    return true;
}
Ref<GXAction> GXCallBlock::copy() const
{
    return actionWithBlock(block_);
}
void GXCallBlock::startWithTarget(GXNode* target)
{
    GXActionInstant::startWithTarget(target);
    execute();
}
void GXCallBlock::execute()
{
    if (block_)
        block_();
}

Ref<GXCallBlockN> GXCallBlockN::actionWithBlock(Block block)
{
    auto a = platform::make<GXCallBlockN>();
    return a->initWithBlock(std::move(block)) ? a : nullptr;
}
bool GXCallBlockN::initWithBlock(Block block)
{
    if (!GXActionInstant::init())
        return false;
    block_ = std::move(block);
    return true;
}
Ref<GXAction> GXCallBlockN::copy() const
{
    return actionWithBlock(block_);
}
void GXCallBlockN::startWithTarget(GXNode* target)
{
    GXActionInstant::startWithTarget(target);
    execute();
}
void GXCallBlockN::execute()
{
    if (block_)
        block_(target_);
}
