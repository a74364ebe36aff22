// Challenges: the resources' readings and writings, the refusals that send nothing, the game data
// that travels in the blob format (sent as a binary part, downloaded one at a time), a received
// challenge saved to a file and read back, and the push entries' notices, against the emulator.

#include "../core/RequestPathSupport.h"

#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZCompressableData.h"
#include "kit/kernel/VZValueObject.h"
#include "kit/services/VZChallengeService.h"
#include "kit/services/VZCloudStorageService.h"
#include "kit/services/VZRequestHandlesForModule.h"
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

namespace kittest
{
namespace
{

struct Calls : public platform::Object, public VZCallbackable
{
    bool canReceiveCallbacksNow() override { return true; }
    void onSuccess(platform::Object* o)
    {
        std::lock_guard lock(m);
        successes.emplace_back(o);
    }
    void onFailure(platform::Object* o)
    {
        std::lock_guard lock(m);
        failures.emplace_back(o);
    }
    std::size_t count()
    {
        std::lock_guard lock(m);
        return successes.size() + failures.size();
    }
    std::mutex m;
    std::vector<platform::Ref<platform::Object>> successes, failures;
};

class ChallengeTest : public RequestPathTest
{
protected:
    void SetUp() override
    {
        RequestPathTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        VZCompressableData::setDisableCompression(false);
        VadoZidor::setClientApplicationId(std::string("app-9"));
        VZCloudStorageService::initializeService();
        VZChallengeService::initializeService();
        VZChallengeDefinitionService::initializeService();
        VZCloudStorageService::setAllowPlainHttpStorageForLoopbackTests(true);
    }
    void TearDown() override
    {
        VZCloudStorageService::setAllowPlainHttpStorageForLoopbackTests(false);
        VZChallengeDefinitionService::shutdownService();
        VZChallengeService::shutdownService();
        VZCloudStorageService::shutdownService();
        VZCompressableData::setDisableCompression(true);
        RequestPathTest::TearDown();
    }
    void store(const std::string& key, const platform::Data& blob)
    {
        auto c = platform::make<Calls>();
        VZS3UploadParameters p;
        p.action = m_serverURL + "storage/upload";
        p.key = key;
        p.AWSAccessKeyId = "id";
        p.acl = "private";
        p.policy = "cG9saWN5";
        p.signature = "c2ln";
        VZCloudStorageService::uploadS3Blob(blob, p, nullptr, VZDelegate(c.get(), &Calls::onSuccess),
                                            VZDelegate(c.get(), &Calls::onFailure));
        ASSERT_TRUE(waitUntil([&] { return c->count() == 1; }));
        ASSERT_TRUE(c->failures.empty());
    }
    std::string sha256Of(const platform::Data& data)
    {
        const std::string path = m_dir.file("hashed.bin");
        EXPECT_TRUE(data.writeToFile(path));
        bdtest::ChildProcess python(
            {"/usr/bin/python3", "-c",
             "import hashlib, sys\n"
             "print(hashlib.sha256(open(sys.argv[1], 'rb').read()).hexdigest(), end='')\n",
             path});
        std::string out = python.readAll();
        EXPECT_EQ(python.wait(), 0);
        return out;
    }
};

TEST_F(ChallengeTest, RefusalsFailAtOnceAndSendNothing)
{
    ASSERT_TRUE(authenticate());
    auto c = platform::make<Calls>();
    VZDelegate s(c.get(), &Calls::onSuccess);
    VZDelegate f(c.get(), &Calls::onFailure);
    const std::size_t logged = loggedRequests("").size();
    EXPECT_FALSE(VZChallengeService::sendChallenge(std::nullopt, "t", std::nullopt, std::nullopt, "", {"77"},
                                                   std::nullopt, s, f));
    EXPECT_FALSE(VZChallengeService::sendChallenge(std::string(""), "t", std::nullopt, std::nullopt, "",
                                                   {"77"}, std::nullopt, s, f));
    EXPECT_FALSE(VZChallengeService::submitChallengeResult(std::nullopt, 1, "", s, f));
    EXPECT_FALSE(VZChallengeService::submitChallengeResult(std::string(""), 1, "", s, f));
    EXPECT_FALSE(VZChallengeService::submitChallengeResult(std::string(".."), 1, "", s, f));
    EXPECT_FALSE(VZChallengeService::rejectChallenge(std::string(""), s, f));
    EXPECT_FALSE(VZChallengeDefinitionService::getChallengeDefinitionWithId(std::nullopt, s, f));
    EXPECT_FALSE(VZChallengeDefinitionService::getChallengeDefinitionWithId(std::string(""), s, f));
    EXPECT_EQ(c->failures.size(), 8u) << "each refusal reports once";
    for (const auto& o : c->failures)
        EXPECT_FALSE(o);
    EXPECT_TRUE(c->successes.empty());
    // An empty data URL starts nothing and reports nothing; a record with result 0 completes nothing.
    EXPECT_FALSE(VZChallengeService::downloadChallengeData("", s, f));
    auto record = platform::make<VZChallengeToUser>();
    record->setResourceId(std::string("31"));
    EXPECT_FALSE(record->completeWithResult(0));
    auto challenge = platform::make<VZChallenge>();
    EXPECT_FALSE(challenge->downloadChallengeData());
    EXPECT_EQ(c->count(), 8u);
    EXPECT_EQ(loggedRequests("").size(), logged);
}

TEST_F(ChallengeTest, TheGameDataTravelsInTheBlobFormat)
{
    ASSERT_TRUE(authenticate());
    const platform::Data data = platform::Data::fromString(std::string(2000, 'L') + "level layout");
    auto c = platform::make<Calls>();
    ASSERT_TRUE(VZChallengeService::sendChallenge(
        std::string("5"), "Beat 300", data, std::nullopt, "", {"77"}, std::nullopt,
        VZDelegate(c.get(), &Calls::onSuccess), VZDelegate(c.get(), &Calls::onFailure)));
    ASSERT_TRUE(waitUntil([&] { return c->count() == 1; }));
    ASSERT_EQ(c->successes.size(), 1u);
    auto lines = loggedRequests("/challenges.xml");
    ASSERT_EQ(lines.size(), 1u);
    const platform::Data sent = VZCompressableData::serializedDataFromData(data);
    EXPECT_EQ(sent.toString().substr(0, 8), "VZZLHDR0");
    EXPECT_NE(lines[0].find("\"length\": " + std::to_string(sent.length())), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("\"sha256\": \"" + sha256Of(sent) + "\""), std::string::npos) << lines[0];
}

TEST_F(ChallengeTest, OneDataDownloadAtATimeAndTheReplacedOneReportsItsEnd)
{
    ASSERT_TRUE(authenticate());
    const platform::Data data = platform::Data::fromString(std::string(4000, 'D') + "challenge data");
    store("challenge901", data);
    auto first = platform::make<Calls>();
    auto second = platform::make<Calls>();
    const std::string url = m_serverURL + "storage/blob/challenge901";
    ASSERT_TRUE(VZChallengeService::downloadChallengeData(url, VZDelegate(first.get(), &Calls::onSuccess),
                                                          VZDelegate(first.get(), &Calls::onFailure)));
    ASSERT_TRUE(VZChallengeService::downloadChallengeData(url, VZDelegate(second.get(), &Calls::onSuccess),
                                                          VZDelegate(second.get(), &Calls::onFailure)));
    ASSERT_TRUE(waitUntil([&] { return second->count() == 1; }));
    ASSERT_EQ(second->successes.size(), 1u);
    auto* value = dynamic_cast<vz::ValueObject*>(second->successes[0].get());
    ASSERT_TRUE(value);
    EXPECT_EQ(value->value().data(), data);
    // The replaced download never succeeds; it reports its end once, with nothing.
    EXPECT_TRUE(first->successes.empty());
    ASSERT_EQ(first->failures.size(), 1u);
    EXPECT_FALSE(first->failures[0]);

    // A path (as replies give it) is the kit server's.
    auto relative = platform::make<Calls>();
    ASSERT_TRUE(VZChallengeService::downloadChallengeData("/storage/blob/challenge901",
                                                          VZDelegate(relative.get(), &Calls::onSuccess),
                                                          VZDelegate(relative.get(), &Calls::onFailure)));
    ASSERT_TRUE(waitUntil([&] { return relative->count() == 1; }));
    ASSERT_EQ(relative->successes.size(), 1u);
    auto* relativeValue = dynamic_cast<vz::ValueObject*>(relative->successes[0].get());
    ASSERT_TRUE(relativeValue);
    EXPECT_EQ(relativeValue->value().data(), data);

    // Not https: refused, with a failure.
    auto third = platform::make<Calls>();
    EXPECT_FALSE(VZChallengeService::downloadChallengeData("http://example.org/x.blob",
                                                           VZDelegate(third.get(), &Calls::onSuccess),
                                                           VZDelegate(third.get(), &Calls::onFailure)));
    EXPECT_EQ(third->failures.size(), 1u);
}

struct ChallengeEvents : public VZChallengeClassDelegate
{
    void didDownloadChallengeData(const platform::Data& data, VZChallenge*) override
    {
        downloaded = data.toString();
    }
    void didFailDownloadChallengeData(VZChallenge*) override { ++failed; }
    std::string downloaded;
    int failed = 0;
};

TEST_F(ChallengeTest, AChallengeDownloadsItsDataForItsDelegate)
{
    ASSERT_TRUE(authenticate());
    store("challenge902", platform::Data::fromString("ghost run"));
    ChallengeEvents events;
    VZChallenge::setDelegate(&events);
    auto challenge = platform::make<VZChallenge>();
    challenge->setChallengeDataUrl(m_serverURL + "storage/blob/challenge902");
    EXPECT_TRUE(challenge->usesChallengeData());
    ASSERT_TRUE(challenge->downloadChallengeData());
    ASSERT_TRUE(waitUntil([&] { return !events.downloaded.empty() || events.failed > 0; }));
    EXPECT_EQ(events.downloaded, "ghost run");
    challenge->setChallengeDataUrl(m_serverURL + "storage/blob/nothere");
    ASSERT_TRUE(challenge->downloadChallengeData());
    ASSERT_TRUE(waitUntil([&] { return events.failed > 0; }));
    VZChallenge::setDelegate(nullptr);
    EXPECT_TRUE(VZRequestHandlesForModule::handlesForModule(VZChallenge::kModule).empty());
}

TEST_F(ChallengeTest, AReceivedChallengeIsSavedToAFileAndReadBack)
{
    ASSERT_TRUE(authenticate());
    auto c = platform::make<Calls>();
    ASSERT_TRUE(VZChallengeService::getChallengeToUserWithId("31", VZDelegate(c.get(), &Calls::onSuccess),
                                                             VZDelegate(c.get(), &Calls::onFailure)));
    ASSERT_TRUE(waitUntil([&] { return c->count() == 1; }));
    ASSERT_EQ(c->successes.size(), 1u);
    auto* page = dynamic_cast<VZPaginatedSeries*>(c->successes[0].get());
    ASSERT_TRUE(page && page->count() == 1);
    auto record =
        platform::Ref<VZChallengeToUser>(dynamic_cast<VZChallengeToUser*>(page->objectAtIndex(0).get()));
    ASSERT_TRUE(record);
    const std::string path = m_dir.file("challenge.xml");
    ASSERT_TRUE(record->writeToFile(path));
    auto back = VZChallengeToUser::readFromFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->resourceId(), "31");
    EXPECT_EQ(back->result(), VZChallengeToUser::kResultLose);
    EXPECT_EQ(back->resultDescription(), "%@ lost by 3");
    EXPECT_EQ(back->attempts(), 2u);
    EXPECT_TRUE(back->hasBeenViewed());
    EXPECT_FALSE(back->isCompleted());
    ASSERT_TRUE(back->challenge());
    EXPECT_EQ(back->challenge()->challengeDescription(), "Beat 300");
    EXPECT_FALSE(back->challenge()->usesChallengeData()) << "/empty.blob carries no data";
    ASSERT_TRUE(back->challenge()->challengeDefinition());
    EXPECT_EQ(back->challenge()->challengeDefinition()->title(), "Speed run");
    EXPECT_TRUE(back->challenge()->challengeDefinition()->multiAttempt());
    ASSERT_TRUE(back->challenge()->challenger());
    EXPECT_EQ(back->challenge()->challenger()->name(), "Second Player");
    ASSERT_TRUE(back->recipient());
    EXPECT_EQ(back->recipient()->userId(), "4242");

