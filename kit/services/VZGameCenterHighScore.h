#pragma once
// One batch of scores sent to Game Center and to the service at the same time, with exactly one
// outcome once both halves have answered: failure when either failed, success otherwise (with the
// service's reply when the service answered last). Used on the main thread only: the bridge posts
// every Game Center answer there, and the service's callbacks target it.

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VZRequestHandle.h"
#include "kit/kernel/VZDelegate.h"
#include "kit/services/VZHighScoreBatchEntry.h"

#include "platform/foundation/Object.h"

#include <optional>
#include <string>
#include <vector>

class VZGameCenterHighScore : public platform::Object, public VZCallbackable
{
public:
    enum Status : unsigned
    {
        NotStarted = 0,
        Waiting = 1,
        Succeeded = 2,
        Failed = 3,
    };

    [[nodiscard]] bool initWithSeries(const std::vector<platform::Ref<VZHighScoreBatchEntry>>& batch);
    void setSilently(bool silently) { m_silently = silently; }
    [[nodiscard]] bool silently() const { return m_silently; }
    void setMessage(std::optional<std::string> message) { m_message = std::move(message); }
    [[nodiscard]] const std::optional<std::string>& message() const { return m_message; }

    // Sends the scores with a Game Center category there and the batch to the service. An empty
    // batch succeeds at once. Returns the POST's handle, or nothing.
    platform::Ref<VZRequestHandle> submitOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure,
                                                   const VZDelegate& onUploadBlob);

    // The service half's answers.
    void vadoZidorSuccess(platform::Ref<VZPaginatedSeries> resources);
    void vadoZidorFailure(platform::Ref<platform::Object> failure);
    void testCompletion(platform::Ref<platform::Object> parameter = nullptr);

    [[nodiscard]] unsigned vadoZidorStatus() const noexcept { return m_vadoZidorStatus; }
    [[nodiscard]] unsigned gameCenterStatus() const noexcept { return m_gameCenterStatus; }
    [[nodiscard]] unsigned gameCenterCount() const noexcept { return m_gameCenterCount; }
    [[nodiscard]] bool reported() const noexcept { return m_reported; }

    bool canReceiveCallbacksNow() override { return true; }

    // Lets go of every submission still waiting for an answer, reporting nothing: the kit is shutting
    // down, and a request it cancels never answers (each would otherwise hold itself for ever).
    static void abandonAll();

private:
    void gameCenterAnswered(bool failed);

    std::vector<platform::Ref<VZHighScoreBatchEntry>> m_scores;
    bool m_silently = false;
    std::optional<std::string> m_message;
    VZDelegate m_successDelegate;
    VZDelegate m_failureDelegate;
    VZDelegate m_uploadBlobDelegate;
    unsigned m_vadoZidorStatus = NotStarted;
    unsigned m_gameCenterStatus = NotStarted;
    unsigned m_gameCenterCount = 0;
    // Set with the one outcome; later answers change nothing.
    bool m_reported = false;
    // Holds the submission from submit until its outcome.
    platform::Ref<VZGameCenterHighScore> m_self;
};
