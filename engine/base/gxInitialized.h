#pragma once
// The engine's factories in one line: a fresh object run through one of its init methods, or
// nothing when that init refuses.

#include "platform/foundation/Object.h"

#include <utility>

namespace gx
{

template <class T, class... Params, class... Args>
[[nodiscard]] platform::Ref<T> initialized(bool (T::*init)(Params...), Args&&... args)
{
    auto object = platform::make<T>();
    return ((*object).*init)(std::forward<Args>(args)...) ? object : nullptr;
}

} // namespace gx
