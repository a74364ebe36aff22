/*
 * Brings up the offline store, loads the definitions bundled with the application into it and
 * merges what the bootstrap reply delivers. Starting the service opens the database, creates the
 * tables and prepares the statements, then imports the configuration file if its date differs from
 * the recorded one. File and reply are both parsed into VZOffline objects, whose lists go to the
 * achievement and leaderboard services for storing. Prepared statements live in process-wide
 * state, so the destructor has to release them before the database is closed.
 */
#include "kit/services/VZOfflineService.h"

#include "kit/core/VZBootstrap.h"
#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VZUser.h"
#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZHostFacts.h"
#include "kit/kernel/VZSettings.h"
#include "kit/kernel/VZXmlDocument.h"
#include "kit/services/VZAchievementService.h"
#include "kit/services/VZHighScoreService.h"
#include "kit/services/VZLeaderboardService.h"
#include "kit/services/VZOfflineStore.h"
#include "kit/services/VZUserService.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NumericText.h"

#include <sys/stat.h>

#include <cstdio>
#include <mutex>
#include <optional>

namespace
{

// Shared by the static methods. The two statements are usable from setupOfflineSupport until the
// destructor; the version text is filled on first use.
struct OfflineState
{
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

// The order matters: the database must be open before tables are made, and the tables and
// statements must exist before rows are carried over or the file is imported. A missing
// configuration file is no failure, since the store works without it.
bool VZOfflineService::init()
{
    if (!VZService::init())
        return false;
    VadoZidor::setupOfflineDatabase();
    vz::offline::installBusyHandlers();
    setupOfflineSupport();
    // Rows rescued from a database that was set aside go into the new one, so this waits until
    // setupOfflineSupport has created its tables.
    if (auto damaged = VadoZidor::takeSetAsideOfflineDatabase())
        vz::offline::carryOverPendingRows(*damaged);

    // The application's bundle as the kit knows it (the main bundle unless the host names another).
    const std::string path = vz::hostFacts().bundlePath + "/" + kConfigFileName + ".xml";
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return true;
    // Whole seconds in a signed 32-bit integer, as the version column has always held the date.
    const auto fileDate = static_cast<std::int32_t>(static_cast<std::int64_t>(st.st_mtime));
    // Any difference triggers an import, an older date included, so replacing the file with an
    // earlier one also takes effect. Both sides went through the same narrowing to 32 bits and
    // stay comparable. With no row yet the version reads as 0.
    if (getTableVersion("offline_config_file_date") == fileDate)
        return true;
    auto data = platform::Data::contentsOfFile(path);
    importOfflineConfig(data ? std::string(reinterpret_cast<const char*>(data->bytes()), data->length())
                             : std::string());
    // Recorded also when the file held nothing usable: it is tried again only once it changes.
    setTableVersion("offline_config_file_date", fileDate);
    return true;
}

// Handles the top-level elements one by one: profile page info goes to the facade, offline blocks
// to the store, and other kinds are skipped. An unreadable text is logged and leaves the store
// untouched.
void VZOfflineService::importOfflineConfig(const std::string& xml)
{
    auto document = VZXmlDocument::xmlDocumentWithString(xml);
    if (!document)
    {
        platform::logf("VZOfflineService: the offline configuration file is not a readable reply");
        return;
    }
    VZResourceNameMap map;
    shareKnownResources(map);
    auto series = VZResource::resourcesFromXml(*document, map);
    // The series is tested in the loop condition, so a document that yields none simply ends the
    // import.
    for (std::size_t i = 0; series && i < series->count(); ++i)
    {
        const platform::Ref<platform::Object> resource = series->objectAtIndex(i);
        if (auto info = platform::ref_cast<VZGameProfilePageInfo>(resource))
        {
            VadoZidor::setLocalGameProfileInfo(info);
            continue;
        }
        auto offline = platform::ref_cast<VZOffline>(resource);
        if (!offline)
            continue;
        // Bundled definitions belong to no user and are stored without a sync time, as they did
        // not come from the server.
        VZLeaderboardService::synchLeaderboardsList(offline->leaderboards(),
                                                    offline->leaderboardAggregations(), std::nullopt, false);
        VZAchievementService::synchAchievementsList(offline->achievements(), std::string());
    }
}

// Used for the file import and for the service's own replies, so both recognise the same element
// names. A new kind of element has to be added here to be known to either.
void VZOfflineService::shareKnownResources(VZResourceNameMap& map)
{
    map.addResource(VZGameProfilePageInfo::kResourceName, VZGameProfilePageInfo::resourceClassRecord());
    map.addResource(VZOffline::kResourceName, VZOffline::resourceClassRecord());
    map.addResource(VZAchievement::kResourceName, VZAchievement::resourceClassRecord());
    map.addResource(VZUnlockedAchievement::kResourceName, VZUnlockedAchievement::resourceClassRecord());
    map.addResource(VZHighScore::kResourceName, VZHighScore::resourceClassRecord());
    map.addResource(VZLeaderboard_Sync::kResourceName, VZLeaderboard_Sync::resourceClassRecord());
    map.addResource(VZLeaderboardAggregation::kResourceName, VZLeaderboardAggregation::resourceClassRecord());
    map.addResource(VZUser::kResourceName, VZUser::resourceClassRecord());
}

void VZOfflineService::populateKnownResources(VZResourceNameMap& map)
{
    shareKnownResources(map);
}

void VZOfflineService::getBootstrapCallParams(VZHttpNestedQueryStringWriter& params,
                                              const std::string& userId)
{
    params.io("achievements_sync_date", VZAchievementService::getLastSyncDateForUserId(userId));
    // This date is the smaller of the newest score sync and the newest board sync: scores synced
    // at 500 and boards at 300 give 300, and a user without synced scores gives 0.
    params.io("leaderboards_sync_date", VZLeaderboardService::getLastSyncDateForUserId(userId));
}

void VZOfflineService::syncOfflineData(const VZOffline& offline, const VZBootstrap& bootstrap)
{
    // Without a user the whole block is dropped, shared definitions included, because the calls
    // below need a user id.
    if (!bootstrap.user)
        return;
    const VZUser& user = *bootstrap.user;
    VZUserService::createLocalUser(user.resourceId(), user.name(), user.profilePictureUrl());
    VZAchievementService::synchAchievementsList(offline.achievements(), user.resourceId());
    // Unlike the file import, this passes the user and asks for sync times, which later feed
    // getBootstrapCallParams.
    VZLeaderboardService::synchLeaderboardsList(offline.leaderboards(), offline.leaderboardAggregations(),
                                                user.resourceId(), true);
}

// --- VZOffline

void VZOffline::describeFields(VZResourceDataMap& m)
{
    // Each nested list reaches its setter untyped and is narrowed there to the expected class.
    m.addNestedResourceArrayField("achievements", &VZOffline::setAchievements);
    m.addNestedResourceArrayField("leaderboards", &VZOffline::setLeaderboards);
    m.addNestedResourceArrayField("leaderboard_aggregations", &VZOffline::setLeaderboardAggregations);
}

namespace
{
// The elements of the list that are of the list's class.
template <class T> std::vector<platform::Ref<T>> elementsOf(const VZObjectList& list)
{
    // Elements of another class are left out without notice and the order of the rest is kept. The
    // setters assign the result, so a second list replaces the first instead of adding to it.
    std::vector<platform::Ref<T>> out;
    for (const auto& o : list)
        if (auto t = platform::ref_cast<T>(o))
            out.push_back(std::move(t));
    return out;
}
} // namespace

void VZOffline::setAchievements(const VZObjectList& list)
{
    m_achievements = elementsOf<VZAchievement>(list);
}

void VZOffline::setLeaderboards(const VZObjectList& list)
{
    m_leaderboards = elementsOf<VZLeaderboard_Sync>(list);
}

void VZOffline::setLeaderboardAggregations(const VZObjectList& list)
{
    m_leaderboardAggregations = elementsOf<VZLeaderboardAggregation>(list);
}

// No callbacks are given for either kind of pending data, so the caller does not learn the outcome
// here.
void VZOfflineService::sendPendingData(const std::string& userId)
{
    VZAchievementService::sendPendingAchievements(userId, true, {}, {});
    VZHighScoreService::sendPendingHighScores(userId, true, VZDelegate(), VZDelegate());
}

VZOfflineService::~VZOfflineService()
{
    auto& s = state();
    // The state outlives the service, so it is cleared by hand; the next use formats the version
    // again.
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
    // The table has to exist before the two statements below are prepared, since SQLite resolves
    // table names when it compiles a statement.
    vz::offline::run(handle, kTableVersionsSql);
    s.schemaVersionQuery.reset(handle, "SELECT * FROM table_versions WHERE name = :name");
    s.setSchemaVersionQuery.reset(handle,
                                  "REPLACE INTO table_versions (name, version) values (:name, :version)");
    // Already runs through the statement prepared just above, so it cannot move further up.
    setTableVersion("table_versions", 1);
    // An existing row (the store was set up before) is left as it is.
    vz::offline::run(
        handle, "INSERT OR IGNORE INTO table_versions (name, version) values ('unlocked_achievements', 1)");
    // Passing false keeps existing tables and their rows; each service creates what is absent and
    // prepares its own statements.
    VZAchievementService::setupOfflineSupport(false);
    VZHighScoreService::setupOfflineSupport(false);
    VZLeaderboardService::setupOfflineSupport(false);
    VZUserService::setupOfflineSupport(false);
}

// Gives 0 for a name without a row, so 0 cannot be told apart from a stored 0.
int VZOfflineService::getTableVersion(const std::string& name)
{
    auto& query = state().schemaVersionQuery;
    query.bind(":name", name);
    int version = query.execute() ? query.getInt("version") : 0;
    // The value is read first because the reset gives up the current row. Resetting also ends the
    // read, which would otherwise keep its lock on the database, and readies the statement for the
    // next call.
    query.resetQuery();
    return version;
}

bool VZOfflineService::setTableVersion(const std::string& name, int version)
{
    auto& query = state().setSchemaVersionQuery;
    query.bind(":name", name);
    query.bind(":version", std::to_string(version));
    query.execute();
    // The outcome is taken before the reset, while it still belongs to this execution.
    bool finished = !query.failed();
    query.resetQuery();
    return finished;
}

// Pads the first three parts so that comparing texts gives the same order as comparing numbers:
// "1.9" becomes "0001.09.00" and "1.10" becomes "0001.10.00", which sorts after it, while the raw
// texts would sort the other way round. This holds for non-negative parts up to 9999, 99 and 99.
// Missing parts stay 0 and a fourth part is ignored.
std::string VZOfflineService::formatAppVersion(const std::string& bundleVersion)
{
    int parts[3] = {0, 0, 0};
    std::size_t start = 0;
    for (int i = 0; i < 3 && start <= bundleVersion.size(); ++i)
    {
        // For "2.5" the first pass finds the dot at 1, stores 2 and moves start to 2; the second
        // finds none, stores 5 and leaves the loop, giving "0002.05.00".
        std::size_t dot = bundleVersion.find('.', start);
        std::size_t end = dot == std::string::npos ? bundleVersion.size() : dot;
        parts[i] = platform::intValue(std::string_view(bundleVersion).substr(start, end - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    // Three 32-bit numbers of at most 11 characters, two dots and the terminator need 36, so
    // nothing is cut off.
    char text[48];
    std::snprintf(text, sizeof text, "%04i.%02i.%02i", parts[0], parts[1], parts[2]);
    return text;
}

// The first answer is kept until the service is destroyed, so the settings must be in place before
// the first call; a bundle version set afterwards is not noticed.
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
