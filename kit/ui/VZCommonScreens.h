#pragma once
// The small screens that recur all over the dashboard: the dead-end error page (with its
// must-be-online and server-maintenance forms), the loading overlay every kit navigation shows
// while a page loads (a hide asked for while it still slides in waits for the end of that slide),
// the message page whose continue button returns to an earlier page, and the friend picker.
// They are made by name through the controller loader; their views are built in code. Main thread.

#include "kit/core/VZUser.h"
#include "kit/kernel/VZDelegate.h"
#include "kit/kernel/VZReachabilityObserver.h"
#include "kit/ui/VZDefaultButton.h"
#include "kit/ui/VZDrawnViews.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "kit/ui/VZTableSequenceControllerHelper.h"
#include "kit/ui/VZViewController.h"
#include "platform/ui/Label.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/PopoverController.h"

#include <functional>
#include <optional>
#include <string>

class VZDeadEndErrorController : public VZViewController
{
public:
    static platform::Ref<VZDeadEndErrorController> deadEndErrorWithMessage(const std::string& message);
    static platform::Ref<VZDeadEndErrorController>
    deadEndErrorWithMessageAndOfflineButton(const std::string& message);

    void loadView() override;
    void awakeFromNib();
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void offlinePressed();
    void dismiss();
    void registerActionsNow() {}

    [[nodiscard]] const std::string& message() const { return m_message; }
    void setMessage(std::string message) { m_message = std::move(message); }
    [[nodiscard]] platform::Label* messageView() { return (void)view(), m_messageView.get(); }
    [[nodiscard]] platform::Button* offlineButton() { return (void)view(), m_offlineButton.get(); }

protected:
    static platform::Ref<VZDeadEndErrorController> loadNamed(const std::string& name,
                                                             const std::string& message);

private:
    std::string m_message;
    platform::Ref<platform::Label> m_messageView;
    platform::Ref<platform::Button> m_offlineButton;
};

class VZMustBeOnlineErrorController : public VZDeadEndErrorController, public VZCallbackable
{
public:
    static platform::Ref<VZMustBeOnlineErrorController>
    mustBeOnlineErrorWithMessage(const std::string& message);
    void viewWillAppear(bool animated) override;
    bool canReceiveCallbacksNow() override { return true; }
    void _onReachabilityStatusChanged(const platform::Ref<platform::Object>& status);
    [[nodiscard]] bool hasReachabilityObserver() const { return bool(mReachabilityObserver); }

private:
    VZPointer<VZReachabilityObserver> mReachabilityObserver;
};

class VZServerMaintenanceNoticeController : public VZDeadEndErrorController
{
public:
    // The message is the value of the reply's element "server_interruption_notice".
    static platform::Ref<VZServerMaintenanceNoticeController>
    maintenanceControllerWithHtmlData(const platform::Data& data);
    void viewWillAppear(bool animated) override;
};

class VZLoadingView : public platform::View
{
public:
    [[nodiscard]] bool initWithFrame(platform::Rect frame) override;
    void playAppearTransition(bool animated);
    // The delegate is called with nothing once the view has gone.
    void playDisappearTransition(const VZDelegate& delegate);
    void setFrame(platform::Rect frame) override;

    [[nodiscard]] platform::View* contentContainer() const { return m_contentContainer.get(); }
    [[nodiscard]] platform::View* backgroundView() const { return m_backgroundView.get(); }
    [[nodiscard]] platform::ImageView* centerImage() const { return m_centerImage.get(); }
    [[nodiscard]] VZPatternedGradientView* leftView() const { return m_leftView.get(); }
    [[nodiscard]] VZPatternedGradientView* rightView() const { return m_rightView.get(); }
    void setLeftView(platform::Ref<VZPatternedGradientView> v) { m_leftView = std::move(v); }
    void setRightView(platform::Ref<VZPatternedGradientView> v) { m_rightView = std::move(v); }
    [[nodiscard]] bool isAppearing() const { return m_appearing; }
    [[nodiscard]] bool isDisappearing() const { return m_disappearing; }
    [[nodiscard]] bool isDisappearQueued() const { return m_disappearQueued; }
    [[nodiscard]] const char* className() const override { return "VZLoadingView"; }

private:
    [[nodiscard]] float containerX() const;
    void appearDidStop();
    void disappearDidStop();
    void layoutStrips();

    platform::Ref<platform::View> m_contentContainer, m_backgroundView;
    platform::Ref<platform::ImageView> m_centerImage;
    platform::Ref<VZPatternedGradientView> m_leftView, m_rightView;
    bool m_appearing = false, m_disappearing = false, m_disappearQueued = false;
    VZDelegate m_disappearDelegate;
};

