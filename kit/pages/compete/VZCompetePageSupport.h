#pragma once
// Small steps the score, profile and challenge pages share. Main thread.

#include "kit/core/VZUser.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ViewController.h"

#include <optional>
#include <string>

namespace vz::compete
{

// The page's context and comparison users from its framed navigation controller (none without one).
[[nodiscard]] VZUser* pageContextUser(const platform::ViewController& page);
[[nodiscard]] VZUser* pageComparisonUser(const platform::ViewController& page);
[[nodiscard]] std::optional<std::string> idOf(const VZUser* user);

// Pushes the page, animated, on the navigation controller of from (nothing without either).
void pushPage(platform::ViewController& from, const platform::Ref<platform::ViewController>& page);

// A one-button alert without a delegate.
void showAlert(const std::string& title, const std::string& message, const std::string& button);

// The post page "SendSocialNotification", configured by name: it receives the texts and its picture
// as a parameter dictionary ("prepopulatedText", "originalMessage", "imageType", "imageId",
// "linkedUrl", "imageUrl", "defaultImage"; absent keys are nil).
struct PostSetup
{
    std::string prepopulatedText;
    std::optional<std::string> originalMessage;
    std::string imageType;
    std::string imageId;
    std::optional<std::string> linkedUrl;
    std::optional<std::string> imageUrl;
    std::optional<std::string> defaultImage;
};
[[nodiscard]] platform::Dictionary postParameters(const PostSetup& setup);
void pushPostPage(platform::ViewController& from, const PostSetup& setup);

// printf-style "%d" of an integer and "%.Nf" of a double.
[[nodiscard]] std::string fixed(double value, int decimals);

} // namespace vz::compete
