#pragma once
// A strip of page numbers ("1", "2", ...) 30 points apart in a paging scroll view over the whole
// view; scrolling it records the page the strip was moved to.

#include "kit/kernel/VZSmartObject.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

class VZPageSelectionView : public platform::View, public platform::ScrollViewDelegate
{
public:
    static constexpr float kPageWidth = 30;

    [[nodiscard]] static VZPointer<VZPageSelectionView> viewWithFrame(platform::Rect frame, int maxPages);
    ~VZPageSelectionView() override;

    using platform::View::initWithFrame;
    // The scroll view and one label per page (none for a count below 1).
    [[nodiscard]] bool initWithFrame(platform::Rect frame, int maxPages);

    [[nodiscard]] platform::ScrollView* pageScroller() const { return m_pageScroller.get(); }
    // Set to -1 after every scroll and at the end of each deceleration.
    [[nodiscard]] int iDontGetItYet() const { return m_iDontGetItYet; }
    [[nodiscard]] int currentPage() const { return m_currentPage; }
    [[nodiscard]] int maxPages() const { return m_maxPages; }

    // With the scroller's width W and offset x: floor((x - W / 2) / W) + 1. A scroller without
    // width leaves the page as it was.
    void scrollViewDidScroll(platform::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(platform::ScrollView& scrollView) override;

    [[nodiscard]] const char* className() const override { return "VZPageSelectionView"; }

private:
    VZPointer<platform::ScrollView> m_pageScroller;
    int m_iDontGetItYet = 0;
    int m_currentPage = 1;
    int m_maxPages = 0;
};
