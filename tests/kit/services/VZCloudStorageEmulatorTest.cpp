// Cloud storage against the service emulator on loopback: the key store (a signed multipart upload,
// the blob download, the key list), the refusals made before any request, and the storage server's
// own multipart form read by Python's email parser.

#include "../core/RequestPathSupport.h"

#include "kit/kernel/VZCompressableData.h"
#include "kit/kernel/VZValueObject.h"
#include "kit/services/VZCloudStorage.h"
#include "kit/services/VZCloudStorageService.h"
#include "kit/services/VZRequestHandlesForModule.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"

#include <gtest/gtest.h>

#include <mutex>
#include <random>

namespace kittest
{
namespace
{

// The fixed seed gives the same bytes on each run, since the standard pins down the output of
// mt19937. A draw is 32 bits wide and the cast keeps its low 8. Such bytes leave a compressor
// nothing to remove, so a test can choose the size of what is sent by choosing n.
platform::Data randomData(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    platform::Data d;
    // The length is set first because the loop overwrites existing bytes and appends none.
    d.setLength(n);
    for (auto& b : d.vector())
        b = static_cast<std::uint8_t>(gen());
    return d;
}

// What the game's delegate heard, from whichever thread.
class StorageRecorder : public VZCloudStorageDelegate
{
public:
    void didUpload() override { add("didUpload"); }
    void didFailUpload(int code) override { add("didFailUpload " + std::to_string(code)); }
    // Data and event name are stored under one lock, so a test that has seen the event also finds
    // the bytes in place. It pushes the event itself: add() would lock the same std::mutex again,
    // which is not recursive.
    void didDownloadData(const platform::Data& data) override
    {
        std::lock_guard lock(m);
        downloaded = data;
        events.push_back("didDownloadData");
    }
    void didFailDownloadData(int code) override { add("didFailDownloadData " + std::to_string(code)); }
    // Locks once and pushes directly for the same reason as didDownloadData().
    void didDownloadKeysForCurrentUser(const std::vector<std::string>& k) override
    {
        std::lock_guard lock(m);
        keys = k;
        events.push_back("didDownloadKeysForCurrentUser");
    }
    void didFailDownloadKeysForCurrentUser() override { add("didFailDownloadKeysForCurrentUser"); }

    void add(const std::string& e)
    {
        std::lock_guard lock(m);
        events.push_back(e);
    }
    // Copies and clears in one locked step, so no event falls between the two. Afterwards count()
    // starts from zero again, which is why the tests can call waitForEvents(1) after every
    // taken(). The payloads in downloaded and keys are not cleared and keep their last value.
    std::vector<std::string> taken()
    {
        std::lock_guard lock(m);
        auto out = events;
        events.clear();
        return out;
    }
    std::size_t count()
    {
        std::lock_guard lock(m);
        return events.size();
    }

    // Guards the three fields below. Tests read downloaded and keys without it, but after taken()
    // has returned the matching event, and by then the write is complete.
    std::mutex m;
    std::vector<std::string> events;
    platform::Data downloaded;
    std::vector<std::string> keys;
};

// A storage-server reply as the caller's delegate gets it.
class S3Receiver : public platform::Object, public VZCallbackable
{
public:
    bool canReceiveCallbacksNow() override { return true; }
    // A null response still counts as a success and leaves the other fields as they were. The
    // fields are filled before the counter goes up, all under the lock, so whoever sees the new
    // count also sees the matching reply.
    void onSuccess(VZS3Response* r)
    {
        std::lock_guard lock(m);
        if (r)
        {
            status = r->statusCode();
            data = r->data();
            user = r->userParam();
        }
        ++successes;
    }
    // Takes over the status alone; data and user keep what an earlier success left there.
    void onFailure(VZS3Response* r)
    {
        std::lock_guard lock(m);
        if (r)
            status = r->statusCode();
        ++failures;
    }
    std::mutex m;
    int successes = 0, failures = 0, status = 0;
    // Optional, so that "no data yet" can be told from an empty blob.
    std::optional<platform::Data> data;
    platform::Ref<platform::Object> user;
};

// Runs the service and its delegate on top of the request path fixture. The service lives for one
// test: SetUp() creates it and TearDown() shuts it down.
class CloudStorageEmulatorTest : public RequestPathTest
{
protected:
    void SetUp() override
    {
        RequestPathTest::SetUp();
        // A fatal failure or a skip in the base SetUp() merely returns from that function, so it
        // has to be checked here before anything is built on it.
        if (HasFatalFailure() || IsSkipped())
            return;
        // The tests look for the compressed format and its header, so compression is switched on
        // here. The setting is static, and TearDown() disables it again.
        VZCompressableData::setDisableCompression(false);
        VZCloudStorageService::initializeService();
        ASSERT_TRUE(VZCloudStorageService::sharedInstance());
        // The delegate is a plain pointer to a member of this fixture, so TearDown() has to clear
        // it before the fixture is destroyed.
        VZCloudStorage::setDelegate(&m_recorder);
    }
    // Undoes SetUp() from the outside in: the recorder is detached first, so nothing reports to it
    // while the service goes down, and the base comes last. The plain http permission is static
    // and is withdrawn here for whichever test granted it. googletest calls this even when SetUp()
    // failed or skipped.
    void TearDown() override
    {
        VZCloudStorage::setDelegate(nullptr);
        VZCloudStorageService::setAllowPlainHttpStorageForLoopbackTests(false);
        VZCloudStorageService::shutdownService();
        VZCompressableData::setDisableCompression(true);
        RequestPathTest::TearDown();
    }
    // Waits for at least n events since the last taken(). Surplus events do not stop the wait from
    // succeeding; they show up when the test compares the whole list.
    bool waitForEvents(std::size_t n)
    {
        return waitUntil([&] { return m_recorder.count() >= n; });
    }

