// The server-time call against the service emulator on loopback: the reply's two forms of the time
// reach the class's delegate; an empty reply, or a call with no service to send it, is a failure.

#include "../core/RequestPathSupport.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/services/VZRequestHandlesForModule.h"
#include "kit/services/VZTimeStamp.h"

#include <gtest/gtest.h>

#include <ctime>

namespace
{

// Follows the server-time call from the request to the delegate. Clockwatcher counts the outcomes
// and keeps the latest stamp, and TimeStampTest registers it once the player is signed in and the
// service runs. One test makes a real call, the next forces failures by an empty page and a
// stopped service, and the last reads texts into a stamp without the fixture.
class Clockwatcher : public VZTimeStampDelegate
{
public:
    void didGetServerTime(const platform::Ref<VZTimeStamp>& stamp) override
    {
        ++successes;
        // Keeps a reference, so the stamp can still be examined after the callback has returned.
        last = stamp;
    }
    void didFailGetServerTime() override { ++failures; }
    int successes = 0;
    int failures = 0;
    platform::Ref<VZTimeStamp> last;
};

class TimeStampTest : public kittest::RequestPathTest
{
protected:
    void SetUp() override
    {
        RequestPathTest::SetUp();
        if (!m_emulator)
            return;
        ASSERT_TRUE(authenticate());
        VZTimeStampService::initializeService();
        VZTimeStamp::setDelegate(&m_watcher);
    }
    void TearDown() override
    {
        // The delegate goes first: the watcher is a member of this fixture and must not be called
        // once the test object is destroyed.
        VZTimeStamp::setDelegate(nullptr);
        VZTimeStampService::shutdownService();
        RequestPathTest::TearDown();
    }
    Clockwatcher m_watcher;
};

TEST_F(TimeStampTest, TheServersTimeReachesTheDelegateInBothForms)
{
    // Returning early from SetUp does not stop googletest from running the body, so the body has
    // to check for the emulator itself.
    if (!m_emulator)
        return;
    const auto before = static_cast<std::int64_t>(std::time(nullptr));
    auto handle = VZTimeStamp::getServerTime();
    ASSERT_TRUE(handle);
    EXPECT_EQ(VZRequestHandlesForModule::handlesForModule(VZTimeStamp::kModule).size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return m_watcher.successes + m_watcher.failures > 0; }));
    ASSERT_EQ(m_watcher.successes, 1);
    ASSERT_TRUE(m_watcher.last);
    const auto seconds = m_watcher.last->secondsSinceEpoch();
    // The bounds are one second wider on both sides, because the times are cut to whole seconds.
    // If the call starts at 100 and is checked at 102, a reply from 99 to 103 is accepted.
    EXPECT_GE(seconds, before - 1);
    EXPECT_LE(seconds, static_cast<std::int64_t>(std::time(nullptr)) + 1);
    ASSERT_TRUE(m_watcher.last->time());
    // The reading from text is a double; it is cut to whole seconds before it is compared with the
    // integer form.
    EXPECT_EQ(static_cast<std::int64_t>(m_watcher.last->time()->secondsSince1970), seconds);
    const auto sent = loggedRequests("/server_timestamp");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("\"GET\""), std::string::npos) << sent[0];
    // The handle may be detached after the delegate was told, so this is waited for and not
    // checked at once.
    EXPECT_TRUE(
        waitUntil([] { return VZRequestHandlesForModule::handlesForModule(VZTimeStamp::kModule).empty(); }))
        << "the finished request detached its handle";
}

TEST_F(TimeStampTest, AnEmptyReplyOrNoServiceIsAFailure)
{
    if (!m_emulator)
        return;
    auto receiver = platform::make<VZTimeStamp>();
    receiver->_getServerTimeSuccess(VZPaginatedSeries::paginatedSeriesFromArray({}).get());
    EXPECT_EQ(m_watcher.successes, 0);
    EXPECT_EQ(m_watcher.failures, 1);

    VZTimeStampService::shutdownService();
    EXPECT_FALSE(VZTimeStamp::getServerTime()) << "nothing is sent";
    // Read without waiting: the failure is reported before getServerTime() returns.
    EXPECT_EQ(m_watcher.failures, 2) << "and the call still reports its failure";
    EXPECT_EQ(m_watcher.successes, 0);
}

TEST(VZTimeStampFields, TextReadings)
{
    const struct
    {
        const char* timestamp;
        // Empty where the text cannot be read as a time. 2011-01-01T00:00:00Z is 1293840000, so
        // ten seconds later gives 1293840010; the form with a space and no Z is refused.
        std::optional<double> seconds;
    } cases[] = {
        {"2011-01-01T00:00:10Z", 1293840010.0}, {"2011-01-01 00:00:10", std::nullopt}, {"", std::nullopt}};
    for (const auto& c : cases)
    {
        // A new stamp for each text, so that a time read earlier cannot hide a failed reading.
        VZTimeStamp stamp;
        stamp.setTime(c.timestamp);
        ASSERT_EQ(stamp.time().has_value(), c.seconds.has_value()) << c.timestamp;
        if (c.seconds)
        {
            EXPECT_DOUBLE_EQ(stamp.time()->secondsSince1970, *c.seconds);
        }
    }
    VZTimeStamp stamp;
    stamp.setSecondsSinceEpoch("1293840010");
    EXPECT_EQ(stamp.secondsSinceEpoch(), 1293840010);
    stamp.setSecondsSinceEpoch("soon");
    // Text that is no number replaces the earlier value with 0 and does not leave 1293840010 in
    // place.
    EXPECT_EQ(stamp.secondsSinceEpoch(), 0);
}

} // namespace
