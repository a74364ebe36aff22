#include "kit/kernel/VZHttpService.h"
#include "kit/kernel/VZBlobDownloadObserver.h"
#include "kit/kernel/VZCompressableData.h"
#include "kit/kernel/VZValueObject.h"

#include "KernelTestSupport.h"

#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

namespace
{

class Recorder : public VZHttpServiceObserver
{
public:
    void onFinishedDownloading(const VZPointer<VZHttpRequest>& request) override
    {
        finished.push_back(request);
    }
    void onFailedDownloading(const VZPointer<VZHttpRequest>& request) override { failed.push_back(request); }
    [[nodiscard]] std::size_t reports() const { return finished.size() + failed.size(); }
    std::vector<VZPointer<VZHttpRequest>> finished, failed;
};

class Callbacks : public platform::Object, public VZCallbackable
{
public:
    bool canReceiveCallbacksNow() override { return true; }
    void onSuccess(platform::Ref<platform::Object> value) { successes.push_back(value); }
    void onFailure(platform::Ref<platform::Object> value)
    {
        failures.push_back(value);
        ++failureCount;
    }
    std::vector<platform::Ref<platform::Object>> successes, failures;
    int failureCount = 0;
};

class VZHttpServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        (void)platform::RunLoop::main();
        ASSERT_GT(server.port(), 0) << "the loopback server did not start";
        service = platform::make<VZHttpService>(server.baseURL(), false);
        VZHttpService::setRequestCompletionHook([this](VZHttpRequest* r) { completed.push_back(r); });
    }
    void TearDown() override { VZHttpService::setRequestCompletionHook(nullptr); }

    std::string fixtureText(const std::string& name)
    {
        return platform::Data::contentsOfFile(kerneltest::fixture("http/" + name))
            .value_or(platform::Data())
            .toString();
    }

    kerneltest::LoopbackHttpServer server{kerneltest::fixture("http")};
    VZPointer<VZHttpService> service;
    std::vector<VZHttpRequest*> completed;
};

TEST_F(VZHttpServiceTest, DownloadsAndReportsA404AsFailure)
{
    auto recorder = platform::make<Recorder>();
    auto ok = service->startRequest("hello.txt", "GET", std::nullopt, recorder);
    auto missing = service->startRequest("missing.txt", "GET", std::nullopt, recorder);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(missing);
    EXPECT_EQ(service->runningRequestCount(), 2u);
    ASSERT_TRUE(kerneltest::runUntil([&] { return recorder->reports() == 2; }));

    ASSERT_EQ(recorder->finished.size(), 1u);
    EXPECT_EQ(recorder->finished[0].get(), ok.get());
    EXPECT_EQ(ok->statusCode(), 200);
    EXPECT_TRUE(ok->succeeded());
    EXPECT_EQ(ok->data().toString(), fixtureText("hello.txt"));

    ASSERT_EQ(recorder->failed.size(), 1u);
    EXPECT_EQ(recorder->failed[0].get(), missing.get());
    EXPECT_EQ(missing->statusCode(), 404);
    EXPECT_FALSE(missing->succeeded());

    EXPECT_EQ(completed.size(), 2u) << "each request reaches the completion hook";
    EXPECT_EQ(service->runningRequestCount(), 0u);
}

TEST_F(VZHttpServiceTest, CancelledRequestsNeverReport)
{
    auto recorder = platform::make<Recorder>();
    auto cancelled = service->startRequest("blob.bin", "GET", std::nullopt, recorder);
    ASSERT_TRUE(cancelled);
    cancelled->cancelImmediately();
    EXPECT_FALSE(cancelled->isRunning());

    auto second = platform::make<Recorder>();
    service->startRequest("hello.txt", "GET", std::nullopt, recorder);
    service->startRequest("blob.bin", "GET", std::nullopt, second);
    service->cancelAllRequests();
    EXPECT_EQ(service->runningRequestCount(), 0u);

    // A later request completes; nothing of the cancelled ones arrived meanwhile.
    auto witness = platform::make<Recorder>();
    service->startRequest("hello.txt", "GET", std::nullopt, witness);
    ASSERT_TRUE(kerneltest::runUntil([&] { return witness->reports() == 1; }));
    EXPECT_EQ(recorder->reports(), 0u);
    EXPECT_EQ(second->reports(), 0u);
    EXPECT_EQ(completed.size(), 1u);
}

TEST_F(VZHttpServiceTest, AConnectionThatCannotBeMadeFails)
{
    bdtest::RefusingPort refusing;
    ASSERT_GT(refusing.port(), 0);
    auto recorder = platform::make<Recorder>();
    auto closed =
        platform::make<VZHttpService>("http://127.0.0.1:" + std::to_string(refusing.port()) + "/", false);
    auto request = closed->startRequest("x", "GET", std::nullopt, recorder);
    ASSERT_TRUE(request);
    ASSERT_TRUE(kerneltest::runUntil([&] { return recorder->reports() == 1; }));
    ASSERT_EQ(recorder->failed.size(), 1u);
    EXPECT_TRUE(request->error().has_value());
    EXPECT_EQ(request->statusCode(), 0);
}

