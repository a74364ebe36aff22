/*
 * Builds the shared rows and header of the table pages in code and lets an interface file replace
 * their views through setOutlet. The leading cell keeps its title container and its three icons
 * from overlapping: showing an icon pulls in the container's near edge, and hiding a right icon
 * lets the container grow back. The comparison filling rests on those same enable and disable
 * steps, so the icons' hidden flags and the container's frame are the state they share.
 * Registration by class name comes last and makes the types available to the class registry.
 */
#include "kit/ui/VZCommonTableCells.h"

#include "kit/core/VZResource.h"
#include "kit/core/VZUser.h"
#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZClass.h"
#include "kit/kernel/VZImageCache.h"

using platform::Rect;
using platform::Ref;

namespace
{

float rightEdge(const Rect& r)
{
    return r.origin.x + r.size.width;
}

// The result says that the outlet name was known, not that the object fitted. A null object or one
// of another type leaves the outlet empty, which is why the icon methods check their views before
// use.
template <class T> bool take(platform::Object* object, Ref<T>& into)
{
    into = Ref<T>(dynamic_cast<T*>(object));
    return true;
}

// No user counts as the local one. A VZUser answers for itself; another resource is compared by id
// with the last logged-in user. An empty id is ruled out first, because that stored id can be
// empty too and the two would then match.
bool isLocalUser(const platform::Object* user)
{
    if (!user)
        return true;
    if (const auto* facts = dynamic_cast<const VZUser*>(user))
        return facts->isLocalUser();
    const auto* resource = dynamic_cast<const VZResource*>(user);
    return resource && !resource->resourceId().empty() &&
           resource->resourceId() == VadoZidor::lastLoggedInUserId();
}

} // namespace

// ---- the leading cell

void VZDefaultLeadingCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelper::initVZTableCellHelper(name);
    // With a width of 320 the title container spans 10 to 310, and the icons start at 10, 240 and
    // 280, each 30 wide. The left and right margins are thus both 10.
    const float w = bounds().size.width;
    m_headerContainerView = platform::View::viewWithFrame({10, 0, w - 20, 44});
    m_headerLabel = platform::Label::labelWithFrame(m_headerContainerView->bounds());
    m_headerLabel->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    m_headerLabel->setBackgroundColor(platform::Color::clearColor());
    m_headerLabel->setFont(platform::Font::boldSystemFontOfSize(16));
    m_headerContainerView->addSubview(m_headerLabel.get());
    contentView()->addSubview(m_headerContainerView.get());
    m_leftIconView = VZImageView::imageViewWithFrame({10, 7, 30, 30});
    m_secondFromRightIconView = VZImageView::imageViewWithFrame({w - 80, 7, 30, 30});
    m_rightIconView = VZImageView::imageViewWithFrame({w - 40, 7, 30, 30});
    // The icons overlap the container's full width at first, so they start hidden. The enable
    // methods show them and make room in the same step.
    for (VZImageView* icon : {m_leftIconView.get(), m_secondFromRightIconView.get(), m_rightIconView.get()})
    {
        icon->setHidden(true);
        contentView()->addSubview(icon);
    }
}

// Replaces a view made in code with the one from an interface file. The names are the contract
// with those files, and an unknown one gives false and changes nothing.
bool VZDefaultLeadingCell::setOutlet(const std::string& name, platform::Object* object)
{
    if (name == "headerLabel")
        return take(object, m_headerLabel);
    if (name == "headerContainerView")
        return take(object, m_headerContainerView);
    if (name == "leftIconView")
        return take(object, m_leftIconView);
    if (name == "rightIconView")
        return take(object, m_rightIconView);
    if (name == "secondFromRightIconView")
        return take(object, m_secondFromRightIconView);
    return false;
}

// The target is held as a plain pointer, so whoever set it must clear it with setCallbackTarget
// before the target goes away.
void VZDefaultLeadingCell::onClickedLeftIcon()
{
    if (m_callbackTarget && m_leftIconSelector)
        m_leftIconSelector(*m_callbackTarget);
}

