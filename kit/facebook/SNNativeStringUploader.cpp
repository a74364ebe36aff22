/*
 * Turns a set of strings into JSON, uploads it from a worker thread and gives the caller a plain
 * count. uploadStringSet builds the parameter and blocks in the receiver, whose worker makes the
 * request and turns its own run loop until the delegate is marked done. The outcome crosses
 * threads under m_uploadLock, with m_finished as the condition the caller waits on. The receiver
 * lives on the caller's stack, so the worker must end before uploadStringSet returns.
 */
#include "kit/facebook/SNNativeStringUploader.h"

#include "kit/facebook/SNRequest.h"
#include "kit/facebook/SNSession.h"
#include "kit/kernel/VZJsonCoder.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <thread>

namespace
{
class WorkerDelegate : public SNRequestDelegate
{
public:
    void requestDidLoad(SNRequest&, const platform::Value& result) override
    {
        done = true;
        // A string reply of "12" gives 12; a reply of another type counts as 0, not as an error.
        count = result.isString() ? result.intValue() : 0;
    }
    void requestDidFailWithError(SNRequest&, const platform::Error& e) override
    {
        platform::log("in request didFail");
        done = true;
        error = e;
    }
    bool done = false;
    int count = 0;
    std::optional<platform::Error> error;
};
} // namespace

std::string SNNativeStringUploader::nativeStringsJson(const platform::Dictionary& strings)
{
    platform::Array entries;
    entries.reserve(strings.count());
    for (const auto& [text, description] : strings)
    {
        platform::Value entry;
        platform::Dictionary& fields = entry.mutableDictionary();
        fields.set("text", platform::Value(text));
        fields.set("description", platform::Value(description.stringValue()));
        entries.push_back(std::move(entry));
    }
    return VZJsonCoder::encodeObject(platform::Value(std::move(entries))).value_or("[]");
}

int SNNativeStringUploader::uploadStringSet(const std::optional<platform::Dictionary>& strings,
                                            platform::Error* error)
{
    if (!strings)
        throw platform::Exception("NilDictionaryException", "dictionary was nil.");
    SNUploadResultReceiver receiver;
    platform::Dictionary params;
    params.set("native_strings", platform::Value(nativeStringsJson(*strings)));
    receiver.requestWithParams(params);
    // *error is written only on failure, so a caller must go by the result of -1, not by what its
    // error object held before.
    if (error && receiver.uploadError())
        *error = *receiver.uploadError();
    return receiver.uploadResult();
}

void SNUploadResultReceiver::requestWithParams(const platform::Dictionary& params)
{
    std::thread worker([this, params] { requestAndReceiveResult(params); });
    {
        std::unique_lock lock(m_uploadLock);
        // The predicate covers a worker that finishes before the wait begins, as well as spurious
        // wake-ups.
        m_done.wait(lock, [this] { return m_finished; });
    }
    // Joined because the worker uses this object; after the join the getters can read the result
    // without the lock.
    worker.join();
}

void SNUploadResultReceiver::requestAndReceiveResult(const platform::Dictionary& params)
{
    // Declared outside the block so that it outlives the request, which keeps a plain pointer to
    // it.
    WorkerDelegate delegate;
    {
        auto request = SNRequest::requestWithSession(SNSession::session(), &delegate);
        if (!SNSession::session())
            delegate.requestDidFailWithError(
                *request, platform::Error("SNNativeStringUploader", -1, std::string("There is no session.")));
        else
            request->call("facebook.intl.uploadNativeStrings", params);
        // Each turn lasts at most 0.05 s, then done is checked again. With no session the failure
        // has already set done, and the loop is skipped.
        while (!delegate.done)
            platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0.05, true);
    }
    std::lock_guard lock(m_uploadLock);
    m_uploadResult = delegate.error ? -1 : delegate.count;
    m_uploadError = delegate.error;
    m_finished = true;
    m_done.notify_all();
}
