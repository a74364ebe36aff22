#pragma once
// What the screen framework reads of a player (the kit's user resource answers these). Screens
// take the resource as an object and ask it for this interface, so they need nothing else of it.

#include <string>

namespace vz::ui
{

class PlayerFacts
{
public:
    virtual ~PlayerFacts() = default;
    [[nodiscard]] virtual std::string name() const = 0;
    [[nodiscard]] virtual unsigned gamerScore() const = 0;
    [[nodiscard]] virtual bool isLocalUser() const = 0;
    [[nodiscard]] virtual bool online() const = 0;
    [[nodiscard]] virtual std::string lastPlayedGameName() const = 0;
    [[nodiscard]] virtual std::string profilePictureUrl() const = 0;
    [[nodiscard]] virtual bool usesFacebookProfilePicture() const = 0;
    [[nodiscard]] virtual bool followedByLocalUser() const = 0;
};

} // namespace vz::ui
