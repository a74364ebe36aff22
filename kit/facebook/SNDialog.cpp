/*
 * Shows web pages in a framed dialog over the key window and turns the page's closing navigation
 * into a result. A subclass's load() chooses the page, loadURL sends the request, and
 * shouldStartLoadWithRequest watches for snclient addresses that mean success or cancel. Success
 * passes through the overridable dialogDidSucceed, where the login dialog first trades a token for
 * a session. Results then reach dismissWithSuccess or dismissWithError, which tell the delegate
 * before close() fades the view out. m_showing is set by show() and cleared by close(), and the
 * dismiss methods do nothing while it is false.
 */
#include "kit/facebook/SNDialog.h"

#include "kit/facebook/SNKitAnswers.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/net/HTTPCookie.h"
#include "platform/net/URL.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Orientation.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cctype>
#include <cmath>

using platform::Ref;

namespace
{
void append(platform::Data& data, std::string_view text)
{
    data.append(text.data(), text.size());
}

std::string lower(std::string s)
{
    // std::tolower is defined only for values an unsigned char can hold, so the lambda takes that
    // type; a negative char passed straight in would be undefined behaviour.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool isLandscapeOrientation(int orientation)
{
    return orientation == 3 || orientation == 4;
}

// The label's size becomes its one-line text's.
void fitLabel(platform::Label& label)
{
    // The bounds are far larger than a title needs, so the text is measured without being wrapped
    // or cut.
    const platform::Rect used = label.textRectForBounds({0, 0, 100000, 100000}, 1);
    platform::Rect frame = label.frame();
    frame.size = used.size;
    label.setFrame(frame);
}

// Positive amounts shrink the rectangle about its centre and negative ones grow it: a width of 300
// with dx -20 becomes 340 and starts 20 points further left. The keyboard code relies on both
// directions.
platform::Rect inset(platform::Rect r, float dx, float dy)
{
    return {r.origin.x + dx, r.origin.y + dy, r.size.width - dx * 2, r.size.height - dy * 2};
}

void fillRoundedRect(platform::GraphicsContext& c, const platform::Rect& r, const float (&rgba)[4],
                     float radius)
{
    const float minx = r.origin.x, midx = r.origin.x + r.size.width / 2, maxx = r.origin.x + r.size.width;
    const float miny = r.origin.y, midy = r.origin.y + r.size.height / 2, maxy = r.origin.y + r.size.height;
    c.saveGState();
    c.setRGBFillColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    c.beginPath();
    // The path starts halfway up the left edge, so each corner arc has a straight run leading into
    // it. addArcToPoint draws that run itself, which is why there are no separate line calls.
    c.moveToPoint(minx, midy);
    c.addArcToPoint(minx, miny, midx, miny, radius);
    c.addArcToPoint(maxx, miny, maxx, midy, radius);
    c.addArcToPoint(maxx, maxy, midx, maxy, radius);
    c.addArcToPoint(minx, maxy, minx, midy, radius);
    c.closePath();
    c.fillPath();
    c.restoreGState();
}

// The rectangle's outline as four one-point segments, each half a point inside its edge.
void strokeLines(platform::GraphicsContext& c, const platform::Rect& r, const float (&rgba)[4])
{
    const float x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    c.saveGState();
    c.setRGBStrokeColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    c.setLineWidth(1);
    c.beginPath();
    // A one-point line is centred on its path, so y + 0.5 fills the row from y to y + 1. Drawn on
    // y itself, half of the line would fall outside the rectangle.
    c.moveToPoint(x, y + 0.5f);
    c.addLineToPoint(x + w, y + 0.5f);
    c.moveToPoint(x, y + h - 0.5f);
    c.addLineToPoint(x + w, y + h - 0.5f);
    c.moveToPoint(x + 0.5f, y);
    c.addLineToPoint(x + 0.5f, y + h);
    c.moveToPoint(x + w - 0.5f, y);
    c.addLineToPoint(x + w - 0.5f, y + h);
    c.strokePath();
    c.restoreGState();
}
} // namespace

// Without a session the dialog uses the shared one. The load methods still test m_session for null
// before they read from it.
SNDialog::SNDialog(Ref<SNSession> session, Ref<platform::WebEngine> engine)
    : m_session(session ? session : Ref<SNSession>(SNSession::session()))
{
    using namespace platform;
    // Only a starting size. show() computes the real frame from the screen and then places the
    // subviews again.
    View::initWithFrame({{0, 0}, {320, 480}});
    setBackgroundColor(Color::clearColor());
    setOpaque(false);
    setAutoresizesSubviews(true);
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    // Makes a change of size call drawRect again; otherwise the border already drawn would be
    // stretched to the new bounds.
    setContentMode(ContentMode::Redraw);

    m_iconView = make<ImageView>();
    (void)m_iconView->initWithImage(imageFromSNBundleNamed("images/fbicon.png"));
    m_iconView->setImage(m_iconView->image(), "images/fbicon.png");
    addSubview(m_iconView.get());

    m_titleLabel = Label::labelWithFrame({});
    m_titleLabel->setText(kDefaultTitle);
    m_titleLabel->setBackgroundColor(Color::clearColor());
    m_titleLabel->setTextColor(Color::whiteColor());
    m_titleLabel->setFont(Font::boldSystemFontOfSize(SNIsDeviceIPad() ? 18 : 14));
    m_titleLabel->setAutoresizingMask(AutoresizingFlexibleRightMargin | AutoresizingFlexibleBottomMargin);
    addSubview(m_titleLabel.get());

    m_closeButton = Button::buttonWithType(ButtonType::Custom);
    m_closeButton->setImage(imageFromSNBundleNamed("images/close.png"), ControlStateNormal);
    m_closeButton->setTitleColor(Color::colorWithRed(167.0f / 255, 184.0f / 255, 216.0f / 255, 1),
                                 ControlStateNormal);
    m_closeButton->setTitleColor(Color::whiteColor(), ControlStateHighlighted);
    // The button's font is what "titleLabel.font" names.
    m_closeButton->setFont(Font::boldSystemFontOfSize(12));
    m_closeButton->setShowsTouchWhenHighlighted(true);
    m_closeButton->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleBottomMargin);
    // The handler captures a plain pointer. A counted reference would close a circle from dialog
    // to button and back, and the dialog would never be freed.
    m_closeButton->addTarget(
        this, [this](Control&, Event*) { cancel(); }, ControlEventTouchUpInside);
    addSubview(m_closeButton.get());

