/*
 * Fetches invitation definitions, posts invites to their recipients and loads the icons of both,
 * reporting the outcomes to one process-wide delegate per resource class. A request made through a
 * resource class goes to the service function that builds it, then returns to a callback method,
 * which reads the current delegate and picks its success or failure method. The handles of these
 * requests are registered under the class's module name, so that clearing the delegate can cancel
 * them as a group. The service functions can also be called directly with other callbacks, and
 * then neither the class delegates nor the module handles are involved. The invitation page opens
 * only after setScreens has installed it.
 */
#include "kit/services/VZInviteService.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/services/VZDeviceContact.h"
#include "kit/services/VZEndpointCall.h"
#include "kit/services/VZFieldBinding.h"
#include "kit/services/VZPictureDownload.h"
#include "kit/services/VZRequestHandlesForModule.h"
#include "kit/services/VZServiceSupport.h"
#include "platform/foundation/Log.h"

#include "platform/graphics/PlatformImage.h"

#include <atomic>

namespace
{
// Neither delegate is owned here, so whoever sets one must clear it before the object dies. The
// atomic makes the pointer itself whole to read and write across threads; it does not prolong the
// life of what it points to.
std::atomic<VZInviteDefinitionDelegate*> sDefinitionDelegate{nullptr};
std::atomic<VZInviteDelegate*> sInviteDelegate{nullptr};

// T is the resource class being described, while the members belong to the shared base. Both
// resources therefore read these texts from the same keys, and a key changed here changes for
// both.
template <class T> void addSharedTexts(VZResourceDataMap& m)
{
    vz::bindField<T>(m, "client_application_name", &VZInviteTexts::clientApplicationName);
    vz::bindField<T>(m, "client_application_id", &VZInviteTexts::clientApplicationID);
    vz::bindField<T>(m, "invite_identifier", &VZInviteTexts::inviteIdentifier);
    vz::bindField<T>(m, "sender_parameter", &VZInviteTexts::senderParameter);
    vz::bindField<T>(m, "receiver_parameter", &VZInviteTexts::receiverParameter);
    vz::bindField<T>(m, "invite_icon_url", &VZInviteTexts::inviteIconURL);
    vz::bindField<T>(m, "developer_message", &VZInviteTexts::developerMessage);
    vz::bindField<T>(m, "receiver_notification", &VZInviteTexts::receiverNotification);
    vz::bindField<T>(m, "sender_notification", &VZInviteTexts::senderNotification);
}

// The static fetches have no object of their own to be called back on, so they share this one. It
// is made at the first call and its reference is held from then on, so it outlasts the requests
// that point to it. The callbacks pass on the definition from the reply and leave this object's
// own texts alone.
platform::Ref<VZInviteDefinition> definitionReceiver()
{
    static const platform::Ref<VZInviteDefinition> r = platform::make<VZInviteDefinition>();
    return r;
}

// Gives null for a null page, for an object that is not a series, and for a series without a
// definition; entries of another type are passed over. The pointer is borrowed from the page, so a
// delegate that wants to keep the definition must take its own reference.
VZInviteDefinition* firstDefinition(platform::Object* page)
{
    auto* series = dynamic_cast<VZPaginatedSeries*>(page);
    if (!series)
        return nullptr;
    for (const auto& o : *series)
        if (auto* d = dynamic_cast<VZInviteDefinition*>(o.get()))
            return d;
    return nullptr;
}
} // namespace

void VZInviteDefinition::describeFields(VZResourceDataMap& m)
{
    addSharedTexts<VZInviteDefinition>(m);
    vz::bindField<VZInviteDefinition>(m, "sender_incentive_text", &VZInviteDefinition::senderIncentiveText);
    vz::bindField<VZInviteDefinition>(m, "suggested_sender_message",
                                      &VZInviteDefinition::suggestedSenderMessage);
}

void VZInviteDefinition::setDelegate(VZInviteDefinitionDelegate* delegate)
{
    // The pointer is stored before the requests are cancelled, so a callback that runs during the
    // cancelling already finds no delegate and stays silent. Replacing one delegate with another
    // cancels nothing: answers still under way go to the new one.
    sDefinitionDelegate = delegate;
    if (!delegate)
        VZRequestHandlesForModule::cancelAllRequestsForModule(kModule);
}

platform::Ref<VZRequestHandle> VZInviteDefinition::getInviteIcon()
{
    VZInviteDefinition* self = this; // kept alive by the download until it has answered
    return vz::downloadPicture(platform::Ref<VZInviteDefinition>(this), m_imageDownload, inviteIconURL,
                               kModule,
                               [self](platform::PlatformImage* icon)
                               {
                                   // The delegate is read when the picture arrives and not when it
                                   // was asked for, so one set in between gets the answer and a
                                   // cleared one gets none. A null icon is the failure case.
                                   auto* d = sDefinitionDelegate.load();
                                   if (d && icon)
                                       d->didGetInviteIcon(*icon, self);
                                   else if (d)
                                       d->didFailGetInviteIconVZInviteDefinition(self);
                               });
}