// A request that cannot even start (no URL, or nothing that can load it) still reports its
// failure, after startRequest has returned it, so that a caller waiting for it does not wait forever.
TEST_F(VZHttpServiceTest, ARequestThatCannotStartStillReportsItsFailure)
{
    struct Case
    {
        std::string base, path, logged;
        long code;
    };
    const Case cases[] = {
        {"", "not a url", "VZHttpService: cannot make a URL", platform::kURLErrorBadURL},
        {"http://", "", "VZHttpService: cannot make a URL", platform::kURLErrorBadURL},
        {"", "ftp://127.0.0.1/file", "VZHttpService: ftp://127.0.0.1/file failed",
         platform::kURLErrorUnsupportedURL},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.base + c.path);
        platform::LogCapture log;
        completed.clear();
        auto recorder = platform::make<Recorder>();
        auto service = platform::make<VZHttpService>(c.base, false);
        auto request = service->startRequest(c.path, "GET", std::nullopt, recorder);
        ASSERT_TRUE(request);
        EXPECT_EQ(recorder->reports(), 0u) << "reported before the caller had the request";
        ASSERT_TRUE(kerneltest::runUntil([&] { return recorder->reports() == 1; }));
        EXPECT_TRUE(log.contains(c.logged));
        ASSERT_EQ(recorder->failed.size(), 1u);
        EXPECT_EQ(recorder->failed[0].get(), request.get());
        ASSERT_TRUE(request->error().has_value());
        EXPECT_EQ(request->error()->code, c.code);
        EXPECT_EQ(completed.size(), 1u);
        EXPECT_EQ(service->runningRequestCount(), 0u);
    }
}

TEST_F(VZHttpServiceTest, ARequestThatCannotStartAndIsCancelledDoesNotReport)
{
    auto recorder = platform::make<Recorder>();
    auto empty = platform::make<VZHttpService>("", false);
    auto request = empty->startRequest("not a url", "GET", std::nullopt, recorder);
    ASSERT_TRUE(request);
    empty->cancelAllRequests();
    // A later request completes; the cancelled one stays silent.
    auto absolute = empty->startRequest(server.baseURL() + "hello.txt", "GET", std::nullopt, recorder);
    ASSERT_TRUE(absolute);
    ASSERT_TRUE(kerneltest::runUntil([&] { return recorder->finished.size() == 1; }));
    EXPECT_TRUE(recorder->failed.empty());
}

TEST_F(VZHttpServiceTest, BlobObserverInBothModes)
{
    auto callbacks = platform::make<Callbacks>();
    VZDelegate success(callbacks.get(), &Callbacks::onSuccess);
    VZDelegate failure(callbacks.get(), &Callbacks::onFailure);
    auto user = vz::ValueObject::with("pass-through");

    auto responseMode = platform::make<VZBlobDownloadObserver>(success, failure, true);
    service->startRequest("blob.bin", "GET", std::nullopt, "", "", user, "", responseMode);
    service->startRequest("nothing.bin", "GET", std::nullopt, "", "", user, "", responseMode);
    ASSERT_TRUE(
        kerneltest::runUntil([&] { return callbacks->successes.size() + callbacks->failures.size() == 2; }));
    ASSERT_EQ(callbacks->successes.size(), 1u);
    auto ok = platform::ref_cast<VZS3Response>(callbacks->successes[0]);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->statusCode(), 200);
    ASSERT_TRUE(ok->data());
    EXPECT_EQ(ok->data()->toString(), fixtureText("blob.bin"));
    EXPECT_EQ(ok->userParam().get(), user.get());
    ASSERT_EQ(callbacks->failures.size(), 1u);
    auto bad = platform::ref_cast<VZS3Response>(callbacks->failures[0]);
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->statusCode(), 404);
    ASSERT_TRUE(bad->data()) << "a server's error answer keeps its body";
    EXPECT_NE(bad->data()->toString().find("404"), std::string::npos) << bad->data()->toString();
    EXPECT_EQ(bad->userParam().get(), user.get());

    // Data mode: the body read as a serialized blob (written here by Python's zlib), or nil for a
    // missing blob and for one whose declared length lies.
    callbacks->successes.clear();
    callbacks->failures.clear();
    VZCompressableData::setDisableCompression(false);
    auto dataMode = platform::make<VZBlobDownloadObserver>(success, failure, false);
    service->startRequest("packed.blob", "GET", std::nullopt, dataMode);
    service->startRequest("nothing.bin", "GET", std::nullopt, dataMode);
    service->startRequest("lying.blob", "GET", std::nullopt, dataMode);
    ASSERT_TRUE(
        kerneltest::runUntil([&] { return callbacks->successes.size() + callbacks->failures.size() == 3; }));
    VZCompressableData::setDisableCompression(true);
    ASSERT_EQ(callbacks->successes.size(), 1u);
    auto body = platform::ref_cast<vz::ValueObject>(callbacks->successes[0]);
    ASSERT_TRUE(body);
    std::string expected;
    for (int i = 0; i < 500; ++i)
        expected += "unpacked blob ";
    EXPECT_EQ(body->value().data().toString(), expected);
    ASSERT_EQ(callbacks->failures.size(), 2u);
    EXPECT_FALSE(callbacks->failures[0]);
    EXPECT_FALSE(callbacks->failures[1]);
}

} // namespace
