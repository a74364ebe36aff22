#pragma once
// The kit's reference-counted object and its holders: the platform's object model under the kit's
// names. A holder keeps one reference; assigning releases the old object and retains the new one;
// the object is deleted when its count reaches zero.

#include "platform/foundation/Object.h"

using VZSmartObject = platform::Object;

template <class T> using VZPointer = platform::Ref<T>;
template <class T> using VZRetainedPtr = platform::Ref<T>;