class VZLoadingController : public platform::ViewController, public VZCallbackable
{
public:
    static platform::Ref<VZLoadingController> loadingControllerWithText(const std::string& text);
    void loadView() override;
    void viewDidLoad() override;
    void setLoadingText(const std::string&) {}
    void showLoadingScreen(bool animated = true);
    void hide();
    void _noop(const platform::Ref<platform::Object>&) {}
    bool canReceiveCallbacksNow() override { return true; }
    [[nodiscard]] VZLoadingView* loadingView() { return dynamic_cast<VZLoadingView*>(view()); }
    bool isHiding = false;
};

// A message with a title and a continue button. Pages opened by name pass the texts as the keys
// "message", "messageTitle" and "continueButtonTitle" (default "Continue").
class VZShowMessageAndReturnController : public VZViewController, public VZProfileFrame
{
public:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void clickedContinue();
    void setMessage(const std::string& text);
    void setMessageTitle(const std::string& text);
    void setContinueButtonTitle(const std::string& text);
    [[nodiscard]] const std::string& message() const { return m_message; }
    [[nodiscard]] const std::string& messageTitle() const { return m_messageTitle; }
    [[nodiscard]] const std::string& continueButtonTitle() const { return m_continueButtonTitle; }
    platform::Ref<platform::ViewController> controllerToPopTo;
    std::function<void()> continueInvocation;

private:
    std::string m_message, m_messageTitle, m_continueButtonTitle = "Continue";
    platform::Ref<platform::Label> m_messageLabel, m_messageTitleLabel;
    platform::Ref<platform::Button> m_continueButton;
};

class VZFriendPickerDelegate
{
public:
    // A delegate that goes first (its page freed while the picker is still up) is forgotten by every
    // picker that points at it, so that a later pick tells no one.
    virtual ~VZFriendPickerDelegate();
    virtual void pickerFinishedWithSelectedUser(const platform::Ref<VZUser>& user) = 0;
    virtual void pickerCancelled() {}
    // Where a popover picker points (the delegate's right bar button item).
    [[nodiscard]] virtual platform::BarButtonItem* rightBarButtonItem() { return nullptr; }
};

// The player's friends (those of one game when scoped), one of which the player picks for the
// page that launched the picker.
class VZFriendPickerController : public VZTableSequenceControllerHelper,
                                 public VZFramedPage,
                                 public platform::PopoverControllerDelegate
{
public:
    VZFriendPickerController();
    ~VZFriendPickerController() override;
    static void launchPickerWithDelegate(VZFriendPickerDelegate* delegate);
    static void launchPickerWithDelegate(VZFriendPickerDelegate* delegate, const std::string& promptText);
    static void launchPickerWithDelegate(VZFriendPickerDelegate* delegate, const std::string& promptText,
                                         const std::optional<std::string>& mustHaveApplicationId);

    // ---- Table hooks
    void doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure) override;
    platform::Ref<VZService> getService() override;
    void populateResourceMap(VZResourceControllerMap& map) override;
    std::optional<std::string> getTableHeaderControllerName() override { return "PlainTableHeader"; }
    void onTableHeaderCreated(platform::Object& header) override;
    void onLeadingCellWasLoaded(platform::TableViewCell& cell, VZTableSectionDescription& section) override;
    bool usePlainTableSectionHeaders() override { return true; }
    bool allowPagination() override { return false; }
    std::string getNoDataFoundMessage() override { return "There are no friends."; }
    // The friend importer, in place of an empty list.
    platform::Ref<platform::ViewController> getNoDataFoundViewController() override;
    void onCellWasClicked(const platform::Ref<platform::Object>& resource,
                          const platform::IndexPath& indexPathInTable) override;

    void viewWillAppear(bool animated) override;
    // A tapped row: only a user in a user cell is picked.
    void onCellWasClicked(const platform::Ref<platform::Object>& resource, bool isUserCell);
    void cancel();
    void dismiss();
    // The download of the list failed: an error page whose close cancels the picker.
    void _customFailHandler();
    bool shouldAlwaysShowNavBar() override { return true; }
    bool canReceiveCallbacksNow() override { return true; }
    void popoverControllerDidDismissPopover(platform::PopoverController& popover) override;

    VZFriendPickerDelegate* delegate = nullptr;
    std::string promptText;
    std::optional<std::string> scopedByApplicationId;
    platform::PopoverController* owningPopoverController = nullptr;

private:
    platform::Ref<platform::PopoverController> m_popover;
};
