/*
 * Runs a row of tabs in which an item may own a lazily loaded page, and wraps that bar in a
 * controller with a container view. A tap goes from the item's button to the bar, which
 * deactivates the other items, activates the chosen one and then informs its delegate; the
 * controller passes page events on to its own delegate. Pages sit in the bar's superview beneath
 * the bar and are hidden, not dropped, when their tab loses the selection. Unloading a page lets
 * the next activation load it again. The bar's style number decides how items are drawn and
 * measured, so it has to be set before items are added.
 */
#include "kit/ui/VZTabBar.h"

#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZUIContext.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Font.h"
#include "platform/ui/NavigationController.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>

using platform::Ref;
using platform::View;
using platform::ViewController;

// --- badge functions ---

namespace
{
std::map<std::string, VZBadgeFunctions::Function>& badgeRegistry()
{
    // Built on first use, so a registration made during static initialisation finds a constructed
    // map.
    static std::map<std::string, VZBadgeFunctions::Function> r;
    return r;
}
} // namespace

void VZBadgeFunctions::registerFunction(const std::string& name, Function fn)
{
    // A second registration under the same name replaces the first.
    badgeRegistry()[name] = std::move(fn);
}

void VZBadgeFunctions::registerDefaults()
{
    // These names are what a tab's badge selector refers to, so they have to be registered before
    // the badges are refreshed.
    registerFunction("duDodozBadge", [] { return VadoZidor::duDodozBadge(); });
    registerFunction("nowPlayingBadge", [] { return VadoZidor::nowPlayingBadge(); });
}

std::optional<std::string> VZBadgeFunctions::badgeText(const std::string& name)
{
    // No value means that the name is unknown or its function is empty; an empty string, by
    // contrast, is a real answer from the function.
    auto it = badgeRegistry().find(name);
    if (it == badgeRegistry().end() || !it->second)
        return std::nullopt;
    return it->second();
}

// --- images ---

Ref<platform::PlatformImage> tabImageNamed(const std::optional<std::string>& name)
{
    // A tab without an image is a normal case, so a missing or empty name gives a null image
    // without a log entry.
    if (!name || name->empty())
        return {};
    constexpr std::string_view kCache = "cache:";
    // A name without the prefix goes to the kit's image loader. With it, the rest is a file
    // directly in the web cache folder: "cache:icon.png" becomes icon.png under the cache root.
    if (name->compare(0, kCache.size(), kCache) != 0)
        return Ref<platform::PlatformImage>(VZImageLoader::loadImage(*name).get());
    const std::string file = name->substr(kCache.size());
    // Just a plain file name is accepted, so separators and ".." are turned down before a path is
    // built.
    if (file.empty() || file.find('/') != std::string::npos || file.find('\\') != std::string::npos ||
        file.find("..") != std::string::npos)
    {
        platform::logf("VZTabBar: refusing cache image \"%s\"", file.c_str());
        return {};
    }
    const std::string root = vz::ui::webCacheRootPath();
    if (root.empty())
        return {};
    std::error_code ec;
    // The root is resolved as well, because the comparison below needs both paths in the same
    // canonical form.
    const std::filesystem::path rootPath = std::filesystem::weakly_canonical(root, ec);
    if (ec)
        return {};
    // Resolving follows symbolic links. A link in the cache that leads to another folder therefore
    // ends up with a different parent and is refused, although its name passed the check above.
    const std::filesystem::path full = std::filesystem::weakly_canonical(rootPath / file, ec);
    if (ec || full.parent_path() != rootPath)
    {
        platform::logf("VZTabBar: refusing cache image \"%s\" outside the cache", file.c_str());
        return {};
    }
    return platform::PlatformImage::imageWithContentsOfFile(full.string());
}

void setTabBadgeValue(ViewController& controller, const std::string& text)
{
    // Works for pages that implement VZTabBarOwned and have been given their item; for others
    // nothing happens. The controller makes that link in tabBarDidLoadViewController.
    if (auto* owned = dynamic_cast<VZTabBarOwned*>(&controller))
        if (VZTabBarItem* item = owned->owningTabBarItem())
            item->setBadgeValue(text);
}

// --- VZTabBarItem ---

namespace
{
constexpr const char* kFadeHit = "fadeTabBarHit";

void animateAlpha(View* view, float alpha)
{
    View::beginAnimations("tabBarItemIcon");
    View::setAnimationDuration(0.1);
    // Starting from the alpha now on screen keeps a quick change of tabs from making the icon
    // jump.
    View::setAnimationBeginsFromCurrentState(true);
    view->setAlpha(alpha);
    View::commitAnimations();
}
} // namespace

