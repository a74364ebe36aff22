/*
 * Builds a strip of number labels in a horizontal paging scroller and turns the scroller's offset
 * back into a page number. The view makes itself the scroller's delegate, so the scroll callbacks
 * update the page without any call from the owner. Labels sit at multiples of kPageWidth, while
 * the page is counted in whole scroller widths.
 */
#include "kit/ui/VZPageSelectionView.h"

#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace platform;

VZPointer<VZPageSelectionView> VZPageSelectionView::viewWithFrame(Rect frame, int maxPages)
{
    auto v = make<VZPageSelectionView>();
    return v->initWithFrame(frame, maxPages) ? v : VZPointer<VZPageSelectionView>{};
}

VZPageSelectionView::~VZPageSelectionView()
{
    // The scroller is null when initialisation stopped early. Clearing the delegate keeps a
    // scroller that someone else still holds from calling a destroyed view.
    if (m_pageScroller)
        m_pageScroller->setDelegate(nullptr);
}

bool VZPageSelectionView::initWithFrame(Rect frame, int maxPages)
{
    if (!View::initWithFrame(frame))
        return false;
    m_maxPages = maxPages;
    const Size size = bounds().size;
    m_pageScroller = ScrollView::scrollViewWithFrame({0, 0, size.width, size.height});
    if (!m_pageScroller)
        return false;
    m_pageScroller->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    // A negative count makes no labels, yet maxPages() still returns the number passed in.
    const int pages = std::max(0, maxPages);
    m_pageScroller->setContentSize({float(pages) * kPageWidth, size.height});
    m_pageScroller->setShowsHorizontalScrollIndicator(false);
    m_pageScroller->setShowsVerticalScrollIndicator(false);
    m_pageScroller->setScrollsToTop(false);
    m_pageScroller->setPagingEnabled(true);
    m_pageScroller->setDelegate(this);
    for (int i = 0; i < pages; ++i)
    {
        auto label = Label::labelWithFrame({float(i) * kPageWidth, 0, kPageWidth, size.height});
        label->setBackgroundColor(Color::clearColor());
        label->setTextAlignment(TextAlignment::Center);
        label->setFont(Font::boldSystemFontOfSize(10));
        label->setText(std::to_string(i + 1));
        m_pageScroller->addSubview(label.get());
    }
    addSubview(m_pageScroller.get());
    return true;
}

void VZPageSelectionView::scrollViewDidScroll(ScrollView& scrollView)
{
    const float width = scrollView.bounds().size.width;
    if (width > 0)
    {
        // With a width of 320, offset 0 gives floor(-0.5) + 1 = 0, 160 and 320 give 1, and 480
        // gives 2. The clamp keeps the value within what an int can hold.
        const double page = std::floor((double(scrollView.contentOffset().x) - width / 2.0) / width) + 1;
        m_currentPage = int(std::clamp(page, -1e9, 1e9));
    }
    m_iDontGetItYet = -1;
}

void VZPageSelectionView::scrollViewDidEndDecelerating(ScrollView&)
{
    m_iDontGetItYet = -1;
}
