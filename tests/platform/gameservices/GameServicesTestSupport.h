#pragma once
// A fresh data directory and a reset game-services world per test, and a recorder for answers that
// may arrive on any thread.

#include "platform/foundation/Error.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/gameservices/GameServices.h"
#include "tests/support/RunLoopWait.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <thread>

namespace gstest
{

class GameServicesFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previousData = platform::FileLocations::dataDirectory();
        platform::FileLocations::setDataDirectory(m_dir.path());
        platform::GameServices::shared().reset();
    }
    void TearDown() override
    {
        platform::GameServices::shared().reset();
        platform::FileLocations::setDataDirectory(m_previousData);
    }
    bdtest::TempDir m_dir;

private:
    std::string m_previousData;
};

// One answer: whether it came, its error, and the thread it came on. After recording it wakes the
// main run loop, so a main thread waiting in runUntil re-checks at once (also under a VirtualClock).
class Answer
{
public:
    void record(std::optional<platform::Error> error)
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_count;
            m_error = std::move(error);
            m_thread = std::this_thread::get_id();
            m_onMain = platform::Thread::isMainThread();
            m_onServiceThread =
                platform::Thread::current() != nullptr &&
                platform::Thread::current() == platform::GameServices::shared().serviceThread().get();
        }
        platform::performOnMainThread([] {}, false);
    }
    [[nodiscard]] int count() const
    {
        std::lock_guard lock(m_mutex);
        return m_count;
    }
    [[nodiscard]] std::optional<platform::Error> error() const
    {
        std::lock_guard lock(m_mutex);
        return m_error;
    }
    [[nodiscard]] long errorCode() const
    {
        std::lock_guard lock(m_mutex);
        return m_error ? m_error->code : 0;
    }
    [[nodiscard]] bool onMain() const
    {
        std::lock_guard lock(m_mutex);
        return m_onMain;
    }
    [[nodiscard]] bool onServiceThread() const
    {
        std::lock_guard lock(m_mutex);
        return m_onServiceThread;
    }
    // Drives the main run loop until the answer came (bounded in real time).
    bool wait(double seconds = 10)
    {
        return bdtest::runUntil([this] { return count() > 0; }, seconds);
    }

private:
    mutable std::mutex m_mutex;
    int m_count = 0;
    std::optional<platform::Error> m_error;
    std::thread::id m_thread;
    bool m_onMain = false;
    bool m_onServiceThread = false;
};

inline long code(platform::GameServicesErrorCode c)
{
    return static_cast<long>(c);
}

} // namespace gstest