// Moves the container's left edge to 10 points past the icon and keeps its right edge. For an icon
// at 10 with width 30, left is 50, so a container from 10 to 310 becomes 50 to 310, width 260. A
// second call finds the edge already there and changes no frame.
void VZDefaultLeadingCell::enableLeftIconView()
{
    if (!m_leftIconView || !m_headerContainerView)
        return;
    m_leftIconView->setHidden(false);
    const Rect icon = m_leftIconView->frame();
    Rect c = m_headerContainerView->frame();
    const float left = icon.origin.x + icon.size.width + 10;
    if (c.origin.x < left)
    {
        const float right = rightEdge(c);
        c.origin.x = left;
        c.size.width = right - left;
        m_headerContainerView->setFrame(c);
    }
}

void VZDefaultLeadingCell::enableLeftIconViewWithImageUrl(const std::string& url,
                                                          const std::string& defaultImage)
{
    enableLeftIconView();
    // A missing container stops the call above from showing the icon, yet the pictures are still
    // set here.
    if (!m_leftIconView)
        return;
    m_leftIconView->setDefaultImage(VZImageLoader::loadImage(defaultImage));
    m_leftIconView->setImageUrl(url);
}

namespace
{

// Ends the container 10 points before the icon and can only shrink it. With an icon at 280 a
// container from 10 to 310 ends at 270; with one at 240 it ends at 230. Because of this the two
// right icons may be enabled in either order, and the one further left decides.
void showAndMakeRoom(VZImageView* icon, platform::View* container)
{
    if (!icon || !container)
        return;
    icon->setHidden(false);
    Rect c = container->frame();
    const float end = icon->frame().origin.x - 10;
    if (end < rightEdge(c))
    {
        c.size.width = end - c.origin.x;
        container->setFrame(c);
    }
}

} // namespace

void VZDefaultLeadingCell::enableRightIconView()
{
    showAndMakeRoom(m_rightIconView.get(), m_headerContainerView.get());
}

void VZDefaultLeadingCell::enableSecondFromRightIconView()
{
    showAndMakeRoom(m_secondFromRightIconView.get(), m_headerContainerView.get());
}

void VZDefaultLeadingCell::enableBothRightIconViews()
{
    enableSecondFromRightIconView();
    enableRightIconView();
}

void VZDefaultLeadingCell::disableRightIconView()
{
    if (!m_rightIconView || !m_secondFromRightIconView || !m_headerContainerView)
        return;
    m_rightIconView->setHidden(true);
    VZImageView* reference =
        m_secondFromRightIconView->isHidden() ? m_rightIconView.get() : m_secondFromRightIconView.get();
    Rect c = m_headerContainerView->frame();
    const float end = rightEdge(reference->frame());
    // The container only grows here. With the second icon hidden too, the reference is the right
    // icon's own place, so at width 320 the title reaches 280 + 30 = 310.
    if (end > rightEdge(c))
    {
        c.size.width = end - c.origin.x;
        m_headerContainerView->setFrame(c);
    }
}

// The room regained depends on whether the right icon still shows. At width 320 the container
// grows to 270 if it does, which leaves 10 points before that icon at 280, and to 310 if it does
// not.
void VZDefaultLeadingCell::disableSecondFromRightIconView()
{
    if (!m_rightIconView || !m_secondFromRightIconView || !m_headerContainerView)
        return;
    m_secondFromRightIconView->setHidden(true);
    VZImageView* reference =
        m_rightIconView->isHidden() ? m_rightIconView.get() : m_secondFromRightIconView.get();
    Rect c = m_headerContainerView->frame();
    const float end = rightEdge(reference->frame());
    if (end > rightEdge(c))
    {
        c.size.width = end - c.origin.x;
        m_headerContainerView->setFrame(c);
    }
}

void VZDefaultLeadingCell::disableBothRightIconViews()
{
    if (m_rightIconView)
        m_rightIconView->setHidden(true);
    if (m_secondFromRightIconView)
        m_secondFromRightIconView->setHidden(true);
    if (!m_headerContainerView)
        return;
    Rect c = m_headerContainerView->frame();
    // The right margin copies the left one, whatever that is now. At width 320 a container
    // starting at 10 gets width 300, and one moved to 50 by the left icon gets 220.
    c.size.width = bounds().size.width - 2 * c.origin.x;
    m_headerContainerView->setFrame(c);
}

