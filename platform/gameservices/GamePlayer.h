#pragma once
// Players of the game-services stand-in: any player (id and alias), and the local player who
// authenticates, has friends and is the one who reports scores and achievements.
// Completions arrive on the thread GameServices names (by default not the main thread).

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform
{

class GamePlayer : public Object
{
public:
    using ErrorHandler = std::function<void(std::optional<Error>)>;
    using PlayersHandler = std::function<void(std::vector<Ref<GamePlayer>>, std::optional<Error>)>;

    GamePlayer(std::string playerID, std::string alias);

    [[nodiscard]] std::string playerID() const;
    [[nodiscard]] std::string alias() const;

    // The players with these ids, in the order asked; ids the service does not know are left out.
    // Needs an authenticated local player.
    static void loadPlayersForIdentifiers(std::vector<std::string> identifiers, PlayersHandler handler);

protected:
    void setIdentity(std::string playerID, std::string alias);

private:
    mutable std::mutex m_mutex;
    std::string m_playerID;
    std::string m_alias;
};

class LocalGamePlayer : public GamePlayer
{
public:
    using FriendsHandler = std::function<void(std::optional<std::vector<std::string>>, std::optional<Error>)>;

    [[nodiscard]] static Ref<LocalGamePlayer> localPlayer();

    [[nodiscard]] bool isAuthenticated() const;
    // Signs in the player the script names; an error (and no sign-in) otherwise.
    void authenticateWithCompletionHandler(ErrorHandler handler);
    // The ids of the local player's friends.
    void loadFriendsWithCompletionHandler(FriendsHandler handler);
    // The ids of the last successful friends load, none before.
    [[nodiscard]] std::optional<std::vector<std::string>> friends() const;

    // Back to signed out, no id, alias or friends (GameServices::reset).
    void signOut();

    LocalGamePlayer() : GamePlayer({}, {}) {}

private:
    mutable std::mutex m_stateMutex;
    bool m_authenticated = false;
    std::optional<std::vector<std::string>> m_friends;
};

} // namespace platform
