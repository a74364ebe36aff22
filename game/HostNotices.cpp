/*
 * Builds one of the kit's notices from a kind and a text and hands it to the kit to show. The four
 * simple kinds go through one helper and differ only in category, picture and status, while the
 * other three fill model objects with fixed sample values around the text. An unmatched kind is
 * the one case that returns a failure here. Apart from this, a small reader turns a kit picture
 * view into a size string.
 */
#include "game/HostNotices.h"

#include "kit/core/VZServerNotification.h"
#include "kit/services/VZAchievement.h"
#include "kit/services/VZChallenge.h"
#include "kit/ui/VZImageView.h"
#include "kit/ui/VZNotification.h"
#include "kit/ui/VZNotificationView.h"
#include "kit/ui/VZUIContext.h"

#include <cmath>
#include <sstream>
#include <vector>

namespace host
{

namespace
{

// The status travels beside the notice data instead of inside it, so one category can be shown
// with either outcome: "login" and "failure" both pass category 2.
void showPlain(const std::string& text, int category, const std::string& image, const std::string& status)
{
    auto notice = VZNotificationData::dataWithText(text, category, 4);
    notice->setImageName(image);
    VZNotification::sharedInstance().showBackgroundNotice(notice, status);
}

// Empty fields between bars are kept, but a trailing bar adds none: "a||b" gives three parts, "a|"
// gives one and empty text gives none.
std::vector<std::string> splitBars(const std::string& text)
{
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, '|');)
        parts.push_back(part);
    return parts;
}

} // namespace

platform::testing::DriverResult showKitNotice(const std::string& kind, const std::string& text)
{
    if (kind == "plain")
        showPlain(text, 8, "", VZNotificationStatusSuccess);
    else if (kind == "login")
        showPlain(text, 2, "VadoZidorLogoNotificationIcon.png", VZNotificationStatusSuccess);
    else if (kind == "high-score")
        showPlain(text, 4, "HighScoreNotificationIcon.png", VZNotificationStatusSuccess);
    else if (kind == "failure")
        showPlain(text, 2, "", VZNotificationStatusFailure);
    else if (kind == "achievement")
    {
        auto achievement = platform::make<VZAchievement>();
        achievement->title = text;
        achievement->gamerscore = 25;
        achievement->setResourceId("1");
        // The game's notification delegate keeps unlocked achievements for itself; the banner is
        // shown as the kit shows it to a game that lets it through.
        VZAchievementNotificationView::showAchievementNotice(
            VZUnlockedAchievementNotificationData::dataWithAchievement(achievement, 100),
            vz::ui::topApplicationWindow());
    }
    else if (kind == "challenge")
    {
        // The objects nest: the player goes into the challenge, and the challenge into the
        // per-recipient object that the notice call takes. The definition stays as constructed.
        auto challenger = platform::make<VZUser>();
        challenger->setResourceId(std::string("2"));
        challenger->setName(text);
        auto challenge = platform::make<VZChallenge>();
        challenge->setChallenger(challenger);
        challenge->setChallengeDefinition(platform::make<VZChallengeDefinition>());
        auto toUser = platform::make<VZChallengeToUser>();
        toUser->setChallenge(challenge);
        VZNotification::sharedInstance().showChallengeNotice(toUser);
    }
    else if (kind == "server")
    {
        // Parts after the third are ignored, so "a|b|c|d" shows nothing of d.
        const std::vector<std::string> parts = splitBars(text);
        auto notification = platform::make<VZServerNotification>();
        // The kit's own pictures, as the server names them for a notice of the kit's look.
        notification->setBackgroundDefaultImage("VZNotificationBackground.png");
        notification->setIconDefaultImage("VZProfileIconDefaultSelf.png");
        // Empty text yields no parts, so the first element may be read only after this test.
        notification->setText(parts.empty() ? std::string() : parts[0]);
        // With fewer parts the setter is not called at all, which leaves the field as constructed.
        if (parts.size() > 1)
            notification->setDetail(parts[1]);
        if (parts.size() > 2)
            notification->setScore(parts[2]);
        VZNotification::sharedInstance().showServerNotification(notification);
    }
    else
        return platform::testing::DriverResult::failure(
            "unknown notice kind \"" + kind +
            "\" (plain, login, high-score, failure, achievement, challenge or server)");
    return {};
}

std::string kitPictureName(const platform::View& view)
{
    // The cast gives null for a view of another class, so the function can be asked about any
    // view.
    const auto* picture = dynamic_cast<const VZImageView*>(&view);
    if (!picture || !picture->image())
        return {};
    // This is the picture's own size, not the view's frame. Each side is rounded to the nearest
    // whole number, so 31.5 by 20 reads "32 x 20".
    const platform::Size size = picture->image()->size();
    return std::to_string(int(std::lround(size.width))) + " x " +
           std::to_string(int(std::lround(size.height)));
}

} // namespace host
