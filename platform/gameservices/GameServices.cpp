/*
 * Answers game-service calls inside the process from a scripted world. dispatch() takes a call's
 * scripted error, delay and completion thread in one locked step, then hands the work to a single
 * worker thread, which keeps answers ordered by due time and runs those whose time has come. The
 * script setters either change members guarded by m_mutex or edit player records on that same
 * worker thread. reset() raises a generation number, by which answers to earlier calls find out
 * that they are stale.
 */
#include "platform/gameservices/GameServices.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/gameservices/GamePlayer.h"
#include "platform/gameservices/GamePlayerStore.h"

namespace platform
{

Error gameServicesError(GameServicesErrorCode code, const std::string& description)
{
    return Error(kGameServicesErrorDomain, static_cast<long>(code), description);
}

Error gameServicesNotAuthenticatedError()
{
    return gameServicesError(
        GameServicesErrorCode::NotAuthenticated,
        "The requested operation could not be completed because local player has not been "
        "authenticated.");
}

GameServices& GameServices::shared()
{
    // Allocated once and not deleted, so no destructor runs at process exit while another thread
    // may still be using it.
    static GameServices* instance = new GameServices();
    return *instance;
}

Ref<Thread> GameServices::threadLocked()
{
    // The caller holds m_mutex. The thread is made on first use and again after reset() has taken
    // the old one away.
    if (!m_thread || m_thread->isFinished() || m_thread->isCancelled())
    {
        m_thread = make<Thread>(std::function<void()>{}, "GameServices");
        m_thread->start();
    }
    return m_thread;
}

Ref<Thread> GameServices::serviceThread()
{
    std::lock_guard lock(m_mutex);
    return threadLocked();
}

void GameServices::onServiceThread(std::function<void()> fn)
{
    // Waiting for the job is what lets callers pass lambdas that capture their arguments by
    // reference. serviceThread() has released m_mutex by then, so queued jobs that lock it can
    // finish.
    serviceThread()->perform(std::move(fn), true);
}

void GameServices::setSignedInPlayer(const std::string& playerID, const std::string& alias)
{
    {
        // The lock ends before addPlayer(), which locks m_mutex again through serviceThread(); the
        // mutex is not recursive.
        std::lock_guard lock(m_mutex);
        m_signIn = SignIn{playerID, alias};
    }
    addPlayer(playerID, alias);
}

void GameServices::setSignedOut()
{
    std::lock_guard lock(m_mutex);
    m_signIn.reset();
}

std::optional<GameServices::SignIn> GameServices::scriptedSignIn() const
{
    std::lock_guard lock(m_mutex);
    return m_signIn;
}

void GameServices::addPlayer(const std::string& playerID, const std::string& alias)
{
    onServiceThread(
        [&]
        {
            // Load, change and save run as one job on the one thread, so edits from several
            // callers cannot overwrite each other. The rest of the record is saved as it was
            // loaded.
            auto r = GamePlayerStore::loadOrEmpty(playerID);
            r.alias = alias;
            GamePlayerStore::save(r);
        });
}

void GameServices::setFriends(const std::string& playerID, const std::vector<std::string>& friendIDs)
{
    onServiceThread(
        [&]
        {
            auto r = GamePlayerStore::loadOrEmpty(playerID);
            r.friends = friendIDs;
            GamePlayerStore::save(r);
        });
}

void GameServices::addStoredScore(const std::string& playerID, const std::string& category,
                                  std::int64_t value, double dateSince1970)
{
    onServiceThread(
        [&]
        {
            auto r = GamePlayerStore::loadOrEmpty(playerID);
            // Appended without looking for an earlier score in the category, so a player can hold
            // several.
            r.scores.push_back({category, value, Date{dateSince1970}});
            GamePlayerStore::save(r);
        });
}

void GameServices::setAscending(const std::string& category, bool ascending)
{
    std::lock_guard lock(m_mutex);
    if (ascending)
        m_ascending.insert(category);
    else
        m_ascending.erase(category);
}

bool GameServices::isAscending(const std::string& category) const
{
    std::lock_guard lock(m_mutex);
    return m_ascending.count(category) != 0;
}

void GameServices::failNextCall(GameServiceCall call, Error error)
{
    std::lock_guard lock(m_mutex);
    // Two errors queued for ReportScore fail the next two reports; the third gets none.
    m_errors[call].push_back(std::move(error));
}

void GameServices::setDelay(GameServiceCall call, double seconds)
{
    std::lock_guard lock(m_mutex);
    // Zero, negative and NaN delays all become 0, because the comparison is false for each.
    m_delays[call] = seconds > 0 ? seconds : 0;
}

void GameServices::setCompletionThread(CompletionThread thread)
{
    std::lock_guard lock(m_mutex);
    m_completionThread = thread;
}

CompletionThread GameServices::completionThread() const
{
    std::lock_guard lock(m_mutex);
    return m_completionThread;
}

void GameServices::reset()
{
    Ref<Thread> thread;
    {
        std::lock_guard lock(m_mutex);
        // Raised under the lock that dispatch() reads it under, so each call belongs clearly to
        // the time before or after the reset.
        ++m_generation;
        m_signIn.reset();
        m_errors.clear();
        m_delays.clear();
        m_ascending.clear();
        m_completionThread = CompletionThread::Other;
        m_callLog.clear();
        // Taken out here but joined after the lock is released: a job on that thread may be
        // waiting for m_mutex in its generation check, and joining with the lock held would
        // deadlock.
        thread = std::move(m_thread);
    }
    if (thread)
    {
        thread->cancel();
        thread->join();
    }
    m_pending.clear(); // only the joined thread used it
    LocalGamePlayer::localPlayer()->signOut();
}

std::vector<GameServices::CallRecord> GameServices::callLog() const
{
    std::lock_guard lock(m_mutex);
    return m_callLog;
}

void GameServices::waitUntilIdle()
{
    serviceThread()->perform([] {}, true);
}

void GameServices::dispatch(GameServiceCall call,
                            std::function<std::function<void()>(std::optional<Error>)> work)
{
    std::optional<Error> error;
    double delay = 0;
    std::uint64_t generation = 0;
    CompletionThread where = CompletionThread::Other;
    Ref<Thread> thread;
    {
        std::lock_guard lock(m_mutex);
        // Logged on the calling thread; inside the posted job isMainThread() would describe the
        // worker instead.
        m_callLog.push_back({call, Thread::isMainThread()});
        auto& queue = m_errors[call];
        if (!queue.empty())
        {
            error = std::move(queue.front());
            queue.pop_front();
        }
        // A kind without a scripted delay gets a new map entry of 0.
        delay = m_delays[call];
        // Copied with the other settings under one lock, so later script changes do not affect a
        // call already made.
        generation = m_generation;
        where = m_completionThread;
        thread = threadLocked();
    }
    // The delay counts from the call, not from when the thread gets to it, so a test that advances
    // a virtual clock right after the call sees the answer.
    const double due = clock().now() + delay;
    auto current = [this, generation]
    {
        std::lock_guard lock(m_mutex);
        return m_generation == generation;
    };
    auto run = [work = std::move(work), error, where, current]
    {
        // Checked before the work, so a call from before a reset neither reads nor writes the
        // store.
        if (!current())
            return;
        // The work runs here even when the completion goes to the main thread. An empty function
        // means there is nothing to deliver.
        auto completion = work(error);
        if (!completion)
            return;
        if (where == CompletionThread::Main)
            performOnMainThread(
                [completion = std::move(completion), current]
                {
                    // Checked again because reset() may run between the posting and the main
                    // loop's turn.
                    if (current())
                        completion();
                },
                false);
        else
            completion();
    };
    thread->perform(
        [this, run = std::move(run), due]() mutable
        {
            // Even an answer due now goes through the map, so older ones leave first: at clock 10,
            // one due at 9.5 and still waiting runs before one due at 10.
            m_pending.emplace(due, std::move(run));
            if (due <= clock().now())
            {
                runDueAnswers();
                return;
            }
            // Armed at the absolute due time: a delay measured again here would move the answer
            // past a clock advanced in between.
            auto timer = Timer::timer(due - clock().now(), false, [this](Timer&) { runDueAnswers(); });
            timer->setFireDate(due);
            RunLoop::current().addTimer(timer);
        },
        false);
}

void GameServices::runDueAnswers()
{
    // Answers due at the same time go out in the order the calls were made.
    while (!m_pending.empty() && m_pending.begin()->first <= clock().now())
    {
        // Taken out of the map before it runs, so the map is consistent if the answer leads back
        // into this function.
        auto answer = std::move(m_pending.begin()->second);
        m_pending.erase(m_pending.begin());
        answer();
    }
}

} // namespace platform
