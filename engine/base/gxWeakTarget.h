#pragma once
// A callback target that its callers can watch for destruction. Callbacks hold the target without
// retaining it (a menu item's target is usually the layer that owns the menu, so retaining it would
// make a cycle); a gx::WeakTargetRef taken from the target answers nullptr once the target is gone,
// so a callback whose target died first is dropped instead of called through a dangling pointer.
// Main thread only, like the engine's other objects.

#include <memory>

namespace gx
{

class WeakTarget
{
public:
    WeakTarget() = default;
    // A copy is a different target: it starts with its own, unwatched, anchor.
    WeakTarget(const WeakTarget&) {}
    WeakTarget& operator=(const WeakTarget&) { return *this; }
    ~WeakTarget() = default;

    // Made on first request; expires when the target is destroyed.
    [[nodiscard]] std::weak_ptr<const void> weakAnchor() const
    {
        if (!anchor_)
            anchor_ = std::make_shared<char>(0);
        return anchor_;
    }

private:
    mutable std::shared_ptr<const void> anchor_;
};

// A non-owning pointer to a WeakTarget that reads as nullptr once the target is destroyed.
template <class T> class WeakTargetRef
{
public:
    WeakTargetRef() = default;
    explicit WeakTargetRef(T* target) : target_(target)
    {
        if (target)
            anchor_ = static_cast<const WeakTarget*>(target)->weakAnchor();
    }

    [[nodiscard]] T* get() const { return anchor_.expired() ? nullptr : target_; }
    // True when a target was given, alive or not.
    [[nodiscard]] bool wasSet() const { return target_ != nullptr; }

private:
    T* target_ = nullptr;
    std::weak_ptr<const void> anchor_;
};

} // namespace gx
