#pragma once
// The kit's first call after start-up and after every login: one POST of "bootstrap.xml" that
// names the device (and, optionally, the user); its reply is applied on the kit's bootstrap thread
// and the caller learns the outcome on the main thread.

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VZService.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

class VZBootstrapService : public VZService
{
public:
    static void doBootstrapWithNewAccount(bool newAccount, const std::optional<std::string>& userId,
                                          const VZDelegate& onSucceededLoggingIn,
                                          const VZDelegate& onFailedLoggingIn);
    [[nodiscard]] static bool bootstrapInProgress();

    static void initializeService();
    static void shutdownService();
    [[nodiscard]] static platform::Ref<VZBootstrapService> sharedInstance();

    void populateKnownResources(VZResourceNameMap& map) override;

    // Bootstrap thread: applies the reply, then completes on the main thread.
    void bootstrapSucceededOnBootstrapThread(platform::Ref<VZPaginatedSeries> series);
    // Main thread.
    void bootstrapSucceeded(platform::Ref<VZPaginatedSeries> series);
    void bootstrapFailed(platform::Ref<platform::Object> loaderOrNothing);

    // The flag itself (the class's bootstrapInProgress() reads the shared instance's): a start
    // while it is set fails at once.
    [[nodiscard]] bool isInProgress() const noexcept { return m_bootstrapInProgress.load(); }
    void setBootstrapInProgress(bool inProgress) noexcept { m_bootstrapInProgress.store(inProgress); }

private:
    void start(bool newAccount, const std::optional<std::string>& userId, const VZDelegate& success,
               const VZDelegate& failure);
    void failOnMain();

    std::atomic<bool> m_bootstrapInProgress{false};
    std::mutex m_delegatesMutex;
    VZDelegate m_success;
    VZDelegate m_failure;
};
