/*
 * Holds player identities and runs sign-in, friend and player lookups against the stored records.
 * The asynchronous calls share one shape: dispatch a work function that receives an error or none,
 * do the work if nothing has failed, and return a second function that calls the handler. The
 * local player is a single process-wide object whose id and alias sit behind the base class mutex,
 * while the signed-in flag and friend list sit behind a second one. Loading players or friends
 * needs a sign-in first.
 */
#include "platform/gameservices/GamePlayer.h"

#include "platform/gameservices/GamePlayerStore.h"
#include "platform/gameservices/GameServices.h"

namespace platform
{

GamePlayer::GamePlayer(std::string playerID, std::string alias)
    : m_playerID(std::move(playerID)), m_alias(std::move(alias))
{
}

std::string GamePlayer::playerID() const
{
    std::lock_guard lock(m_mutex);
    return m_playerID;
}

std::string GamePlayer::alias() const
{
    std::lock_guard lock(m_mutex);
    return m_alias;
}

void GamePlayer::setIdentity(std::string playerID, std::string alias)
{
    std::lock_guard lock(m_mutex);
    m_playerID = std::move(playerID);
    m_alias = std::move(alias);
}

void GamePlayer::loadPlayersForIdentifiers(std::vector<std::string> identifiers, PlayersHandler handler)
{
    GameServices::shared().dispatch(
        GameServiceCall::LoadPlayers,
        [identifiers = std::move(identifiers), handler = std::move(handler)](std::optional<Error> error)
        {
            std::vector<Ref<GamePlayer>> players;
            if (!error && !LocalGamePlayer::localPlayer()->isAuthenticated())
                error = gameServicesNotAuthenticatedError();
            // Ids are looked up one by one, so a repeated id gives two separate objects, and an
            // invalid id or an unreadable record is skipped without an error.
            if (!error)
                for (const auto& id : identifiers)
                    if (auto r = GamePlayerStore::load(id))
                        players.push_back(make<GamePlayer>(r->playerID, r->alias));
            return std::function<void()>(
                [handler, players = std::move(players), error]
                {
                    if (handler)
                        handler(players, error);
                });
        });
}

Ref<LocalGamePlayer> LocalGamePlayer::localPlayer()
{
    // The initializer of a function-local static runs once even when several threads arrive
    // together. The extra retain keeps the count above zero after the callers' references are
    // gone.
    static LocalGamePlayer* instance = []
    {
        auto* p = new LocalGamePlayer();
        p->retain(); // process-wide, never released
        return p;
    }();
    return Ref<LocalGamePlayer>(instance);
}

bool LocalGamePlayer::isAuthenticated() const
{
    std::lock_guard lock(m_stateMutex);
    return m_authenticated;
}

std::optional<std::vector<std::string>> LocalGamePlayer::friends() const
{
    std::lock_guard lock(m_stateMutex);
    return m_friends;
}

// setIdentity() takes and releases its own mutex before the state mutex is locked. The two are not
// held together here or during sign-in, so there is no lock order to keep.
void LocalGamePlayer::signOut()
{
    setIdentity({}, {});
    std::lock_guard lock(m_stateMutex);
    m_authenticated = false;
    m_friends.reset();
}

void LocalGamePlayer::authenticateWithCompletionHandler(ErrorHandler handler)
{
    Ref<LocalGamePlayer> self(this);
    GameServices::shared().dispatch(GameServiceCall::Authenticate,
                                    [self, handler = std::move(handler)](std::optional<Error> error)
                                    {
                                        const auto signIn = GameServices::shared().scriptedSignIn();
                                        if (!error && !signIn)
                                            error = gameServicesNotAuthenticatedError();
                                        // signIn can be dereferenced here because a missing one
                                        // has already set the error above.
                                        if (!error && !GamePlayerStore::isValidPlayerID(signIn->playerID))
                                            error = gameServicesError(GameServicesErrorCode::InvalidPlayer,
                                                                      "The player id is not valid.");
                                        if (!error)
                                        {
                                            // Starting from the stored record keeps the friends,
                                            // scores and achievements of a returning player when
                                            // the alias changes. A new record has an empty alias,
                                            // so a first sign-in with any other alias also creates
                                            // the file.
                                            auto r = GamePlayerStore::loadOrEmpty(signIn->playerID);
                                            if (r.alias != signIn->alias)
                                            {
                                                r.alias = signIn->alias;
                                                GamePlayerStore::save(r);
                                            }
                                            // The identity goes in before the flag, so a thread
                                            // that sees a first sign-in as authenticated also
                                            // finds the id.
                                            self->setIdentity(signIn->playerID, signIn->alias);
                                            std::lock_guard lock(self->m_stateMutex);
                                            if (!self->m_authenticated)
                                                self->m_friends.reset();
                                            self->m_authenticated = true;
                                        }
                                        return std::function<void()>(
                                            [handler, error]
                                            {
                                                if (handler)
                                                    handler(error);
                                            });
                                    });
}

void LocalGamePlayer::loadFriendsWithCompletionHandler(FriendsHandler handler)
{
    Ref<LocalGamePlayer> self(this);
    GameServices::shared().dispatch(GameServiceCall::LoadFriends,
                                    [self, handler = std::move(handler)](std::optional<Error> error)
                                    {
                                        std::optional<std::vector<std::string>> friends;
                                        if (!error && !self->isAuthenticated())
                                            error = gameServicesNotAuthenticatedError();
                                        if (!error)
                                        {
                                            // A player without a record succeeds with an empty
                                            // list, which differs from the missing list given on
                                            // an error. The file is read before the lock is taken,
                                            // so isAuthenticated() and friends() do not wait for
                                            // the disk.
                                            friends = GamePlayerStore::loadOrEmpty(self->playerID()).friends;
                                            std::lock_guard lock(self->m_stateMutex);
                                            // Cached by copy before the list is moved into the
                                            // completion, so friends() already has it when the
                                            // handler runs.
                                            self->m_friends = friends;
                                        }
                                        return std::function<void()>(
                                            [handler, friends = std::move(friends), error]
                                            {
                                                if (handler)
                                                    handler(friends, error);
                                            });
                                    });
}

} // namespace platform
