#pragma once
// For the image codecs: an allocation failure inside a C library's callbacks must become that
// library's error, never an exception thrown through its frames.

#include <cstddef>
#include <vector>

namespace platform::graphics_detail
{

// Resizes v to n elements; false (v as it was) when the memory could not be had.
template <class T> bool resizeWithoutThrowing(std::vector<T>* v, std::size_t n) noexcept
{
    try
    {
        v->resize(n);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

} // namespace platform::graphics_detail
