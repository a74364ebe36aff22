// Signing throughput of the OAuth client: 100,000 requests signed into platform requests (HMAC-SHA1,
// 19 parameters each), next to python3-oauthlib signing the same requests, measured in the same
// run. Also the cost of one signature as the parameter count grows.

#include "kit/netlib/oauth/OAuthURLRequest.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

using platform::Ref;

// Signs the same 100,000 prepared requests here and in a Python process and reports signatures per
// second for both, then times single signatures with 5, 20 and 100 caller parameters. prepared()
// builds requests and OAuth parameters once, outside the timed loops, and the two bulk benchmarks
// share them. Nonces and timestamps are fixed functions of the request number, so both signers can
// arrive at identical signatures; the Python benchmark compares request 0 and reports an error
// instead of a rate when they differ.
constexpr int kRequests = 100000;
const char* const kURL = "http://127.0.0.1:8080/api/users/@me/activities.xml";
// The HMAC-SHA1 key of OAuth 1.0: the client secret and the token secret joined by an ampersand.
const std::string kKey = "bench-secret&bench-token-secret";

// Different for each request yet the same in every run: 42 gives
// 00000000-0000-4000-8000-000000000042, 36 characters that fit the buffer with room to spare.
std::string nonce(int i)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "00000000-0000-4000-8000-%012d", i);
    return buf;
}

// Only the nonce depends on i. The signature is not in the list, since signing is what adds it.
OAuthURLRequestParameter::List oauthParameters(int i)
{
    auto p = [](const char* n, std::string v)
    { return OAuthURLRequestParameter::parameterWithName(n, std::move(v)); };
    return {p("oauth_consumer_key", "bench-key"),
            p("oauth_token", "bench-token"),
            p("oauth_signature_method", "HMAC-SHA1"),
            p("oauth_timestamp", "1300000000"),
            p("oauth_nonce", nonce(i)),
            p("oauth_version", "1.0")};
}

struct Prepared
{
    // The two lists run in parallel: requests[i] is signed with oauth[i], so they must be filled
    // in the same order.
    std::vector<Ref<OAuthURLRequest>> requests;
    std::vector<OAuthURLRequestParameter::List> oauth;
};

// The same requests as oauthlib_rate.py.
const Prepared& prepared()
{
    static const Prepared p = []
    {
        // Set before the first request is built, so that every request sees the same client
        // information.
        oauth::setClientInformationSource(
            [] {
                return oauth::ClientInformation{"1.0", "com.example.game", "3072011", "en_US", "0"};
            });
        Prepared out;
        auto url = platform::URL::URLWithString(kURL);
        for (int i = 0; i < kRequests; ++i)
        {
            auto r = platform::make<OAuthURLRequest>();
            r->initWithURL(
                url, {OAuthURLRequestParameter::parameterWithName("user_id", std::to_string(i)),
                      OAuthURLRequestParameter::parameterWithName("text", "hello world " + std::to_string(i)),
                      OAuthURLRequestParameter::parameterWithName("page", std::to_string(i % 7))});
            out.requests.push_back(r);
            out.oauth.push_back(oauthParameters(i));
        }
        return out;
    }();
    return p;
}

// The searched text is 17 characters long, and its equals sign keeps it from matching
// oauth_signature_method. Everything after it is taken, so the signature has to be the URL's last
// parameter. Without a match the result is empty.
std::string signatureOf(const Ref<platform::URLRequest>& r)
{
    const std::string& text = r->URL()->absoluteString();
    std::size_t at = text.find("&oauth_signature=");
    return at == std::string::npos ? std::string() : text.substr(at + 17);
}

// Turns %2B into a plus sign, stepping over the two digits as well. A literal plus stays a plus,
// not a space, which matters for Base64 text. A percent sign with fewer than two characters after
// it is copied as it is; two that are not hexadecimal make stoi throw.
std::string unescape(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i)
    {
        if (s[i] == '%' && i + 2 < s.size())
        {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
        else
        {
            out += s[i];
        }
    }
    return out;
}

