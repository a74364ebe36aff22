/*
 * Stores what a notice should open and acts on it only when respondToInput runs. Initialising just
 * records names and pointers; the screens subsystem then loads the named screen and shows it,
 * either inside the dashboard or through a navigation controller. The dashboard response keeps the
 * screen it loaded, while the push response loads one for each answer.
 */
#include "kit/core/VZNotificationInputResponse.h"

#include "kit/core/VadoZidor.h"

bool VZInputResponseOpenDashboard::initWithTab(std::string tab, std::string controllerName)
{
    mStartingTab = std::move(tab);
    mControllerName = std::move(controllerName);
    return true;
}

bool VZInputResponseOpenDashboard::initWithTab(std::string tab, platform::Ref<platform::Object> controller)
{
    mStartingTab = std::move(tab);
    mStartingController = std::move(controller);
    return true;
}

void VZInputResponseOpenDashboard::respondToInput()
{
    auto screens = VadoZidor::subsystems().screens;
    if (!mControllerName.empty() && !mStartingController)
        mStartingController = screens->loadController(mControllerName);
    // Left empty, not an empty list, when there is no screen to add. A named screen that fails to
    // load ends here too: the dashboard still opens on its tab, and the next answer tries the load
    // again.
    std::optional<std::vector<platform::Ref<platform::Object>>> controllers;
    if (mStartingController)
        controllers = std::vector<platform::Ref<platform::Object>>{mStartingController};
    screens->launchDashboard(mStartingTab, controllers);
}

platform::Ref<VZInputResponsePushController>
VZInputResponsePushController::responseWithControllerName(std::string name, platform::Object* navController,
                                                          bool showAsModal)
{
    auto response = platform::make<VZInputResponsePushController>();
    if (!response->initWithControllerName(std::move(name), navController, showAsModal))
        return nullptr;
    return response;
}

bool VZInputResponsePushController::initWithControllerName(std::string name, platform::Object* navController,
                                                           bool showAsModal)
{
    mControllerName = std::move(name);
    mNavController = navController;
    mShowAsModal = showAsModal;
    return true;
}

void VZInputResponsePushController::respondToInput()
{
    auto screens = VadoZidor::subsystems().screens;
    auto controller = screens->loadController(mControllerName);
    // Unlike the dashboard response, this one has nothing to show without its screen, so it does
    // nothing.
    if (!controller)
        return;
    screens->showController(mNavController, controller, mShowAsModal);
}