    EXPECT_FALSE(VZChallengeToUser::readFromFile(m_dir.file("never-written.xml")));
    std::ofstream(m_dir.file("garbage.xml")) << "<resources><challenges_user>";
    EXPECT_FALSE(VZChallengeToUser::readFromFile(m_dir.file("garbage.xml")));
    std::ofstream(m_dir.file("other.xml")) << "<resources><user><id>1</id></user></resources>";
    EXPECT_FALSE(VZChallengeToUser::readFromFile(m_dir.file("other.xml")));
}

TEST_F(ChallengeTest, PushedChallengesShowTheirNotice)
{
    ASSERT_TRUE(authenticate());
    ASSERT_TRUE(VZChallengeService::getChallengeToUserAndShowNotification("31"));
    ASSERT_TRUE(waitUntil(
        [&]
        {
            auto calls = m_path->calls();
            return std::find(calls.begin(), calls.end(), "challengeNotice 31") != calls.end();
        }));
    // A record that cannot be fetched (an id the path refuses) shows the failure notice.
    EXPECT_FALSE(VZChallengeService::getChallengeToUserAndShowNotification(".."));
    ASSERT_TRUE(waitUntil(
        [&]
        {
            auto calls = m_path->calls();
            return std::find(calls.begin(), calls.end(), "notice Error downloading challenge. 3/3 failure") !=
                   calls.end();
        }));
}

TEST(VZChallengeResources, ResultTextsFlagsAndIcons)
{
    struct ResultCase
    {
        std::int32_t before;
        const char* text;
        std::int32_t after;
        const char* written;
    };
    const ResultCase results[] = {
        {0, "win", 1, "win"}, {0, "lose", 2, "lose"}, {0, "tie", 3, "tie"},   {2, "forfeit", 2, "lose"},
        {1, "", 1, "win"},    {0, "WIN", 0, ""},      {3, "lose ", 3, "tie"},
    };
    for (const auto& c : results)
    {
        auto r = platform::make<VZChallengeToUser>();
        r->setResult(c.before);
        r->setResultFromString(c.text);
        EXPECT_EQ(r->result(), c.after) << c.text;
        EXPECT_EQ(r->getResultAsString(), c.written) << c.text;
    }
    struct FlagCase
    {
        const char* text;
        bool value;
    };
    const FlagCase flags[] = {{"2010-05-01T10:00:00Z", true},
                              {"", false},
                              {"0", false},
                              {"true", true},
                              {"1", true},
                              {"no", false}};
    for (const auto& c : flags)
    {
        auto r = platform::make<VZChallengeToUser>();
        r->setIsCompletedFromString(c.text);
        EXPECT_EQ(r->isCompleted(), c.value) << c.text;
        EXPECT_EQ(r->getIsCompletedAsString(), c.value ? "1" : "0");
    }

    EXPECT_EQ(VZChallengeToUser::getChallengeResultIconName(1).value_or(""), "VZChallengeIconWon.png");
    EXPECT_EQ(VZChallengeToUser::getChallengeResultIconName(2).value_or(""), "VZChallengeIconLost.png");
    EXPECT_EQ(VZChallengeToUser::getChallengeResultIconName(3).value_or(""), "VZChallengeIconTied.png");
    EXPECT_FALSE(VZChallengeToUser::getChallengeResultIconName(0));
    EXPECT_FALSE(VZChallengeToUser::getChallengeResultIconName(4));
}

TEST_F(ChallengeTest, ResultDescriptionsNameThePlayer)
{
    auto local = platform::make<VZUser>();
    local->setResourceId(std::string("4242"));
    local->setName("Me");
    VadoZidor::setLocalUser(local);
    auto other = platform::make<VZUser>();
    other->setResourceId(std::string("77"));
    other->setName("Second Player");
    struct TextCase
    {
        platform::Ref<VZUser> recipient;
        const char* description;
        const char* formatted;
    };
    const TextCase texts[] = {
        {local, "%@ won by 3", "You won by 3"},           {nullptr, "%@ won", "You won"},
        {other, "%@ won by 3", "Second Player won by 3"}, {other, "won by 3", "won by 3"},
        {other, "%s %n %@ %d", "%s %n Second Player %d"},
    };
    for (const auto& c : texts)
    {
        auto r = platform::make<VZChallengeToUser>();
        r->setRecipient(c.recipient);
        r->setResultDescription(c.description);
        EXPECT_EQ(r->formattedResultDescription(), c.formatted) << c.description;
    }
}

} // namespace
} // namespace kittest