// Builds the item's views once, copying colours, images and padding from the parent as they are at
// this moment. In style 2 the active picture lies over the inactive one and is faded in; in the
// other styles the pictures and text colours are swapped. A null parent is accepted and gives an
// empty frame and style 0.
bool VZTabBarItem::initWithParent(VZTabBar* parent, const std::optional<std::string>& viewController,
                                  const std::string& name, Ref<platform::PlatformImage> activeImage,
                                  Ref<platform::PlatformImage> inactiveImage,
                                  Ref<platform::PlatformImage> disabledImage)
{
    // The item starts at the size of the whole bar; layoutSubviews later narrows it to its share.
    const platform::Rect pf = parent ? parent->frame() : platform::Rect{};
    if (!View::initWithFrame({0, 0, pf.size.width, pf.size.height}))
        return false;
    m_parent = parent;
    m_viewControllerName = viewController;
    m_name = name;
    m_activeImage = std::move(activeImage);
    m_inactiveImage = std::move(inactiveImage);
    m_disabledImage = std::move(disabledImage);
    m_disabled = false;
    const float w = pf.size.width, h = pf.size.height;
    const int style = parent ? parent->style : 0;

    m_button = platform::Button::buttonWithType(platform::ButtonType::Custom);
    m_button->setFrame({0, 0, w, h});
    m_button->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
    m_button->setAccessibilityLabel(name);
    // Touch down shows the highlight, touch up inside selects the tab, and leaving or releasing
    // outside fades the highlight without selecting.
    m_button->addTarget(
        this, [this](platform::Control&, platform::Event*) { didHit(); }, platform::ControlEventTouchDown);
    m_button->addTarget(
        this, [this](platform::Control&, platform::Event*) { didTapTabItem(); },
        platform::ControlEventTouchUpInside);
    m_button->addTarget(
        this, [this](platform::Control&, platform::Event*) { didCancelHit(); },
        platform::ControlEventTouchUpOutside | platform::ControlEventTouchDragExit);

    m_backgroundView = platform::make<platform::ImageView>();
    m_imageView = platform::make<platform::ImageView>();
    m_hitImageView = platform::make<platform::ImageView>();
    m_nameLabel = platform::Label::labelWithFrame({0, h - 20, w, 20});
    if (style == 2)
    {
        m_backgroundView->setFrame({0, 0, w, h});
        m_backgroundView->setImage(m_inactiveImage);
        m_backgroundView->setContentMode(platform::ContentMode::Center);
        addSubview(m_backgroundView.get());
        // The button is added before the icon, which then covers it; the icon has user interaction
        // switched off so that touches still reach the button.
        addSubview(m_button.get());
        m_imageView->setFrame({0, 0, w, h});
        m_imageView->setImage(m_activeImage);
        m_imageView->setContentMode(platform::ContentMode::Center);
        m_imageView->setUserInteractionEnabled(false);
        // The active picture starts invisible; setActive fades it in over the inactive one.
        m_imageView->setAlpha(0);
        addSubview(m_imageView.get());
    }
    else
    {
        const float overlap = parent ? parent->overlap : 0;
        m_backgroundView->setFrame({0, 0, w + overlap, h});
        m_backgroundView->setContentMode(platform::ContentMode::ScaleToFill);
        m_backgroundView->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                              platform::AutoresizingFlexibleHeight);
        if (parent)
            m_backgroundView->setImage(parent->inactiveItemBackgroundImage);
        addSubview(m_backgroundView.get());
        addSubview(m_button.get());
        if (parent && parent->hitOverlayImage)
            (void)m_hitImageView->initWithImage(parent->hitOverlayImage);
        // Hidden until the first press. From then on didHit and didCancelHit work through its
        // alpha.
        m_hitImageView->setHidden(true);
        addSubview(m_hitImageView.get());
        m_imageView->setFrame({0, 0, w, h - 12});
        m_imageView->setImage(m_inactiveImage);
        m_imageView->setContentMode(platform::ContentMode::Center);
        m_imageView->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                         platform::AutoresizingFlexibleHeight);
        m_imageView->setUserInteractionEnabled(false);
        // A plain segment has no icon: its icon view stays out of sight.
        m_imageView->setHidden(!hasIcon());
        addSubview(m_imageView.get());
        m_nameLabel->setText(name);
        if (parent)
        {
            m_nameLabel->setTextAlignment(parent->textAlignment);
            m_nameLabel->setTextColor(parent->inactiveTextColor);
            m_nameLabel->setShadowColor(parent->inactiveShadowColor);
            if (parent->inactiveShadowColor)
                m_nameLabel->setShadowOffset({0, 1});
        }
        m_nameLabel->setFont(platform::Font::boldSystemFontOfSize(style == 1 ? 14 : 10));
        m_nameLabel->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                         platform::AutoresizingFlexibleTopMargin);
        m_nameLabel->setBackgroundColor(platform::Color::clearColor());
        m_nameLabel->setUserInteractionEnabled(false);
        addSubview(m_nameLabel.get());
        if (style == 1 && parent)
        {
            // The padding rectangle holds insets, not a frame: its origin is the label's start and
            // its size is taken off the item's. With {31, 1, 0, 0}, overlap -1 and an item of 160
            // by 33, the label becomes {31, 1, 159, 33}.
            const platform::Rect lp = parent->labelPadding;
            m_nameLabel->setFrame(
                {lp.origin.x, lp.origin.y, w - lp.size.width + overlap, h - lp.size.height});
        }
    }
    m_borderImageView = platform::make<platform::ImageView>();
    const Ref<platform::PlatformImage> divider =
        parent ? parent->dividerImage : Ref<platform::PlatformImage>();
    m_borderImageView->setImage(divider);
    // The divider keeps its image's width and begins one point left of the item, over the seam
    // with its neighbour; without an image it is zero wide.
    m_borderImageView->setFrame({-1, 0, divider ? divider->size().width : 0, h});
    m_borderImageView->setAutoresizingMask(platform::AutoresizingFlexibleRightMargin |
                                           platform::AutoresizingFlexibleHeight);
    m_borderImageView->setUserInteractionEnabled(false);
    addSubview(m_borderImageView.get());
    m_badgeView = VZBadgeView::redBadge();
    // The badge is optional, so code that uses it tests for null first.
    if (m_badgeView)
    {
        m_badgeView->setUserInteractionEnabled(false);
        addSubview(m_badgeView.get());
    }
    return true;
}

void VZTabBarItem::applyStateImages()
{
    if (!m_parent)
        return;
    // Follows the stored active flag, which lets setDisabled(false) restore the right look without
    // knowing what came before.
    if (m_active)
    {
        m_backgroundView->setImage(m_parent->activeItemBackgroundImage);
        m_imageView->setImage(m_activeImage);
        m_nameLabel->setTextColor(m_parent->activeTextColor);
        m_nameLabel->setShadowColor(m_parent->activeShadowColor);
    }
    else
    {
        m_backgroundView->setImage(m_parent->inactiveItemBackgroundImage);
        m_imageView->setImage(m_inactiveImage);
        m_nameLabel->setTextColor(m_parent->inactiveTextColor);
        m_nameLabel->setShadowColor(m_parent->inactiveShadowColor);
    }
}

