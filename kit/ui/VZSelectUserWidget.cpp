/*
 * Lists user accounts in a table embedded in a widget and forwards taps to the widget's delegate.
 * The widget owns the table controller, and the controller points back to the widget without
 * owning it, so that link is set before the view is made and cleared when the widget goes. Users
 * arrive either from the service's request or directly from the caller, and both ways end in the
 * same data-loaded step, which may add a titled section.
 */
#include "kit/ui/VZSelectUserWidget.h"

#include "kit/core/VZProvider.h"
#include "kit/kernel/VZSerializer.h"
#include "kit/services/VZUserService.h"
#include "kit/ui/VZControllerLoader.h"
#include "platform/foundation/Device.h"
#include "platform/ui/ActivityIndicatorView.h"

#include <cstdio>

using platform::Ref;

// ---- the controller

Ref<VZService> VZSelectUserController::getService()
{
    return VZUserService::sharedInstance();
}

void VZSelectUserController::doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    VZUserService::findUsersForLocalDevice(onSuccess, onFailure);
}

void VZSelectUserController::populateResourceMap(VZResourceControllerMap& map)
{
    map.addResource(VZUser::resourceClassRecord(), "User");
}

bool VZSelectUserController::allowEditing()
{
    // The owner is asked at the time of the call, so a flag changed later counts from the next
    // query. Without an owner editing is allowed.
    return !(m_owner && m_owner->disallowEdit());
}

bool VZSelectUserController::usePlainTableSectionHeaders()
{
    return !(m_owner && m_owner->hideHeader());
}

Ref<platform::View> VZSelectUserController::createPlainTableSectionHeader(std::size_t section)
{
    // An unloaded list, an index past the end or a section without a title gets no header view.
    if (!m_sections || section >= m_sections->size() || (*m_sections)[section]->title.empty())
        return {};
    return VZControllerLoader::loadView("SelectUserWidgetHeader", nullptr);
}

std::string VZSelectUserController::getResourceDeletePromptText(const Ref<platform::Object>& resource)
{
    auto* user = dynamic_cast<const VZUser*>(resource.get());
    // A resource of another type gives an empty name, not a failure.
    const std::string name = user ? user->name() : std::string();
    return "You are about to remove " + name + " from this device. If " + name +
           " is not secured then the account will be lost!";
}

void VZSelectUserController::onCellWasClicked(const Ref<platform::Object>& resource,
                                              const platform::IndexPath&)
{
    if (auto* user = dynamic_cast<VZUser*>(resource.get()))
        if (m_owner)
            m_owner->clickedUser(*user);
}

void VZSelectUserController::onResourceWasDeleted(const Ref<platform::Object>& resource)
{
    auto* user = dynamic_cast<const VZUser*>(resource.get());
    if (!user)
        return;
    // Signed with the player's access token and never a GET: the device id alone must not remove
    // an account.
    VZUserService::removeUserFromDevice(user->resourceId(), VZDelegate(), VZDelegate());
}

void VZSelectUserController::showLoadingScreen()
{
    // Removes an earlier overlay first; otherwise a second call would lose the reference to it and
    // leave it on screen.
    hideLoadingScreen();
    platform::View* v = view();
    m_loadingView = platform::View::viewWithFrame(v->bounds());
    // Overlay and indicator both follow the table's size, so a resize while loading leaves nothing
    // uncovered.
    m_loadingView->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                       platform::AutoresizingFlexibleHeight);
    m_loadingView->setBackgroundColor(platform::Color::colorWithWhite(0, 0.75f));
    m_loadingView->setOpaque(false);
    auto indicator =
        platform::ActivityIndicatorView::indicatorWithStyle(platform::ActivityIndicatorViewStyle::WhiteLarge);
    indicator->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                   platform::AutoresizingFlexibleHeight);
    indicator->setContentMode(platform::ContentMode::Center);
    indicator->setFrame(v->bounds());
    indicator->startAnimating();
    m_loadingView->addSubview(indicator.get());
    v->addSubview(m_loadingView.get());
}

void VZSelectUserController::hideLoadingScreen()
{
    if (!m_loadingView)
        return;
    m_loadingView->removeFromSuperview();
    m_loadingView = nullptr;
}

void VZSelectUserController::_onDataLoaded(const Ref<VZPaginatedSeries>& series, bool isIncremental)
{
    Ref<VZPaginatedSeries> loaded = series;
    // With a visible header the loaded series becomes the content of one titled section, and a
    // null series becomes an empty one, so the title still shows. With the header hidden the
    // series goes on unchanged.
    if (!(m_owner && m_owner->hideHeader()))
        loaded = VZPaginatedSeries::paginatedSeriesWithObject(VZTableSectionDescription::sectionWithTitle(
            "Device Users", series ? series : VZPaginatedSeries::paginatedSeries()));
    VZTableSequenceControllerHelper::_onDataLoaded(loaded, isIncremental);
}

void VZSelectUserController::replaceUsers(const std::vector<Ref<VZUser>>& users)
{
    VZObjectList objects(users.begin(), users.end());
    // Takes the same route as loaded data, so the section title is applied here too; false marks
    // the list as a full replacement.
    _onDataLoadedWrapperIsIncremental(VZPaginatedSeries::paginatedSeriesFromArray(objects), false);
}

// ---- the widget

Ref<VZSelectUserWidget> VZSelectUserWidget::widgetWithFrame(platform::Rect frame)
{
    auto w = platform::make<VZSelectUserWidget>();
    w->initWithFrame(frame);
    // A widget made in code is not woken by an interface file, so the setup is called by hand.
    w->awakeFromNib();
    return w;
}

VZSelectUserWidget::~VZSelectUserWidget()
{
    // The controller may still be referenced elsewhere; without this its owner pointer would refer
    // to a destroyed widget.
    if (m_widgetController)
        m_widgetController->setOwner(nullptr);
    m_widgetController = nullptr;
    m_delegate = nullptr;
}

void VZSelectUserWidget::awakeFromNib()
{
    setBackgroundColor(platform::Color::clearColor());
    setOpaque(false);
    // Waking a second time keeps the existing table and does not add another one on top.
    if (m_widgetController)
        return;
    m_widgetController = platform::make<VZSelectUserController>();
    // Set before the view is first requested, so that owner queries made during loading find the
    // widget.
    m_widgetController->setOwner(this);
    platform::View* v = m_widgetController->view();
    v->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
    v->setFrame({0, 0, bounds().size.width, bounds().size.height});
    addSubview(v);
}

void VZSelectUserWidget::setEditing(bool editing)
{
    if (m_widgetController && m_widgetController->tableView())
        m_widgetController->tableView()->setEditing(editing, true);
}

void VZSelectUserWidget::setUserResources(const std::vector<Ref<VZUser>>& users)
{
    if (m_widgetController)
        m_widgetController->replaceUsers(users);
}

void VZSelectUserWidget::reloadUserList()
{
    if (m_widgetController)
        m_widgetController->reloadDataFromServer();
}

void VZSelectUserWidget::clickedUser(VZUser& user)
{
    if (m_delegate)
        m_delegate->selectUserWidgetDidSelectUser(*this, user);
}
