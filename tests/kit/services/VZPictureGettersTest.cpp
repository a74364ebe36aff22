// Every public class's picture getter against a real HTTP server (Python's http.server on loopback,
// serving PNG files that Python's zlib writes): one table of getters, each run through the same
// cases. A cached picture is answered during the call with no handle; a download is registered for
// the class's module and answered after the call returns: a picture reaches the delegate and the
// image cache, and a body that is no image, a 404, a header claiming 4096 pixels a side or an
// address the image loader refuses gives the failure message. Clearing the delegate drops the
// module's handles without cancelling the download.

#include "ImageServerSupport.h"

#include "kit/core/VZUser.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/services/VZAchievement.h"
#include "kit/services/VZChallenge.h"
#include "kit/services/VZHighScore.h"
#include "kit/services/VZInviteService.h"
#include "kit/services/VZProfileService.h"
#include "kit/services/VZRequestHandlesForModule.h"

#include "platform/graphics/PlatformImage.h"
#include "tests/support/RunLoopWait.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace
{

using platform::Ref;

// One recorder for every class's picture messages: "got WIDTH" or "failed", with the object's id.
class PictureMessages : public VZAbridgedHighScoreDelegate,
                        public VZAchievementDelegate,
                        public VZChallengeDefinitionDelegate,
                        public VZInviteDefinitionDelegate,
                        public VZInviteDelegate,
                        public VZPlayedGameDelegate,
                        public VZUserDelegate
{
public:
    void didGetProfilePicture(platform::PlatformImage& p, VZAbridgedHighScore& s) override
    {
        got(p, s.userId().value_or(""));
    }
    void didFailGetProfilePictureVZAbridgedHighScore(VZAbridgedHighScore& s) override
    {
        failed(s.userId().value_or(""));
    }
    void didGetIcon(platform::PlatformImage& p, VZAchievement& a) override { got(p, a.resourceId()); }
    void didFailGetIconVZAchievement(VZAchievement& a) override { failed(a.resourceId()); }
    void didGetIcon(platform::PlatformImage& p, VZChallengeDefinition* d) override
    {
        got(p, d->resourceId());
    }
    void getFailGetIconVZChallengeDefinition(VZChallengeDefinition* d) override { failed(d->resourceId()); }
    void didGetInviteIcon(platform::PlatformImage& p, VZInviteDefinition* d) override
    {
        got(p, d->resourceId());
    }
    void didFailGetInviteIconVZInviteDefinition(VZInviteDefinition* d) override { failed(d->resourceId()); }
    void didGetInviteIcon(platform::PlatformImage& p, VZInvite* i) override { got(p, i->resourceId()); }
    void didFailGetInviteIconVZInvite(VZInvite* i) override { failed(i->resourceId()); }
    void didGetGameIcon(platform::PlatformImage& p, VZPlayedGame* g) override { got(p, g->resourceId()); }
    void didFailGetGameIconVZPlayedGame(VZPlayedGame* g) override { failed(g->resourceId()); }
    void didGetProfilePicture(platform::PlatformImage& p, VZUser& u) override { got(p, u.userId()); }
    void didFailGetProfilePictureVZUser(VZUser& u) override { failed(u.userId()); }

    std::vector<std::string> calls;

private:
    void got(platform::PlatformImage& picture, const std::string& id)
    {
        calls.push_back(id + " got " + std::to_string(static_cast<int>(picture.size().width)));
    }
    void failed(const std::string& id) { calls.push_back(id + " failed"); }
};

// A public class's picture getter: how to set its delegate, make an object with an id and a picture
// address, and ask for the picture.
struct Getter
{
    const char* name;
    const char* module;
    std::function<void(PictureMessages*)> setDelegate;
    std::function<Ref<platform::Object>(const std::string& id, const std::string& url)> make;
    std::function<Ref<VZRequestHandle>(platform::Object&)> get;
};

template <class T> T& as(platform::Object& o)
{
    return dynamic_cast<T&>(o);
}

std::vector<Getter> getters()
{
    return {
        {"abridged score", "VZAbridgedHighScore",
         [](PictureMessages* d) { VZAbridgedHighScore::setDelegate(d); },
         [](const std::string& id, const std::string& url)
         {
             auto s = platform::make<VZAbridgedHighScore>();
             s->setUserId(id);
             s->setUserProfilePictureUrl(url);
             return Ref<platform::Object>(s);
         },
         [](platform::Object& o) { return as<VZAbridgedHighScore>(o).getProfilePicture(); }},
        {"achievement", "VZAchievement", [](PictureMessages* d) { VZAchievement::setDelegate(d); },
         [](const std::string& id, const std::string& url)
         {
             auto a = platform::make<VZAchievement>();
             a->setResourceId(id);
             a->iconUrl = url;
             return Ref<platform::Object>(a);
         },
         [](platform::Object& o) { return as<VZAchievement>(o).getIcon(); }},
        {"challenge definition", "VZChallengeDefinition",
         [](PictureMessages* d) { VZChallengeDefinition::setDelegate(d); },
         [](const std::string& id, const std::string& url)
         {
             auto c = platform::make<VZChallengeDefinition>();
             c->setResourceId(id);
             c->setIconUrl(url);
             return Ref<platform::Object>(c);
         },
         [](platform::Object& o) { return as<VZChallengeDefinition>(o).getIcon(); }},
        {"invite definition", "VZInviteDefinition",
         [](PictureMessages* d) { VZInviteDefinition::setDelegate(d); },
         [](const std::string& id, const std::string& url)
         {
             auto i = platform::make<VZInviteDefinition>();
             i->setResourceId(id);
             i->inviteIconURL = url;
             return Ref<platform::Object>(i);
         },
         [](platform::Object& o) { return as<VZInviteDefinition>(o).getInviteIcon(); }},
        {"invite", "VZInvite", [](PictureMessages* d) { VZInvite::setDelegate(d); },
         [](const std::string& id, const std::string& url)
         {
             auto i = platform::make<VZInvite>();
             i->setResourceId(id);
             i->inviteIconURL = url;
             return Ref<platform::Object>(i);
         },
         [](platform::Object& o) { return as<VZInvite>(o).getInviteIcon(); }},
        {"played game", "VZPlayedGame", [](PictureMessages* d) { VZPlayedGame::setDelegate(d); },
         [](const std::string& id, const std::string& url)
         {
             auto g = platform::make<VZPlayedGame>();
             g->setResourceId(id);
             g->iconUrl = url;
             return Ref<platform::Object>(g);
         },
         [](platform::Object& o) { return as<VZPlayedGame>(o).getGameIcon(); }},
        {"user", "VZUser", [](PictureMessages* d) { VZUser::setDelegate(d); },
         [](const std::string& id, const std::string& url)
         {
             auto u = platform::make<VZUser>();
             u->setResourceId(id);
             u->setProfilePictureUrl(url);
             return Ref<platform::Object>(u);
         },
         [](platform::Object& o) { return as<VZUser>(o).getProfilePicture(); }},
    };
}

class PictureGettersTest : public kittest::ImageServerTest
{
protected:
    void SetUp() override
    {
        ImageServerTest::SetUp();
        if (HasFatalFailure() || IsSkipped() || !m_server)
            return;
        // A PNG whose header claims 4096 x 4096 pixels (nothing else follows): refused unread.
        std::string claim = {'\x89', 'P', 'N', 'G',  '\r', '\n', '\x1a', '\n', 0, 0, 0, 13, 'I', 'H', 'D',
                             'R',    0,   0,   0x10, 0,    0,    0,      0x10, 0, 8, 6, 0,  0,   0};
        std::ofstream(m_dir.file("icons") + "/claims4096.png", std::ios::binary) << claim;
    }
    void TearDown() override
    {
        for (const auto& g : getters())
            g.setDelegate(nullptr);
        ImageServerTest::TearDown();
    }

    PictureMessages m_messages;
};

TEST_F(PictureGettersTest, EveryGetterDownloadsChecksCachesAndFailsAfterTheCall)
{
    if (!m_server)
        return;
    struct Case
    {
        const char* what;
        std::string file; // under the server, or a whole address when it does not start with "/"
        bool handle;
        bool picture;
    };
    const Case cases[] = {
        {"a small picture", "/small.png", true, true},
        {"a body that is no image", "/text.png", true, false},
        {"not found", "/missing.png", true, false},
        {"a header claiming 4096 pixels a side", "/claims4096.png", true, false},
        {"a file address", "file:///etc/passwd", false, false},
        {"an address without a scheme", "www.example.com/small.png", false, false},
        {"another scheme", "javascript:alert(1)", false, false},
    };
    for (const auto& g : getters())
    {
        SCOPED_TRACE(g.name);
        g.setDelegate(&m_messages);
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.what);
            m_messages.calls.clear();
            // Each getter has addresses of its own, so that one getter's download fills no other's
            // cache entry (the server ignores the query).
            const std::string url =
                c.file[0] == '/' ? m_base + c.file.substr(1) + "?for=" + g.module : c.file;
            auto object = g.make("9", url);
            auto handle = g.get(*object);
            EXPECT_EQ(static_cast<bool>(handle), c.handle);
            if (handle)
            {
                const auto handles = VZRequestHandlesForModule::handlesForModule(g.module);
                ASSERT_FALSE(handles.empty());
                EXPECT_EQ(handles.back(), handle) << "registered for " << g.module;
            }
            EXPECT_TRUE(m_messages.calls.empty()) << "answered during the call";
            ASSERT_TRUE(bdtest::runUntil([&] { return !m_messages.calls.empty(); }, 15));
            EXPECT_EQ(m_messages.calls, (std::vector<std::string>{c.picture ? "9 got 16" : "9 failed"}));
            EXPECT_EQ(static_cast<bool>(VZImageCache::sharedInstance()->fetch(url)), c.picture);
            if (handle)
            {
                ASSERT_TRUE(bdtest::runUntil([&] { return !handle->request(); }, 15));
            }
        }
        // The picture is now in the cache: answered during the call, with no handle and no download.
        m_messages.calls.clear();
        auto again = g.make("10", m_base + "small.png?for=" + g.module);
        EXPECT_FALSE(g.get(*again));
        EXPECT_EQ(m_messages.calls, (std::vector<std::string>{"10 got 16"}));
        EXPECT_TRUE(VZRequestHandlesForModule::handlesForModule(g.module).empty());
        g.setDelegate(nullptr);
    }
}

