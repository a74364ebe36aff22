#pragma once
// A game's forums: the topics, the threads of a topic, the posts of a thread with its subscribe
// button (a subscribed thread is listed with the player's conversations), and the form that starts
// a thread or replies in one. Main thread.

#include "kit/services/VZForumService.h"
#include "kit/ui/VZFormControllerHelper.h"
#include "kit/ui/VZImageView.h"
#include "kit/ui/VZTableCellHelper.h"
#include "kit/ui/VZTableSequenceControllerHelper.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

#include <string>

class VZForumTopicListController : public VZTableSequenceControllerHelper
{
public:
    [[nodiscard]] static platform::Ref<VZForumTopicListController> topicBrowser();
    platform::Ref<VZService> getService() override;
    void populateResourceMap(VZResourceControllerMap& map) override;
    // The topics of the page's game, else of the running game.
    void doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure) override;
    std::string getNoDataFoundMessage() override { return "There are no available discussions"; }
    bool usePlainTableSectionHeaders() override { return true; }
    void viewWillAppear(bool animated) override;
    // A topic opens its threads; the topic without an id opens the chat rooms.
    void onCellWasClicked(const platform::Ref<platform::Object>& resource,
                          const platform::IndexPath& indexPathInTable) override;
};

class VZForumTopicCell : public VZTableCellHelper
{
public:
    void initVZTableCellHelper(const std::string& name) override;
    void onResourceChanged(const platform::Ref<platform::Object>& resource) override;
    [[nodiscard]] bool hasConstantHeight() const override { return true; }
    platform::Ref<platform::Label> titleLabel;
    platform::Ref<platform::ImageView> topicIcon;
    [[nodiscard]] const char* className() const override { return "VZForumTopicCell"; }
};

class VZForumThreadListController : public VZTableSequenceControllerHelper
{
public:
    [[nodiscard]] static platform::Ref<VZForumThreadListController>
    threadBrowser(platform::Ref<VZForumTopic> topic);
    platform::Ref<VZService> getService() override;
    void populateResourceMap(VZResourceControllerMap& map) override;
    void doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure) override;
    void doIndexActionWithPage(unsigned page, const VZDelegate& onSuccess,
                               const VZDelegate& onFailure) override;
    std::string getNoDataFoundMessage() override { return "There are no discussions"; }
    bool usePlainTableSectionHeaders() override { return true; }
    // Reloads once when the player comes back from starting a thread.
    bool shouldAlwaysRefreshWhenShown() override { return justPostedNewThread; }
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void onCellWasClicked(const platform::Ref<platform::Object>& resource,
                          const platform::IndexPath& indexPathInTable) override;
    void _post();

    platform::Ref<VZForumTopic> topic;
    bool justPostedNewThread = false;
};

class VZForumThreadViewController : public VZTableSequenceControllerHelper
{
public:
    [[nodiscard]] static platform::Ref<VZForumThreadViewController>
    threadView(platform::Ref<VZForumThread> thread, platform::Ref<VZForumTopic> topic);
    platform::Ref<VZService> getService() override;
    void populateResourceMap(VZResourceControllerMap& map) override;
    void doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure) override;
    void doIndexActionWithPage(unsigned page, const VZDelegate& onSuccess,
                               const VZDelegate& onFailure) override;
    std::string getNoDataFoundMessage() override { return "There are no available posts"; }
    bool usePlainTableSectionHeaders() override { return true; }
    bool shouldAlwaysRefreshWhenShown() override { return false; }
    std::optional<std::string> getLeadingCellControllerNameForSection(std::size_t) override
    {
        return "ForumSubscribeButton";
    }
    // The leading cell's button becomes the subscribe button.
    void onLeadingCellWasLoaded(platform::TableViewCell& cell, VZTableSectionDescription& section) override;
    void viewWillAppear(bool animated) override;
    // A post opens its author's profile, from which a report names the post.
    void onCellWasClicked(const platform::Ref<platform::Object>& resource,
                          const platform::IndexPath& indexPathInTable) override;

    void setThread(platform::Ref<VZForumThread> thread);
    void setSubscribeButton(platform::Ref<platform::Button> button);
    void setSubscribeButtonForSubscriptionStatus(bool subscribed);
    void _subscribe();
    void _subscribeSucceeded();
    void _subscribeFailed();
    void _reply();

    platform::Ref<VZForumThread> thread;
    platform::Ref<VZForumTopic> topic;
    platform::Ref<platform::Button> subscribeButton;
    bool hideSubscribeAndReplyButtons = false;
};

class VZPostNewMessage : public VZFormControllerHelper
{
public:
    [[nodiscard]] static platform::Ref<VZPostNewMessage>
    postNewMessageInTopic(platform::Ref<VZForumTopic> topic);
    [[nodiscard]] static platform::Ref<VZPostNewMessage>
    postNewMessageInThread(platform::Ref<VZForumThread> thread, platform::Ref<VZForumTopic> topic);
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void toggleSubjectView(bool show);
    // Asks for what is missing; otherwise sends the form.
    void submit();

    std::string singularResourceName() override { return thread ? "post" : "discussion"; }
    std::string getFormSubmissionUrl() override;
    void addHiddenParameters(VZHttpNestedQueryStringWriter& writer) override;
    bool canReceiveCallbacksNow() override { return true; }
    // The thread page below reloads; the form pops.
    void onFormSubmitted() override;

    platform::Ref<platform::View> subjectView, bodyView;
    platform::Ref<platform::TextField> subjectField;
    platform::Ref<platform::TextView> bodyField;
    platform::Ref<VZForumTopic> topic;
    platform::Ref<VZForumThread> thread;
};

class VZForumThreadCell : public VZTableCellHelper
{
public:
    void initVZTableCellHelper(const std::string& name) override;
    void onResourceChanged(const platform::Ref<platform::Object>& resource) override;
    [[nodiscard]] bool hasConstantHeight() const override { return true; }
    platform::Ref<platform::Label> titleLabel, stickyLabel, postsCountLabel, lastPostByLabel;
    // The star of a thread in the player's conversations and the lock of a locked one.
    platform::Ref<platform::ImageView> favoritedIcon, threadStatusIcon;
    [[nodiscard]] const char* className() const override { return "VZForumThreadCell"; }
};

class VZForumPostCell : public VZTableCellHelper
{
public:
    static constexpr float kMinimumHeight = 58;
    void initVZTableCellHelper(const std::string& name) override;
    void onResourceChanged(const platform::Ref<platform::Object>& resource) override;
    // The body stays 2 points below the author line.
    void layoutSubviews() override;
    void _goToProfile();
    platform::Ref<platform::View> contentWrapperView;
    VZPointer<VZImageView> authorPictureView;
    platform::Ref<platform::Label> authorLabel, gameLabel, bodyLabel;
    VZUser* author = nullptr; // not retained; the post holds it
    [[nodiscard]] const char* className() const override { return "VZForumPostCell"; }
};

class VZForumSubscribeButtonCell : public VZTableCellHelper
{
public:
    void initVZTableCellHelper(const std::string& name) override;
    platform::Ref<platform::Button> button;
    [[nodiscard]] const char* className() const override { return "VZForumSubscribeButtonCell"; }
};