    m_webView = WebView::webViewWithFrame({{10, 40}, {300, 430}}, std::move(engine));
    m_webView->setDelegate(this);
    m_webView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    addSubview(m_webView.get());

    m_spinner = ActivityIndicatorView::indicatorWithStyle(ActivityIndicatorViewStyle::WhiteLarge);
    m_spinner->setAutoresizingMask(AutoresizingFlexibleTopMargin | AutoresizingFlexibleRightMargin |
                                   AutoresizingFlexibleBottomMargin | AutoresizingFlexibleLeftMargin);
    addSubview(m_spinner.get());
}

SNDialog::~SNDialog()
{
    // The notification centre and the web view were both given this object without its being kept
    // alive by them, so both must let go of it before its memory goes.
    removeObservers();
    if (m_webView)
        m_webView->setDelegate(nullptr);
}

platform::AffineTransform SNDialog::transformForOrientation(int orientation)
{
    // The cast below is meaningful only for the values 1 to 4; any other number leaves the view
    // unrotated.
    if (orientation < 1 || orientation > 4)
        return platform::AffineTransform::identity();
    return platform::transformForOrientation(static_cast<platform::InterfaceOrientation>(orientation));
}

void SNDialog::sizeToFitOrientation(bool transform)
{
    // A frame is not meaningful while a rotation is applied, so the transform is taken off before
    // the frame is set and put back last. show() passes false because it sets a transform of its
    // own afterwards.
    if (transform)
        setTransform(platform::AffineTransform::identity());
    const platform::Rect frame = platform::Screen::mainScreen()->applicationFrame();
    const platform::Point center{frame.origin.x + std::ceil(frame.size.width / 2),
                                 frame.origin.y + std::ceil(frame.size.height / 2)};
    const float scale = SNIsDeviceIPad() ? 0.6f : 1.0f;
    // On a tablet with a 768 by 1004 application frame, the scale of 0.6 gives 460 by 602 after
    // rounding down, from which the padding is then taken on both sides.
    const float width = std::floor(scale * frame.size.width) - kPadding * 2;
    const float height = std::floor(scale * frame.size.height) - kPadding * 2;
    m_orientation = platform::Application::sharedApplication().statusBarOrientation();
    // The application frame is taken as that of the upright screen, so in landscape width and
    // height change places and the rotation turns them to match the display.
    if (isLandscapeOrientation(m_orientation))
        setFrame({kPadding, kPadding, height, width});
    else
        setFrame({kPadding, kPadding, width, height});
    // Set after the frame, because setting a frame moves the centre.
    setCenter(center);
    if (transform)
        setTransform(transformForOrientation(m_orientation));
}

