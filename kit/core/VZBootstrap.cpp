#include "kit/core/VZBootstrap.h"

#include "platform/foundation/NumericText.h"

namespace
{

// A field description that converts the element's text into one member of the bootstrap.
VZFieldDescription textField(std::string name, std::function<void(VZBootstrap&, const std::string&)> set)
{
    VZFieldDescription f;
    f.elementName = std::move(name);
    f.textSetter = [set = std::move(set)](platform::Object& o, const std::string& text)
    {
        if (auto* b = dynamic_cast<VZBootstrap*>(&o))
            set(*b, text);
    };
    return f;
}

VZFieldDescription count(std::string name, unsigned VZBootstrap::*member)
{
    return textField(std::move(name), [member](VZBootstrap& b, const std::string& t)
                     { b.*member = static_cast<unsigned>(platform::intValue(t)); });
}

VZFieldDescription flag(std::string name, bool VZBootstrap::*member)
{
    return textField(std::move(name),
                     [member](VZBootstrap& b, const std::string& t) { b.*member = platform::boolValue(t); });
}

VZFieldDescription text(std::string name, std::string VZBootstrap::*member)
{
    return textField(std::move(name), [member](VZBootstrap& b, const std::string& t) { b.*member = t; });
}

// The same for a field of the game's profile.
VZFieldDescription gameText(std::string name, std::string VZGameProfilePageInfo::*member)
{
    VZFieldDescription f;
    f.elementName = std::move(name);
    f.textSetter = [member](platform::Object& o, const std::string& t)
    {
        if (auto* g = dynamic_cast<VZBootstrapGameProfileInfo*>(&o))
            (*g->fields).*member = t;
    };
    return f;
}

VZFieldDescription gameFlag(std::string name, bool VZGameProfilePageInfo::*member)
{
    VZFieldDescription f;
    f.elementName = std::move(name);
    f.textSetter = [member](platform::Object& o, const std::string& t)
    {
        if (auto* g = dynamic_cast<VZBootstrapGameProfileInfo*>(&o))
            (*g->fields).*member = platform::boolValue(t);
    };
    return f;
}

} // namespace

const VZClass* VZBootstrapGameProfileInfo::resourceClassRecord()
{
    static const VZClass* cls = vz::ClassRegistry::shared().define<VZBootstrapGameProfileInfo>(
        "VZBootstrapGameProfileInfo", VZResource::resourceClass());
    return cls;
}

const VZResourceDataMap& VZBootstrapGameProfileInfo::getDataMap() const
{
    static const VZResourceDataMap map = []
    {
        using G = VZGameProfilePageInfo;
        VZResourceDataMap m;
        m.addFieldDescription(gameText("name", &G::name));
        m.addFieldDescription(gameText("short_name", &G::shortName));
        m.addFieldDescription(gameText("icon_url", &G::iconUrl));
        m.addFieldDescription(gameFlag("has_leaderboards", &G::hasLeaderboards));
        m.addFieldDescription(gameFlag("has_challenges", &G::hasChallenges));
        m.addFieldDescription(gameFlag("has_achievements", &G::hasAchievements));
        m.addFieldDescription(gameFlag("has_ipurchase", &G::hasiPurchase));
        m.addFieldDescription(gameFlag("is_owned_by_local_player", &G::ownedByLocalPlayer));
        m.addFieldDescription(gameText("suggestions_topic_id", &G::suggestionsForumId));
        m.addFieldDescription(gameFlag("has_featured_application", &G::hasFeaturedApplication));
        return m;
    }();
    return map;
}

platform::Ref<VZGameProfilePageInfo> VZBootstrapGameProfileInfo::profileInfo() const
{
    fields->resourceId = resourceId();
    return fields;
}

const VZClass* VZBootstrap::resourceClassRecord()
{
    static const VZClass* cls =
        vz::ClassRegistry::shared().define<VZBootstrap>("VZBootstrap", VZResource::resourceClass());
    return cls;
}

const VZResourceDataMap& VZBootstrap::getDataMap() const
{
    static const VZResourceDataMap map = []
    {
        using B = VZBootstrap;
        VZResourceDataMap m;
        m.addFieldDescription(
            count("minimum_vadozidor_version_supported", &B::minimumVadoZidorVersionSupported));
        m.addFieldDescription(count("polling_frequency_in_chat", &B::pollingFrequencyInChat));
        m.addFieldDescription(count("polling_frequency_default", &B::pollingFrequencyDefault));
        m.addNestedResourceField("user", &B::setUser, VZUser::resourceClassRecord());
        m.addFieldDescription(flag("logged_in_user_has_set_name", &B::loggedInUserHasSetName));
        m.addFieldDescription(flag("logged_in_user_has_friends", &B::loggedInUserHadFriendsOnBootup));
        m.addFieldDescription(flag("logged_in_user_is_new_user", &B::loggedInUserIsNewUser));
        m.addFieldDescription(flag("logged_in_user_has_chat_enabled", &B::loggedInUserHasChatEnabled));
        m.addFieldDescription(text("access_token", &B::accessToken));
        m.addFieldDescription(text("access_token_secret", &B::accessTokenSecret));
        m.addFieldDescription(
            flag("logged_in_user_has_http_basic_credential", &B::loggedInUserHasHttpBasicCredential));
        m.addFieldDescription(
            flag("logged_in_user_has_snclient_credential", &B::loggedInUserHasSnclientCredential));
        m.addFieldDescription(
            flag("logged_in_user_has_twitter_credential", &B::loggedInUserHasTwitterCredential));
        m.addFieldDescription(text("client_application_id", &B::clientApplicationId));
        m.addFieldDescription(text("client_application_icon_url", &B::clientApplicationIconUrl));
        m.addFieldDescription(count("unviewed_challenges_count", &B::unviewedChallengesCount));
        m.addFieldDescription(count("pending_friends_count", &B::pendingFriendsCount));
        m.addFieldDescription(count("ims_unread_count", &B::imsUnreadCount));
        m.addFieldDescription(count("subscribed_threads_unread_count", &B::subscribedThreadsUnreadCount));
        m.addFieldDescription(count("invites_unread_count", &B::invitesUnreadCount));
        m.addFieldDescription(count("unfulfilled_invites_count", &B::unfulfilledInvitesCount));
        m.addFieldDescription(text("topic_app_suggestions_id", &B::suggestionsForumId));
        m.addFieldDescription(text("initial_dashboard_screen", &B::initialDashboardScreen));
        m.addFieldDescription(
            text("initial_dashboard_modal_content_url", &B::initialDashboardModalContentURL));
        m.addFieldDescription(flag("initialize_presence_service", &B::initializePresenceService));
        m.addFieldDescription(flag("pipe_http_over_presence_service", &B::pipeHttpOverPresenceService));
        m.addFieldDescription(text("presence_queue", &B::presenceQueue));
        m.addFieldDescription(
            flag("logged_in_user_has_share_location_enabled", &B::loggedInUserHasShareLocationEnabled));
        m.addNestedResourceField("game_profile_page_info", &B::setGameProfilePageInfo,
                                 VZBootstrapGameProfileInfo::resourceClassRecord());
        return m;
    }();
    return map;
}