// Switches the tab and its page together. Activation loads the page if needed, sends the
// appearance calls, puts the view under the bar and sizes it; deactivation sends the disappearance
// calls and hides the view but keeps the page. A tab without a controller name changes its looks
// alone.
void VZTabBarItem::setActive(bool active)
{
    // A disabled item keeps its active flag and its page as they were.
    if (m_disabled)
        return;
    const bool wasActive = m_active;
    m_active = active;
    const int style = m_parent ? m_parent->style : 0;
    if (active && m_viewControllerName)
    {
        bool appear = false;
        if (!m_viewController)
        {
            // The substitute page is chosen while approval is missing. The choice is made at load
            // time, so a page already loaded stays until it is unloaded, even if the approval
            // changes.
            const std::string name = (m_disabledViewControllerName && !vz::ui::hasUserApprovedDedir())
                                         ? *m_disabledViewControllerName
                                         : *m_viewControllerName;
            if (m_parent)
                m_viewController = m_parent->loadViewControllerForTab(name, *this);
            // A failed load leaves no page, and the appearance calls are skipped; the next
            // activation tries again.
            appear = bool(m_viewController);
        }
        else
            appear = !wasActive;
        // Activating a tab that is already active with its page loaded does not repeat the
        // appearance calls.
        if (appear)
        {
            m_viewController->viewWillAppear(false);
            m_viewController->view()->setHidden(false);
            m_viewController->viewDidAppear(false);
        }
        // The view is inserted once; later activations find it in the hierarchy and just unhide
        // it. Without a superview the bar has nowhere to put it yet.
        if (m_viewController && m_parent && m_parent->superview() && !m_viewController->view()->superview())
        {
            // The tab's page fills the container above the bar, whatever size the container
            // takes later (the dashboard's frame is set after its first tab is chosen).
            m_viewController->view()->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                                          platform::AutoresizingFlexibleHeight);
            m_parent->superview()->insertSubviewBelow(m_viewController->view(), m_parent);
        }
    }
    if (active)
    {
        // Sized again on each activation, since the container may have changed meanwhile. A
        // container of 320 by 480 with a bar 49 high leaves the page 320 by 431.
        if (m_viewController && m_parent && m_parent->superview())
        {
            const platform::Rect sb = m_parent->superview()->bounds();
            m_viewController->view()->setFrame(
                {0, 0, sb.size.width, sb.size.height - m_parent->frame().size.height});
        }
        if (style == 2)
            animateAlpha(m_imageView.get(), 1);
        else
        {
            applyStateImages();
            // Starts with the change to active; a repeated activation would otherwise begin a
            // second chain of pulses beside the running one.
            if (m_parent && m_parent->pulse && !wasActive)
                animatePulse();
        }
    }
    else
    {
        if (style == 2)
            animateAlpha(m_imageView.get(), 0);
        else
        {
            applyStateImages();
            // Brings the icon back to full strength, as a pulse may have left it half faded.
            animateAlpha(m_imageView.get(), 1);
        }
        // Hiding keeps the page's state for the next visit; unloadTabBarItem is what releases it.
        if (m_viewController)
        {
            m_viewController->viewWillDisappear(false);
            m_viewController->view()->setHidden(true);
            m_viewController->viewDidDisappear(false);
        }
    }
    // Both directions end a press, so the highlight also fades after a successful tap.
    didCancelHit();
}

// Plays one half of the pulse and starts the next from its end handler. The icon goes from alpha 1
// to 0.5 in 1.75 seconds, and the following call brings it back to 1.
void VZTabBarItem::animatePulse()
{
    // The end handler holds this reference, so the item exists until the animation has reported.
    Ref<VZTabBarItem> self(this);
    View::beginAnimations("tabBarItemPulse");
    View::setAnimationDuration(1.75);
    View::setAnimationDelegate(self);
    View::setAnimationDidStopSelector(
        [self](const std::string&, bool finished, void*)
        {
            // The chain ends when the animation is interrupted, the tab loses the selection or the
            // bar's pulse flag is cleared.
            if (finished && self->m_active && self->m_parent && self->m_parent->pulse)
                self->animatePulse();
        });
    if (m_imageView->alpha() != 1.0f)
        m_imageView->setAlpha(1);
    else
    {
        View::setAnimationBeginsFromCurrentState(true);
        m_imageView->setAlpha(0.5f);
    }
    View::commitAnimations();
}

void VZTabBarItem::didHit()
{
    if (m_disabled)
        return;
    m_hitImageView->setHidden(false);
    m_hitImageView->setAlpha(1);
}

void VZTabBarItem::didCancelHit()
{
    View::beginAnimations(kFadeHit);
    // The view is left unhidden at alpha 0; didHit sets the alpha back to 1 for the next press.
    m_hitImageView->setAlpha(0);
    View::commitAnimations();
}

void VZTabBarItem::didTapTabItem()
{
    if (m_disabled || !m_parent)
        return;
    // Selection belongs to the bar, which has to deactivate the other items; calling setActive
    // here would leave two tabs active.
    m_parent->showTab(this);
}