void SNDialog::show()
{
    // Set before load(), because a load that fails at once calls dismissWithError, which does
    // nothing unless the dialog is showing. close() then clears the flag, and the test below stops
    // before the window is touched.
    m_showing = true;
    load();
    if (!m_showing) // the first page could not even be asked for
        return;
    sizeToFitOrientation(false);

    const float width = bounds().size.width;
    const float height = bounds().size.height;
    // The extra point on each side leaves room for the outline that drawRect draws round the web
    // view.
    const float innerWidth = width - (kBorderWidth + 1) * 2;
    m_iconView->sizeToFit();
    fitLabel(*m_titleLabel);
    m_closeButton->sizeToFit();

    const float iconWidth = m_iconView->frame().size.width;
    const float iconHeight = m_iconView->frame().size.height;
    float titleHeight = m_titleLabel->frame().size.height;
    m_titleLabel->setFrame({kBorderWidth + kTitleMarginX + iconWidth + kTitleMarginX, kBorderWidth,
                            innerWidth - (titleHeight + iconWidth + kTitleMarginX * 2),
                            titleHeight + kTitleMarginY * 2});
    // Read again because the label is now taller by its margins. The icon, the close button and
    // the web view are all placed by this padded height, not by the bare text height used above.
    titleHeight = m_titleLabel->frame().size.height;
    m_iconView->setFrame({kBorderWidth + kTitleMarginX,
                          kBorderWidth + std::floor(titleHeight / 2 - iconHeight / 2), iconWidth,
                          iconHeight});
    m_closeButton->setFrame({width - (titleHeight + kBorderWidth), kBorderWidth, titleHeight, titleHeight});
    m_webView->setFrame({kBorderWidth + 1, kBorderWidth + titleHeight, innerWidth,
                         height - (titleHeight + 1 + kBorderWidth * 2)});

    m_spinner->sizeToFit();
    m_spinner->startAnimating();
    // The centre is taken only now, when the web view has its final frame.
    m_spinner->setCenter(m_webView->center());

    // The platform keeps no list of windows beside the key one.
    if (platform::Window* window = platform::Window::keyWindow())
        window->addSubview(this);
    dialogWillAppear();

    // The dialog starts almost invisible and bounce(0) grows it from here. The scale is small but
    // not zero, since a zero scale has no inverse.
    setTransform(transformForOrientation(m_orientation).scale(0.001f, 0.001f));
    bounce(0);
    addObservers();
}

// Plays one of three linked animations: step 0 grows to 1.1, step 1 shrinks to 0.9 and step 2
// settles at normal size. Steps 0 and 1 start the next when they stop, so step must stay between 0
// and 2.
void SNDialog::bounce(int step)
{
    static constexpr double durations[] = {kTransitionDuration / 1.5, kTransitionDuration / 2,
                                           kTransitionDuration / 2};
    static constexpr float scales[] = {1.1f, 0.9f, 1.0f};
    // The stop handler holds this reference, so the dialog stays alive between steps even if its
    // owner lets go of it.
    Ref<SNDialog> self(this);
    platform::View::beginAnimations("SNDialogPopIn");
    platform::View::setAnimationDuration(durations[step]);
    if (step < 2)
        platform::View::setAnimationDidStopSelector([self, step](const std::string&, bool, void*)
                                                    { self->bounce(step + 1); });
    // Read again at each step, so a turn of the device during the animation is taken up by the
    // next step.
    const platform::AffineTransform rotation = transformForOrientation(m_orientation);
    setTransform(step < 2 ? rotation.scale(scales[step], scales[step]) : rotation);
    platform::View::commitAnimations();
}

