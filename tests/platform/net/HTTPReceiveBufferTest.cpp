// The receive buffer of an HTTP exchange: body fragments settle behind the kept bytes whether they
// are already in place or follow framing, the room reclaims the consumed front only when that is
// cheap, growing keeps the waiting bytes, and nothing outside the room is taken as body.

#include "platform/net/HTTPReceiveBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using platform::net::HTTPReceiveBuffer;

namespace
{

// Copies text into the room as a socket read would and returns where it landed.
char* receive(HTTPReceiveBuffer& b, const std::string& text)
{
    auto [room, size] = b.room(text.size(), text.size());
    EXPECT_GE(size, text.size());
    std::memcpy(room, text.data(), text.size());
    return room;
}

std::string all(const HTTPReceiveBuffer& b)
{
    return std::string(b.front(b.pending()));
}

// Each read holds framing and body; only the body fragments are kept, in order, with nothing of the
// framing between them.
TEST(HTTPReceiveBuffer, BodyFragmentsFollowOneAnotherWithoutTheFramingAroundThem)
{
    struct Fragment
    {
        std::size_t at, length;
    };
    struct Read
    {
        std::string bytes;
        std::vector<Fragment> body;
    };
    struct Case
    {
        const char* name;
        std::vector<Read> reads;
        std::string body;
    };
    const Case cases[] = {
        {"head then a body in place", {{"HEAD\r\n\r\nabc", {{8, 3}}}, {"defg", {{0, 4}}}}, "abcdefg"},
        {"chunks",
         {{"3\r\nabc\r\n2\r\nde\r\n", {{3, 3}, {11, 2}}}, {"1\r\nf\r\n0\r\n\r\n", {{3, 1}}}},
         "abcdef"},
        {"a chunk split over reads", {{"5\r\nab", {{3, 2}}}, {"cde\r\n0\r\n\r\n", {{0, 3}}}}, "abcde"},
        {"a read without body", {{"HEAD", {}}, {"\r\n\r\nxy", {{4, 2}}}}, "xy"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HTTPReceiveBuffer b;
        for (const Read& r : c.reads)
        {
            char* at = receive(b, r.bytes);
            for (const Fragment& f : r.body)
                EXPECT_TRUE(b.settle(at + f.at, f.length));
        }
        EXPECT_EQ(all(b), c.body);
    }
}

TEST(HTTPReceiveBuffer, BytesOutsideTheRoomAreRefusedAndChangeNothing)
{
    HTTPReceiveBuffer b;
    char* at = receive(b, "abcdef");
    ASSERT_TRUE(b.settle(at, 3));
    const char elsewhere[] = "zzz";
    EXPECT_FALSE(b.settle(elsewhere, 3));
    EXPECT_FALSE(b.settle(at, 1)); // already kept: before the room
    EXPECT_FALSE(b.settle(at + 3, b.capacity()));
    EXPECT_TRUE(b.settle(at + 3, 0));
    EXPECT_EQ(all(b), "abc");
    EXPECT_FALSE(HTTPReceiveBuffer().settle(elsewhere, 1));
}

// The front is reclaimed by moving the waiting bytes down only when they are no more than what was
// consumed; otherwise the memory grows. Either way the waiting bytes stay as they were.
TEST(HTTPReceiveBuffer, TheRoomReclaimsTheConsumedFrontOnlyWhenThatIsCheap)
{
    struct Case
    {
        std::size_t consumed;
        bool grows;
    };
    const Case cases[] = {{0, true}, {39, true}, {50, false}, {80, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.consumed);
        HTTPReceiveBuffer b;
        b.reserve(100);
        std::string text;
        for (int i = 0; i < 90; ++i)
            text += static_cast<char>('a' + i % 26);
        ASSERT_TRUE(b.settle(receive(b, text), text.size()));
        b.consume(c.consumed);
        const std::string waiting = text.substr(c.consumed);
        auto [room, size] = b.room(40, 40);
        EXPECT_GE(size, 40u);
        EXPECT_EQ(b.capacity() > 100, c.grows);
        EXPECT_EQ(all(b), waiting);
        std::memcpy(room, "XY", 2);
        ASSERT_TRUE(b.settle(room, 2));
        EXPECT_EQ(all(b), waiting + "XY");
    }
}

TEST(HTTPReceiveBuffer, ConsumingEverythingOrClearingKeepsTheMemoryForTheNextBytes)
{
    HTTPReceiveBuffer b;
    b.reserve(64);
    ASSERT_TRUE(b.settle(receive(b, "first reply"), 11));
    b.consume(11);
    EXPECT_EQ(b.pending(), 0u);
    EXPECT_TRUE(b.front(5).empty());
    ASSERT_TRUE(b.settle(receive(b, "second"), 6));
    b.clear();
    EXPECT_EQ(b.capacity(), 64u);
    ASSERT_TRUE(b.settle(receive(b, "xy"), 2));
    EXPECT_EQ(all(b), "xy");

    HTTPReceiveBuffer moved(std::move(b));
    EXPECT_EQ(b.capacity(), 0u); // NOLINT(bugprone-use-after-move): a moved-from buffer is empty
    EXPECT_EQ(b.pending(), 0u);
    EXPECT_EQ(all(moved), "xy");
    EXPECT_EQ(moved.capacity(), 64u);
}

TEST(HTTPReceiveBuffer, ReservingKeepsTheWaitingBytesAndNeverShrinks)
{
    HTTPReceiveBuffer b;
    b.reserve(16);
    ASSERT_TRUE(b.settle(receive(b, "0123456789"), 10));
    b.consume(4);
    b.reserve(14); // fits once the consumed front is reclaimed
    EXPECT_EQ(b.capacity(), 16u);
    EXPECT_EQ(all(b), "456789");
    b.reserve(1000);
    EXPECT_EQ(b.capacity(), 1000u);
    EXPECT_EQ(all(b), "456789");
    b.reserve(10);
    EXPECT_EQ(b.capacity(), 1000u);
}

} // namespace