// Works from the stored facts of the last logged-in user, so the comparison can call it without a
// user object.
void VZDefaultLeadingCell::showLocalPlayer(VZImageView& icon)
{
    icon.useLocalPlayerProfilePictureDefault();
    icon.setImageUrl(VadoZidor::lastLoggedInUserProfilePictureUrl());
    icon.setUseFacebookOverlay(VadoZidor::lastLoggedInUserUsesFacebookProfilePicture());
}

// Both branches set the visibility of both right icons, so a cell can be filled again for a
// different user. Without either icon nothing happens.
void VZDefaultLeadingCell::populateRightIconsAsComparison(const platform::Object* user)
{
    if (!m_rightIconView || !m_secondFromRightIconView)
        return;
    enableRightIconView();
    if (isLocalUser(user))
    {
        showLocalPlayer(*m_rightIconView);
        disableSecondFromRightIconView();
        return;
    }
    enableSecondFromRightIconView();
    showLocalPlayer(*m_secondFromRightIconView);
    m_rightIconView->useProfilePictureFromUser(user);
}

// ---- the trailing cells

void VZPlainMessageTrailingCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelper::initVZTableCellHelper(name);
    m_messageLabel = platform::Label::labelWithFrame(platform::rectInset(contentView()->bounds(), 10, 4));
    m_messageLabel->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                        platform::AutoresizingFlexibleHeight);
    m_messageLabel->setBackgroundColor(platform::Color::clearColor());
    m_messageLabel->setNumberOfLines(0);
    contentView()->addSubview(m_messageLabel.get());
}

bool VZPlainMessageTrailingCell::setOutlet(const std::string& name, platform::Object* object)
{
    // The name is tested first, so an outlet of another name leaves the label untouched.
    return name == "messageLabel" && take(object, m_messageLabel);
}

// ---- the plain table header

void VZPlainTableHeaderController::loadView()
{
    // The size is provisional: resizeView later sets the table's width, and the flexible masks
    // make the background and title follow it. The background goes in before the label so that the
    // title lies above it.
    auto v = platform::View::viewWithFrame({0, 0, 320, 60});
    m_bgView = platform::make<platform::ImageView>();
    (void)m_bgView->initWithFrame(v->bounds());
    m_bgView->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
    // The header stands on a list's leading row background, on which its dark prompt reads.
    m_bgView->setImage(VZImageLoader::loadImage("VZLeadingCellBackground.png"));
    v->addSubview(m_bgView.get());
    m_headerLabel = platform::Label::labelWithFrame(platform::rectInset(v->bounds(), 12, 10));
    m_headerLabel->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    m_headerLabel->setBackgroundColor(platform::Color::clearColor());
    m_headerLabel->setFont(platform::Font::boldSystemFontOfSize(18));
    v->addSubview(m_headerLabel.get());
    setView(v);
}

bool VZPlainTableHeaderController::setOutlet(const std::string& name, platform::Object* object)
{
    if (name == "headerLabel")
        return take(object, m_headerLabel);
    if (name == "bgView")
        return take(object, m_bgView);
    return false;
}

void VZPlainTableHeaderController::awakeFromNib()
{
    // Works on the image the view already holds, so it has to run after the outlets are connected.
    // Without a view or an image it does nothing.
    if (m_bgView && m_bgView->image())
        m_bgView->setImage(m_bgView->image()->stretchableImageWithLeftCapWidth(11, 22));
}

void VZPlainTableHeaderController::resizeView(platform::View& tableView)
{
    view()->setFrame({0, 0, tableView.bounds().size.width, 60});
}

namespace vz::ui
{

// The strings are what the controller loader looks up. With the class prefix "VZ", the short name
// "DefaultLeading" becomes "VZDefaultLeadingCell", so a name changed here must change for its
// users too.
void registerCommonTableCells()
{
    auto& r = vz::ClassRegistry::shared();
    r.define<VZDefaultLeadingCell>("VZDefaultLeadingCell");
    r.define<VZPlainMessageTrailingCell>("VZPlainMessageTrailingCell");
    r.define<VZTrailingViewAllCell>("VZTrailingViewAllCell");
    r.define<VZPlainTableHeaderController>("VZPlainTableHeaderController");
}

} // namespace vz::ui