void SNDialog::addObservers()
{
    // Registering twice would run each handler twice per notification, so the flag allows one
    // registration until removeObservers clears it.
    if (m_observing)
        return;
    m_observing = true;
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, &SNDialog::deviceOrientationDidChange,
                       platform::kDeviceOrientationDidChangeNotification);
    center.addObserver(this, &SNDialog::keyboardWillShow, platform::KeyboardWillShowNotification);
    center.addObserver(this, &SNDialog::keyboardWillHide, platform::KeyboardWillHideNotification);
}

void SNDialog::removeObservers()
{
    if (!m_observing)
        return;
    m_observing = false;
    platform::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
}

bool SNDialog::shouldRotateToOrientation(int orientation) const
{
    // The orientation already in use gives false, so a repeated notification starts no second
    // animation. Values outside 1 to 4 are ignored.
    return orientation >= 1 && orientation <= 4 && orientation != m_orientation;
}

// The page learns of landscape through an attribute on its body. A newly loaded document starts
// without it, so this runs after each finished load as well as on a turn.
void SNDialog::updateWebOrientation()
{
    if (isLandscapeOrientation(platform::Application::sharedApplication().statusBarOrientation()))
        (void)m_webView->stringByEvaluatingJavaScriptFromString(
            "document.body.setAttribute('orientation', 90);");
    else
        (void)m_webView->stringByEvaluatingJavaScriptFromString(
            "document.body.removeAttribute('orientation');");
}

void SNDialog::deviceOrientationDidChange(const platform::Notification&)
{
    auto& app = platform::Application::sharedApplication();
    const int orientation = app.statusBarOrientation();
    // While the keyboard is up the dialog keeps its layout, because the web view may be enlarged
    // and a new frame would upset the sizes that frameKeyboardWillHide takes back.
    if (m_showingKeyboard || !shouldRotateToOrientation(orientation))
        return;
    updateWebOrientation();
    platform::View::beginAnimations("SNDialogRotate");
    platform::View::setAnimationDuration(app.statusBarOrientationAnimationDuration());
    // Done inside the animation block, so the new frame and rotation are animated together. It
    // also updates m_orientation, which makes a second notification for the same turn stop at the
    // test above.
    sizeToFitOrientation(true);
    platform::View::commitAnimations();
}

void SNDialog::keyboardWillShow(const platform::Notification&)
{
    frameKeyboardWillShow();
}

void SNDialog::keyboardWillHide(const platform::Notification&)
{
    frameKeyboardWillHide();
}

void SNDialog::frameKeyboardWillShow()
{
    if (SNIsDeviceIPad())
        return;
    m_showingKeyboard = true;
    // The flag keeps a second show notification, without a hide in between, from enlarging the web
    // view twice.
    if (!m_grownForKeyboard &&
        isLandscapeOrientation(platform::Application::sharedApplication().statusBarOrientation()))
    {
        const float dy = kPadding + kBorderWidth + m_titleLabel->frame().size.height;
        // Negative amounts enlarge the web view over the padding, border and title bar, giving the
        // page more of the low landscape screen while the user types.
        m_webView->setFrame(inset(m_webView->frame(), -(kPadding + kBorderWidth), -dy));
        m_grownForKeyboard = true;
    }
}

void SNDialog::frameKeyboardWillHide()
{
    if (SNIsDeviceIPad())
        return;
    m_showingKeyboard = false;
    // Only what grew shrinks: a keyboard shown in portrait and hidden after a turn to landscape
    // leaves the web view as it is.
    if (m_grownForKeyboard)
    {
        // Must be the same sum as in frameKeyboardWillShow. If only one of the two is changed, the
        // web view ends up with a different frame after each use of the keyboard.
        const float dy = kPadding + kBorderWidth + m_titleLabel->frame().size.height;
        m_webView->setFrame(inset(m_webView->frame(), kPadding + kBorderWidth, dy));
        m_grownForKeyboard = false;
    }
}

