// Achievement icons downloaded from a real HTTP server (Python's http.server on loopback, serving
// PNG files that Python's zlib writes): an accepted icon reaches the delegate and the image cache,
// an icon over the pixel cap is refused before it is decoded, and anything that is not an image, a
// failed download or an address that is not a web one fails; the header reader's table of cases.

#include "ImageServerSupport.h"

#include "kit/kernel/VZImageCache.h"
#include "kit/kernel/VZImageDimensions.h"
#include "kit/services/VZAchievement.h"

#include "platform/graphics/PlatformImage.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Require.h"
#include "tests/support/RunLoopWait.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{

using platform::Ref;

// Writes each answer as one line, so a single comparison covers the kind of answer, the
// achievement and how often it was called. A 16 pixel wide icon for achievement 1 gives "icon 1
// 16".
class IconDelegate : public VZAchievementDelegate
{
public:
    void didGetIcon(platform::PlatformImage& icon, VZAchievement& a) override
    {
        calls.push_back("icon " + a.resourceId() + " " + std::to_string(static_cast<int>(icon.size().width)));
    }
    void didFailGetIconVZAchievement(VZAchievement& a) override
    {
        calls.push_back("failed " + a.resourceId());
    }
    std::vector<std::string> calls;
};

class AchievementIconTest : public kittest::ImageServerTest
{
protected:
    void SetUp() override
    {
        ImageServerTest::SetUp();
        // A skip or a failed assertion in the base SetUp returns from that function only, so it
        // has to be asked for here before going on.
        if (HasFatalFailure() || IsSkipped())
            return;
        VZAchievement::setDelegate(&m_delegate);
    }
    void TearDown() override
    {
        // The delegate is a member of this fixture and was handed over by address, so it is
        // withdrawn before the fixture is destroyed.
        VZAchievement::setDelegate(nullptr);
        ImageServerTest::TearDown();
    }
    static Ref<VZAchievement> achievement(const std::string& id, const std::string& url)
    {
        auto a = platform::make<VZAchievement>();
        a->setResourceId(id);
        a->iconUrl = url;
        return a;
    }

    IconDelegate m_delegate;
};

TEST_F(AchievementIconTest, IconsAreDownloadedCheckedAndCached)
{
    if (!m_server)
        return;
    // The field handle says whether getIcon starts a request, and call is the one line the
    // delegate must then record. The two bad addresses get no handle but are still answered
    // through the delegate.
    const struct
    {
        const char* what;
        std::string url;
        bool handle;
        const char* call;
    } cases[] = {
        {"a small icon", m_base + "small.png", true, "icon 1 16"},
        {"over the pixel cap", m_base + "huge.png", true, "failed 1"},
        {"not an image", m_base + "text.png", true, "failed 1"},
        {"not found", m_base + "missing.png", true, "failed 1"},
        {"not a web address", "file:///etc/passwd", false, "failed 1"},
        {"no address", "", false, "failed 1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_delegate.calls.clear();
        auto a = achievement("1", c.url);
        EXPECT_EQ(static_cast<bool>(a->getIcon()), c.handle);
        // The answer must not come from inside getIcon: the caller gets its handle back first, and
        // the delegate hears later, while the wait below runs.
        EXPECT_TRUE(m_delegate.calls.empty()) << "answered later";
        ASSERT_TRUE(bdtest::runUntil([&] { return !m_delegate.calls.empty(); }, 15));
        EXPECT_EQ(m_delegate.calls, (std::vector<std::string>{c.call}));
        // The first letter tells "icon ..." from "failed ...", so the cache must hold the picture
        // after the accepted case and nothing after the refused ones.
        EXPECT_EQ(static_cast<bool>(VZImageCache::sharedInstance()->fetch(c.url)), c.call[0] == 'i');
    }
    // A cached icon comes at once, with no download.
    m_delegate.calls.clear();
    // A different achievement with the same address still finds the picture, so the cache goes by
    // address and not by id. No handle comes back because there is no request to cancel, and the
    // delegate has been called by the time getIcon returns.
    auto again = achievement("2", m_base + "small.png");
    EXPECT_FALSE(again->getIcon());
    EXPECT_EQ(m_delegate.calls, (std::vector<std::string>{"icon 2 16"}));
}

TEST(ImageDimensions, HeadersGiveTheirSizeWithoutDecoding)
{
    // Takes ints so that characters and values above 127, such as 0x89, can stand in one list;
    // each is cast down to one byte.
    auto bytes = [](std::initializer_list<int> list)
    {
        std::string s;
        for (int b : list)
            s.push_back(static_cast<char>(b));
        return platform::Data::fromString(s);
    };
    // Signature, chunk length 13, the IHDR tag, then width and height as big-endian 32-bit
    // numbers: 0x4e20 is 20000, and the height is 7. The data ends right there, so the reader must
    // manage with these 24 bytes.
    const platform::Data pngHeader = bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13,
                                            'I',  'H', 'D', 'R', 0,    0,    0x4e, 0x20, 0, 0, 0, 7});
    // SOI, an APP0 segment of 4 bytes, then SOF0 (8-bit, height 300, width 640).
    const platform::Data jpegHeader = bytes({0xff, 0xd8, 0xff, 0xe0, 0,    4,    'J', 'F', 0xff, 0xc0, 0,
                                             11,   8,    0x01, 0x2c, 0x02, 0x80, 3,   1,   0x22, 0});
    // SOF2 follows SOI directly. A JPEG frame gives the height before the width, so 0, 10, 0, 20
    // means 20 wide and 10 high.
    const platform::Data jpegProgressive =
        bytes({0xff, 0xd8, 0xff, 0xc2, 0, 11, 8, 0, 10, 0, 20, 3, 1, 0x22, 0});
    // The refused JPEGs break in different places: in one the scan (0xda) starts before any frame
    // header, and in the other the segment length is 1, although the length counts its own two
    // bytes and so cannot be below 2.
    const struct
    {
        const char* what;
        platform::Data data;
        std::optional<std::pair<std::uint32_t, std::uint32_t>> size;
    } cases[] = {
        {"PNG", pngHeader, std::pair<std::uint32_t, std::uint32_t>{20000, 7}},
        {"PNG cut short", bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13}), std::nullopt},
        {"JPEG after an APP0", jpegHeader, std::pair<std::uint32_t, std::uint32_t>{640, 300}},
        {"progressive JPEG", jpegProgressive, std::pair<std::uint32_t, std::uint32_t>{20, 10}},
        {"JPEG without a frame", bytes({0xff, 0xd8, 0xff, 0xda, 0, 2}), std::nullopt},
        {"JPEG with a bad length", bytes({0xff, 0xd8, 0xff, 0xe0, 0, 1, 0, 0}), std::nullopt},
        {"text", platform::Data::fromString("GIF89a or anything"), std::nullopt},
        {"empty", platform::Data(), std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto got = vz::encodedImageDimensions(c.data);
        // Must be fatal, since the lines below read c.size on the strength of got alone.
        ASSERT_EQ(got.has_value(), c.size.has_value());
        if (got)
        {
            EXPECT_EQ(got->width, c.size->first);
            EXPECT_EQ(got->height, c.size->second);
        }
    }
}

} // namespace
