#pragma once
// The full-screen message that a list of friends shows when it has nothing to list: why, and a
// button to the friend importer ("FullscreenImportFriendsMessage"); the "Headered…" form puts a
// title bar over it, for a page that has no table header of its own to keep. Main thread.

#include "kit/services/VZUsersCredentialService.h"
#include "kit/ui/VZViewController.h"
#include "platform/ui/Label.h"

#include <optional>
#include <string>
#include <vector>

namespace vz::pages
{
// The message: the notice, a blank when the notice is not empty, and the invitation to import from
// the named networks ("Facebook or Twitter"; three or more joined by ", " with "or " before the
// last).
[[nodiscard]] std::string importFriendsMessage(const std::vector<std::string>& networkNames,
                                               const std::optional<std::string>& notice);
// Registers both forms with the controller loader (any area that shows them may call it).
void registerImportFriendsMessagePages();
} // namespace vz::pages

class VZFullScreenImportFriendsMessage : public VZViewController
{
public:
    void loadView() override;
    void setMissingCredentials(const std::vector<platform::Ref<VZUsersCredential>>& missing,
                               const std::optional<std::string>& notice);
    // Pushes "ImportFriends" on the owner's navigation controller (its own without an owner).
    void onImportFriendsPressed();

    platform::ViewController* owner = nullptr; // not retained
    [[nodiscard]] platform::Label* messageLabel() { return (void)view(), m_messageLabel.get(); }

protected:
    // How far down the message starts (below a header, when there is one).
    [[nodiscard]] virtual float contentTop() const { return 0; }
    virtual void addHeader(platform::View&) {}

private:
    platform::Ref<platform::Label> m_messageLabel;
};

class VZHeaderedFullScreenImportFriendsMessage : public VZFullScreenImportFriendsMessage
{
public:
    [[nodiscard]] platform::Label* headerLabel() { return (void)view(), m_headerLabel.get(); }

protected:
    [[nodiscard]] float contentTop() const override { return kHeaderHeight; }
    void addHeader(platform::View& root) override;

private:
    static constexpr float kHeaderHeight = 44;
    platform::Ref<platform::Label> m_headerLabel;
};