TEST_F(PictureGettersTest, ClearingTheDelegateDropsTheHandleButNotTheDownload)
{
    if (!m_server)
        return;
    for (const auto& g : getters())
    {
        SCOPED_TRACE(g.name);
        g.setDelegate(&m_messages);
        m_messages.calls.clear();
        const std::string url = m_base + "small.png?dropped=" + g.module;
        auto object = g.make("11", url);
        auto handle = g.get(*object);
        ASSERT_TRUE(handle);
        EXPECT_EQ(VZRequestHandlesForModule::handlesForModule(g.module).size(), 1u);
        g.setDelegate(nullptr);
        EXPECT_TRUE(VZRequestHandlesForModule::handlesForModule(g.module).empty());
        // The download runs on: the picture still lands in the cache, and no message is sent.
        ASSERT_TRUE(bdtest::runUntil(
            [&] { return static_cast<bool>(VZImageCache::sharedInstance()->fetch(url)); }, 15));
        EXPECT_TRUE(m_messages.calls.empty());
    }
}

TEST_F(PictureGettersTest, ACancelledDownloadAnswersNothingAndLetsItsObjectGo)
{
    if (!m_server)
        return;
    for (const auto& g : getters())
    {
        SCOPED_TRACE(g.name);
        g.setDelegate(&m_messages);
        m_messages.calls.clear();
        auto object = g.make("12", m_base + "small.png?cancelled=" + g.module);
        auto handle = g.get(*object);
        ASSERT_TRUE(handle);
        handle->cancel();
        // Once the run loop has had its turn, only this test holds the object: nothing the cancelled
        // download left behind keeps it.
        ASSERT_TRUE(bdtest::runUntil([&] { return object->retainCount() == 1; }, 15));
        EXPECT_TRUE(m_messages.calls.empty());
        g.setDelegate(nullptr);
    }
}

} // namespace