void VZTabBarItem::addOverlay()
{
    // Disabling an item twice must not stack a second overlay, which would darken it further.
    if (m_overlayView)
        return;
    m_overlayView = View::viewWithFrame(m_backgroundView->frame());
    m_overlayView->setBackgroundColor(platform::Color::colorWithWhite(47 / 255.0f, 91 / 255.0f));
    m_overlayView->setOpaque(false);
    // Resizing is off because layoutSubviews places the overlay's content itself.
    m_overlayView->setAutoresizesSubviews(false);
    if (m_parent && m_parent->disabledOverlayIconImage)
    {
        auto icon = platform::ImageView::imageViewWithImage(m_parent->disabledOverlayIconImage);
        icon->setContentMode(platform::ContentMode::Center);
        platform::Rect f = icon->frame();
        f.origin = {std::round((m_overlayView->bounds().size.width - f.size.width) / 2), 5};
        icon->setFrame(f);
        m_overlayView->addSubview(icon.get());
        // The overlay's own icon takes the place of the tab's icon, which removeOverlay shows
        // again.
        m_imageView->setHidden(true);
    }
    addSubview(m_overlayView.get());
}

void VZTabBarItem::removeOverlay()
{
    if (!m_overlayView)
        return;
    m_overlayView->removeFromSuperview();
    m_overlayView = nullptr;
    // Does not simply unhide: outside style 2 an item without an icon has to keep its icon view
    // hidden.
    m_imageView->setHidden(m_parent && m_parent->style != 2 && !hasIcon());
}

// Changes the look and blocks taps and activation, but leaves the active flag and the loaded page
// alone. Enabling the item again can therefore restore the active or inactive look from that flag.
void VZTabBarItem::setDisabled(bool disabled)
{
    m_disabled = disabled;
    const int style = m_parent ? m_parent->style : 0;
    if (disabled)
    {
        if (style == 2)
            m_backgroundView->setImage(m_disabledImage ? m_disabledImage : m_inactiveImage);
        else
        {
            if (m_parent)
            {
                m_backgroundView->setImage(m_parent->disabledItemBackgroundImage);
                m_nameLabel->setTextColor(m_parent->disabledTextColor);
                m_nameLabel->setShadowColor(m_parent->disabledShadowColor);
            }
            // With a disabled picture the icon alone shows the state; without one the inactive
            // icon is dimmed by an overlay.
            if (m_disabledImage)
                m_imageView->setImage(m_disabledImage);
            else
            {
                m_imageView->setImage(m_inactiveImage);
                addOverlay();
            }
        }
    }
    else if (style == 2)
        m_backgroundView->setImage(m_inactiveImage);
    else
    {
        removeOverlay();
        applyStateImages();
    }
}

void VZTabBarItem::setBadgeValue(const std::string& text)
{
    if (m_badgeView)
        m_badgeView->setValueText(text);
    // The badge is centred from its own size, which a new text may change, so the item is laid out
    // again.
    setNeedsLayout();
}

void VZTabBarItem::refreshBadge()
{
    // An item without a badge function shows "0", and so does one whose function is not
    // registered, with a log entry for the latter.
    std::string text = "0";
    if (!m_badgeSelector.empty())
    {
        if (auto t = VZBadgeFunctions::badgeText(m_badgeSelector))
            text = *t;
        else
            platform::logf("VZTabBarItem: no badge function named \"%s\"", m_badgeSelector.c_str());
    }
    setBadgeValue(text);
}

void VZTabBarItem::setOnlineStatus(bool online)
{
    // A page not loaded yet is a null pointer here, for which the cast also gives null, so the
    // page is skipped while the badge is still refreshed.
    if (auto* follower = dynamic_cast<VZOnlineStatusFollower*>(m_viewController.get()))
        follower->setOnlineStatus(online);
    refreshBadge();
}

// Places the item within the bar, then its content within the item. The position depends on the
// items before it and, outside style 2, on the number of items, which is why adding a tab calls
// for a new layout of the whole bar.
void VZTabBarItem::layoutSubviews()
{
    if (!m_parent)
        return;
    const auto& items = m_parent->items();
    std::size_t index = 0;
    // Sums the active picture widths of the items before this one. It is used in style 2, where
    // tabs are as wide as their pictures: after pictures of 60 and 70 points the third tab starts
    // at leftPadding + 130.
    float before = 0;
    for (; index < items.size() && items[index].get() != this; ++index)
        before += items[index]->m_activeImage ? items[index]->m_activeImage->size().width : 0;
    const float barWidth = m_parent->bounds().size.width;
    float x, width;
    if (m_parent->style == 2)
    {
        x = m_parent->leftPadding + before;
        width = m_activeImage ? m_activeImage->size().width : 0;
    }
    else
    {
        const std::size_t n = items.empty() ? 1 : items.size();
        // The other styles share the bar evenly. A 320 wide bar with paddings -1 and -3, overlap
        // -1 and two items gives 162.5 each, so the second starts at -1 + 162.5 = 161.5.
        width = (barWidth - m_parent->leftPadding - m_parent->rightPadding - m_parent->overlap) / float(n);
        x = m_parent->leftPadding + float(index) * width;
    }
    const float height = frame().size.height;
    // Rounding to whole points keeps edges sharp. In the example above the second item gets x 162
    // and width 163, and the first ends at -1 + 163 = 162, so no gap opens.
    setFrame({std::round(x), 0, std::round(width), height});
    const float w = frame().size.width, h = height;
    if (m_overlayView)
    {
        m_overlayView->setFrame({0, 0, w, h});
        for (const auto& sub : m_overlayView->subviews())
        {
            platform::Rect f = sub->frame();
            f.origin = {(w - f.size.width) / 2, -5};
            sub->setFrame(f);
        }
        // Keeps the dimming above the icon and label, whatever was added after it.
        bringSubviewToFront(m_overlayView.get());
    }
    m_hitImageView->setCenter({w / 2, h / 2 - 5});
    const Ref<platform::PlatformImage>& icon = m_imageView->image();
    if (m_parent->style == 2)
    {
        m_imageView->setFrame({0, 0, w, h});
        m_backgroundView->setFrame({0, 0, w, h});
    }
    else if (icon)
    {
        const platform::Size s = icon->size();
        const float ix = std::round(w / 2 - s.width / 2);
        // The icon is centred in the height less a reserve, and outside style 1 raised by 5 more.
        // For an item 50 high and an icon 30 high this gives (50 - 30 - 12) / 2 = 4 in style 1,
        // else (50 - 30 - 4) / 2 - 5 = 3.
        const float iy = m_parent->style == 1 ? std::round((h - s.height - 12) / 2)
                                              : std::round((h - s.height - 4) / 2) - 5;
        m_imageView->setFrame({ix, iy, s.width, s.height});
    }
    if (m_badgeView)
    {
        // The badge's centre is put on a half point after rounding down. With item width 163,
        // badge width 20 and offset -10 at the top right, the x is 163 - 10 - 10 = 143, so 143.5.
        const platform::Size b = m_badgeView->frame().size;
        const platform::Point o = m_parent->badgeOffset;
        if (m_parent->placeBadgeTopRight)
            m_badgeView->setCenter(
                {std::floor(w - b.width / 2 + o.x) + 0.5f, std::floor(b.height / 2 + o.y) + 0.5f});
        else
            m_badgeView->setCenter({std::floor(w / 2 + o.x) + 0.5f, std::floor(h / 2 + o.y) + 0.5f});
    }
    if (m_parent->textAlignment == platform::TextAlignment::Center)
    {
        // A centred label spans the whole item, which replaces the horizontal padding given at
        // creation; its vertical place and height stay.
        platform::Rect lf = m_nameLabel->frame();
        m_nameLabel->setFrame({0, lf.origin.y, w, lf.size.height});
    }
}

