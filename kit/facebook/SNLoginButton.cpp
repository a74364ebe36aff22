/*
 * A control that shows a login or logout picture for its session and, when tapped, logs that
 * session out or opens a login dialog on it. Creation by frame or from a nib ends in the same
 * one-time setup, which adds the image view, the tap action and the shared session. The button
 * sits in its session's delegate list, so logins and logouts, like changes of style, session or
 * highlight, lead back to one method that picks the picture.
 */
#include "kit/facebook/SNLoginButton.h"

#include "kit/facebook/SNKitAnswers.h"

#include <algorithm>

using platform::Ref;

namespace
{
// The main bundle's translation of a text; this system ships no string tables, so the text itself.
std::string localizedString(const std::string& key)
{
    return key;
}
} // namespace

Ref<SNLoginButton> SNLoginButton::buttonWithFrame(platform::Rect frame)
{
    auto button = platform::make<SNLoginButton>();
    if (!button->initWithFrame(frame))
        return {};
    return button;
}

SNLoginButton::~SNLoginButton()
{
    // The list holds a plain pointer to this button and the session can outlive it, so the entry
    // must go first.
    if (m_session)
        std::erase(m_session->delegates(), static_cast<SNSessionDelegate*>(this));
}

bool SNLoginButton::initWithFrame(platform::Rect frame)
{
    if (!Control::initWithFrame(frame))
        return false;
    initButton();
    // Must follow initButton, because the fitting size is that of the picture chosen there. A
    // frame of 100 by 0 also counts as unsized.
    if (frame.size.width <= 0 || frame.size.height <= 0)
        sizeToFit();
    return true;
}

void SNLoginButton::awakeFromNib()
{
    initButton();
}

void SNLoginButton::initButton()
{
    // The image view marks the setup as done. A second pass would add another tap action, and one
    // tap would then act twice.
    if (m_imageView)
        return;
    m_style = Normal;
    m_imageView = platform::make<platform::ImageView>();
    (void)m_imageView->initWithFrame(bounds());
    m_imageView->setContentMode(platform::ContentMode::Center);
    addSubview(m_imageView.get());
    setBackgroundColor(platform::Color::clearColor());
    addTarget(
        this, [this](platform::Control&, platform::Event*) { touchUpInside(); },
        platform::ControlEventTouchUpInside);

    setIsAccessibilityElement(true);
    const auto button = platform::accessibilityTraitNamed("UIAccessibilityTraitButton");
    const auto image = platform::accessibilityTraitNamed("UIAccessibilityTraitImage");
    if (button && image)
        setAccessibilityTraits(accessibilityTraits() | *button | *image);

    setSession(Ref<SNSession>(SNSession::session()));
    // With no shared session, setSession compares empty with empty and returns early, so the first
    // picture depends on this call.
    updateImage();
}

void SNLoginButton::setStyle(int style)
{
    m_style = style;
    updateImage();
}

void SNLoginButton::setSession(Ref<SNSession> session)
{
    if (session == m_session)
        return;
    if (m_session)
        std::erase(m_session->delegates(), static_cast<SNSessionDelegate*>(this));
    m_session = std::move(session);
    if (m_session)
        m_session->delegates().push_back(this);
    updateImage();
}

void SNLoginButton::updateImage()
{
    if (!m_imageView)
        return;
    const bool connected = m_session && m_session->isConnected();
    std::string name;
    if (connected)
        name = isHighlighted() ? "images/logout_down.png" : "images/logout.png";
    else if (m_style == Normal)
        name = isHighlighted() ? "images/login_down.png" : "images/login.png";
    else if (m_style == Wide)
        name = isHighlighted() ? "images/login2_down.png" : "images/login2.png";
    // While not connected, a style other than Normal or Wide leaves the name empty, which clears
    // the picture. When connected, the style plays no part.
    if (name.empty())
        m_imageView->setImage({}, "");
    else
        m_imageView->setImage(imageFromSNBundleNamed(name), name);
    setAccessibilityLabel(localizedString(connected ? "Disconnect from Facebook" : "Connect to Facebook"));
}

platform::Size SNLoginButton::sizeThatFits(platform::Size) const
{
    if (m_imageView && m_imageView->image())
        return m_imageView->image()->size();
    return {};
}

void SNLoginButton::layoutSubviews()
{
    if (m_imageView)
        m_imageView->setFrame(bounds());
}

void SNLoginButton::setHighlighted(bool highlighted)
{
    Control::setHighlighted(highlighted);
    updateImage();
}

void SNLoginButton::sessionDidLogin(SNSession&, std::uint64_t)
{
    updateImage();
}

void SNLoginButton::sessionDidLogout(SNSession&)
{
    updateImage();
}

Ref<SNLoginDialog> SNLoginButton::newLoginDialog()
{
    // Passes the button's own session, which setSession may have made different from the shared
    // one.
    return platform::make<SNLoginDialog>(m_session);
}

void SNLoginButton::touchUpInside()
{
    if (!m_session)
        return;
    if (m_session->isConnected())
    {
        m_session->logout();
        return;
    }
    Ref<SNLoginDialog> dialog = newLoginDialog();
    if (dialog)
        dialog->show();
}
