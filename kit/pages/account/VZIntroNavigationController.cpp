#include "kit/pages/account/VZIntroNavigationController.h"

#include "kit/core/VadoZidorNames.h"
#include "kit/ui/VZUIContext.h"

using platform::Rect;
using platform::Ref;
using platform::View;

namespace
{
VZIntroNavigationController* gActive = nullptr;
} // namespace

Ref<VZIntroNavigationController>
VZIntroNavigationController::introWithNavigationController(Ref<VZNavigationController> navController)
{
    auto intro = platform::make<VZIntroNavigationController>();
    auto& center = platform::NotificationCenter::defaultCenter();
    VZIntroNavigationController* self = intro.get();
    intro->m_tokens.push_back(center.addObserver(VZNSNotificationFullscreenFrameOn, nullptr,
                                                 [self](const platform::Notification&)
                                                 { self->fullscreenFrameOn(); }));
    intro->m_tokens.push_back(center.addObserver(VZNSNotificationFullscreenFrameOff, nullptr,
                                                 [self](const platform::Notification&)
                                                 { self->fullscreenFrameOff(); }));
    intro->m_navController = std::move(navController);
    if (intro->m_navController)
        intro->m_navController->setParentViewController(intro.get());
    (void)intro->view();
    gActive = intro.get();
    return intro;
}

VZIntroNavigationController::~VZIntroNavigationController()
{
    for (auto token : m_tokens)
        platform::NotificationCenter::defaultCenter().removeObserver(token);
    if (m_navController && m_navController->parentViewController() == this)
        m_navController->setParentViewController(nullptr);
    if (gActive == this)
        gActive = nullptr;
}

VZIntroNavigationController* VZIntroNavigationController::activeIntroNavigationController()
{
    return gActive;
}

void VZIntroNavigationController::loadView()
{
    const Rect b = vz::ui::dashboardBounds();
    setView(View::viewWithFrame({0, 0, b.size.width, b.size.height}));
}

void VZIntroNavigationController::viewDidLoad()
{
    VZViewController::viewDidLoad();
    View* v = view();
    v->setClipsToBounds(true);
    if (m_navController)
    {
        const Rect b = v->bounds();
        m_navController->view()->setFrame(
            {b.origin.x + 6, b.origin.y + 6, b.size.width - 12, b.size.height - 12});
        m_navController->setLoadingViewParent(v);
        m_navController->viewWillAppear(false);
        v->addSubview(m_navController->view());
        m_navController->viewDidAppear(false);
    }
    m_contentFrameView = platform::make<VZContentFrameView>();
    (void)m_contentFrameView->initWithFrame(v->bounds());
    m_contentFrameView->setUserInteractionEnabled(false);
    v->addSubview(m_contentFrameView.get());
    setFullscreenFrame(m_fullscreenFrame);
    if (!vz::ui::isLargeScreen())
        v->setBackgroundColor(platform::Color::colorWithWhite(0.93f, 1.0f));
    if (auto* framed = dynamic_cast<VZFramedNavigationController*>(m_navController.get()))
        if (View* frame = framed->frameView())
            frame->setHidden(true);
}

void VZIntroNavigationController::viewWillAppear(bool animated)
{
    VZViewController::viewWillAppear(animated);
    if (!vz::ui::isLargeScreen() && m_contentFrameView)
        m_contentFrameView->setFrame(view()->bounds());
}

void VZIntroNavigationController::viewDidAppear(bool animated)
{
    VZViewController::viewDidAppear(animated);
    if (vz::ui::isLargeScreen() && m_navController)
        m_navController->view()->setFrame({6, 6, 628, 468});
}

void VZIntroNavigationController::viewWillDisappear(bool animated)
{
    VZViewController::viewWillDisappear(animated);
    if (m_navController)
        m_navController->viewWillDisappear(animated);
}

void VZIntroNavigationController::viewDidDisappear(bool animated)
{
    VZViewController::viewDidDisappear(animated);
    if (m_navController)
        m_navController->viewDidDisappear(animated);
}

float VZIntroNavigationController::bottomPadding() const
{
    if (m_fullscreenFrame)
        return 0;
    if (vz::ui::isLargeScreen())
        return 55;
    return vz::ui::isInLandscapeMode() ? 40 : 50;
}

Rect VZIntroNavigationController::loadingRect(Rect frame) const
{
    if (vz::ui::isLargeScreen())
        frame.size.height -= 10;
    return frame;
}

void VZIntroNavigationController::setFullscreenFrame(bool on, bool animated)
{
    m_fullscreenFrame = on;
    if (!m_contentFrameView)
        return;
    const Rect bounds = vz::ui::dashboardBounds();
    const Rect frame{0, 0, bounds.size.width, bounds.size.height - bottomPadding()};
    if (animated)
    {
        View::beginAnimations("introFrame");
        View::setAnimationBeginsFromCurrentState(true);
    }
    m_contentFrameView->setFrame(frame);
    if (m_loadingView)
        m_loadingView->setFrame(loadingRect(frame));
    if (animated)
        View::commitAnimations();
}

void VZIntroNavigationController::displayLoadingView(Ref<View> loading)
{
    removeLoadingView();
    if (!loading)
        return;
    m_loadingView = std::move(loading);
    m_loadingView->setClipsToBounds(true);
    m_loadingView->setFrame(loadingRect(m_contentFrameView ? m_contentFrameView->frame() : view()->bounds()));
    if (m_contentFrameView)
        view()->insertSubviewBelow(m_loadingView.get(), m_contentFrameView.get());
    else
        view()->addSubview(m_loadingView.get());
}

void VZIntroNavigationController::removeLoadingView()
{
    if (m_loadingView)
        m_loadingView->removeFromSuperview();
    m_loadingView = nullptr;
}