void SNDialog::drawRect(platform::Rect)
{
    platform::GraphicsContext* context = platform::currentContext();
    if (!context)
        return;
    const platform::Rect rect = bounds();
    fillRoundedRect(*context, {rect.origin.x - 0.5f, rect.origin.y - 0.5f, rect.size.width, rect.size.height},
                    kBorderGray, 10);
    // The drawn header takes its height from the title label and the outline below takes its
    // height from the web view, so the drawing follows the layout made in show().
    const platform::Rect header{std::ceil(rect.origin.x + kBorderWidth),
                                std::ceil(rect.origin.y + kBorderWidth), rect.size.width - kBorderWidth * 2,
                                m_titleLabel->frame().size.height};
    context->setRGBFillColor(kFacebookBlue[0], kFacebookBlue[1], kFacebookBlue[2], kFacebookBlue[3]);
    context->fillRect(header);
    strokeLines(*context, header, kBorderBlue);
    // One point taller than the web view, so the bottom line lies just below the page instead of
    // being covered by it.
    const platform::Rect web{header.origin.x, header.origin.y + header.size.height, header.size.width,
                             m_webView->frame().size.height + 1};
    strokeLines(*context, web, kBorderBlack);
}

std::string SNDialog::queryString(const platform::Dictionary& params)
{
    std::string text;
    for (const auto& [name, value] : params)
    {
        if (!text.empty())
            text += "&";
        // Name and value are encoded separately, so a separator inside a value cannot split the
        // pair: a value of x&y under the name a becomes a=x%26y.
        text += platform::url::percentEncode(name) + "=" + platform::url::percentEncode(value.stringValue());
    }
    return text;
}

void SNDialog::loadURL(const std::string& url, const std::string& method, const platform::Dictionary& get,
                       const platform::Dictionary& post)
{
    const SNEndpoints& ends = SNSession::endpoints();
    if (!ends.networkDomains.empty())
    {
        // The leading dot makes the cookie apply to the subdomains of the first network domain
        // too. It is set before the request goes out, so the first page can already see it.
        platform::Dictionary props{{"Name", "test_cookie"},
                                   {"Value", "1"},
                                   {"Path", "/"},
                                   {"Domain", "." + ends.networkDomains.front()}};
        if (auto cookie = platform::HTTPCookie::cookieWithProperties(props))
            platform::HTTPCookieStorage::sharedHTTPCookieStorage().setCookie(cookie);
    }
    // A question mark is added only when there are parameters, so url must come without a query of
    // its own when get is not empty.
    std::string full = get.empty() ? url : url + "?" + queryString(get);
    // shouldStartLoadWithRequest compares requests with this text, so it must be set before
    // loadRequest is called.
    m_loadingURL = full;
    auto request = platform::URLRequest::requestWithURL(platform::URL::URLWithString(full));
    // An address that cannot be parsed ends the dialog at once. There is no fade, since during
    // show() the view is not in a window yet.
    if (!request || !request->URL())
        return dismissWithError(platform::net::urlError(platform::kURLErrorBadURL, nullptr), false);
    request->setHTTPMethod(method);
    if (lower(method) == "post")
    {
        const std::string boundary = SNRequest::kStringBoundary;
        request->setValue("multipart/form-data; boundary=" + boundary, "Content-Type");
        // Every part is checked before any of the body is built. Names and values are written into
        // the body as they are, so a value holding the boundary would end its own part early.
        for (const auto& [name, value] : post)
            if (!SNRequest::isSafeMultipartPart(name, value.stringValue()))
                return dismissWithError(
                    platform::Error(
                        SNSession::endpoints().errorDomain, SNRequest::kInvalidParameterCode,
                        std::string("A page parameter holds the multipart boundary or a part name "
                                    "holds a quote or a line break.")),
                    false);
        if (!post.empty())
        {
            platform::Data body;
            append(body, "--" + boundary + "\r\n");
            for (const auto& [name, value] : post)
            {
                append(body, "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n");
                append(body, value.stringValue());
                append(body, "\r\n--" + boundary + "\r\n");
            }
            request->setHTTPBody(std::move(body));
        }
    }
    m_webView->loadRequest(request);
}

