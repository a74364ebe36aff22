#pragma once
// What the parts of NLHTTPRequest (NLHTTPRequest.cpp and the NLHTTPRequest*.cpp files beside it)
// share and nothing else includes: a connection of the class-wide pool, the class-wide state with
// its locks, and the helpers for time and errors. Defined in NLHTTPRequest.cpp.

#include "kit/netlib/http/NLHTTPRequest.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

// A connection of the class-wide pool.
class NLConnectionRecord
{
public:
    int id = 0;
    std::string host;
    int port = 0; // as written in the URL; 0 when it names none
    std::string scheme;
    std::optional<std::uint32_t> request;
    platform::Ref<platform::net::HTTPMessageStream> stream;
    double expires = 0;
};

namespace nl::detail
{

struct Globals
{
    std::mutex connectionsLock;
    std::vector<std::shared_ptr<NLConnectionRecord>> pool;
    int nextConnectionNumber = 0;
    std::uint32_t nextRequestNumber = 0;
    std::recursive_mutex progressLock;
    std::mutex bandwidthThrottlingLock;
    std::recursive_mutex sessionCookiesLock;
    std::recursive_mutex sessionCredentialsLock;
    std::vector<platform::Ref<platform::HTTPCookie>> sessionCookies;
    std::vector<NLHTTPRequest::SessionCredentials> sessionCredentials;
    std::vector<NLHTTPRequest::SessionProxyCredentials> sessionProxyCredentials;
    std::mutex credentialStorageLock;
    // Protection space (kind, host, port, protocol, realm) to its default credential.
    std::map<std::tuple<bool, std::string, int, std::string, std::string>, NLHTTPRequest::URLCredential>
        credentialStorage;
    std::atomic<double> defaultTimeOut{10.0};
    std::atomic<std::uint64_t> maxInflatedMemory{64ull << 20};
    // What the kit downloads to files (pictures, pages and their parts) is far below this.
    std::atomic<std::uint64_t> maxInflatedFile{64ull << 20};
    std::atomic<double> loadDeadline{300.0};
    // Bandwidth, under bandwidthThrottlingLock.
    std::uint32_t maxBandwidthPerSecond = 0;
    std::uint32_t bandwidthUsedInLastSecond = 0;
    std::optional<double> bandwidthMeasurementDate;
    std::deque<std::uint32_t> bandwidthUsageTracker;
    std::uint32_t averageBandwidthUsedPerSecond = 0;
    std::optional<double> throttleWakeUpTime;
    bool isBandwidthThrottled = false;
    bool shouldThrottleBandwidthForWWANOnly = false;
};

// The class-wide state, made on first use and never destroyed: threads may outlive static teardown.
Globals& g();
// The platform clock's time, in seconds.
double now();
// An error of NLHTTPRequestErrorDomain, with the underlying one in its user info.
platform::Error makeError(long code, const std::string& description,
                          const std::optional<platform::Error>& underlying = std::nullopt);
// A POSIX error on a file, named in its description.
platform::Error posixFileError(int err, const std::string& path);

} // namespace nl::detail
