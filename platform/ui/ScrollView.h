#pragma once
// A view whose content is larger than itself: the content offset is the bounds' origin. A finger
// that moves more than 10 points drags the content (with half-speed resistance past the edges);
// on release the content decelerates on the clock, or snaps to a page when paging. Deceleration
// and animated offsets are functions of clock time, so advancing a virtual clock gives the same
// end as real frames would.

#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

namespace platform
{

class ScrollView;

class ScrollViewDelegate
{
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
};

struct EdgeInsetsF
{
    float top = 0, left = 0, bottom = 0, right = 0;
    friend bool operator==(const EdgeInsetsF&, const EdgeInsetsF&) = default;
};

class ScrollView : public View
{
public:
    static Ref<ScrollView> scrollViewWithFrame(Rect frame);
    ~ScrollView() override;

    [[nodiscard]] Size contentSize() const { return m_contentSize; }
    virtual void setContentSize(Size size);
    [[nodiscard]] Point contentOffset() const { return bounds().origin; }
    // Overridable: every offset change (drag, deceleration, animation) goes through it.
    virtual void setContentOffset(Point offset);
    // Animated: over animationDuration with an ease-out, then scrollViewDidEndScrollingAnimation.
    void setContentOffsetAnimated(Point offset, bool animated);
    [[nodiscard]] EdgeInsetsF contentInset() const { return m_inset; }
    virtual void setContentInset(EdgeInsetsF inset) { m_inset = inset; }
    // Scrolls the least distance that shows rect (in content coordinates).
    void scrollRectToVisible(Rect rect, bool animated);
    // The offsets the content may rest at.
    [[nodiscard]] Point minimumOffset() const;
    [[nodiscard]] Point maximumOffset() const;

    void setDelegate(ScrollViewDelegate* delegate) { m_delegate = delegate; }
    [[nodiscard]] ScrollViewDelegate* scrollDelegate() const { return m_delegate; }
    [[nodiscard]] bool isPagingEnabled() const { return m_paging; }
    void setPagingEnabled(bool on) { m_paging = on; }
    [[nodiscard]] bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool on) { m_scrollEnabled = on; }
    [[nodiscard]] bool bounces() const { return m_bounces; }
    void setBounces(bool on) { m_bounces = on; }
    [[nodiscard]] bool showsHorizontalScrollIndicator() const { return m_showsH; }
    void setShowsHorizontalScrollIndicator(bool on) { m_showsH = on; }
    [[nodiscard]] bool showsVerticalScrollIndicator() const { return m_showsV; }
    void setShowsVerticalScrollIndicator(bool on) { m_showsV = on; }
    void flashScrollIndicators() {}
    [[nodiscard]] bool scrollsToTop() const { return m_scrollsToTop; }
    void setScrollsToTop(bool on) { m_scrollsToTop = on; }
    [[nodiscard]] bool isDragging() const { return m_dragging; }
    [[nodiscard]] bool isDecelerating() const { return m_decelerating; }
    // Stops a deceleration or an animated offset where it is.
    void stopScrolling();

    // Settings: the movement that starts a drag, the deceleration rate (1/s) and the animated
    // offset's duration.
    static constexpr float kDragThreshold = 10;
    static constexpr double kDecelerationRate = 2.0;
    static constexpr double kAnimationDuration = 0.3;

    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesMoved(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;
    void touchesCancelled(const TouchSet& touches, Event* event) override;
    [[nodiscard]] const char* className() const override { return "ScrollView"; }

protected:
    // For subclasses that track touches on their content: the touch became a drag.
    [[nodiscard]] bool touchIsDrag() const { return m_dragging; }
    virtual void dragDidBegin() {}
    [[nodiscard]] Point clampOffset(Point p) const;

private:
    void startMotion(Point from, Point to, double duration, bool decelerate);
    void tick();
    void endMotion();

    Size m_contentSize{};
    EdgeInsetsF m_inset{};
    ScrollViewDelegate* m_delegate = nullptr;
    bool m_paging = false;
    bool m_scrollEnabled = true;
    bool m_bounces = true;
    bool m_showsH = true;
    bool m_showsV = true;
    bool m_scrollsToTop = true;
    bool m_dragging = false;
    bool m_decelerating = false;
    bool m_tracking = false;
    Point m_touchStart{};
    Point m_offsetStart{};
    Point m_lastPoint{};
    double m_lastTime = 0;
    Point m_velocity{};
    // The running motion: from → to over [start, start + duration].
    bool m_moving = false;
    bool m_motionDecelerates = false;
    Point m_motionFrom{};
    Point m_motionTo{};
    double m_motionStart = 0;
    double m_motionDuration = 0;
    Ref<Timer> m_tick;
    Ref<Timer> m_end;
};

} // namespace platform
