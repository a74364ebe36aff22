/*
 * Converts a touch's stored window location into a view's coordinates, with nullptr as the source
 * meaning the window.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/View.h"

namespace platform
{

Point Touch::locationInView(const View* view) const
{
    return view ? view->convertPointFromView(m_location, nullptr) : m_location;
}

Point Touch::previousLocationInView(const View* view) const
{
    return view ? view->convertPointFromView(m_previousLocation, nullptr) : m_previousLocation;
}

} // namespace platform
