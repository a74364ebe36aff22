#pragma once
// Small helpers used throughout the engine: the global content scale factor and the point/pixel
// conversions built on it, angle conversions, the GL error check and object descriptions.

#include "engine/base/GXTypes.h"

#include <atomic>
#include <string>
#include <string_view>
#include <typeinfo>

// Pixels per point: 1, or 2 on a high-resolution display. Written by the director on the main
// thread, read also by the texture loader's thread (file lookups), hence atomic.
extern std::atomic<float> __gxContentScaleFactor;

#define GX_CONTENT_SCALE_FACTOR() (__gxContentScaleFactor)
#define GX_DEGREES_TO_RADIANS(angle) ((angle)*0.01745329252f)
#define GX_RADIANS_TO_DEGREES(angle) ((angle)*57.29577951f)

namespace gx
{

[[nodiscard]] inline CGPoint pointsToPixels(CGPoint p)
{
    const float s = __gxContentScaleFactor.load(std::memory_order_relaxed);
    return s == 1.f ? p : CGPoint{p.x * s, p.y * s};
}
[[nodiscard]] inline CGPoint pixelsToPoints(CGPoint p)
{
    const float s = __gxContentScaleFactor.load(std::memory_order_relaxed);
    return s == 1.f ? p : CGPoint{p.x * (1.f / s), p.y * (1.f / s)};
}
[[nodiscard]] inline CGSize pointsToPixels(CGSize z)
{
    const float s = __gxContentScaleFactor.load(std::memory_order_relaxed);
    return s == 1.f ? z : CGSize{z.width * s, z.height * s};
}
[[nodiscard]] inline CGSize pixelsToPoints(CGSize z)
{
    const float s = __gxContentScaleFactor.load(std::memory_order_relaxed);
    return s == 1.f ? z : CGSize{z.width / s, z.height / s};
}
[[nodiscard]] inline CGRect pointsToPixels(const CGRect& r)
{
    return {pointsToPixels(r.origin), pointsToPixels(r.size)};
}
[[nodiscard]] inline CGRect pixelsToPoints(const CGRect& r)
{
    return {pixelsToPoints(r.origin), pixelsToPoints(r.size)};
}

// Logs "OpenGL error 0x%04X in %s" through the platform log (standard error) when GL reports an
// error.
void checkGLError(const char* where);

// The demangled name of a type.
[[nodiscard]] std::string className(const std::type_info& type);

// "<ClassName = 0012ABCD" (the low 32 bits of the address) for the start of an engine object's
// description; callers append " | ..." fields and ">".
[[nodiscard]] std::string describePrefix(const std::type_info& type, const void* address);
template <class T> [[nodiscard]] std::string describePrefix(const T& object)
{
    return describePrefix(typeid(object), &object);
}

} // namespace gx

// In debug builds, the GL error check after a function's GL calls, naming the function; nothing in
// release builds (glGetError waits for the GL to catch up).
#ifndef NDEBUG
#define CHECK_GL_ERROR_DEBUG() gx::checkGLError(__PRETTY_FUNCTION__)
#else
#define CHECK_GL_ERROR_DEBUG() ((void)0)
#endif