bool SNDialog::currentPageIsOnNetworkHost() const
{
    // The document the main frame shows (the last request can be a frame's inside it); before the
    // first document has come, the page being loaded.
    Ref<platform::URL> page = m_webView->mainDocumentURL();
    if (!page && m_webView->request())
        page = m_webView->request()->URL();
    // With no page to judge by the answer is no, and an snclient address is then ignored.
    if (!page)
        return false;
    const std::string host = lower(page->host());
    for (const std::string& domain : SNSession::endpoints().networkDomains)
        if (platform::net::domainMatches(host, lower(domain)))
            return true;
    return false;
}

// Returning true lets the web view load the request. False means that it was refused, or that it
// was dealt with here as a result or an external link.
bool SNDialog::shouldStartLoadWithRequest(platform::WebView& webView,
                                          const Ref<platform::URLRequest>& request,
                                          platform::WebViewNavigationType type)
{
    if (!request || !request->URL())
        return false;
    const Ref<platform::URL>& url = request->URL();
    const std::string text = url->absoluteString();
    if (lower(url->scheme()) == "snclient")
    {
        // A page from elsewhere (a link followed off the network), or a frame embedded in the
        // network's page, cannot end the dialog.
        if (!webView.navigationSource().mainFrame || !currentPageIsOnNetworkHost())
            return false;
        const std::string rest = text.substr(text.find(':') + 1);
        if (rest.rfind("cancel", 0) == 0)
            dismissWithSuccess(false, true);
        else
            dialogDidSucceed(text);
        return false;
    }
    // Redirects, forms and scripts go on inside the dialog. Only a tapped link to an address other
    // than the one being loaded gets past this line.
    if ((m_loadingURL && text == *m_loadingURL) || type != platform::WebViewNavigationType::LinkClicked)
        return true;
    // The delegate can veto the external browser. The page does not follow the link in either
    // case.
    if (m_delegate && !m_delegate->dialogShouldOpenURLInExternalBrowser(*this, text))
        return false;
    platform::Application::sharedApplication().openURL(text);
    return false;
}

void SNDialog::webViewDidFinishLoad(platform::WebView& webView)
{
    m_spinner->stopAnimating();
    m_spinner->setHidden(true);
    // Runs after each page, so the title follows the user through the steps. The label keeps the
    // frame that show() gave it.
    m_titleLabel->setText(webView.stringByEvaluatingJavaScriptFromString("document.title"));
    updateWebOrientation();
}

void SNDialog::didFailLoadWithError(platform::WebView&, const platform::Error& error)
{
    // WebKit reports code 102 when a navigation is interrupted by a policy decision, such as the
    // refusals in shouldStartLoadWithRequest. Treating it as a failure would close the dialog with
    // an error after a link was opened outside.
    if (error.domain == "WebKitErrorDomain" && error.code == 102)
        return;
    dismissWithError(error, true);
}

// The plain dialog needs nothing from the address and just closes. The login and permission
// dialogs override this to do more work first.
void SNDialog::dialogDidSucceed(const std::string&)
{
    dismissWithSuccess(true, true);
}

void SNDialog::dismissWithSuccess(bool success, bool animated)
{
    if (!m_showing)
        return;
    // The delegate may release its last reference to the dialog inside the callback; this one
    // keeps the object alive until close() has returned.
    Ref<SNDialog> keep(this);
    if (m_delegate)
    {
        if (success)
            m_delegate->dialogDidSucceed(*this);
        else
            m_delegate->dialogDidCancel(*this);
    }
    close(animated);
}

void SNDialog::dismissWithError(const platform::Error& error, bool animated)
{
    if (!m_showing)
        return;
    Ref<SNDialog> keep(this);
    if (m_delegate)
        m_delegate->dialogDidFailWithError(*this, error);
    close(animated);
}

