#pragma once
// Invitations: definitions from the server (texts, an icon, parameters for sender and receiver)
// and invites posted with their recipients, players of the service or device contacts (by text
// message or e-mail). Both resources are also the game's public classes with a class delegate.

#include "kit/core/VZImageDownloadHolders.h"
#include "kit/core/VZResource.h"
#include "kit/core/VZService.h"
#include "kit/core/VZUser.h"
#include "kit/services/VZResourceDeclaration.h"
#include "kit/services/VZServiceSingleton.h"

#include <functional>
#include <string>
#include <vector>

class VZInviteDefinition;
class VZInvite;

namespace platform
{
class PlatformImage;
}

class VZInviteDefinitionDelegate
{
public:
    virtual ~VZInviteDefinitionDelegate() = default;
    virtual void didGetInviteDefinition(VZInviteDefinition* /*definition*/) {}
    virtual void didFailGetInviteDefinition() {}
    virtual void didGetPrimaryInviteDefinition(VZInviteDefinition* /*definition*/) {}
    virtual void didFailGetPrimaryInviteDefinition() {}
    virtual void didGetInviteIcon(platform::PlatformImage& /*icon*/, VZInviteDefinition* /*definition*/) {}
    virtual void didFailGetInviteIconVZInviteDefinition(VZInviteDefinition* /*definition*/) {}
};

class VZInviteDelegate
{
public:
    virtual ~VZInviteDelegate() = default;
    virtual void didSendInvite(VZInvite* /*invite*/) {}
    virtual void didFailSendInvite(VZInvite* /*invite*/) {}
    virtual void didGetInviteIcon(platform::PlatformImage& /*icon*/, VZInvite* /*invite*/) {}
    virtual void didFailGetInviteIconVZInvite(VZInvite* /*invite*/) {}
};

// The texts a definition and an invite share.
struct VZInviteTexts
{
    std::string clientApplicationName, clientApplicationID, inviteIdentifier, senderParameter,
        receiverParameter, inviteIconURL, developerMessage, receiverNotification, senderNotification;
};

class VZInviteDefinition : public vz::ResourceDeclaration<VZInviteDefinition, "VZInviteDefinition">,
                           public VZCallbackable,
                           public VZInviteTexts
{
public:
    static constexpr const char* kResourceName = "invite_definition";
    static constexpr const char* kModule = "VZInviteDefinition";
    static void describeFields(VZResourceDataMap& m);

    std::string senderIncentiveText, suggestedSenderMessage;

    // Not retained; clearing it drops the class's handles without cancelling them.
    static void setDelegate(VZInviteDefinitionDelegate* delegate);
    static platform::Ref<VZRequestHandle> getInviteDefinition(const std::string& definitionId);
    static platform::Ref<VZRequestHandle> getPrimaryInviteDefinition();
    // The icon (inviteIconURL), through the facade's image loader (see VZPictureDownload.h): from
    // the image cache during the call (no handle), else downloaded, cached under its URL and given
    // to the delegate; anything that is not a picture of at most 1024 pixels a side fails. The
    // download's handle is registered for the module.
    platform::Ref<VZRequestHandle> getInviteIcon();

    bool canReceiveCallbacksNow() override { return true; }
    void _gotDefinition(platform::Object* page);
    void _failedDefinition(platform::Object*);
    void _gotPrimary(platform::Object* page);
    void _failedPrimary(platform::Object*);

private:
    vz::ImageDownloadHolders m_imageDownload;
};

class VZInvite : public vz::ResourceDeclaration<VZInvite, "VZInvite">,
                 public VZCallbackable,
                 public VZInviteTexts
{
public:
    static constexpr const char* kResourceName = "invite";
    static constexpr const char* kModule = "VZInvite";
    static void describeFields(VZResourceDataMap& m);

    platform::Ref<VZUser> senderUser, receiverUser;
    std::string userMessage, state;
    platform::Ref<VZInviteDefinition> inviteDefinition;
    void setSenderUser(platform::Ref<VZUser> u) { senderUser = std::move(u); }
    void setReceiverUser(platform::Ref<VZUser> u) { receiverUser = std::move(u); }

    // The message starts as the definition's suggested one.
    [[nodiscard]] bool initWithInviteDefinition(platform::Ref<VZInviteDefinition> definition);
    // Nothing is sent without a definition.
    platform::Ref<VZRequestHandle>
    sendInviteToUsers(const std::vector<platform::Ref<platform::Object>>& users);
    // Clearing it drops the class's handles without cancelling them.
    static void setDelegate(VZInviteDelegate* delegate);
    // The icon (inviteIconURL), as VZInviteDefinition::getInviteIcon, for the module "VZInvite".
    platform::Ref<VZRequestHandle> getInviteIcon();

    bool canReceiveCallbacksNow() override { return true; }
    void _sent(platform::Object*);
    void _failedSend(platform::Object*);

private:
    vz::ImageDownloadHolders m_imageDownload;
};

// The invitation-type page, which the social pages install (the service sits below the pages).
struct VZInviteScreens
{
    std::function<void(const std::string& definitionId)> openSendInvite;
};

class VZInviteService : public VZService, public vz::ServiceSingleton<VZInviteService>
{
public:
    static void setScreens(VZInviteScreens screens);
    // The invitation-type page for the definition (the game's primary one for an empty id), opened
    // as a modal over the game; nothing is sent until the player chooses.
    static void displaySendInviteModal(const std::string& definitionId);

    static platform::Ref<VZRequestHandle> getInviteDefinition(const std::string& definitionId,
                                                              const VZDelegate& onSuccess,
                                                              const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle>
    getDefaultInviteDefinitionForApplication(const VZDelegate& onSuccess, const VZDelegate& onFailure);
    // The user is not sent.
    static platform::Ref<VZRequestHandle> getInvitesForUser(const platform::Ref<VZUser>& user,
                                                            unsigned pageIndex, const VZDelegate& onSuccess,
                                                            const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle>
    ignoreInvite(const std::string& inviteId, const VZDelegate& onSuccess, const VZDelegate& onFailure);
    // Recipients in order: a user by id, a device contact by phone number or else e-mail address;
    // anything else, or a contact with neither, is left out.
    static platform::Ref<VZRequestHandle>
    sendInvite(const VZInviteDefinition& definition, const std::string& message,
               const std::vector<platform::Ref<platform::Object>>& toUsers, const VZDelegate& onSuccess,
               const VZDelegate& onFailure);

    void populateKnownResources(VZResourceNameMap& map) override;
};
