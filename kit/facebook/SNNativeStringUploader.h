#pragma once
// Uploads native strings with their descriptions in one blocking call: the REST call
// "facebook.intl.uploadNativeStrings" runs on a worker thread's own run loop while the caller
// waits. The "native_strings" parameter is a JSON array of {"text", "description"} objects.

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

class SNNativeStringUploader
{
public:
    // Raises "NilDictionaryException" when strings is missing. The result is the count the
    // network reports, or -1 with *error set on failure.
    static int uploadStringSet(const std::optional<platform::Dictionary>& strings, platform::Error* error);
    // The parameter text for a set of strings (native string -> description), in its order.
    [[nodiscard]] static std::string nativeStringsJson(const platform::Dictionary& strings);
};

// One upload: the hand-over between the waiting caller and the worker.
class SNUploadResultReceiver
{
public:
    // Runs the call on a new thread and returns when its result is in.
    void requestWithParams(const platform::Dictionary& params);
    [[nodiscard]] int uploadResult() const { return m_uploadResult; }
    [[nodiscard]] const std::optional<platform::Error>& uploadError() const { return m_uploadError; }

private:
    void requestAndReceiveResult(const platform::Dictionary& params);

    std::mutex m_uploadLock;
    std::condition_variable m_done;
    bool m_finished = false;
    int m_uploadResult = 0;
    std::optional<platform::Error> m_uploadError;
};
