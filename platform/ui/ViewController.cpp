#include "platform/ui/ViewController.h"

namespace platform
{

View* ViewController::view()
{
    if (!m_view)
    {
        loadView();
        if (!m_view)
            m_view = View::view();
        viewDidLoad();
    }
    return m_view.get();
}

void ViewController::loadView()
{
    m_view = View::view();
}

} // namespace platform