platform::Ref<VZRequestHandle> VZInviteDefinition::getInviteDefinition(const std::string& definitionId)
{
    auto r = definitionReceiver();
    auto h = VZInviteService::getInviteDefinition(
        definitionId, VZDelegate(r.get(), &VZInviteDefinition::_gotDefinition),
        VZDelegate(r.get(), &VZInviteDefinition::_failedDefinition));
    // Only a real handle is registered; a null one has nothing to cancel later. The caller gets
    // the same handle either way.
    if (h)
        VZRequestHandlesForModule::addHandle(h, kModule);
    return h;
}

// Works as getInviteDefinition does, but with a callback pair of its own, because by the time the
// reply arrives nothing in it tells the callback which of the two requests was made, and the
// delegate has separate methods for them.
platform::Ref<VZRequestHandle> VZInviteDefinition::getPrimaryInviteDefinition()
{
    auto r = definitionReceiver();
    auto h = VZInviteService::getDefaultInviteDefinitionForApplication(
        VZDelegate(r.get(), &VZInviteDefinition::_gotPrimary),
        VZDelegate(r.get(), &VZInviteDefinition::_failedPrimary));
    if (h)
        VZRequestHandlesForModule::addHandle(h, kModule);
    return h;
}

// A request that succeeded can still end as a failure for the delegate: an empty series gives no
// definition, so didFailGetInviteDefinition is called. The delegate is therefore not handed a null
// definition.
void VZInviteDefinition::_gotDefinition(platform::Object* page)
{
    auto* d = firstDefinition(page);
    auto* delegate = sDefinitionDelegate.load();
    if (!delegate)
        return;
    if (d)
        delegate->didGetInviteDefinition(d);
    else
        delegate->didFailGetInviteDefinition();
}

void VZInviteDefinition::_failedDefinition(platform::Object*)
{
    if (auto* delegate = sDefinitionDelegate.load())
        delegate->didFailGetInviteDefinition();
}

void VZInviteDefinition::_gotPrimary(platform::Object* page)
{
    auto* d = firstDefinition(page);
    auto* delegate = sDefinitionDelegate.load();
    if (!delegate)
        return;
    if (d)
        delegate->didGetPrimaryInviteDefinition(d);
    else
        delegate->didFailGetPrimaryInviteDefinition();
}

void VZInviteDefinition::_failedPrimary(platform::Object*)
{
    if (auto* delegate = sDefinitionDelegate.load())
        delegate->didFailGetPrimaryInviteDefinition();
}

// --- VZInvite

void VZInvite::describeFields(VZResourceDataMap& m)
{
    // The two users arrive as whole nested resources, so they go in through setters with the
    // user's class record, unlike the plain texts below that are bound straight to members.
    m.addNestedResourceField("sender", &VZInvite::setSenderUser, VZUser::resourceClassRecord());
    m.addNestedResourceField("receiver", &VZInvite::setReceiverUser, VZUser::resourceClassRecord());
    addSharedTexts<VZInvite>(m);
    vz::bindField<VZInvite>(m, "user_message", &VZInvite::userMessage);
    vz::bindField<VZInvite>(m, "state", &VZInvite::state);
}

// The suggested message is copied once, so a later change to the definition's text does not reach
// this invite, and a message set before this call is overwritten. A null definition leaves the
// message as it was and still returns true; sendInviteToUsers then refuses to send.
bool VZInvite::initWithInviteDefinition(platform::Ref<VZInviteDefinition> definition)
{
    inviteDefinition = std::move(definition);
    if (inviteDefinition)
        userMessage = inviteDefinition->suggestedSenderMessage;
    return true;
}

void VZInvite::setDelegate(VZInviteDelegate* delegate)
{
    sInviteDelegate = delegate;
    if (!delegate)
        VZRequestHandlesForModule::cancelAllRequestsForModule(kModule);
}

platform::Ref<VZRequestHandle>
VZInvite::sendInviteToUsers(const std::vector<platform::Ref<platform::Object>>& users)
{
    // In this case the caller gets null and the delegate hears nothing, so the returned handle is
    // the only sign that no invite went out.
    if (!inviteDefinition)
        return nullptr;
    // The message is read at this moment, so the player's edits to userMessage count up to this
    // call. The callbacks target this invite, which lets the delegate be told which invite was
    // sent.
    auto h =
        VZInviteService::sendInvite(*inviteDefinition, userMessage, users, VZDelegate(this, &VZInvite::_sent),
                                    VZDelegate(this, &VZInvite::_failedSend));
    if (h)
        VZRequestHandlesForModule::addHandle(h, kModule);
    return h;
}

