/*
 * Builds the message shown in place of an empty friend list, together with its import button.
 * loadView lays out the views and lets a subclass put a header on top through addHeader and
 * contentTop. A page then calls setMissingCredentials to replace the default text, and pressing
 * the button pushes the importer. The wording itself comes from importFriendsMessage, which
 * depends on its arguments alone.
 */
#include "kit/pages/common/VZFullScreenImportFriendsMessage.h"

#include "kit/kernel/VZClass.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/ui/VZControllerLoader.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"

using platform::Ref;

namespace vz::pages
{

std::string importFriendsMessage(const std::vector<std::string>& networkNames,
                                 const std::optional<std::string>& notice)
{
    std::vector<std::string> names = networkNames;
    // "or " becomes part of the last name before joining: two names give "Facebook or Twitter",
    // three give "A, B, or C", and a single name stays as it is.
    if (names.size() > 1)
        names.back() = "or " + names.back();
    std::string joined;
    if (names.empty())
        joined = "your social networkNames";
    const char* separator = names.size() == 2 ? " " : ", ";
    for (std::size_t i = 0; i < names.size(); ++i)
        joined += (i ? separator : "") + names[i];
    const std::string text = notice.value_or("");
    // The blank belongs to the notice, so an absent or empty notice leaves no space at the start.
    return text + (text.empty() ? "" : " ") + "Import your friends from " + joined +
           " to see what VadoZidor games they're playing, compare progress, and more.";
}

void registerImportFriendsMessagePages()
{
    // The loader finds these pages by the strings given here, spelled "Fullscreen", and not by the
    // C++ class names.
    auto& classes = vz::ClassRegistry::shared();
    // Their class names do not follow the loader's "<prefix><name>Controller" form.
    classes.define<VZFullScreenImportFriendsMessage>("VZFullscreenImportFriendsMessageController");
    classes.define<VZHeaderedFullScreenImportFriendsMessage>(
        "VZHeaderedFullscreenImportFriendsMessageController");
}

} // namespace vz::pages

void VZFullScreenImportFriendsMessage::loadView()
{
    auto root = platform::View::viewWithFrame({0, 0, 320, 416});
    root->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
    addHeader(*root);
    // Everything below hangs on this offset: without a header the message starts at 20 and the
    // button at 160, with the 44 point header at 64 and 204.
    const float top = contentTop();
    // The member is used directly here, as messageLabel() would ask for the view before setView
    // has stored it.
    m_messageLabel = platform::Label::labelWithFrame({20, top + 20, 280, 120});
    m_messageLabel->setNumberOfLines(0);
    m_messageLabel->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    // On the pages' grey backdrop: white, bold and over a dark shadow, it reads on the lighter top of
    // the backdrop as well as on its darker bottom.
    m_messageLabel->setBackgroundColor(platform::Color::clearColor());
    m_messageLabel->setFont(platform::Font::boldSystemFontOfSize(16));
    m_messageLabel->setTextColor(platform::Color::whiteColor());
    m_messageLabel->setShadowColor(platform::Color::colorWithWhite(0, 0.5f));
    m_messageLabel->setShadowOffset({0, 1});
    // Until a page says which networks are missing, the two the kit imports from.
    m_messageLabel->setText(vz::pages::importFriendsMessage({"Facebook", "Twitter"}, std::nullopt));
    root->addSubview(m_messageLabel.get());
    auto button = platform::Button::buttonWithType(platform::ButtonType::RoundedRect);
    button->setFrame({20, top + 160, 280, 44});
    button->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    button->setTitleForAllStates("Import Friends");
    button->addTarget(
        this, [this](platform::Control&, platform::Event*) { onImportFriendsPressed(); },
        platform::ControlEventTouchUpInside);
    root->addSubview(button.get());
    setView(root);
}

void VZFullScreenImportFriendsMessage::setMissingCredentials(
    const std::vector<Ref<VZUsersCredential>>& missing, const std::optional<std::string>& notice)
{
    std::vector<std::string> names;
    // Empty references and credential types without a display name are left out, so the message
    // names only networks the player can recognise.
    for (const auto& credential : missing)
        if (credential)
            if (auto name = VZUsersCredential::getDisplayNameForCredentialType(credential->credentialType()))
                names.push_back(*name);
    // messageLabel() makes the view first if need be, so this works before the page is shown, and
    // the text replaces the default one set in loadView.
    messageLabel()->setText(vz::pages::importFriendsMessage(names, notice));
}

void VZFullScreenImportFriendsMessage::onImportFriendsPressed()
{
    // Shown for a list it stands in for, the importer goes on that list's navigation; opened as
    // a page of its own (a game opens it by name), on its own.
    platform::NavigationController* nav = owner ? owner->navigationController() : navigationController();
    // Without a navigation controller there is nowhere to push the importer, and the press does
    // nothing. The owner is a plain pointer, so it must outlive this page or be cleared.
    if (!nav)
        return;
    if (auto import = VZControllerLoader::load("ImportFriends", nullptr))
        nav->pushViewController(import, true);
}

// Called from the base's loadView before the message is placed; its height must equal
// contentTop(), which is why both use kHeaderHeight. The label keeps 12 points free on each side,
// 296 of 320.
void VZHeaderedFullScreenImportFriendsMessage::addHeader(platform::View& root)
{
    auto header = platform::make<platform::ImageView>();
    (void)header->initWithFrame({0, 0, root.frame().size.width, kHeaderHeight});
    header->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    header->setImage(Ref<platform::PlatformImage>(VZImageLoader::loadImage("VZLeadingCellBackground.png")));
    m_headerLabel = platform::Label::labelWithFrame({12, 0, root.frame().size.width - 24, kHeaderHeight});
    m_headerLabel->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    m_headerLabel->setBackgroundColor(platform::Color::clearColor());
    m_headerLabel->setTextColor(platform::Color::whiteColor());
    m_headerLabel->setText("Friends To Invite");
    header->addSubview(m_headerLabel.get());
    root.addSubview(header.get());
}