namespace kittest
{
namespace
{

struct DefinitionEvents : public VZChallengeDefinitionDelegate, public VZChallengeToUserDelegate
{
    void didDownloadChallengeDefinition(VZChallengeDefinition* d) override { one.push_back(d->title()); }
    void didFailDownloadChallengeDefinition() override { ++failures; }
    void
    didDownloadAllChallengeDefinitions(const std::vector<platform::Ref<VZChallengeDefinition>>& all) override
    {
        allCount = all.size();
    }
    void didFailDownloadChallengeDefinitions() override { ++failures; }
    void didRejectChallenge(VZChallengeToUser*) override { ++rejected; }
    void didCompleteChallenge(VZChallengeToUser* r) override { completed.push_back(r->result()); }
    std::vector<std::string> one;
    std::vector<std::int32_t> completed;
    std::size_t allCount = 0;
    int failures = 0, rejected = 0;
};

TEST_F(ChallengeTest, ThePublicClassesReportToTheirDelegates)
{
    ASSERT_TRUE(authenticate());
    DefinitionEvents events;
    VZChallengeDefinition::setDelegate(&events);
    VZChallengeToUser::setDelegate(&events);
    ASSERT_TRUE(VZChallengeDefinition::downloadChallengeDefinitionWithId("5"));
    ASSERT_TRUE(VZChallengeDefinition::downloadAllChallengeDefinitions());
    ASSERT_TRUE(waitUntil([&] { return !events.one.empty() && events.allCount > 0; }));
    EXPECT_EQ(events.one, std::vector<std::string>{"Speed run"});
    EXPECT_EQ(events.allCount, 2u) << "the definitions of the page, not its stats";
    EXPECT_FALSE(VZChallengeDefinition::downloadChallengeDefinitionWithId(""));
    EXPECT_EQ(events.failures, 1);

    auto record = platform::make<VZChallengeToUser>();
    record->setResourceId(std::string("31"));
    record->setResultDescription("won by 3");
    ASSERT_TRUE(record->completeWithResult(VZChallengeToUser::kResultWin));
    EXPECT_EQ(record->result(), VZChallengeToUser::kResultWin);
    ASSERT_TRUE(record->reject());
    ASSERT_TRUE(waitUntil([&] { return events.rejected == 1 && events.completed.size() == 1; }));
    auto updates = loggedRequests("/challenges_users/31/update.xml");
    ASSERT_EQ(updates.size(), 2u);
    // The two went out together: in either order.
    const std::string both = updates[0] + updates[1];
    EXPECT_NE(both.find("\"challenges_user[result]\", \"win\""), std::string::npos) << both;
    EXPECT_NE(both.find("\"challenges_user[ignored]\", \"true\""), std::string::npos) << both;

    VZChallengeDefinition::setDelegate(nullptr);
    VZChallengeToUser::setDelegate(nullptr);
    EXPECT_TRUE(VZRequestHandlesForModule::handlesForModule(VZChallengeDefinition::kModule).empty());
    EXPECT_TRUE(VZRequestHandlesForModule::handlesForModule(VZChallengeToUser::kModule).empty());
}

} // namespace
} // namespace kittest
