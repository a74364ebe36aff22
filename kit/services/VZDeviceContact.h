#pragma once
// A contact from the device's address book, invited by text message or e-mail; built in code,
// never from a reply. And a player's verdict on a game (favourite, an optional review text).

#include "kit/core/VZResource.h"
#include "kit/core/VZUser.h"
#include "kit/services/VZResourceDeclaration.h"

#include "platform/foundation/Data.h"

#include <cstdint>
#include <optional>
#include <string>

class VZDeviceContact : public VZResource
{
public:
    std::int32_t recordId = 0;
    std::optional<std::string> name;
    std::optional<std::string> number;
    std::optional<std::string> email;
    std::optional<platform::Data> imageData;
};

class VZPlayerReview : public vz::ResourceDeclaration<VZPlayerReview, "VZPlayerReview">
{
public:
    static constexpr const char* kResourceName = "client_application_user";
    static constexpr const char* kDiscoveredNotification = "vadozidor_player_review_discovered";
    static void describeFields(VZResourceDataMap& m);

    [[nodiscard]] bool favorite() const noexcept { return m_favorite; }
    void setfavorite(const std::string& v);
    // None when the reply had no review.
    [[nodiscard]] const std::optional<std::string>& review() const noexcept { return m_review; }
    void setReview(const std::string& v) { m_review = v; }
    [[nodiscard]] const platform::Ref<VZUser>& user() const noexcept { return m_user; }
    void setUser(platform::Ref<VZUser> u) { m_user = std::move(u); }

private:
    bool m_favorite = false;
    std::optional<std::string> m_review;
    platform::Ref<VZUser> m_user;
};
