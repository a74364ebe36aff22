/*
 * Presents a modal list of buttons and reports which one was tapped. showChoiceListWithDelegate
 * puts a controller on the dashboard's root controller, loadView builds the backdrop and the
 * buttons, and a tap on either ends in dismissWithAnswer. The buttons hold the controller, which
 * holds them through its view; dismissWithAnswer breaks that cycle.
 */
#include "kit/ui/VZChoiceList.h"

#include "kit/ui/VZDashboard.h"

#include "platform/foundation/Device.h"

using platform::Ref;

VZChoiceListController::VZChoiceListController(Ref<VZChoiceListDelegate> delegate, platform::Point location,
                                               std::vector<std::string> choices)
    : m_delegate(std::move(delegate)), m_choices(std::move(choices)), m_location(location)
{
}

void VZChoiceListController::loadView()
{
    const platform::Rect screen = platform::Screen::mainScreen()->bounds();
    auto v = platform::View::viewWithFrame(screen);
    auto backdrop = platform::Button::buttonWithType(platform::ButtonType::Custom);
    backdrop->setFrame(platform::Screen::mainScreen()->applicationFrame());
    platform::View::beginAnimations("choiceListBackdrop");
    backdrop->setBackgroundColor(platform::Color::colorWithWhite(0, 0.85f));
    platform::View::commitAnimations();
    backdrop->setAccessibilityLabel("ChoiceListBackdrop");
    Ref<VZChoiceListController> self(this);
    backdrop->addTarget(
        this, [this](platform::Control&, platform::Event*) { dismissWithAnswer(-1); },
        platform::ControlEventTouchUpInside);
    // The backdrop goes in before the choices, so they lie above it and get their own taps; a tap
    // that misses them lands on the backdrop and answers -1.
    v->addSubview(backdrop.get());
    // Rows are 20 high and 20 apart: from location (40, 100) the third choice sits at y = 140 and
    // answers 2. Nothing moves the list to fit the screen, so the caller's location must leave
    // room.
    for (std::size_t i = 0; i < m_choices.size(); ++i)
    {
        auto button = platform::make<VZChoiceButton>();
        (void)button->initWithFrame({m_location.x, m_location.y + 20.0f * float(i), 100, 20});
        button->setTitle(m_choices[i], platform::ControlStateNormal);
        button->returnValue = int(i);
        button->controller = self;
        // The action captures a plain pointer because a counted reference to the button, stored in
        // the button itself, would keep it alive for good.
        VZChoiceButton* raw = button.get();
        button->addTarget(
            raw, [raw](platform::Control&, platform::Event*) { raw->processButton(); },
            platform::ControlEventTouchUpInside);
        v->addSubview(button.get());
    }
    setView(v);
}

void VZChoiceListController::dismissWithAnswer(int answer)
{
    // Dismissing the list and clearing the buttons' references can release the last owners of this
    // controller, so it holds itself until the method ends.
    Ref<VZChoiceListController> keep(this);
    // The delegate is told first, while the list is still presented.
    if (m_delegate)
        m_delegate->userDidChoiceListWithAnswer(answer);
    dismissModalViewControllerAnimated(false);
    // The buttons hold their controller; let it go with its view.
    if (isViewLoaded())
        for (const auto& sub : view()->subviews())
            if (auto* b = dynamic_cast<VZChoiceButton*>(sub.get()))
                b->controller = nullptr;
}

void VZChoiceButton::processButton()
{
    // The local reference is needed because dismissWithAnswer clears this button's controller
    // during the call. Once cleared, another tap on the button does nothing.
    if (Ref<VZChoiceListController> c = controller)
        c->dismissWithAnswer(returnValue);
}

void VZChoiceList::showChoiceListWithDelegate(Ref<VZChoiceListDelegate> delegate, platform::Point location,
                                              std::vector<std::string> choices)
{
    VZRootController* root = VZDashboard::getRootController();
    if (!root)
        return;
    auto list = platform::make<VZChoiceListController>(std::move(delegate), location, std::move(choices));
    root->presentModalViewController(list, false);
}