// --- VZTabBar ---

VZTabBar::VZTabBar()
{
    inactiveTextColor = platform::Color::colorWithWhite(0.5f, 1);
    activeTextColor = platform::Color::whiteColor();
    disabledTextColor = platform::Color::colorWithWhite(0.25f, 1);
}

VZTabBar::~VZTabBar()
{
    // Gives loaded pages their disappearance calls and stops pulses while the bar still exists.
    // Items hold a plain pointer to the bar and read it in setActive, so this cannot wait until
    // the items are destroyed.
    for (const auto& item : m_items)
        item->setActive(false);
}

bool VZTabBar::initWithFrame(platform::Rect frame)
{
    if (!View::initWithFrame(frame))
        return false;
    m_backgroundImageView = platform::make<platform::ImageView>();
    m_backgroundImageView->setFrame({0, 0, frame.size.width, frame.size.height});
    m_backgroundImageView->setContentMode(platform::ContentMode::ScaleToFill);
    m_backgroundImageView->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                               platform::AutoresizingFlexibleHeight);
    m_backgroundImageView->setBackgroundColor(platform::Color::clearColor());
    m_backgroundImageView->setOpaque(false);
    // Shown only while it has a picture: a bar without one (the segmented control) draws nothing there.
    m_backgroundImageView->setHidden(true);
    addSubview(m_backgroundImageView.get());
    setBackgroundColor(platform::Color::clearColor());
    // The flexible top margin keeps the bar at the bottom edge when its container grows.
    setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleTopMargin);
    return true;
}

void VZTabBar::addItem(const Ref<VZTabBarItem>& item)
{
    m_items.push_back(item);
    // Needs the background view made by initWithFrame, and keeps a new item from being hidden
    // beneath it.
    insertSubviewAbove(item.get(), m_backgroundImageView.get());
}

void VZTabBar::addViewController(const std::string& controllerName,
                                 const std::optional<std::string>& disabledControllerName,
                                 const std::string& name, Ref<platform::PlatformImage> active,
                                 Ref<platform::PlatformImage> inactive, Ref<platform::PlatformImage> disabled)
{
    auto item = platform::make<VZTabBarItem>();
    (void)item->initWithParent(this, controllerName, name, std::move(active), std::move(inactive),
                               std::move(disabled));
    // Set before the item can be activated, because the name is read when the page is first
    // loaded.
    item->setVadoZidorDisabledViewControllerName(disabledControllerName);
    addItem(item);
    // Another item narrows the ones already there in the evenly shared styles, so the bar is laid
    // out at once.
    setNeedsLayout();
    layoutIfNeeded();
}

// Adds a tab without a page. No layout is forced here, so a caller that needs the new positions at
// once lays the bar out itself, as VZTabbedPageHeaderController::addTab does.
void VZTabBar::addSegmentNamed(const std::string& name, Ref<platform::PlatformImage> active,
                               Ref<platform::PlatformImage> inactive, Ref<platform::PlatformImage> disabled)
{
    auto item = platform::make<VZTabBarItem>();
    (void)item->initWithParent(this, std::nullopt, name, std::move(active), std::move(inactive),
                               std::move(disabled));
    addItem(item);
}

void VZTabBar::layoutSubviews()
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
    {
        // Called directly because an item's place changes with its neighbours, even when the item
        // itself was not marked for layout.
        m_items[i]->layoutSubviews();
        // The divider belongs to the seam on an item's left, and the first item has none.
        if (i == 0)
            m_items[i]->borderImageView()->setHidden(true);
    }
}

Ref<ViewController> VZTabBar::loadViewControllerForTab(const std::string& name, VZTabBarItem& item)
{
    // The delegate is asked first and may supply its own page; the loader is used when it gives no
    // answer.
    if (m_delegate)
        if (auto page = m_delegate->tabBarLoadViewController(*this, name, item))
            return *page;
    return VZControllerLoader::load(name, nullptr);
}