void SNDialog::close(bool animated)
{
    dialogWillDisappear();
    m_loadingURL.reset();
    // Cleared before the load is stopped, so an error reported because of the stop finds the
    // dialog closed and does not reach the delegate.
    m_showing = false;
    m_webView->stopLoading();
    if (!animated)
        return postDismissCleanup();
    // Held by the stop handler, so the dialog lives until the fade has ended and
    // postDismissCleanup has run.
    Ref<SNDialog> self(this);
    platform::View::beginAnimations("SNDialogFadeOut");
    platform::View::setAnimationDuration(kTransitionDuration);
    platform::View::setAnimationDidStopSelector([self](const std::string&, bool, void*)
                                                { self->postDismissCleanup(); });
    setAlpha(0);
    platform::View::commitAnimations();
}

void SNDialog::postDismissCleanup()
{
    removeObservers();
    // Comes last because it can drop the reference the window held; no member is used after it.
    removeFromSuperview();
}

SNLoginDialog::~SNLoginDialog()
{
    if (m_getSessionRequest)
    {
        // The delegate is cleared before the cancel, so the request cannot call back into a dialog
        // that is being destroyed.
        m_getSessionRequest->setDelegate(nullptr);
        m_getSessionRequest->cancel();
    }
}

void SNLoginDialog::load()
{
    platform::Dictionary get;
    get.set("snclient", "1");
    get.set("connect_display", "touch");
    get.set("api_key", m_session ? m_session->apiKey() : std::string());
    // The page goes to this address when the login succeeds. It is never loaded:
    // shouldStartLoadWithRequest catches the scheme and hands the address to dialogDidSucceed.
    get.set("next", "snclient://success");
    loadURL(SNSession::endpoints().webBase + "/login.php", "GET", get, {});
}

