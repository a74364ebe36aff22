// Pictures of abridged score rows and icons of challenge definitions downloaded from a real HTTP server
// (Python's http.server on loopback, serving PNG files that Python's zlib writes): an accepted picture
// reaches the delegate and the image cache, one over the pixel cap is refused before it is decoded, and
// anything that is not an image, a failed download or an address that is not a web one fails.

#include "ImageServerSupport.h"

#include "kit/kernel/VZImageCache.h"
#include "kit/services/VZChallenge.h"
#include "kit/services/VZHighScore.h"
#include "kit/services/VZRequestHandlesForModule.h"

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

// Writes each callback down as one string, so that a test can compare outcome, user and width in a
// single step: a picture 16 wide for user 7 becomes "picture 7 16", a failure for the same row
// "failed 7". A user id that is not set is written as nothing.
class PictureDelegate : public VZAbridgedHighScoreDelegate
{
public:
    void didGetProfilePicture(platform::PlatformImage& picture, VZAbridgedHighScore& s) override
    {
        calls.push_back("picture " + s.userId().value_or("") + " " +
                        std::to_string(static_cast<int>(picture.size().width)));
    }
    void didFailGetProfilePictureVZAbridgedHighScore(VZAbridgedHighScore& s) override
    {
        calls.push_back("failed " + s.userId().value_or(""));
    }
    std::vector<std::string> calls;
};

class DefinitionIconDelegate : public VZChallengeDefinitionDelegate
{
public:
    void didGetIcon(platform::PlatformImage& icon, VZChallengeDefinition* d) override
    {
        calls.push_back("icon " + d->resourceId() + " " +
                        std::to_string(static_cast<int>(icon.size().width)));
    }
    void getFailGetIconVZChallengeDefinition(VZChallengeDefinition* d) override
    {
        calls.push_back("failed " + d->resourceId());
    }
    std::vector<std::string> calls;
};

class ServiceImagesTest : public kittest::ImageServerTest
{
protected:
    void SetUp() override
    {
        ImageServerTest::SetUp();
        // A fatal failure or a skip in the base SetUp merely returns from that function, so it has
        // to be asked for here before going on.
        if (HasFatalFailure() || IsSkipped())
            return;
        VZAbridgedHighScore::setDelegate(&m_delegate);
    }
    void TearDown() override
    {
        // The registered address is that of a fixture member, so it is withdrawn before the
        // fixture goes away.
        VZAbridgedHighScore::setDelegate(nullptr);
        ImageServerTest::TearDown();
    }
    static Ref<VZAbridgedHighScore> row(const std::string& userId, const std::string& url)
    {
        auto s = platform::make<VZAbridgedHighScore>();
        s->setUserId(userId);
        s->setUserProfilePictureUrl(url);
        return s;
    }

    PictureDelegate m_delegate;
};

TEST_F(ServiceImagesTest, PicturesAreDownloadedCheckedAndCached)
{
    if (!m_server)
        return;
    const struct
    {
        const char* what;
        std::string url;
        // Whether a request is expected to start. A download that fails later still has a handle;
        // the file address and the empty one have none, yet they too are answered with a failure.
        bool handle;
        // The one entry the delegate should hold afterwards. Its first letter also settles the
        // cache check below.
        const char* call;
    } cases[] = {
        {"a small picture", m_base + "small.png", true, "picture 7 16"},
        {"over the pixel cap", m_base + "huge.png", true, "failed 7"},
        {"not an image", m_base + "text.png", true, "failed 7"},
        {"not found", m_base + "missing.png", true, "failed 7"},
        {"not a web address", "file:///etc/passwd", false, "failed 7"},
        {"no address", "", false, "failed 7"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The wait below ends at the first entry, so one left from the case before would end it
        // too early.
        m_delegate.calls.clear();
        auto s = row("7", c.url);
        auto handle = s->getProfilePicture();
        EXPECT_EQ(static_cast<bool>(handle), c.handle);
        if (handle)
        {
            // The module's list is expected to end with the handle just returned.
            EXPECT_EQ(VZRequestHandlesForModule::handlesForModule("VZAbridgedHighScore").back(), handle);
        }
        // No case may be answered from inside the call, not even an address refused without a
        // request.
        EXPECT_TRUE(m_delegate.calls.empty()) << "answered later";
        ASSERT_TRUE(bdtest::runUntil([&] { return !m_delegate.calls.empty(); }, 15));
        EXPECT_EQ(m_delegate.calls, (std::vector<std::string>{c.call}));
        // The cache is looked up by address. "picture 7 16" starts with 'p' and must be found
        // there; the "failed 7" cases must leave nothing behind.
        EXPECT_EQ(static_cast<bool>(VZImageCache::sharedInstance()->fetch(c.url)), c.call[0] == 'p');
    }
    // A cached picture comes at once, with no download.
    m_delegate.calls.clear();
    // A new row with another user, 8, shows that the answer names the row that asked and not row
    // 7, whose download filled the cache.
    auto again = row("8", m_base + "small.png");
    EXPECT_FALSE(again->getProfilePicture());
    EXPECT_EQ(m_delegate.calls, (std::vector<std::string>{"picture 8 16"}));
}

TEST_F(ServiceImagesTest, ChallengeDefinitionIconsAreDownloadedCheckedAndCached)
{
    if (!m_server)
        return;
    DefinitionIconDelegate delegate;
    VZChallengeDefinition::setDelegate(&delegate);
    const struct
    {
        const char* what;
        std::string url;
        bool handle;
        const char* call;
    } cases[] = {
        {"a small icon", m_base + "small.png", true, "icon 5 16"},
        {"over the pixel cap", m_base + "huge.png", true, "failed 5"},
        {"not an image", m_base + "text.png", true, "failed 5"},
        {"not found", m_base + "missing.png", true, "failed 5"},
        {"not a web address", "file:///etc/passwd", false, "failed 5"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        delegate.calls.clear();
        // A new definition for each case, so nothing carries over but the shared delegate and the
        // cache.
        auto d = platform::make<VZChallengeDefinition>();
        d->setResourceId(std::string("5"));
        d->setIconUrl(c.url);
        auto handle = d->getIcon();
        EXPECT_EQ(static_cast<bool>(handle), c.handle);
        if (handle)
        {
            EXPECT_EQ(VZRequestHandlesForModule::handlesForModule("VZChallengeDefinition").back(), handle);
        }
        // Fatal on purpose of the next line: without an entry there would be nothing to compare.
        ASSERT_TRUE(bdtest::runUntil([&] { return !delegate.calls.empty(); }, 15));
        EXPECT_EQ(delegate.calls, (std::vector<std::string>{c.call}));
    }
    // Now cached: answered at once.
    delegate.calls.clear();
    auto again = platform::make<VZChallengeDefinition>();
    again->setResourceId(std::string("6"));
    // The address of the first case above, whose download left the icon in the cache.
    again->setIconUrl(m_base + "small.png");
    EXPECT_FALSE(again->getIcon());
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"icon 6 16"}));
    VZChallengeDefinition::setDelegate(nullptr);
}

} // namespace
