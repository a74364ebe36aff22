#pragma once
// A notice of the server's own design, pushed inside any reply as "server_notification": its texts,
// images (bundle names and URLs), a number to show and the dashboard tab and screen that go with it.

#include "kit/core/VZResource.h"

#include <string>

class VZServerNotification : public VZResource
{
public:
    static constexpr const char* kResourceName = "server_notification";
    static constexpr const char* kDiscoveredNotification = "vadozidor_server_notification_received";

    [[nodiscard]] static const VZClass* resourceClassRecord();
    [[nodiscard]] std::string getResourceName() const override { return kResourceName; }
    [[nodiscard]] std::string getResourceDiscoveredNotification() const override
    {
        return kDiscoveredNotification;
    }
    [[nodiscard]] const VZResourceDataMap& getDataMap() const override;

    [[nodiscard]] const std::string& showDefaultNotification() const noexcept
    {
        return mShowDefaultNotification;
    }
    [[nodiscard]] const std::string& text() const noexcept { return mText; }
    [[nodiscard]] const std::string& detail() const noexcept { return mDetail; }
    [[nodiscard]] const std::string& backgroundDefaultImage() const noexcept
    {
        return mBackgroundDefaultImage;
    }
    [[nodiscard]] const std::string& backgroundImage() const noexcept { return mBackgroundImage; }
    [[nodiscard]] const std::string& iconDefaultImage() const noexcept { return mIconDefaultImage; }
    [[nodiscard]] const std::string& iconImage() const noexcept { return mIconImage; }
    [[nodiscard]] const std::string& statusDefaultImage() const noexcept { return mStatusDefaultImage; }
    [[nodiscard]] const std::string& statusImage() const noexcept { return mStatusImage; }
    [[nodiscard]] const std::string& score() const noexcept { return mScore; }
    [[nodiscard]] const std::string& inputTab() const noexcept { return mInputTab; }
    [[nodiscard]] const std::string& inputControllerName() const noexcept { return mInputControllerName; }

    void setShowDefaultNotification(const std::string& v) { mShowDefaultNotification = v; }
    void setText(const std::string& v) { mText = v; }
    void setDetail(const std::string& v) { mDetail = v; }
    void setBackgroundDefaultImage(const std::string& v) { mBackgroundDefaultImage = v; }
    void setBackgroundImage(const std::string& v) { mBackgroundImage = v; }
    void setIconDefaultImage(const std::string& v) { mIconDefaultImage = v; }
    void setIconImage(const std::string& v) { mIconImage = v; }
    void setStatusDefaultImage(const std::string& v) { mStatusDefaultImage = v; }
    void setStatusImage(const std::string& v) { mStatusImage = v; }
    void setScore(const std::string& v) { mScore = v; }
    void setInputTab(const std::string& v) { mInputTab = v; }
    void setInputControllerName(const std::string& v) { mInputControllerName = v; }

    // An empty text counts as absent for the image URLs and the score.
    [[nodiscard]] bool hasScore() const noexcept { return !mScore.empty(); }

private:
    std::string mShowDefaultNotification;
    std::string mText;
    std::string mDetail;
    std::string mBackgroundDefaultImage;
    std::string mBackgroundImage;
    std::string mIconDefaultImage;
    std::string mIconImage;
    std::string mStatusDefaultImage;
    std::string mStatusImage;
    std::string mScore;
    std::string mInputTab;
    std::string mInputControllerName;
};