void BM_SignRequests(benchmark::State& state)
{
    const Prepared& p = prepared();
    std::string first;
    for (auto _ : state)
    {
        for (int i = 0; i < kRequests; ++i)
        {
            auto signedRequest = p.requests[i]->urlRequestSignedWithSecret(kKey, "HMAC-SHA1", p.oauth[i]);
            // Only one signature in the pass is copied out, so the label adds next to nothing to
            // the time.
            if (i == 0)
                first = signatureOf(signedRequest);
            benchmark::DoNotOptimize(signedRequest.get());
        }
    }
    state.counters["signatures_per_second"] =
        benchmark::Counter(double(state.iterations()) * kRequests, benchmark::Counter::kIsRate);
    state.SetLabel("first signature " + unescape(first));
}
// One iteration is enough, as it already holds 100,000 signatures; the rate is taken from wall
// time.
BENCHMARK(BM_SignRequests)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OauthlibSignRequests(benchmark::State& state)
{
    const std::string command = "/usr/bin/python3 " + std::string(BD_SOURCE_DIR) +
                                "/bench/kit/oauth/oauthlib_rate.py " + std::to_string(kRequests);
    // Our signature of request 0, to check that both sides signed the same requests.
    const Prepared& p = prepared();
    const std::string ours =
        unescape(signatureOf(p.requests[0]->urlRequestSignedWithSecret(kKey, "HMAC-SHA1", p.oauth[0])));
    double seconds = 0;
    for (auto _ : state)
    {
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
        {
            state.SkipWithError("python3 could not be started");
            return;
        }
        char line[512] = {};
        bool got = std::fgets(line, sizeof line, pipe) != nullptr;
        // Closed before any result is judged, so the child process is waited for on the failure
        // paths too.
        int rc = pclose(pipe);
        int count = 0;
        char first[128] = {};
        // All three values must be read. The width 127 leaves room for the terminator in first; a
        // Base64 HMAC-SHA1 signature takes 28 characters.
        if (!got || rc != 0 ||
            std::sscanf(line, "count %d seconds %lf first %127s", &count, &seconds, first) != 3)
        {
            state.SkipWithError("oauthlib_rate.py gave no result");
            return;
        }
        if (ours != first)
        {
            state.SkipWithError(("the two signers disagree on request 0: " + ours + " vs " + first).c_str());
            return;
        }
        // The script's own figure is used as the time, which keeps the start of the interpreter
        // out of the comparison.
        state.SetIterationTime(seconds);
    }
    // Already a rate, hence no kIsRate flag: 20 seconds would give 5,000 per second. Zero seconds
    // gives 0 instead of a division by zero.
    state.counters["signatures_per_second"] = benchmark::Counter(seconds > 0 ? kRequests / seconds : 0);
    state.SetLabel("python3-oauthlib, same requests");
}
BENCHMARK(BM_OauthlibSignRequests)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

// One signature with n caller parameters (plus the 5 client information and 6 OAuth ones).
void BM_SignOneRequest(benchmark::State& state)
{
    // Set here as well, because a benchmark filter can run this one without prepared() ever being
    // called.
    oauth::setClientInformationSource(
        [] {
            return oauth::ClientInformation{"1.0", "com.example.game", "3072011", "en_US", "0"};
        });
    OAuthURLRequestParameter::List params;
    // The brackets and spaces have to be percent-encoded, so each added parameter costs escaping
    // as well as hashing.
    for (int i = 0; i < state.range(0); ++i)
        params.push_back(OAuthURLRequestParameter::parameterWithName("param[" + std::to_string(i) + "]",
                                                                     "value number " + std::to_string(i)));
    auto r = platform::make<OAuthURLRequest>();
    r->initWithURL(platform::URL::URLWithString(kURL), params);
    auto oauth = oauthParameters(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(r->urlRequestSignedWithSecret(kKey, "HMAC-SHA1", oauth).get());
    state.counters["signatures_per_second"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SignOneRequest)->Arg(5)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
