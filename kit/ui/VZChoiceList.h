#pragma once
// A bare modal list of buttons over the dashboard that returns the index of the one tapped (-1 for
// a tap beside them). Main thread.

#include "platform/foundation/Geometry.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"

#include <string>
#include <vector>

class VZChoiceListDelegate : public platform::Object
{
public:
    virtual void userDidChoiceListWithAnswer(int answer) = 0;
};

class VZChoiceListController : public platform::ViewController
{
public:
    VZChoiceListController(platform::Ref<VZChoiceListDelegate> delegate, platform::Point location,
                           std::vector<std::string> choices);
    void loadView() override;
    void dismissWithAnswer(int answer);
    [[nodiscard]] const std::vector<std::string>& choices() const { return m_choices; }

private:
    platform::Ref<VZChoiceListDelegate> m_delegate;
    std::vector<std::string> m_choices;
    platform::Point m_location;
};

class VZChoiceButton : public platform::Button
{
public:
    int returnValue = 0;
    platform::Ref<VZChoiceListController> controller;
    void processButton();
    [[nodiscard]] const char* className() const override { return "VZChoiceButton"; }
};

namespace VZChoiceList
{
// Shows the list on the dashboard's root controller; nothing (and no answer) without one.
void showChoiceListWithDelegate(platform::Ref<VZChoiceListDelegate> delegate, platform::Point location,
                                std::vector<std::string> choices);
} // namespace VZChoiceList