platform::Ref<VZRequestHandle> VZInvite::getInviteIcon()
{
    VZInvite* self = this; // kept alive by the download until it has answered
    return vz::downloadPicture(platform::Ref<VZInvite>(this), m_imageDownload, inviteIconURL, kModule,
                               [self](platform::PlatformImage* icon)
                               {
                                   auto* d = sInviteDelegate.load();
                                   if (d && icon)
                                       d->didGetInviteIcon(*icon, self);
                                   else if (d)
                                       d->didFailGetInviteIconVZInvite(self);
                               });
}

// The reply's content is not looked at: arriving here is enough for success, and the fields of
// this invite stay as they were before sending.
void VZInvite::_sent(platform::Object*)
{
    if (auto* d = sInviteDelegate.load())
        d->didSendInvite(this);
}

void VZInvite::_failedSend(platform::Object*)
{
    if (auto* d = sInviteDelegate.load())
        d->didFailSendInvite(this);
}

// --- VZInviteService

void VZInviteService::populateKnownResources(VZResourceNameMap& map)
{
    // Users are registered along with the service's own two resources, since an invite carries its
    // sender and receiver as users.
    map.addResource(VZUser::kResourceName, VZUser::resourceClassRecord());
    map.addResource(VZInvite::kResourceName, VZInvite::resourceClassRecord());
    map.addResource(VZInviteDefinition::kResourceName, VZInviteDefinition::resourceClassRecord());
}

namespace
{
// A local static is built at its first use, so the screens can be installed from any start-up code
// without depending on the order in which the files' globals are built.
VZInviteScreens& inviteScreens()
{
    static VZInviteScreens screens;
    return screens;
}
} // namespace

void VZInviteService::setScreens(VZInviteScreens screens)
{
    inviteScreens() = std::move(screens);
}

void VZInviteService::displaySendInviteModal(const std::string& definitionId)
{
    // Calling an empty std::function throws, so a game that has installed no page gets a log line
    // instead.
    if (inviteScreens().openSendInvite)
        inviteScreens().openSendInvite(definitionId);
    else
        platform::log("VZInviteService: no invitation page to open");
}

platform::Ref<VZRequestHandle> VZInviteService::getInviteDefinition(const std::string& definitionId,
                                                                    const VZDelegate& onSuccess,
                                                                    const VZDelegate& onFailure)
{
    return vz::call<VZInviteService, vz::Api::inviteDefinition>({definitionId}, onSuccess, onFailure);
}

platform::Ref<VZRequestHandle>
VZInviteService::getDefaultInviteDefinitionForApplication(const VZDelegate& onSuccess,
                                                          const VZDelegate& onFailure)
{
    return vz::call<VZInviteService, vz::Api::inviteDefinitionPrimary>({}, onSuccess, onFailure);
}

platform::Ref<VZRequestHandle> VZInviteService::getInvitesForUser(const platform::Ref<VZUser>&,
                                                                  unsigned pageIndex,
                                                                  const VZDelegate& onSuccess,
                                                                  const VZDelegate& onFailure)
{
    return vz::call<VZInviteService, vz::Api::invitesOfUser>({}, onSuccess, onFailure, pageIndex,
                                                             std::string("true"));
}

platform::Ref<VZRequestHandle> VZInviteService::ignoreInvite(const std::string& inviteId,
                                                             const VZDelegate& onSuccess,
                                                             const VZDelegate& onFailure)
{
    return vz::call<VZInviteService, vz::Api::inviteIgnore>({inviteId}, onSuccess, onFailure);
}

// Builds the form in order: the definition's id, the message, then one entry per usable recipient.
// For definition 7, message "Hi", a user with id 42 and a contact with the number 555 and an
// e-mail address, it writes key=7, invite[sender_message]=Hi, invite[receivers][]=42 and
// invite[sms_receivers][]=555; the address is not used. The request is posted even when no
// recipient was usable.
platform::Ref<VZRequestHandle>
VZInviteService::sendInvite(const VZInviteDefinition& definition, const std::string& message,
                            const std::vector<platform::Ref<platform::Object>>& toUsers,
                            const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    VZHttpNestedQueryStringWriter w;
    w.io("key", definition.resourceId());
    w.io("invite[sender_message]", message);
    for (const auto& recipient : toUsers)
    {
        // A null entry fails both casts and is skipped like any object of another type. The
        // repeated key with empty brackets is what lets several recipients of one kind travel in
        // one form.
        if (auto* user = dynamic_cast<VZUser*>(recipient.get()))
            w.io("invite[receivers][]", user->resourceId());
        else if (auto* contact = dynamic_cast<VZDeviceContact*>(recipient.get()))
        {
            // A number that is present but empty counts as missing, so the e-mail address still
            // gets its turn.
            if (contact->number && !contact->number->empty())
                w.io("invite[sms_receivers][]", *contact->number);
            else if (contact->email && !contact->email->empty())
                w.io("invite[email_receivers][]", *contact->email);
        }
    }
    return vz::callWithParameters<VZInviteService, vz::Api::inviteSend>({}, w, onSuccess, onFailure);
}