// Goes through the items in bar order, so going from the third tab to the first activates the
// first before the third is deactivated. Delegate calls come in the order loaded, selected, then
// item, name and index; the last three depend on notifyDelegate, while the page calls do not. The
// target must belong to this bar, since items other than it are deactivated.
void VZTabBar::showTab(VZTabBarItem* target, bool showAtRoot, bool notifyDelegate)
{
    if (!target)
        return;
    // Delegate calls may drop the last outside reference to the bar or to an item; these
    // references keep both until the method is done.
    Ref<VZTabBar> self(this);
    for (std::size_t i = 0; i < m_items.size(); ++i)
    {
        Ref<VZTabBarItem> item = m_items[i];
        if (item.get() != target)
        {
            item->setActive(false);
            continue;
        }
        // Remembered before activation, because afterwards a page just loaded could not be told
        // from one that was there before.
        Ref<ViewController> pageBefore(item->viewController());
        VZTabBarItem* previous = m_selectedTab;
        // Set before activation, so that code run while the page loads already sees the new
        // selection.
        m_selectedTab = item.get();
        item->setActive(true);
        if (item->viewControllerName())
        {
            ViewController* page = item->viewController();
            if (m_delegate && !pageBefore && page)
                m_delegate->tabBarDidLoadViewController(*this, *page, *item);
            if (m_delegate)
                m_delegate->tabBarDidSelectViewController(*this, selectedViewController());
            // A tap on the tab already selected takes its navigation page back to the root. The
            // first selection does not count as a second tap, since no page existed before it.
            const bool secondTap = pageBefore && previous == item.get();
            if (showAtRoot || secondTap)
                if (auto* nav = dynamic_cast<platform::NavigationController*>(item->viewController()))
                    nav->popToRootViewControllerAnimated(true);
        }
        if (notifyDelegate && m_delegate)
        {
            m_delegate->tabBarDidSelectTabItem(*this, *item);
            m_delegate->tabBarDidSelectTabNamed(*this, item->name());
            m_delegate->tabBarDidSelectTabAtIndex(*this, i);
        }
    }
    updateZOrder();
}

void VZTabBar::showTabAtIndex(std::size_t index, bool showAtRoot, bool notifyDelegate)
{
    if (index < m_items.size())
        showTab(m_items[index].get(), showAtRoot, notifyDelegate);
}

void VZTabBar::showTabNamed(const std::string& name, bool showAtRoot, bool notifyDelegate)
{
    // Works on a copy, because delegate calls made during showTab may change the bar's items. If
    // several tabs share the name they are shown in turn and the last one stays selected.
    const auto items = m_items;
    for (const auto& item : items)
        if (item->name() == name)
            showTab(item.get(), showAtRoot, notifyDelegate);
}

void VZTabBar::showTabViewControllerNamed(const std::string& name, bool showAtRoot, bool notifyDelegate)
{
    const auto items = m_items;
    // A tab without a controller name holds no value here and so matches no name, not even an
    // empty one.
    for (const auto& item : items)
        if (item->viewControllerName() == name)
            showTab(item.get(), showAtRoot, notifyDelegate);
}

void VZTabBar::disableTab(VZTabBarItem* item, bool notifyDelegate)
{
    if (!item)
        return;
    // The selection is left as it is, even when the disabled tab is the selected one.
    item->setDisabled(true);
    if (notifyDelegate && m_delegate)
    {
        std::size_t index = 0;
        // Finds the position for the index callback; an item that is not in the bar would report
        // the number of items.
        while (index < m_items.size() && m_items[index].get() != item)
            ++index;
        m_delegate->tabBarDidDisableTabItem(*this, *item);
        m_delegate->tabBarDidDisableTabNamed(*this, item->name());
        m_delegate->tabBarDidDisableTabAtIndex(*this, index);
    }
    updateZOrder();
}

void VZTabBar::disableTabAtIndex(std::size_t index, bool notifyDelegate)
{
    if (index < m_items.size())
        disableTab(m_items[index].get(), notifyDelegate);
}

void VZTabBar::disableTabNamed(const std::string& name, bool notifyDelegate)
{
    for (const auto& item : m_items)
        if (item->name() == name)
            disableTab(item.get(), notifyDelegate);
}

void VZTabBar::disableTabViewControllerNamed(const std::string& name, bool notifyDelegate)
{
    for (const auto& item : m_items)
        if (item->viewControllerName() == name)
            disableTab(item.get(), notifyDelegate);
}

void VZTabBar::disableInactiveTabs()
{
    // The tab in use stays available, while the others refuse taps until enableAllTabs.
    for (const auto& item : m_items)
        if (!item->isActive())
            disableTab(item.get());
}

void VZTabBar::enableAllTabs()
{
    for (const auto& item : m_items)
        item->setDisabled(false);
    updateZOrder();
}

// Stacks overlapping tabs so that the selected one is on top and those on either side lie lower
// the further away they are. For A, B, C, D with C selected, A and B go to the front, C and D to
// the back, then C to the front: from the bottom up D, A, B, C.
void VZTabBar::updateZOrder()
{
    if (!changeZOrderOnTap)
        return;
    bool beforeSelected = true;
    for (const auto& item : m_items)
    {
        if (item.get() == m_selectedTab)
            beforeSelected = false;
        if (beforeSelected && m_selectedTab)
            bringSubviewToFront(item.get());
        else
            sendSubviewToBack(item.get());
    }
    if (m_selectedTab)
        bringSubviewToFront(m_selectedTab);
    // Comes last, because sending items to the back has put them beneath the background picture.
    sendSubviewToBack(m_backgroundImageView.get());
}

// Releases a tab's page but keeps the tab, whose next activation loads a fresh page. The delegate
// is told while the item still holds the page, so it can look at both.
void VZTabBar::unloadTabBarItem(VZTabBarItem* item)
{
    if (!item || !item->viewController())
        return;
    // Keeps the page alive through the pop and the delegate call, either of which might cause
    // other references to go.
    Ref<ViewController> page(item->viewController());
    if (auto* nav = dynamic_cast<platform::NavigationController*>(page.get()))
        nav->popToRootViewControllerAnimated(false);
    if (m_delegate)
        m_delegate->tabBarWillUnloadViewController(*this, *page, *item);
    // Tests for a loaded view first, since asking a controller for its view would create one just
    // to remove it.
    if (page->isViewLoaded() && page->view()->superview())
        page->view()->removeFromSuperview();
    item->releaseViewController();
}

