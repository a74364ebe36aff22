#pragma once
// Small objects that carry one action to run when a notice is answered: open the dashboard on a tab
// (and a screen), push or present a screen, or call a member function of a target. No banner answers
// a tap yet; they are offered to the code that handles one.

#include "platform/foundation/Object.h"

#include <functional>
#include <string>

class VZNotificationInputResponse
{
public:
    virtual ~VZNotificationInputResponse() = default;
    virtual void respondToInput() = 0;
};

class VZInputResponseOpenDashboard : public platform::Object, public VZNotificationInputResponse
{
public:
    [[nodiscard]] bool initWithTab(std::string tab, std::string controllerName);
    [[nodiscard]] bool initWithTab(std::string tab, platform::Ref<platform::Object> controller);
    // Loads the named screen once (and keeps it), then opens the dashboard on the tab with it.
    void respondToInput() override;

private:
    std::string mStartingTab;
    std::string mControllerName;
    platform::Ref<platform::Object> mStartingController;
};

class VZInputResponsePushController : public platform::Object, public VZNotificationInputResponse
{
public:
    // The navigation controller is not retained: its owner outlives the response.
    [[nodiscard]] static platform::Ref<VZInputResponsePushController>
    responseWithControllerName(std::string name, platform::Object* navController, bool showAsModal);
    [[nodiscard]] bool initWithControllerName(std::string name, platform::Object* navController,
                                              bool showAsModal);
    void respondToInput() override;

private:
    std::string mControllerName;
    platform::Object* mNavController = nullptr;
    bool mShowAsModal = false;
};

class VZInputResponsePerformSelector : public platform::Object, public VZNotificationInputResponse
{
public:
    // The target is not retained.
    template <class T>
    [[nodiscard]] static platform::Ref<VZInputResponsePerformSelector>
    responseWithSelector(void (T::*selector)(), T* target)
    {
        auto response = platform::make<VZInputResponsePerformSelector>();
        if (target)
            response->m_call = [selector, target] { (target->*selector)(); };
        return response;
    }
    void respondToInput() override
    {
        if (m_call)
            m_call();
    }

private:
    std::function<void()> m_call;
};
