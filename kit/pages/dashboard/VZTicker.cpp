/*
 * Keeps a rotating list of messages and scrolls them one by one through a clipped strip. The first
 * request goes to the server and its recipient is remembered until the answer arrives; once a list
 * exists, requests are answered from it at once. The strip takes one text, animates it across and
 * then tells its delegate, whose reaction is what brings the next text. Neither side owns the
 * recipient or delegate it points to, so these must withdraw before they are destroyed.
 */
#include "kit/pages/dashboard/VZTicker.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/services/VZSocialNotificationService.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZUIContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/ImageView.h"

using platform::Rect;
using platform::Ref;

// --- proxy ---

VZTickerProxy& VZTickerProxy::instance()
{
    // Lives for the whole process, as the ticker's messages do.
    static VZTickerProxy* proxy = []
    {
        auto p = platform::make<VZTickerProxy>();
        // The extra reference keeps the object alive when the local Ref goes out of scope at the
        // return.
        p->retain();
        return p.get();
    }();
    return *proxy;
}

void VZTickerProxy::queueNewMessage(const std::string& text)
{
    VZTickerProxy& p = instance();
    // Creating the list here also means that later getNextMessage calls are answered from it and
    // no longer ask the server.
    if (!p.m_messages)
    {
        p.m_messages.emplace();
        p.m_messages->reserve(10);
    }
    // The newest message goes to the front, so it is handed out when the index stands at 0.
    p.m_messages->insert(p.m_messages->begin(), text);
}

void VZTickerProxy::handOut(VZTickerProxyRecipient* recipient)
{
    // The index wraps here rather than after the increment, because the list may have been
    // replaced by a shorter one since the last call. With three messages the index runs 0, 1, 2,
    // and the 3 it then holds becomes 0.
    if (m_index >= m_messages->size())
        m_index = 0;
    if (m_messages->empty() || !recipient)
        return;
    // The text is copied and the index advanced before the call, so a recipient that queues,
    // resets or asks again from inside it neither invalidates the string nor receives the same
    // entry.
    const std::string text = (*m_messages)[m_index];
    ++m_index;
    recipient->newTickerMessage(text);
}

void VZTickerProxy::getNextMessage(VZTickerProxyRecipient* recipient)
{
    VZTickerProxy& p = instance();
    // A list that is present but empty counts as an answer: nothing is handed out and nothing is
    // requested.
    if (p.m_messages)
    {
        p.handOut(recipient);
        return;
    }
    // There is one waiting slot, so a later caller replaces an earlier one. If the request fails
    // or is not sent while offline, the list stays unset and the next call tries again.
    p.m_recipient = recipient;
    p.kickTicker();
}

void VZTickerProxy::kickTicker()
{
    if (!VZDashboard::isOnline())
        return;
    (void)VZTickerService::getPage(1, VZDelegate(this, &VZTickerProxy::_tickerMessagesRecieved),
                                   VZDelegate(this, &VZTickerProxy::_tickerRequestFailed));
}

void VZTickerProxy::_tickerMessagesRecieved(Ref<VZPaginatedSeries> page)
{
    std::vector<std::string> messages;
    if (page)
        for (const auto& object : page->objects())
            if (auto* ticker = dynamic_cast<VZTicker*>(object.get()))
                messages.push_back(ticker->message);
    // A null page, or one without tickers, still stores an empty list, which ends the asking.
    m_messages = std::move(messages);
    if (VZTickerProxyRecipient* waiting = m_recipient)
    {
        // The slot is cleared before the handout so that each wait is answered once.
        m_recipient = nullptr;
        handOut(waiting);
    }
}

void VZTickerProxy::neverMind(VZTickerProxyRecipient* recipient)
{
    VZTickerProxy& p = instance();
    // The comparison keeps one recipient from cancelling another's wait.
    if (p.m_recipient == recipient)
        p.m_recipient = nullptr;
}

void VZTickerProxy::reset()
{
    VZTickerProxy& p = instance();
    // Unsets the list instead of emptying it, so the next getNextMessage goes to the server again.
    p.m_messages.reset();
    p.m_index = 0;
    p.m_recipient = nullptr;
}

// --- strip ---

namespace
{
Ref<platform::PlatformImage> kitImage(const std::string& name)
{
    return Ref<platform::PlatformImage>(VZImageLoader::loadImage(name).get());
}
} // namespace

bool VZTickerView::initWithDelegate(VZTickerViewDelegate* delegate, Rect frame)
{
    if (!View::initWithFrame(frame))
        return false;
    // Has to run before setDelegate, which uses the close button created here.
    commonInit();
    setDelegate(delegate);
    return true;
}

