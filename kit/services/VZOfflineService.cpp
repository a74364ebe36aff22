#include "kit/services/VZOfflineService.h"

#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZSettings.h"
#include "kit/services/VZAchievementService.h"
#include "kit/services/VZHighScoreService.h"
#include "kit/services/VZLeaderboardService.h"
#include "kit/services/VZOfflineStore.h"
#include "kit/services/VZUserService.h"

#include "platform/foundation/NumericText.h"

#include <cstdio>
#include <mutex>
#include <optional>

namespace
{

struct OfflineState
{
    platform::Ref<VZOfflineService> instance;
    VZSqlQuery schemaVersionQuery;
    VZSqlQuery setSchemaVersionQuery;
    std::optional<std::string> formattedAppVersion;
};

OfflineState& state()
{
    // Never destroyed: at process exit nothing may run statements or close handles in an order
    // that static destruction would choose.
    static auto* s = new OfflineState;
    return *s;
}

} // namespace

void VZOfflineService::initializeService()
{
    if (state().instance)
        return;
    auto service = platform::make<VZOfflineService>();
    if (service->init())
        state().instance = service;
}

void VZOfflineService::shutdownService()
{
    state().instance = nullptr;
}

platform::Ref<VZOfflineService> VZOfflineService::sharedInstance()
{
    return state().instance;
}

bool VZOfflineService::init()
{
    VadoZidor::setupOfflineDatabase();
    vz::offline::installBusyHandlers();
    setupOfflineSupport();
    return true;
}

void VZOfflineService::sendPendingData(const std::string& userId)
{
    VZHighScoreService::sendPendingHighScores(userId, true, VZDelegate(), VZDelegate());
}

VZOfflineService::~VZOfflineService()
{
    auto& s = state();
    s.formattedAppVersion.reset();
    s.schemaVersionQuery.destroyQueryNow();
    s.setSchemaVersionQuery.destroyQueryNow();
    // A statement left on a handle would keep it from closing, and would later run on a closed one.
    VZHighScoreService::destroyOfflineStatements();
    VZLeaderboardService::destroyOfflineStatements();
    VZUserService::destroyOfflineStatements();
    VZAchievementService::destroyOfflineStatements();
    VadoZidor::teardownOfflineDatabase();
}

void VZOfflineService::setupOfflineSupport()
{
    auto& s = state();
    sqlite3* handle = vz::offline::mainHandle();
    vz::offline::run(handle, kTableVersionsSql);
    s.schemaVersionQuery.reset(handle, "SELECT * FROM table_versions WHERE name = :name");
    s.setSchemaVersionQuery.reset(handle,
                                  "REPLACE INTO table_versions (name, version) values (:name, :version)");
    setTableVersion("table_versions", 1);
    // A plain insert: an existing row (the store was set up before) makes it fail and change nothing.
    vz::offline::run(handle,
                     "INSERT INTO table_versions (name, version) values ('unlocked_achievements', 1)");
    VZAchievementService::setupOfflineSupport(false);
    VZHighScoreService::setupOfflineSupport(false);
    VZLeaderboardService::setupOfflineSupport(false);
    VZUserService::setupOfflineSupport(false);
}

int VZOfflineService::getTableVersion(const std::string& name)
{
    auto& query = state().schemaVersionQuery;
    query.bind(":name", name);
    int version = query.execute() ? query.getInt("version") : 0;
    query.resetQuery();
    return version;
}

bool VZOfflineService::setTableVersion(const std::string& name, int version)
{
    auto& query = state().setSchemaVersionQuery;
    query.bind(":name", name);
    query.bind(":version", std::to_string(version));
    query.execute();
    bool finished = !query.failed();
    query.resetQuery();
    return finished;
}

std::string VZOfflineService::formatAppVersion(const std::string& bundleVersion)
{
    int parts[3] = {0, 0, 0};
    std::size_t start = 0;
    for (int i = 0; i < 3 && start <= bundleVersion.size(); ++i)
    {
        std::size_t dot = bundleVersion.find('.', start);
        std::size_t end = dot == std::string::npos ? bundleVersion.size() : dot;
        parts[i] = platform::intValue(std::string_view(bundleVersion).substr(start, end - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    char text[48];
    std::snprintf(text, sizeof text, "%04i.%02i.%02i", parts[0], parts[1], parts[2]);
    return text;
}

std::string VZOfflineService::getFormattedAppVersion()
{
    auto& s = state();
    if (!s.formattedAppVersion)
    {
        auto* settings = VZSettings::Instance();
        s.formattedAppVersion = formatAppVersion(settings ? settings->clientBundleVersion() : std::string());
    }
    return *s.formattedAppVersion;
}