// Reloads the selected tab and merely unloads the others. A page in use is exchanged by moving the
// selection to another tab, unloading, and coming back, which loads the page anew.
void VZTabBar::unloadTabBarItemNamed(const std::string& controllerName)
{
    const auto items = m_items;
    for (const auto& item : items)
    {
        if (item->viewControllerName() != controllerName || !item->viewController())
            continue;
        if (item.get() != m_selectedTab)
        {
            unloadTabBarItem(item.get());
            continue;
        }
        VZTabBarItem* other = nullptr;
        for (const auto& o : m_items)
            if (o != item)
            {
                other = o.get();
                break;
            }
        // With a single tab there is nowhere to move the selection, so its page is kept and the
        // refusal is logged.
        if (!other)
        {
            platform::logf("Couldn't unload VZTabBarItem %s because it's the only one!",
                           controllerName.c_str());
            continue;
        }
        showTab(other);
        unloadTabBarItem(item.get());
        showTab(item.get());
    }
}

void VZTabBar::unloadAllInactiveTabs()
{
    // The selected page is on screen and stays. The controller calls this on a memory warning, and
    // the dropped pages come back when their tabs are next chosen.
    for (const auto& item : m_items)
        if (item.get() != m_selectedTab && item->viewControllerName() && item->viewController())
            unloadTabBarItem(item.get());
}

void VZTabBar::forceUnloadAllTabs()
{
    // Includes the selected tab, which stays selected but shows no page until it is activated
    // again.
    for (const auto& item : m_items)
        if (item->viewControllerName() && item->viewController())
            unloadTabBarItem(item.get());
}

void VZTabBar::setBadgeValue(int value, const std::string& itemName)
{
    for (const auto& item : m_items)
        if (item->name() == itemName)
        {
            if (item->badgeView())
                item->badgeView()->setValue(value);
            // Stops at the first match, unlike the show and disable methods, which go on through
            // further tabs of the same name.
            return;
        }
}

void VZTabBar::setOnlineStatus(bool online)
{
    for (const auto& item : m_items)
        item->setOnlineStatus(online);
}

void VZTabBar::slideAnimationDidStop(const std::string& name)
{
    // Both slides end here and are told apart by the animation's name. The view is hidden for good
    // only at this point; doing so at the start would make the slide invisible.
    m_hidden = name == "hideVZTabBar";
    setHidden(m_hidden);
}

// Slides the bar down by its own height and lets the page grow into the space within the same
// animation. A bar already hidden or on its way there is left alone, since a second shift would
// add to the first.
void VZTabBar::hideTabBar()
{
    if (m_hidden)
        return;
    Ref<VZTabBar> self(this);
    View::beginAnimations("hideVZTabBar");
    View::setAnimationCurve(platform::AnimationCurve::EaseIn);
    View::setAnimationDelegate(self);
    View::setAnimationDidStopSelector([self](const std::string& name, bool, void*)
                                      { self->slideAnimationDidStop(name); });
    const float h = frame().size.height;
    setTransform(transform().translate(0, h));
    if (ViewController* page = selectedViewController(); page && superview())
    {
        const platform::Rect sb = superview()->bounds();
        page->view()->setFrame({0, 0, sb.size.width, sb.size.height});
    }
    View::commitAnimations();
    // Set at once, without waiting for the end of the slide, so that a repeated call returns
    // early.
    m_hidden = true;
}

void VZTabBar::showTabBar()
{
    if (!m_hidden)
        return;
    // The view has to be visible before it moves, or the slide would not be seen.
    setHidden(false);
    Ref<VZTabBar> self(this);
    View::beginAnimations("showVZTabBar");
    View::setAnimationCurve(platform::AnimationCurve::EaseOut);
    View::setAnimationDelegate(self);
    View::setAnimationDidStopSelector([self](const std::string& name, bool, void*)
                                      { self->slideAnimationDidStop(name); });
    const float h = frame().size.height;
    // Takes back the shift made by hideTabBar, so the two have to use the same height. The page
    // shrinks alongside: in a 480 high container with a 49 high bar it goes from 480 to 431.
    setTransform(transform().translate(0, -h));
    if (ViewController* page = selectedViewController(); page && superview())
    {
        const platform::Rect sb = superview()->bounds();
        page->view()->setFrame({0, 0, sb.size.width, sb.size.height - h});
    }
    View::commitAnimations();
    m_hidden = false;
}

// --- container and controller ---

Ref<VZTabBarContainer> VZTabBarContainer::containerWithFrame(platform::Rect frame)
{
    auto c = platform::make<VZTabBarContainer>();
    (void)c->initWithFrame(frame);
    c->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
    c->setAutoresizesSubviews(true);
    return c;
}

VZTabBarController::~VZTabBarController()
{
    // The observer's handler captures this controller, so it must be gone before the controller
    // is.
    if (m_memoryToken)
        platform::NotificationCenter::defaultCenter().removeObserver(m_memoryToken);
    // The bar can outlive the controller and holds its delegate as a plain pointer.
    if (m_tabBar)
        m_tabBar->setDelegate(nullptr);
}

bool VZTabBarController::init()
{
    return initWithFrame(vz::ui::dashboardBounds());
}