void VZTickerView::commonInit()
{
    const bool large = vz::ui::isLargeScreen();
    const std::string suffix = large ? "IPad" : "";
    setBackgroundColor(platform::Color::clearColor());
    Ref<platform::PlatformImage> bar = kitImage("VZTickerBar" + suffix + ".png");
    Ref<platform::PlatformImage> close = kitImage("VZTickerClose" + suffix + ".png");
    // Without a close image the width is 0 and the bar spans the whole strip.
    const float closeWidth = close ? close->size().width : 0;
    const Rect b = bounds();

    m_barView = platform::make<platform::ImageView>();
    (void)m_barView->initWithFrame({b.origin.x, b.origin.y, b.size.width - closeWidth, b.size.height});
    if (bar)
        m_barView->setImage(bar->stretchableImageWithLeftCapWidth(40, 0));
    m_barView->setUserInteractionEnabled(false);
    addSubview(m_barView.get());

    // Text shows only inside this window, which leaves 29 points free at the right on either
    // screen: a small strip 320 wide gets a window from 25 to 291, a large one 768 wide gets 34 to
    // 739.
    const float cropX = large ? 34 : 25;
    const float cropInset = large ? 63 : 54;
    m_cropView = View::viewWithFrame({cropX, 0, frame().size.width - cropInset, frame().size.height});
    m_cropView->setClipsToBounds(true);
    m_cropView->setUserInteractionEnabled(false);
    m_cropView->setBackgroundColor(platform::Color::clearColor());
    addSubview(m_cropView.get());

    m_xButton = platform::Button::buttonWithType(platform::ButtonType::Custom);
    m_xButton->setFrame({b.size.width - closeWidth, b.origin.y, closeWidth, b.size.height});
    m_xButton->setAutoresizingMask(platform::AutoresizingFlexibleLeftMargin |
                                   platform::AutoresizingFlexibleRightMargin);
    m_xButton->setImage(close, platform::ControlStateNormal);
    m_xButton->setAccessibilityLabel("Close");
    addSubview(m_xButton.get());
}

void VZTickerView::setDelegate(VZTickerViewDelegate* delegate)
{
    m_delegate = delegate;
    // The old target goes first so that repeated calls do not stack up handlers, and a null
    // delegate leaves the button without one.
    m_xButton->removeTarget(this, platform::ControlEventTouchUpInside);
    if (delegate && delegate->respondsToOnXPressed())
        m_xButton->addTarget(
            this,
            [this](platform::Control&, platform::Event*)
            {
                if (m_delegate)
                    m_delegate->onXPressed();
            },
            platform::ControlEventTouchUpInside);
}

std::string VZTickerView::text() const
{
    return m_label ? m_label->text() : std::string();
}

void VZTickerView::setText(const std::string& text)
{
    if (m_scrollInProgress)
        return;
    m_scrollInProgress = true;
    if (m_label)
        m_label->removeFromSuperview();
    Ref<platform::Font> font = platform::Font::italicSystemFontOfSize(10);
    // The font is dereferenced to measure the text, so a missing italic face needs a replacement.
    if (!font)
        font = platform::Font::systemFontOfSize(10);
    const float textWidth = platform::sizeWithFont(text, *font).width;
    const float viewWidth = frame().size.width;
    m_label = platform::Label::labelWithFrame({0, 0, textWidth, frame().size.height});
    m_label->setFont(font);
    m_label->setBackgroundColor(platform::Color::clearColor());
    m_label->setTextColor(platform::Color::whiteColor());
    m_label->setShadowColor(platform::Color::grayColor());
    m_label->setShadowOffset({0, -1});
    m_cropView->addSubview(m_label.get());

    // The label starts a full strip width to the right, outside the crop window, and ends its own
    // width to the left, so the text enters and leaves completely.
    m_label->setTransform(transform().translate(viewWidth, 0));
    // The stop handler holds this reference, keeping the strip alive until the animation ends even
    // if its owner lets go.
    Ref<VZTickerView> self(this);
    View::beginAnimations("scrollText");
    View::setAnimationCurve(platform::AnimationCurve::Linear);
    // The distance is the text plus the strip, which keeps the speed equal for short and long
    // messages: 280 points of text on a strip of 320 take 600 / 75 = 8 seconds.
    View::setAnimationDuration((textWidth + viewWidth) / kPointsPerSecond);
    View::setAnimationDelegate(self);
    // The handler ignores the finished flag, so an interrupted scroll ends the same way as a
    // completed one.
    View::setAnimationDidStopSelector([self](const std::string&, bool, void*) { self->scrollDidStop(); });
    m_label->setTransform(transform().translate(-textWidth, 0));
    View::commitAnimations();
    m_label->setText(text);
}

void VZTickerView::scrollDidStop()
{
    // The flag and the old label must be cleared before the delegate is called. The delegate may
    // fetch the next message and call setText before returning, and setText would drop it while
    // the flag is set.
    m_scrollInProgress = false;
    if (m_label)
    {
        m_label->removeFromSuperview();
        m_label = nullptr;
    }
    if (m_delegate && m_delegate->respondsToTextFinishedScrolling())
        m_delegate->textFinishedScrolling();
}