    StorageRecorder m_recorder;
};

TEST(VZCloudStorageKeys, TheKeyRule)
{
    struct Case
    {
        const char* key;
        bool valid;
    };
    // The accepted keys start with an ASCII letter and go on with letters, digits, '-' or '_'. The
    // bytes C3 A9 are one accented letter in UTF-8 and are refused both at the start and later on,
    // so a locale's idea of a letter must not decide.
    const Case cases[] = {
        {"a", true},     {"Z", true},           {"level-3_b9", true}, {"aB-_09", true},
        {"1abc", false}, {"-abc", false},       {"_abc", false},      {"", false},
        {"a b", false},  {"ab\xC3\xA9", false}, {"\xC3\xA9", false},  {"a/b", false},
        {"a.b", false},  {"a%2F", false},       {"..", false},        {"a?x=1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VZCloudStorageService::keyIsValid(std::string(c.key)), c.valid) << c.key;
}

TEST(VZS3UploadParametersTest, TheBodyAndItsBoundary)
{
    VZS3UploadParameters p;
    p.key = "k";
    p.AWSAccessKeyId = "id";
    p.acl = "private";
    p.policy = "cG9saWN5";
    p.signature = "c2ln";
    const std::string a = VZS3UploadParameters::getMultiPartBoundary();
    const std::string b = VZS3UploadParameters::getMultiPartBoundary();
    EXPECT_EQ(a.size(), 40u);
    EXPECT_NE(a, b) << "each body gets a boundary of its own";

    auto body = p.createS3HttpBodyForBlob(platform::Data::fromString("xyz"), "BOUND");
    ASSERT_TRUE(body);
    const std::string text = body->toString();
    // rfind with position 0 can match at index 0 or not at all, which makes this a prefix test:
    // key has to be the first field.
    EXPECT_EQ(
        text.rfind("--BOUND\r\nContent-Disposition: form-data; name=\"key\"\r\n\r\nk\r\n--BOUND\r\n", 0), 0u)
        << text;
    EXPECT_NE(
        text.find("name=\"file\"; filename=\"test.blob\"\r\nContent-Type: application/octet-stream\r\n\r\n"
                  "xyz\r\n--BOUND--"),
        std::string::npos);
    // The closing mark is 2 + 5 + 2 = 9 characters, and the body ends with it, without a final
    // line break.
    EXPECT_EQ(text.substr(text.size() - 9), "--BOUND--");

    // A blob or a field holding the boundary would end its part early: no body with that boundary.
    EXPECT_FALSE(p.createS3HttpBodyForBlob(platform::Data::fromString("ab\r\n--BOUND--cd"), "BOUND"));
    // The blob is harmless this time, so the refusal must come from the policy field.
    p.policy = "xBOUNDx";
    EXPECT_FALSE(p.createS3HttpBodyForBlob(platform::Data::fromString("xyz"), "BOUND"));
}

TEST_F(CloudStorageEmulatorTest, ABlobGoesUpSerialisedAndComesBackAsItWas)
{
    ASSERT_TRUE(authenticate());
    const platform::Data letters = platform::Data::fromString(std::string(1000, 'A'));
    auto up = VZCloudStorage::upload(letters, "save-1");
    ASSERT_TRUE(up);
    // Checked before the wait, because a finished request leaves the registry, as the end of this
    // test shows.
    EXPECT_EQ(VZRequestHandlesForModule::handlesForModule(VZCloudStorage::kModule).size(), 1u);
    ASSERT_TRUE(waitForEvents(1));
    // Comparing the whole list also proves that no other callback was heard.
    EXPECT_EQ(m_recorder.taken(), std::vector<std::string>{"didUpload"});

    auto posts = loggedRequests("/cloud_stores");
    ASSERT_EQ(posts.size(), 1u);
    // These checks match the log as text, including the space after the colon, so a change in how
    // the emulator writes its log breaks them.
    EXPECT_NE(posts[0].find("\"method\": \"POST\""), std::string::npos);
    EXPECT_NE(posts[0].find("\"kind\": \"multipart\""), std::string::npos);
    EXPECT_NE(posts[0].find("[\"key\", \"save-1\"]"), std::string::npos) << posts[0];
    // Serializes the same input again to learn the expected length. This relies on compression
    // giving the same result as it did for the upload.
    const platform::Data serialized = VZCompressableData::serializedDataFromData(letters);
    EXPECT_EQ(serialized.view().substr(0, 8), "VZZLHDR0");
    EXPECT_NE(posts[0].find("\"length\": " + std::to_string(serialized.length())), std::string::npos)
        << "the blob travels in the serialized format: " << posts[0];

    ASSERT_TRUE(VZCloudStorage::downloadDataWithKey("save-1"));
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(m_recorder.taken(), std::vector<std::string>{"didDownloadData"});
    // Equal to the letters, not to the serialized form: the download unpacks what the upload
    // packed.
    EXPECT_EQ(m_recorder.downloaded, letters);
    auto gets = loggedRequests("/cloud_stores/save-1.blob");
    ASSERT_EQ(gets.size(), 1u);
    EXPECT_NE(gets[0].find("\"method\": \"GET\""), std::string::npos);

    // A key nobody stored: the server's 404.
    ASSERT_TRUE(VZCloudStorage::downloadDataWithKey("nothing"));
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(m_recorder.taken(), std::vector<std::string>{"didFailDownloadData 404"});
    // Polled and not checked once, as a handle may leave the registry after the delegate has heard
    // of the result.
    EXPECT_TRUE(waitUntil(
        [] { return VZRequestHandlesForModule::handlesForModule(VZCloudStorage::kModule).empty(); }))
        << "finished requests leave the registry";
}

// The service's shared status objects are of their named classes: the code each reports and
// whether it is a network error or any error.
TEST_F(CloudStorageEmulatorTest, StatusObjectsAreOfTheirNamedClasses)
{
    // The temporary reference ends with this statement; the shared instance itself keeps the
    // object alive until TearDown().
    auto* service = VZCloudStorageService::sharedInstance().get();
    struct Case
    {
        const char* name;
        platform::Ref<VZCloudStorageStatus_Object> status;
        // The cast needs its target type at compile time, so the table works it out per row and
        // the loop below just checks the result.
        bool ofItsClass;
        int code;
        // The two differ: 404, 406 and 507 are errors but not network errors, 504 is both, and 200
        // is neither.
        bool networkError, anyError;
    };
    const Case cases[] = {
        {"ok", service->getStatusObject_Ok(),
         dynamic_cast<VZCloudStorageStatus_Ok*>(service->getStatusObject_Ok().get()) != nullptr, 200, false,
         false},
        {"not acceptable", service->getStatusObject_NotAcceptable(),
         dynamic_cast<VZCloudStorageStatus_NotAcceptable*>(service->getStatusObject_NotAcceptable().get()) !=
             nullptr,
         406, false, true},
        {"not found", service->getStatusObject_NotFound(),
         dynamic_cast<VZCloudStorageStatus_NotFound*>(service->getStatusObject_NotFound().get()) != nullptr,
         404, false, true},
        {"gateway time-out", service->getStatusObject_GatewayTimeout(),
         dynamic_cast<VZCloudStorageStatus_GatewayTimeout*>(
             service->getStatusObject_GatewayTimeout().get()) != nullptr,
         504, true, true},
        {"insufficient storage", service->getStatusObject_InsufficientStorage(),
         dynamic_cast<VZCloudStorageStatus_InsufficientStorage*>(
             service->getStatusObject_InsufficientStorage().get()) != nullptr,
         507, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.status);
        EXPECT_TRUE(c.ofItsClass);
        EXPECT_EQ(c.status->getStatusCode(), c.code);
        EXPECT_EQ(c.status->isNetworkError(), c.networkError);
        EXPECT_EQ(c.status->isAnyError(), c.anyError);
    }
    // An object built directly reports the same code as the shared one.
    EXPECT_EQ(VZCloudStorageStatus_InsufficientStorage().getStatusCode(), 507);
}

TEST_F(CloudStorageEmulatorTest, RefusalsComeAtOnceAndSendNothing)
{
    ASSERT_TRUE(authenticate());
    // Random bytes do not shrink: the serialized form is the input itself.
    struct Case
    {
        const char* what;
        std::optional<platform::Data> blob;
        std::string key;
        const char* heard;
    };
    // Each row has one thing wrong, so the code can be traced to it: 406 for a bad key or an
    // absent blob, 507 for size. The last row is 262144 + 1 bytes, the smallest size that must
    // fail.
    const Case cases[] = {
        {"key starting with a digit", platform::Data::fromString("x"), "1abc", "didFailUpload 406"},
        {"empty key", platform::Data::fromString("x"), "", "didFailUpload 406"},
        {"key with a slash", platform::Data::fromString("x"), "a/../b", "didFailUpload 406"},
        {"no blob", std::nullopt, "abc", "didFailUpload 406"},
        {"300000 incompressible bytes", randomData(300000, 1), "abc", "didFailUpload 507"},
        {"one byte over the limit", randomData(262145, 2), "abc", "didFailUpload 507"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // There is no wait between the call and taken(), so an event delivered later would fail
        // the check.
        EXPECT_FALSE(VZCloudStorage::upload(c.blob, c.key));
        EXPECT_EQ(m_recorder.taken(), std::vector<std::string>{c.heard})
            << "reported before the call returned";
    }
    EXPECT_FALSE(VZCloudStorage::downloadDataWithKey("a b"));
    EXPECT_EQ(m_recorder.taken(), std::vector<std::string>{"didFailDownloadData 406"});
    EXPECT_TRUE(VZRequestHandlesForModule::handlesForModule(VZCloudStorage::kModule).empty());
    // Has to come before the valid upload below, which adds a line of its own to the log.
    EXPECT_TRUE(loggedRequests("/cloud_stores").empty());

    // The limit itself is sent.
    ASSERT_TRUE(VZCloudStorage::upload(randomData(262144, 3), "atLimit"));
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(m_recorder.taken(), std::vector<std::string>{"didUpload"});
}

TEST_F(CloudStorageEmulatorTest, TheKeyListInReplyOrder)
{
    ASSERT_TRUE(authenticate());
    ASSERT_TRUE(VZCloudStorage::downloadKeysForCurrentUser());
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(m_recorder.taken(), std::vector<std::string>{"didDownloadKeysForCurrentUser"});
    // Sorting by bytes would put "Save_1" first, as 'S' is 0x53 and 'l' is 0x6C, so this order
    // shows that the list is not rearranged that way.
    EXPECT_EQ(m_recorder.keys, (std::vector<std::string>{"level-3", "Save_1", "z"}));
}

TEST_F(CloudStorageEmulatorTest, ClearingTheDelegateDropsTheHandlesAndSilencesTheReply)
{
    ASSERT_TRUE(authenticate());
    ASSERT_TRUE(VZCloudStorage::upload(platform::Data::fromString("abc"), "quiet"));
    // The blob must be stored before the download starts, so that a real reply exists to be
    // silenced.
    ASSERT_TRUE(waitForEvents(1));
    // Discards didUpload, so that the final count of zero speaks for the download alone.
    m_recorder.taken();
    auto handle = VZCloudStorage::downloadDataWithKey("quiet");
    ASSERT_TRUE(handle);
    VZCloudStorage::setDelegate(nullptr);
    EXPECT_TRUE(VZRequestHandlesForModule::handlesForModule(VZCloudStorage::kModule).empty());
    // The download still runs to its end (the emulator logs it) and nobody hears of it.
    ASSERT_TRUE(waitUntil([&] { return loggedRequests("/cloud_stores/quiet.blob").size() == 1; }));
    // The log line shows that the server got the request; this second wait shows that the client
    // has finished with it.
    ASSERT_TRUE(waitUntil([&] { return VZProvider::shared()->pendingRequestCount() == 0; }));
    // The reply's callbacks have been handed on; give them a few turns of the main loop.
    for (int i = 0; i < 20; ++i)
        platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0);
    // Means something only after the turns above: without them a late callback could still be
    // waiting unseen.
    EXPECT_EQ(m_recorder.count(), 0u);
}

TEST_F(CloudStorageEmulatorTest, TheStorageServerFormIsReadByARealMultipartParser)
{
    // The emulator is reached over plain http, which the storage calls otherwise refuse, as
    // StorageUrlsAreHttpsOnly shows.
    VZCloudStorageService::setAllowPlainHttpStorageForLoopbackTests(true);
    auto receiver = platform::make<S3Receiver>();
    VZS3UploadParameters p;
    p.action = m_serverURL + "storage/upload";
    p.key = "attachment7";
    p.AWSAccessKeyId = "AKIDEXAMPLE";
    p.acl = "private";
    p.policy = "eyJleHBpcmF0aW9uIjoiMjAzMCJ9";
    p.signature = "c2lnbmF0dXJl";
    // These are 5000 + 20 bytes, but what travels is the serialized form, whose length is compared
    // further down.
    const platform::Data blob =
        platform::Data::fromString(std::string(5000, 'B') + "\r\n--not-a-boundary\r\n");
    // Compared by address below: the very same object has to come back, not an equal one.
    auto user = vz::ValueObject::with("pass-through");
    // Two uploads of identical content, so that their boundaries can be compared.
    for (int i = 0; i < 2; ++i)
        VZCloudStorageService::uploadS3Blob(blob, p, user, VZDelegate(receiver.get(), &S3Receiver::onSuccess),
                                            VZDelegate(receiver.get(), &S3Receiver::onFailure));
    // Waits for the sum of both counters, so a failed upload ends the wait as well and the checks
    // below tell which it was.
    ASSERT_TRUE(waitUntil(
        [&]
        {
            std::lock_guard lock(receiver->m);
            return receiver->successes + receiver->failures == 2;
        }));
    {
        // The lock ends with this block; held any longer, it would block the callbacks of the
        // download below.
        std::lock_guard lock(receiver->m);
        EXPECT_EQ(receiver->successes, 2);
        EXPECT_EQ(receiver->status, 204);
        EXPECT_EQ(receiver->user.get(), user.get());
    }
    auto uploads = loggedRequests("/storage/upload");
    ASSERT_EQ(uploads.size(), 2u);
    const platform::Data sent = VZCompressableData::serializedDataFromData(blob);
    for (const auto& line : uploads)
    {
        // The log lists the fields by name with capitals first, not in body order, where key
        // leads. It masks the signature, so this proves that the field arrived but not its value.
        EXPECT_NE(
            line.find("[\"AWSAccessKeyId\", \"AKIDEXAMPLE\"], [\"acl\", \"private\"], [\"key\", "
                      "\"attachment7\"], [\"policy\", \"eyJleHBpcmF0aW9uIjoiMjAzMCJ9\"], [\"signature\", "
                      "\"(hidden)\"]"),
            std::string::npos)
            << line;
        EXPECT_NE(line.find("\"content_type\": \"application/octet-stream\", \"filename\": \"test.blob\", "
                            "\"length\": " +
                            std::to_string(sent.length()) + ", \"name\": \"file\""),
                  std::string::npos)
            << line;
    }
    // Skips the 9 characters of "boundary=" and takes 40, the length getMultiPartBoundary()
    // yields. Without a boundary the result is empty.
    auto boundaryOf = [](const std::string& line)
    {
        auto at = line.find("boundary=");
        return at == std::string::npos ? std::string() : line.substr(at + 9, 40);
    };
    EXPECT_FALSE(boundaryOf(uploads[0]).empty());
    EXPECT_NE(boundaryOf(uploads[0]), boundaryOf(uploads[1]));

    // And back: the storage server's bytes, unpacked.
    auto handle = VZCloudStorageService::downloadS3Blob(m_serverURL + "storage/blob/attachment7", nullptr,
                                                        VZDelegate(receiver.get(), &S3Receiver::onSuccess),
                                                        VZDelegate(receiver.get(), &S3Receiver::onFailure));
    ASSERT_TRUE(handle);
    // The counter runs on from the two uploads, so the download is the third success.
    ASSERT_TRUE(waitUntil(
        [&]
        {
            std::lock_guard lock(receiver->m);
            return receiver->successes == 3;
        }));
    // Declared after receiver, so it is destroyed first and unlocks the mutex while the receiver
    // still exists.
    std::lock_guard lock(receiver->m);
    ASSERT_TRUE(receiver->data);
    EXPECT_EQ(*receiver->data, blob);
}

TEST_F(CloudStorageEmulatorTest, StorageUrlsAreHttpsOnly)
{
    auto receiver = platform::make<S3Receiver>();
    VZS3UploadParameters p;
    p.key = "k";
    // The loopback permission is not granted in this test, so even a loopback http address is
    // refused, along with an empty address, other schemes and a missing scheme.
    const char* refused[] = {"", "http://127.0.0.1:9/storage/upload", "ftp://example.org/x",
                             "www.example.org/x", "file:///etc/passwd"};
    for (const char* action : refused)
    {
        SCOPED_TRACE(action);
        p.action = action;
        VZCloudStorageService::uploadS3Blob(platform::Data::fromString("x"), p, nullptr,
                                            VZDelegate(receiver.get(), &S3Receiver::onSuccess),
                                            VZDelegate(receiver.get(), &S3Receiver::onFailure));
        // Read straight after the call, so it shows that the refusal happens before a request is
        // started.
        EXPECT_EQ(VZCloudStorageService::sharedInstance()->getS3HttpService()->runningRequestCount(), 0u);
        // The empty address is tried for uploads alone.
        if (*action)
        {
            EXPECT_FALSE(VZCloudStorageService::downloadS3Blob(
                action, nullptr, VZDelegate(receiver.get(), &S3Receiver::onSuccess),
                VZDelegate(receiver.get(), &S3Receiver::onFailure)));
        }
    }
    // No blob: nothing sent either.
    p.action = "https://storage.example/upload";
    // The address is acceptable here, which leaves the absent blob as the reason.
    VZCloudStorageService::uploadS3Blob(std::nullopt, p, nullptr,
                                        VZDelegate(receiver.get(), &S3Receiver::onSuccess),
                                        VZDelegate(receiver.get(), &S3Receiver::onFailure));
    EXPECT_EQ(VZCloudStorageService::sharedInstance()->getS3HttpService()->runningRequestCount(), 0u);
    // Taken after the calls: a callback arriving inside one of them would need this mutex.
    std::lock_guard lock(receiver->m);
    // A refusal here calls neither delegate, unlike VZCloudStorage::upload(), which reports 406 or
    // 507 at once.
    EXPECT_EQ(receiver->successes + receiver->failures, 0);
}

TEST_F(CloudStorageEmulatorTest, LegacyHeaderlessBlobsGrowOnlyToTheStoreLimit)
{
    auto service = VZCloudStorageService::sharedInstance();
    // Set on the instance, yet the static compressBlob() below follows it, so the switch has to
    // come before the first blob is packed.
    service->useLegacyHeaderlessCompression();
    const platform::Data text = platform::Data::fromString(std::string(3000, 'C'));
    auto packed = VZCloudStorageService::compressBlob(text);
    ASSERT_TRUE(packed);
    EXPECT_NE(packed->view().substr(0, 8), "VZZLHDR0") << "legacy blobs have no header";
    auto back = VZCloudStorageService::uncompressBlob(packed);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, text);
    // A stream that inflates beyond 262144 bytes is refused.
    platform::Data big;
    // One byte more than uncompressBlob() may produce. compressBlob() still accepts this size, so
    // the limit tested here applies to unpacking.
    big.setLength(VZCloudStorageService::kMaxBlobBytes + 1);
    auto bomb = VZCloudStorageService::compressBlob(big);
    ASSERT_TRUE(bomb);
    EXPECT_FALSE(VZCloudStorageService::uncompressBlob(bomb));
    // Empty data gives no result, just as an absent blob does on the way back.
    EXPECT_FALSE(VZCloudStorageService::compressBlob(platform::Data()));
    EXPECT_FALSE(VZCloudStorageService::uncompressBlob(std::nullopt));
}

} // namespace
} // namespace kittest
