#pragma once
// One in-game notice as the notice views show it and the game's notification delegate sees it: its
// text, an optional icon of the kit's bundle, the area of the kit that raised it (category), what
// happened (type) and any object the raiser attaches. The numbers are part of the contract with the
// game's delegate (category 6 with type 4 is an unlocked achievement).

#include "platform/foundation/Object.h"

#include <string>

class VZNotificationData : public platform::Object
{
public:
    // Categories.
    static constexpr int kCategoryForeground = 1, kCategoryLogin = 2, kCategoryChallenge = 3,
                         kCategoryHighScore = 4, kCategoryLeaderboard = 5, kCategoryAchievement = 6,
                         kCategoryPresence = 8;
    // Types.
    static constexpr int kTypeNone = 0, kTypeSubmitted = 1, kTypeDownloaded = 2, kTypeError = 3,
                         kTypeDone = 4, kTypeNewItem = 5, kTypeUserOnline = 6, kTypeNewMessage = 8;

    [[nodiscard]] static platform::Ref<VZNotificationData> dataWithText(std::string text, int category,
                                                                        int type)
    {
        auto data = platform::make<VZNotificationData>();
        data->m_text = std::move(text);
        data->m_category = category;
        data->m_type = type;
        return data;
    }
    [[nodiscard]] static platform::Ref<VZNotificationData> dataWithText(std::string text, int category)
    {
        return dataWithText(std::move(text), category, kTypeNone);
    }
    [[nodiscard]] static platform::Ref<VZNotificationData> foreGroundDataWithText(std::string text)
    {
        return dataWithText(std::move(text), kCategoryForeground, kTypeNone);
    }

    [[nodiscard]] const std::string& notificationText() const noexcept { return m_text; }
    void setNotificationText(std::string text) { m_text = std::move(text); }
    // A kit image's file name; empty for none.
    [[nodiscard]] const std::string& imageName() const noexcept { return m_imageName; }
    void setImageName(std::string name) { m_imageName = std::move(name); }
    [[nodiscard]] int notificationCategory() const noexcept { return m_category; }
    void setNotificationCategory(int category) { m_category = category; }
    [[nodiscard]] int notificationType() const noexcept { return m_type; }
    void setNotificationType(int type) { m_type = type; }
    [[nodiscard]] const platform::Ref<platform::Object>& notificationUserData() const noexcept
    {
        return m_userData;
    }
    void setNotificationUserData(platform::Ref<platform::Object> data) { m_userData = std::move(data); }

private:
    std::string m_text;
    std::string m_imageName;
    int m_category = 0;
    int m_type = 0;
    platform::Ref<platform::Object> m_userData;
};