std::optional<std::string> SNLoginDialog::authToken(const std::string& url)
{
    const auto q = url.find('?');
    if (q == std::string::npos)
        return std::nullopt;
    const std::string query = url.substr(q + 1);
    const auto at = query.find("auth_token=");
    if (at == std::string::npos)
        return std::nullopt;
    const auto start = at + std::string("auth_token=").size();
    const auto end = query.find('&', start);
    return query.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void SNLoginDialog::dialogDidSucceed(const std::string& url)
{
    std::optional<std::string> token = authToken(url);
    // Without a token or a session no request is made and the dialog stays open. With both it also
    // stays open, until the answer to the request below closes it.
    if (!token || !m_session)
        return;
    if (m_getSessionRequest)
    {
        // An earlier exchange is silenced and dropped, so only the newest token can produce an
        // answer.
        m_getSessionRequest->setDelegate(nullptr);
        m_getSessionRequest->cancel();
    }
    platform::Dictionary params;
    params.set("auth_token", platform::url::percentDecode(*token));
    // Without an application secret of its own, the session asks the server to make one for it;
    // requestDidLoad passes the secret from the answer on to begin().
    if (!m_session->apiSecret())
        params.set("generate_session_secret", "1");
    m_getSessionRequest = SNRequest::requestWithSession(m_session.get(), this);
    // When a proxy address is set, the token is posted there instead of being exchanged by a
    // direct method call.
    if (m_session->getSessionProxy())
        m_getSessionRequest->post(*m_session->getSessionProxy(), params);
    else
        m_getSessionRequest->call("facebook.auth.getSession", params);
}

void SNLoginDialog::requestDidLoad(SNRequest&, const platform::Value& result)
{
    Ref<SNLoginDialog> keep(this);
    // Cleared first, so that dialogWillDisappear, which runs during the dismissal below, does not
    // cancel a request that has already finished.
    m_getSessionRequest = Ref<SNRequest>();
    const auto uid = static_cast<std::uint64_t>(result["uid"].integerValue());
    const platform::Value& key = result["session_key"];
    const platform::Value& secret = result["secret"];
    const float expires = result["expires"].floatValue();
    // Values that are missing or not strings are passed as nullopt. An expiry of 0 also becomes
    // nullopt, so it is not taken for a point in time. The session must be begun before the
    // dismissal, because dialogWillDisappear cancels the login of a session that is not connected.
    m_session->begin(uid, key.isString() ? std::optional<std::string>(key.string()) : std::nullopt,
                     secret.isString() ? std::optional<std::string>(secret.string()) : std::nullopt,
                     expires != 0.0f ? std::optional<double>(double{expires}) : std::nullopt);
    m_session->resume();
    dismissWithSuccess(true, true);
}

void SNLoginDialog::requestDidFailWithError(SNRequest&, const platform::Error& error)
{
    Ref<SNLoginDialog> keep(this);
    m_getSessionRequest = Ref<SNRequest>();
    dismissWithError(error, true);
}

// Runs at the start of close(), for every kind of ending. It takes the focus off the page's email
// field and drops a pending token exchange, so a late answer cannot begin a session after the
// dialog has gone.
void SNLoginDialog::dialogWillDisappear()
{
    (void)webView().stringByEvaluatingJavaScriptFromString("email.blur();");
    if (m_getSessionRequest)
    {
        m_getSessionRequest->setDelegate(nullptr);
        m_getSessionRequest->cancel();
        m_getSessionRequest = Ref<SNRequest>();
    }
    // A login counts as cancelled whenever the dialog closes without a connected session, whether
    // the user cancelled or an error ended it.
    if (m_session && !m_session->isConnected())
        m_session->cancelLogin();
}

SNPermissionDialog::~SNPermissionDialog()
{
    if (m_reloadTimer)
        m_reloadTimer->invalidate();
}

void SNPermissionDialog::dialogDidSucceed(const std::string& url)
{
    // After the offline access step the dialog carries on as a login dialog, so the next success
    // address holds a token and is handled by the base class.
    if (m_renewing)
        return SNLoginDialog::dialogDidSucceed(url);
    // The address must equal the next value set in load() exactly. For other permissions success
    // simply closes the dialog.
    if (m_permission == "offline_access" && url == "snclient:success")
    {
        // The timer is invalidated in the destructor, so the raw pointer never outlives the dialog.
        m_reloadTimer = platform::Timer::scheduledTimer(0.01, false,
                                                        [this](platform::Timer&)
                                                        {
                                                            m_reloadTimer = Ref<platform::Timer>();
                                                            m_renewing = true;
                                                            // The qualified name matters: a plain load() would
                                                            // pick the permission page again and clear
                                                            // m_renewing.
                                                            SNLoginDialog::load();
                                                        });
        return;
    }
    dismissWithSuccess(true, true);
}

void SNPermissionDialog::load()
{
    // Starts again at the permission step when the dialog is shown a second time after a renewal.
    m_renewing = false;
    platform::Dictionary get;
    get.set("display", "touch");
    get.set("api_key", m_session ? m_session->apiKey() : std::string());
    // With no session, or one without a key, the parameter is still sent, but empty.
    get.set("session_key", m_session && m_session->sessionKey() ? *m_session->sessionKey() : std::string());
    get.set("ext_perm", m_permission);
    get.set("next", "snclient:success");
    get.set("cancel", "snclient:cancel");
    loadURL(SNSession::endpoints().webBase + "/connect/prompt_permission.php", "GET", get, {});
}

void SNStreamDialog::load()
{
    platform::Dictionary get;
    get.set("display", "touch");
    platform::Dictionary post;
    post.set("api_key", m_session ? m_session->apiKey() : std::string());
    post.set("session_key", m_session && m_session->sessionKey() ? *m_session->sessionKey() : std::string());
    post.set("preview", "1");
    post.set("callback", "snclient:success");
    post.set("cancel", "snclient:cancel");
    post.set("attachment", m_attachment);
    post.set("action_links", m_actionLinks);
    post.set("target_id", m_targetId);
    post.set("user_message_prompt", m_userMessagePrompt);
    // The post values go through the multipart check in loadURL, so an attachment or prompt that
    // holds the boundary text ends the dialog with an error before anything is sent.
    loadURL(SNSession::endpoints().webBase + "/connect/prompt_feed.php", "POST", get, post);
}