// Has to run before tabs are added or shown, as those methods use the bar without testing it. Call
// it once: a further call would overwrite the observer token that the destructor needs to remove
// the first observer.
bool VZTabBarController::initWithFrame(platform::Rect frame)
{
    // Made before the bar, because createTabBar takes its size from the container's bounds.
    m_containerView = VZTabBarContainer::containerWithFrame(frame);
    m_tabBar = createTabBar();
    if (m_tabBar)
    {
        m_tabBar->setDelegate(this);
        m_containerView->addSubview(m_tabBar.get());
    }
    m_memoryToken = platform::NotificationCenter::defaultCenter().addObserver(
        platform::UIApplicationDidReceiveMemoryWarningNotification, nullptr,
        [this](const platform::Notification&) { unloadAllInactiveTabs(); });
    return bool(m_tabBar);
}

Ref<VZTabBar> VZTabBarController::createTabBar()
{
    const platform::Rect b = m_containerView ? m_containerView->bounds() : platform::Rect{};
    // The bar takes the bottom strip of the container at full width.
    auto bar = platform::make<VZTabBar>();
    (void)bar->initWithFrame({0, b.size.height - kTabBarHeight, b.size.width, kTabBarHeight});
    return bar;
}

void VZTabBarController::viewDidLoad()
{
    ViewController::viewDidLoad();
    (void)createTabBar();
}

const std::vector<Ref<VZTabBarItem>>& VZTabBarController::tabBarItems() const
{
    // The method returns a reference, so the empty list has to live as long as the program.
    static const std::vector<Ref<VZTabBarItem>> none;
    return m_tabBar ? m_tabBar->items() : none;
}

void VZTabBarController::tellSelected()
{
    // Reports the page that is selected now. If the index or name before it matched no tab, that
    // is the page that was selected already.
    if (m_delegate)
        m_delegate->tabBarControllerDidSelectViewController(*this, m_tabBar->selectedViewController());
}

void VZTabBarController::showTabAtIndex(std::size_t index, bool showAtRoot)
{
    m_tabBar->showTabAtIndex(index, showAtRoot);
    tellSelected();
}

void VZTabBarController::showTabNamed(const std::string& name, bool showAtRoot)
{
    m_tabBar->showTabNamed(name, showAtRoot);
    tellSelected();
}

void VZTabBarController::showTabViewControllerNamed(const std::string& name, bool showAtRoot)
{
    m_tabBar->showTabViewControllerNamed(name, showAtRoot);
    tellSelected();
}

void VZTabBarController::addViewController(const std::string& controllerName,
                                           const std::optional<std::string>& disabledName,
                                           const std::string& name,
                                           const std::optional<std::string>& activeImage,
                                           const std::optional<std::string>& inactiveImage,
                                           const std::optional<std::string>& disabledImage,
                                           const std::string& badgeSelector)
{
    addViewController(controllerName, disabledName, name, activeImage, inactiveImage, disabledImage);
    // The new tab was appended last, so back() is the one just added.
    if (!m_tabBar->items().empty())
        m_tabBar->items().back()->setBadgeSelector(badgeSelector);
}

void VZTabBarController::addViewControllerWithBadgeValue(const std::string& controllerName,
                                                         const std::optional<std::string>& disabledName,
                                                         const std::string& name,
                                                         const std::optional<std::string>& activeImage,
                                                         const std::optional<std::string>& inactiveImage,
                                                         const std::optional<std::string>& disabledImage,
                                                         const std::optional<std::string>& badgeValue)
{
    addViewController(controllerName, disabledName, name, activeImage, inactiveImage, disabledImage);
    // No value leaves the new tab's badge as it was created, which differs from passing an empty
    // text.
    if (badgeValue && !m_tabBar->items().empty())
        m_tabBar->items().back()->setBadgeValue(*badgeValue);
}

void VZTabBarController::addViewController(const std::string& controllerName,
                                           const std::optional<std::string>& disabledName,
                                           const std::string& name,
                                           const std::optional<std::string>& activeImage,
                                           const std::optional<std::string>& inactiveImage,
                                           const std::optional<std::string>& disabledImage)
{
    // Names go through tabImageNamed, so images may come from the kit or, with the "cache:"
    // prefix, from the web cache. An image that cannot be found arrives as null and the tab is
    // added all the same.
    m_tabBar->addViewController(controllerName, disabledName, name, tabImageNamed(activeImage),
                                tabImageNamed(inactiveImage), tabImageNamed(disabledImage));
}

void VZTabBarController::addViewControllerNamedKitImages(const std::string& controllerName,
                                                         const std::string& name,
                                                         const std::string& activeImage,
                                                         const std::string& inactiveImage,
                                                         const std::string& disabledImage)
{
    // Goes straight to the kit's loader, so the "cache:" prefix has no meaning for these names.
    auto kit = [](const std::string& n)
    { return Ref<platform::PlatformImage>(VZImageLoader::loadImage(n).get()); };
    m_tabBar->addViewController(controllerName, name, kit(activeImage), kit(inactiveImage),
                                kit(disabledImage));
}

void VZTabBarController::tabBarDidLoadViewController(VZTabBar&, ViewController& page, VZTabBarItem& item)
{
    // Linked before the delegate is told, so the delegate can already set the page's badge through
    // setTabBadgeValue.
    if (auto* owned = dynamic_cast<VZTabBarOwned*>(&page))
        owned->setOwningTabBarItem(&item);
    if (m_delegate)
        m_delegate->tabBarControllerDidLoadViewController(*this, page, item);
}

void VZTabBarController::tabBarDidSelectViewController(VZTabBar&, ViewController* page)
{
    if (m_delegate)
        m_delegate->tabBarControllerDidSelectViewController(*this, page);
}

void VZTabBarController::tabBarWillUnloadViewController(VZTabBar&, ViewController& page, VZTabBarItem& item)
{
    if (m_delegate)
        m_delegate->tabBarControllerWillUnloadViewController(*this, page, item);
}
