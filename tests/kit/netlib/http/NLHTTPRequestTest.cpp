// The request object without a network: defaults, bodies, the header and credential rules,
// compression, the bandwidth rules under the virtual clock, form bodies and the queue's contract.

#include "kit/netlib/http/NLHTTPRequest.h"
#include "kit/netlib/http/NLCompression.h"
#include "kit/netlib/http/NLFormDataRequest.h"
#include "kit/netlib/http/NLInputStream.h"
#include "kit/netlib/http/NLNetworkQueue.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileLocations.h"
#include "platform/net/HTTPCookie.h"
#include "tests/kit/netlib/http/HTTPPeers.h"
#include "tests/support/LargestAllocation.h"
#include "tests/support/RunLoopWait.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <sys/stat.h>

using namespace httptest;
using platform::Data;
using platform::Ref;

namespace
{

std::optional<std::string> header(const NLHTTPRequest& r, const std::string& name)
{
    for (const auto& h : r.requestHeaders())
        if (h.first == name)
            return h.second;
    return std::nullopt;
}

Ref<NLHTTPRequest> request(const std::string& url = "https://example.test/a")
{
    return NLHTTPRequest::requestWithURL(u(url));
}

TEST(NLHTTPRequest, NewRequestsHaveTheDocumentedDefaults)
{
    Ref<NLHTTPRequest> r = request();
    EXPECT_EQ(r->requestMethod(), "GET");
    EXPECT_DOUBLE_EQ(r->timeOutSeconds(), 10.0);
    EXPECT_DOUBLE_EQ(r->persistentConnectionTimeoutSeconds(), 60.0);
    EXPECT_EQ(r->defaultResponseEncoding(), platform::Encoding::ISOLatin1);
    EXPECT_TRUE(r->requestCookies().empty());
    EXPECT_TRUE(r->useCookiePersistence());
    EXPECT_TRUE(r->useSessionPersistence());
    EXPECT_FALSE(r->useKeychainPersistence());
    EXPECT_TRUE(r->validatesSecureCertificate());
    EXPECT_EQ(r->runLoopMode(), platform::kDefaultRunLoopMode);
    NLHTTPRequest::setDefaultTimeOutSeconds(3.5);
    EXPECT_DOUBLE_EQ(request()->timeOutSeconds(), 3.5);
    NLHTTPRequest::setDefaultTimeOutSeconds(10.0);
}

TEST(NLHTTPRequest, BuildingTheBodySetsLengthAndMethod)
{
    struct Case
    {
        std::string method;
        std::string body;
        std::string methodAfter;
        bool hasLength;
    };
    const Case cases[] = {{"GET", "abc", "POST", true},  {"DELETE", "abc", "POST", true},
                          {"HEAD", "abc", "POST", true}, {"PUT", "abc", "PUT", true},
                          {"GET", "", "GET", false},     {"PATCH", "x", "PATCH", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method + " '" + c.body + "'");
        Ref<NLHTTPRequest> r = request();
        r->setRequestMethod(c.method);
        r->appendPostData(Data::fromString(c.body));
        r->buildPostBody();
        r->buildPostBody();
        EXPECT_EQ(r->requestMethod(), c.methodAfter);
        EXPECT_EQ(r->postLength(), c.body.size());
        EXPECT_EQ(header(*r, "Content-Length").has_value(), c.hasLength);
    }
}

TEST(NLHTTPRequest, ACompressedBodyIsMeasuredCompressed)
{
    Ref<NLHTTPRequest> r = request();
    r->setShouldCompressRequestBody(true);
    std::string text(100000, 'z');
    r->appendPostData(Data::fromString(text));
    r->buildPostBody();
    EXPECT_LT(r->postLength(), 1000u);
    EXPECT_EQ(header(*r, "Content-Length"), std::to_string(r->postLength()));
    r->buildRequestHeaders();
    EXPECT_EQ(header(*r, "Content-Encoding"), "gzip");
}

TEST(NLHTTPRequest, ABodyStreamedFromDiskUsesAPrivateTemporaryFileThatGoesAway)
{
    bdtest::TempDir dir;
    platform::FileLocations::setDataDirectory(dir.file("data"));
    std::string path;
    {
        Ref<NLHTTPRequest> r = request();
        r->setShouldStreamPostDataFromDisk(true);
        r->appendPostData(Data::fromString("part one, "));
        r->appendPostData(Data::fromString("part two"));
        r->buildPostBody();
        path = r->postBodyFilePath();
        ASSERT_FALSE(path.empty());
        EXPECT_TRUE(platform::hasPrefix(path, platform::FileLocations::temporaryDirectory()));
        struct stat st
        {
        };
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(r->postLength(), 18u);
        EXPECT_EQ(platform::Data::contentsOfFile(path)->toString(), "part one, part two");
    }
    EXPECT_FALSE(platform::FileManager::defaultManager().fileExistsAtPath(path));
}

TEST(NLHTTPRequest, ACopySharesTheBodyButNotTheHeadersCookiesQueueOrCompression)
{
    Recorder progress;
    Ref<NLHTTPRequest> r = request();
    r->appendPostData(Data::fromString("body"));
    r->addRequestHeader("X-A", "1");
    r->setShouldCompressRequestBody(true);
    r->setUploadProgressDelegate(&progress);
    r->setTimeOutSeconds(42);
    Ref<NLHTTPRequest> c = r->copy();
    EXPECT_EQ(c->postBody(), r->postBody()); // the same data object
    EXPECT_EQ(c->uploadProgressDelegate(), &progress);
    EXPECT_DOUBLE_EQ(c->timeOutSeconds(), 42);
    EXPECT_FALSE(c->shouldCompressRequestBody());
    EXPECT_EQ(c->queue(), nullptr);
    c->addRequestHeader("X-B", "2");
    EXPECT_EQ(r->requestHeaders().size(), 1u);
    EXPECT_EQ(c->requestHeaders().size(), 2u);
}

TEST(NLHTTPRequest, ACopyKeepsEveryConfigurationFieldAndAHEADRequestNone)
{
    Recorder delegate, upload, download;
    auto cookie = platform::HTTPCookie::cookieFromSetCookie("a=1; Path=/", *u("https://example.test/"));
    ASSERT_TRUE(cookie);
    struct Field
    {
        const char* name;
        std::function<void(NLHTTPRequest&)> set;
        std::function<bool(const NLHTTPRequest&)> isSet;
    };
    const std::vector<Field> fields = {
        {"delegate", [&](NLHTTPRequest& r) { r.setDelegate(&delegate); },
         [&](const NLHTTPRequest& r) { return r.delegate() == &delegate; }},
        {"requestMethod", [](NLHTTPRequest& r) { r.setRequestMethod("PUT"); },
         [](const NLHTTPRequest& r) { return r.requestMethod() == "PUT"; }},
        {"postBody", [](NLHTTPRequest& r) { r.setPostBody(std::make_shared<Data>(Data::fromString("b"))); },
         [](const NLHTTPRequest& r) { return r.postBody() && r.postBody()->toString() == "b"; }},
        {"shouldStreamPostDataFromDisk", [](NLHTTPRequest& r) { r.setShouldStreamPostDataFromDisk(true); },
         [](const NLHTTPRequest& r) { return r.shouldStreamPostDataFromDisk(); }},
        {"postBodyFilePath", [](NLHTTPRequest& r) { r.setPostBodyFilePath("/tmp/body"); },
         [](const NLHTTPRequest& r) { return r.postBodyFilePath() == "/tmp/body"; }},
        {"requestHeaders", [](NLHTTPRequest& r) { r.addRequestHeader("X-A", "1"); },
         [](const NLHTTPRequest& r) { return r.requestHeaders().size() == 1; }},
        {"requestCookies", [&](NLHTTPRequest& r) { r.setRequestCookies({cookie}); },
         [](const NLHTTPRequest& r) { return r.requestCookies().size() == 1; }},
        {"useCookiePersistence", [](NLHTTPRequest& r) { r.setUseCookiePersistence(false); },
         [](const NLHTTPRequest& r) { return !r.useCookiePersistence(); }},
        {"useKeychainPersistence", [](NLHTTPRequest& r) { r.setUseKeychainPersistence(true); },
         [](const NLHTTPRequest& r) { return r.useKeychainPersistence(); }},
        {"useSessionPersistence", [](NLHTTPRequest& r) { r.setUseSessionPersistence(false); },
         [](const NLHTTPRequest& r) { return !r.useSessionPersistence(); }},
        {"allowCompressedResponse", [](NLHTTPRequest& r) { r.setAllowCompressedResponse(false); },
         [](const NLHTTPRequest& r) { return !r.allowCompressedResponse(); }},
        {"downloadDestinationPath", [](NLHTTPRequest& r) { r.setDownloadDestinationPath("/tmp/d"); },
         [](const NLHTTPRequest& r) { return r.downloadDestinationPath() == "/tmp/d"; }},
        {"temporaryFileDownloadPath", [](NLHTTPRequest& r) { r.setTemporaryFileDownloadPath("/tmp/t"); },
         [](const NLHTTPRequest& r) { return r.temporaryFileDownloadPath() == "/tmp/t"; }},
        {"username", [](NLHTTPRequest& r) { r.setUsername("ann"); },
         [](const NLHTTPRequest& r) { return r.username() == "ann"; }},
        {"password", [](NLHTTPRequest& r) { r.setPassword("pw"); },
         [](const NLHTTPRequest& r) { return r.password() == "pw"; }},
        {"domain", [](NLHTTPRequest& r) { r.setDomain("WORK"); },
         [](const NLHTTPRequest& r) { return r.domain() == "WORK"; }},
        {"proxyUsername", [](NLHTTPRequest& r) { r.setProxyUsername("pu"); },
         [](const NLHTTPRequest& r) { return r.proxyUsername() == "pu"; }},
        {"proxyPassword", [](NLHTTPRequest& r) { r.setProxyPassword("pp"); },
         [](const NLHTTPRequest& r) { return r.proxyPassword() == "pp"; }},
        {"proxyDomain", [](NLHTTPRequest& r) { r.setProxyDomain("PD"); },
         [](const NLHTTPRequest& r) { return r.proxyDomain() == "PD"; }},
        {"PACurl", [](NLHTTPRequest& r) { r.setPACurl(u("http://wpad.test/proxy.pac")); },
         [](const NLHTTPRequest& r) { return r.PACurl() != nullptr; }},
        {"proxyHost", [](NLHTTPRequest& r) { r.setProxyHost("proxy.test"); },
         [](const NLHTTPRequest& r) { return r.proxyHost() == "proxy.test"; }},
        {"proxyPort", [](NLHTTPRequest& r) { r.setProxyPort(3128); },
         [](const NLHTTPRequest& r) { return r.proxyPort() == 3128; }},
        {"uploadProgressDelegate", [&](NLHTTPRequest& r) { r.setUploadProgressDelegate(&upload); },
         [&](const NLHTTPRequest& r) { return r.uploadProgressDelegate() == &upload; }},
        {"downloadProgressDelegate", [&](NLHTTPRequest& r) { r.setDownloadProgressDelegate(&download); },
         [&](const NLHTTPRequest& r) { return r.downloadProgressDelegate() == &download; }},
        {"didStartSelector", [](NLHTTPRequest& r) { r.setDidStartSelector(std::nullopt); },
         [](const NLHTTPRequest& r) { return !r.didStartSelector(); }},
        {"didFinishSelector", [](NLHTTPRequest& r) { r.setDidFinishSelector(NLSelector::RequestFailed); },
         [](const NLHTTPRequest& r) { return r.didFinishSelector() == NLSelector::RequestFailed; }},
        {"didFailSelector", [](NLHTTPRequest& r) { r.setDidFailSelector(std::nullopt); },
         [](const NLHTTPRequest& r) { return !r.didFailSelector(); }},
        {"timeOutSeconds", [](NLHTTPRequest& r) { r.setTimeOutSeconds(42); },
         [](const NLHTTPRequest& r) { return r.timeOutSeconds() == 42; }},
        {"shouldResetDownloadProgress", [](NLHTTPRequest& r) { r.setShouldResetDownloadProgress(false); },
         [](const NLHTTPRequest& r) { return !r.shouldResetDownloadProgress(); }},
        {"shouldResetUploadProgress", [](NLHTTPRequest& r) { r.setShouldResetUploadProgress(false); },
         [](const NLHTTPRequest& r) { return !r.shouldResetUploadProgress(); }},
        {"showAccurateProgress", [](NLHTTPRequest& r) { r.setShowAccurateProgress(false); },
         [](const NLHTTPRequest& r) { return !r.showAccurateProgress(); }},
        {"defaultResponseEncoding",
         [](NLHTTPRequest& r) { r.setDefaultResponseEncoding(platform::Encoding::UTF8); },
         [](const NLHTTPRequest& r) { return r.defaultResponseEncoding() == platform::Encoding::UTF8; }},
        {"allowResumeForFileDownloads", [](NLHTTPRequest& r) { r.setAllowResumeForFileDownloads(true); },
         [](const NLHTTPRequest& r) { return r.allowResumeForFileDownloads(); }},
        {"userInfo",
         [](NLHTTPRequest& r) {
             r.setUserInfo({{"k", std::string("v")}});
         },
         [](const NLHTTPRequest& r) { return r.userInfo().find("k") != nullptr; }},
        {"useHTTPVersionOne", [](NLHTTPRequest& r) { r.setUseHTTPVersionOne(true); },
         [](const NLHTTPRequest& r) { return r.useHTTPVersionOne(); }},
        {"shouldRedirect", [](NLHTTPRequest& r) { r.setShouldRedirect(false); },
         [](const NLHTTPRequest& r) { return !r.shouldRedirect(); }},
        {"validatesSecureCertificate", [](NLHTTPRequest& r) { r.setValidatesSecureCertificate(false); },
         [](const NLHTTPRequest& r) { return !r.validatesSecureCertificate(); }},
        {"shouldPresentCredentialsBeforeChallenge",
         [](NLHTTPRequest& r) { r.setShouldPresentCredentialsBeforeChallenge(false); },
         [](const NLHTTPRequest& r) { return !r.shouldPresentCredentialsBeforeChallenge(); }},
        {"numberOfTimesToRetryOnTimeout", [](NLHTTPRequest& r) { r.setNumberOfTimesToRetryOnTimeout(3); },
         [](const NLHTTPRequest& r) { return r.numberOfTimesToRetryOnTimeout() == 3; }},
        {"shouldUseRFC2616RedirectBehaviour",
         [](NLHTTPRequest& r) { r.setShouldUseRFC2616RedirectBehaviour(true); },
         [](const NLHTTPRequest& r) { return r.shouldUseRFC2616RedirectBehaviour(); }},
        {"shouldAttemptPersistentConnection",
         [](NLHTTPRequest& r) { r.setShouldAttemptPersistentConnection(false); },
         [](const NLHTTPRequest& r) { return !r.shouldAttemptPersistentConnection(); }},
        {"persistentConnectionTimeoutSeconds",
         [](NLHTTPRequest& r) { r.setPersistentConnectionTimeoutSeconds(7); },
         [](const NLHTTPRequest& r) { return r.persistentConnectionTimeoutSeconds() == 7; }},
    };
    const std::vector<std::pair<const char*, Ref<NLHTTPRequest>>> sources = {
        {"plain", request()}, {"form", NLFormDataRequest::requestWithURL(u("https://example.test/a"))}};
    for (const auto& [kind, source] : sources)
    {
        SCOPED_TRACE(kind);
        const bool isForm = dynamic_cast<NLFormDataRequest*>(source.get()) != nullptr;
        for (const Field& f : fields)
        {
            ASSERT_FALSE(f.isSet(*source)) << f.name << " is already so by default";
            f.set(*source);
        }
        Ref<NLHTTPRequest> c = source->copy();
        Ref<NLHTTPRequest> head = source->HEADRequest();
        ASSERT_TRUE(c);
        ASSERT_TRUE(head);
        for (const Field& f : fields)
        {
            EXPECT_TRUE(f.isSet(*c)) << "copy lost " << f.name;
            if (std::string(f.name) != "requestMethod")
            {
                EXPECT_FALSE(f.isSet(*head)) << "HEAD request took " << f.name;
            }
        }
        EXPECT_EQ(dynamic_cast<NLFormDataRequest*>(c.get()) != nullptr, isForm);
        EXPECT_EQ(dynamic_cast<NLFormDataRequest*>(head.get()) != nullptr, isForm);
        EXPECT_EQ(head->requestMethod(), "HEAD");
        EXPECT_EQ(head->mainRequest(), source.get());
        EXPECT_EQ(head->url()->absoluteString(), "https://example.test/a");
        EXPECT_EQ(c->mainRequest(), nullptr);
    }
}

TEST(NLFormDataRequest, ACopyKeepsTheFormsValuesAndFormat)
{
    Ref<NLFormDataRequest> form = NLFormDataRequest::requestWithURL(u("https://example.test/form"));
    form->addPostValue(platform::Value(std::string("Ann")), "name");
    form->addPostValue(platform::Value(std::string("PNG")), "picture");
    form->setPostFormat(0); // multipart
    form->setStringEncoding(platform::Encoding::UTF8);
    form->setTimeOutSeconds(9);
    Ref<NLHTTPRequest> c = form->copy();
    auto* copy = dynamic_cast<NLFormDataRequest*>(c.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->postFormat(), 0);
    EXPECT_DOUBLE_EQ(copy->timeOutSeconds(), 9);
    // The copy's body is the original's: the same values in the same format.
    form->buildPostBody();
    copy->buildPostBody();
    ASSERT_TRUE(form->postBody());
    ASSERT_TRUE(copy->postBody());
    EXPECT_EQ(copy->postBody()->toString(), form->postBody()->toString());
    EXPECT_NE(copy->postBody()->toString().find("Ann"), std::string::npos);
    EXPECT_NE(copy->postBody()->toString().find("name=\"picture\""), std::string::npos);
}

TEST(NLHTTPRequest, AutomaticHeadersFollowTheSettings)
{
    Ref<NLHTTPRequest> r = request();
    r->setAllowCompressedResponse(false);
    r->buildRequestHeaders();
    EXPECT_FALSE(header(*r, "Accept-Encoding"));
    EXPECT_FALSE(header(*r, "Content-Encoding"));

    Ref<NLHTTPRequest> plain = request();
    plain->buildRequestHeaders();
    EXPECT_EQ(header(*plain, "Accept-Encoding"), "gzip");

    Ref<NLHTTPRequest> named = request();
    named->addRequestHeader("user-agent", "mine");
    named->addRequestHeader("user-agent", "mine2");
    EXPECT_EQ(named->requestHeaders().size(), 1u);
    EXPECT_EQ(header(*named, "user-agent"), "mine2");
}

TEST(NLHTTPRequest, CookiesAreJoinedInOrder)
{
    platform::URL origin;
    auto cookie = [](const std::string& name, const std::string& value)
    {
        platform::Dictionary p;
        p.set(platform::kHTTPCookieName, name);
        p.set(platform::kHTTPCookieValue, value);
        p.set(platform::kHTTPCookiePath, "/");
        p.set(platform::kHTTPCookieDomain, "example.test");
        return platform::HTTPCookie::cookieWithProperties(p);
    };
    Ref<NLHTTPRequest> r = request();
    r->setUseCookiePersistence(false);
    r->setRequestCookies({cookie("A", "1"), cookie("B", "x+y")});
    r->applyCookieHeader();
    EXPECT_EQ(header(*r, "Cookie"), "A=1; B=x+y");
}

TEST(NLHTTPRequest, PreemptiveBasicCredentialsFollowTheRules)
{
    struct Case
    {
        std::string url;
        std::string domain;
        bool beforeChallenge;
        bool sends;
    };
    const Case cases[] = {
        {"https://example.test/x", "", true, true},
        {"http://example.test/x", "", true, false}, // never in the clear
        {"https://example.test/x", "CORP", true, false},
        {"https://example.test/x", "", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url + " " + c.domain);
        Ref<NLHTTPRequest> r = request(c.url);
        r->setUsername("Aladdin");
        r->setPassword("open sesame");
        r->setDomain(c.domain);
        r->setShouldPresentCredentialsBeforeChallenge(c.beforeChallenge);
        r->applyAuthorizationHeader();
        if (c.sends)
        {
            EXPECT_EQ(header(*r, "Authorization"), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
        }
        else
        {
            EXPECT_FALSE(header(*r, "Authorization"));
        }
    }
}

TEST(NLHTTPRequest, SessionProxyCredentialsAreMatchedByHostAndPortAndRemovedByIdentity)
{
    using Credentials = std::pair<std::string, std::string>;
    auto a = std::make_shared<const Credentials>("ann", "pw-a");
    auto b = std::make_shared<const Credentials>("bob", "pw-b");
    auto sameAsA = std::make_shared<const Credentials>("ann", "pw-a"); // equal content, other object
    NLHTTPRequest::storeProxyAuthenticationCredentialsInSessionStore({a, "proxy.test", 3128});
    NLHTTPRequest::storeProxyAuthenticationCredentialsInSessionStore({b, "proxy.test", 8080});
    NLHTTPRequest::storeProxyAuthenticationCredentialsInSessionStore({a, "proxy.test", 3129}); // replaces a's
    ASSERT_EQ(NLHTTPRequest::sessionProxyCredentialsStore().size(), 2u);

    struct Case
    {
        std::string host;
        int port;
        const Credentials* expected;
    };
    const Case cases[] = {{"proxy.test", 3129, a.get()},
                          {"proxy.test", 8080, b.get()},
                          {"proxy.test", 3128, nullptr},
                          {"other.test", 8080, nullptr}};
    for (const Case& c : cases)
    {
        Ref<NLHTTPRequest> r = request();
        r->setProxyHost(c.host);
        r->setProxyPort(c.port);
        auto found = r->findSessionProxyAuthenticationCredentials();
        EXPECT_EQ(found ? found->credentials.get() : nullptr, c.expected) << c.host << ":" << c.port;
    }

    NLHTTPRequest::clearSession(); // the proxy store stays
    EXPECT_EQ(NLHTTPRequest::sessionProxyCredentialsStore().size(), 2u);
    NLHTTPRequest::removeProxyAuthenticationCredentialsFromSessionStore(sameAsA);
    EXPECT_EQ(NLHTTPRequest::sessionProxyCredentialsStore().size(), 2u);
    NLHTTPRequest::removeProxyAuthenticationCredentialsFromSessionStore(a);
    NLHTTPRequest::removeProxyAuthenticationCredentialsFromSessionStore(b);
    EXPECT_TRUE(NLHTTPRequest::sessionProxyCredentialsStore().empty());
}

TEST(NLHTTPRequest, SavedCredentialsBelongToTheirProtectionSpace)
{
    const NLHTTPRequest::URLCredential ann{"ann", "pw"};
    const NLHTTPRequest::URLCredential proxy{"px", "ppw"};
    NLHTTPRequest::saveCredentials(ann, "example.test", 443, "https", "Members");
    NLHTTPRequest::saveCredentialsForProxy(proxy, "proxy.test", 3128, "Proxy");
    struct Case
    {
        const char* name;
        std::optional<NLHTTPRequest::URLCredential> found;
        std::optional<NLHTTPRequest::URLCredential> expected;
    };
    const Case cases[] = {
        {"same space", NLHTTPRequest::savedCredentialsForHost("example.test", 443, "https", "Members"), ann},
        {"other port", NLHTTPRequest::savedCredentialsForHost("example.test", 80, "https", "Members"), {}},
        {"other protocol",
         NLHTTPRequest::savedCredentialsForHost("example.test", 443, "http", "Members"),
         {}},
        {"other realm", NLHTTPRequest::savedCredentialsForHost("example.test", 443, "https", "Staff"), {}},
        {"host form for a proxy",
         NLHTTPRequest::savedCredentialsForHost("proxy.test", 3128, "http", "Proxy"),
         {}},
        {"proxy, any protocol", NLHTTPRequest::savedCredentialsForProxy("proxy.test", 3128, "https", "Proxy"),
         proxy},
        {"proxy form for a host",
         NLHTTPRequest::savedCredentialsForProxy("example.test", 443, "https", "Members"),
         {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.found, c.expected) << c.name;
    NLHTTPRequest::removeCredentialsForHost("example.test", 443, "https", "Members");
    NLHTTPRequest::removeCredentialsForProxy("proxy.test", 3128, "Proxy");
    NLHTTPRequest::removeCredentialsForProxy("proxy.test", 3128, "Proxy"); // none left: nothing happens
    EXPECT_FALSE(NLHTTPRequest::savedCredentialsForHost("example.test", 443, "https", "Members"));
    EXPECT_FALSE(NLHTTPRequest::savedCredentialsForProxy("proxy.test", 3128, "http", "Proxy"));
}

TEST(NLHTTPRequest, Base64MatchesTheStandardAlphabetAndPadding)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xff\xfe", "//4="}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(NLHTTPRequest::base64forData(Data::fromString(in)), out) << in;
}

TEST(NLHTTPRequest, CookieValuesKeepTheirPlus)
{
    EXPECT_EQ(decodedCookieValue("a%2Bb+c"), "a+b+c");
    EXPECT_EQ(decodedCookieValue("caf%C3%A9"), "café");
    EXPECT_EQ(encodedCookieValue("a b"), "a%20b");
}

TEST(NLHTTPRequest, MimeTypesComeFromTheSystemTable)
{
    bdtest::TempDir dir;
    std::ofstream(dir.file("a.png")) << "x";
    std::ofstream(dir.file("a.zzunknown")) << "x";
    EXPECT_EQ(NLHTTPRequest::mimeTypeForFileAtPath(dir.file("a.png")), "image/png");
    EXPECT_EQ(NLHTTPRequest::mimeTypeForFileAtPath(dir.file("a.zzunknown")), "application/octet-stream");
    EXPECT_FALSE(NLHTTPRequest::mimeTypeForFileAtPath(dir.file("missing.png")));
}

TEST(NLCompression, RoundTripsAndRejectsBadInput)
{
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "row " + std::to_string(i) + "\n";
    auto gz = nl::compressData(Data::fromString(text));
    ASSERT_TRUE(gz);
    ASSERT_GE(gz->length(), 2u);
    EXPECT_EQ(gz->bytes()[0], 0x1F);
    EXPECT_EQ(gz->bytes()[1], 0x8B);
    EXPECT_EQ(nl::uncompressZippedData(*gz, 1 << 20)->toString(), text);
    EXPECT_TRUE(nl::compressData(Data())->empty());
    EXPECT_TRUE(nl::uncompressZippedData(Data(), 10)->empty());

    Data truncated(gz->bytes(), gz->length() / 2);
    EXPECT_FALSE(nl::uncompressZippedData(truncated, 1 << 20));
    EXPECT_FALSE(nl::uncompressZippedData(Data::fromString("not compressed at all"), 1 << 20));
    // A reply that inflates past the cap is refused, not inflated.
    EXPECT_FALSE(nl::uncompressZippedData(*gz, text.size() - 1));
    EXPECT_TRUE(nl::uncompressZippedData(*gz, text.size()));
}

// A bomb is refused after about as much work and memory as the cap allows: the buffer doubles and
// stops at the cap, instead of growing by a step the size of the input.
TEST(NLCompression, ABombStopsAtTheCapInLittleTimeAndMemory)
{
    constexpr std::uint64_t kCap = 16ull << 20;
    auto bomb = nl::compressData(Data(std::vector<std::uint8_t>(64u << 20, 0)));
    ASSERT_TRUE(bomb);
    const std::clock_t started = std::clock();
    std::optional<Data> inflated;
    std::size_t largest = 0;
    {
        bdtest::LargestAllocation watch;
        inflated = nl::uncompressZippedData(*bomb, kCap);
        largest = watch.bytes();
#if defined(__SANITIZE_ADDRESS__)
        ASSERT_TRUE(watch.available()) << "the sanitizer runtime's allocation hooks are missing";
#endif
    }
    const double seconds = static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC;
    EXPECT_FALSE(inflated);
    EXPECT_LE(largest, kCap + 1);
    EXPECT_LT(seconds, 3.0); // growing by half the input a step, it takes seconds of copying
}

TEST(NLCompression, FilesRoundTripAndTheCapHoldsThere)
{
    bdtest::TempDir dir;
    std::string text(300000, 'q');
    std::ofstream(dir.file("in")) << text;
    ASSERT_EQ(nl::compressDataFromFile(dir.file("in"), dir.file("in.gz")), 0);
    ASSERT_EQ(nl::uncompressZippedDataFromFile(dir.file("in.gz"), dir.file("out"), 1 << 30), 0);
    EXPECT_EQ(platform::Data::contentsOfFile(dir.file("out"))->toString(), text);
    EXPECT_NE(nl::uncompressZippedDataFromFile(dir.file("in.gz"), dir.file("out2"), 1000), 0);
    EXPECT_EQ(nl::uncompressZippedDataFromFile(dir.file("in.gz"), dir.file("no/such/dir"), 1 << 30), 1);
    EXPECT_EQ(nl::compressDataFromFile(dir.file("in"), dir.file("no/such/dir")), 1);
}

// ---- bandwidth

class Bandwidth : public ::testing::Test
{
protected:
    void SetUp() override { NLHTTPRequest::resetBandwidthMeasurement(); }
    void TearDown() override
    {
        NLHTTPRequest::setShouldThrottleBandwidthForWWAN(false);
        NLHTTPRequest::setMaxBandwidthPerSecond(0);
        NLHTTPRequest::resetBandwidthMeasurement();
    }
    platform::ScopedVirtualClock clock;
};

TEST_F(Bandwidth, ALimitShrinksBodyReadsToAQuarterThenToSingleBytesUntilTheWindowEnds)
{
    NLHTTPRequest::setMaxBandwidthPerSecond(1000);
    EXPECT_TRUE(NLHTTPRequest::isBandwidthThrottled());
    NLHTTPRequest::measureBandwidthUsage(); // opens the first window
    auto body = std::make_shared<Data>();
    body->setLength(5000);
    auto stream = NLInputStream::inputStreamWithData(body, nullptr);
    std::uint8_t buf[4096];
    EXPECT_EQ(stream->read(buf, sizeof buf), 250);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(stream->read(buf, sizeof buf), 250);
    EXPECT_EQ(NLHTTPRequest::bandwidthUsedInLastSecond(), 1000u);
    EXPECT_EQ(stream->read(buf, sizeof buf), 1);
    NLHTTPRequest::measureBandwidthUsage();
    ASSERT_TRUE(NLHTTPRequest::throttleWakeUpTime());
    EXPECT_GT(*NLHTTPRequest::throttleWakeUpTime(), clock->now());

    clock->advance(1.0);
    NLHTTPRequest::measureBandwidthUsage(); // a new window: the allowance is back
    EXPECT_EQ(NLHTTPRequest::bandwidthUsedInLastSecond(), 0u);
    EXPECT_EQ(stream->read(buf, sizeof buf), 250);
}

TEST_F(Bandwidth, TheMobileOnlyRuleNeverThrottles)
{
    NLHTTPRequest::setShouldThrottleBandwidthForWWAN(true);
    EXPECT_EQ(NLHTTPRequest::maxBandwidthPerSecond(), 14800u);
    EXPECT_FALSE(NLHTTPRequest::isBandwidthThrottled());
    auto stream = NLInputStream::inputStreamWithData(
        std::make_shared<Data>(Data::fromString(std::string(9000, 'a'))), nullptr);
    std::uint8_t buf[8192];
    EXPECT_EQ(stream->read(buf, sizeof buf), 8192);
}

TEST_F(Bandwidth, SamplesAgeOutWithTheWindows)
{
    NLHTTPRequest::measureBandwidthUsage();
    for (int i = 0; i < 3; ++i)
    {
        NLHTTPRequest::incrementBandwidthUsedInLastSecond(100 * (i + 1));
        clock->advance(1.0);
        NLHTTPRequest::measureBandwidthUsage();
    }
    EXPECT_EQ(NLHTTPRequest::bandwidthUsageSamples().size(), 4u);
    NLHTTPRequest::incrementBandwidthUsedInLastSecond(700);
    clock->advance(3.2); // the window ended 2.2 s ago: old samples go, one per started second
    NLHTTPRequest::measureBandwidthUsage();
    auto samples = NLHTTPRequest::bandwidthUsageSamples();
    EXPECT_EQ(samples.back(), 700u);
    EXPECT_LE(samples.size(), 2u);
    clock->advance(1.0);
    NLHTTPRequest::measureBandwidthUsage(); // nothing counted: the tracker empties
    EXPECT_EQ(NLHTTPRequest::averageBandwidthUsedPerSecond(), 0u);
}

TEST_F(Bandwidth, RecordingClosesTheWindowAndTheReachabilityCallsChangeNothing)
{
    NLHTTPRequest::measureBandwidthUsage();
    NLHTTPRequest::incrementBandwidthUsedInLastSecond(300);
    NLHTTPRequest::recordBandwidthUsage();
    EXPECT_EQ(NLHTTPRequest::bandwidthUsedInLastSecond(), 0u);
    EXPECT_EQ(NLHTTPRequest::bandwidthUsageSamples().back(), 300u);

    // With the mobile-only rule on, no reachability event switches throttling on.
    NLHTTPRequest::setShouldThrottleBandwidthForWWAN(true);
    NLHTTPRequest::registerForNetworkReachabilityNotifications();
    NLHTTPRequest::reachabilityChanged(nullptr);
    EXPECT_FALSE(NLHTTPRequest::isBandwidthThrottled());
    NLHTTPRequest::unsubscribeFromNetworkReachabilityNotifications();
    EXPECT_FALSE(NLHTTPRequest::isBandwidthThrottled());
    EXPECT_EQ(NLHTTPRequest::maxBandwidthPerSecond(), 14800u);
}

TEST(NLHTTPRequestProxies, AConfigurationScriptGivesNoProxyOrAnUnavailableList)
{
    bdtest::TempDir dir;
    std::ofstream(dir.file("proxy.pac")) << "function FindProxyForURL(url, host) { return \"DIRECT\"; }\n";
    const auto target = u("https://example.test/a");
    const auto unreadable =
        NLHTTPRequest::proxiesForURL(target, platform::URL::fileURLWithPath(dir.file("missing.pac")));
    ASSERT_TRUE(unreadable);
    EXPECT_TRUE(unreadable->empty()) << "a script that cannot be read means no proxy";
    EXPECT_FALSE(NLHTTPRequest::proxiesForURL(target, platform::URL::fileURLWithPath(dir.file("proxy.pac"))))
        << "a script the client cannot run is an unavailable proxy list";
    const auto none = NLHTTPRequest::proxiesForURL(target, nullptr);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

// ---- form bodies

TEST(NLFormDataRequest, BuildsAUrlEncodedBody)
{
    Ref<NLFormDataRequest> r = NLFormDataRequest::requestWithURL(u("https://example.test/form"));
    r->addPostValue(platform::Value("1"), "a");
    r->addPostValue(platform::Value("x y"), "b");
    r->addPostValue(platform::Value(42LL), "n");
    r->addPostValue(platform::Value("a+b&c=d/é~"), "s");
    r->buildPostBody();
    EXPECT_EQ(r->requestMethod(), "POST");
    EXPECT_EQ(r->postBody()->toString(), "a=1&b=x%20y&n=42&s=a%2Bb%26c%3Dd%2F%C3%A9%7E");
    EXPECT_EQ(header(*r, "Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
}

TEST(NLFormDataRequest, SetReplacesEveryEntryOfTheName)
{
    Ref<NLFormDataRequest> r = NLFormDataRequest::requestWithURL(u("https://example.test/form"));
    r->addPostValue(platform::Value("1"), "k");
    r->addPostValue(platform::Value("2"), "other");
    r->addPostValue(platform::Value("3"), "k");
    r->setPostValue(platform::Value("4"), "k");
    ASSERT_EQ(r->postData()->size(), 2u);
    EXPECT_EQ(r->postData()->back().value, "4");
}

TEST(NLFormDataRequest, MethodsStayPutOrBecomePost)
{
    for (const auto& [before, after] : std::vector<std::pair<std::string, std::string>>{
             {"PUT", "PUT"}, {"GET", "POST"}, {"DELETE", "POST"}})
    {
        Ref<NLFormDataRequest> r = NLFormDataRequest::requestWithURL(u("https://example.test/form"));
        r->setRequestMethod(before);
        r->addPostValue(platform::Value("v"), "k");
        r->buildPostBody();
        EXPECT_EQ(r->requestMethod(), after);
    }
}

TEST(NLFormDataRequest, AFileSwitchesToMultipartFromDisk)
{
    bdtest::TempDir dir;
    platform::FileLocations::setDataDirectory(dir.file("data"));
    std::ofstream(dir.file("photo.png")) << "PNGDATA";
    Ref<NLFormDataRequest> r = NLFormDataRequest::requestWithURL(u("https://example.test/form"));
    r->addPostValue(platform::Value("hello"), "greeting");
    r->addFile(dir.file("photo.png"), "picture");
    r->addData(Data::fromString("raw"), "blob");
    r->buildPostBody();
    EXPECT_FALSE(r->error());
    EXPECT_TRUE(r->shouldStreamPostDataFromDisk());
    EXPECT_EQ(r->postFormat(), 0);
    EXPECT_EQ(header(*r, "Content-Type"), "multipart/form-data; charset=utf-8; boundary=0xKhTmLbOuNdArY");
    std::string b = platform::Data::contentsOfFile(r->postBodyFilePath())->toString();
    EXPECT_EQ(b, "--0xKhTmLbOuNdArY\r\n"
                 "Content-Disposition: form-data; name=\"greeting\"\r\n\r\nhello"
                 "\r\n--0xKhTmLbOuNdArY\r\n"
                 "Content-Disposition: form-data; name=\"picture\"; filename=\"photo.png\"\r\n"
                 "Content-Type: image/png\r\n\r\nPNGDATA"
                 "\r\n--0xKhTmLbOuNdArY\r\n"
                 "Content-Disposition: form-data; name=\"blob\"; filename=\"file\"\r\n"
                 "Content-Type: application/octet-stream\r\n\r\nraw"
                 "\r\n--0xKhTmLbOuNdArY--\r\n");
    EXPECT_EQ(r->postLength(), b.size());
}

// Data that holds the usual boundary (in a value, in memory or in a file) gets a boundary of its own
// that nothing holds, so every part comes back whole; a name that would break a part's header line is
// refused.
TEST(NLFormDataRequest, ABoundaryTheDataHoldsIsNeverUsedAndHeaderBreakingNamesAreRefused)
{
    bdtest::TempDir dir;
    platform::FileLocations::setDataDirectory(dir.file("data"));
    const std::string usual = "--0xKhTmLbOuNdArY";
    std::ofstream(dir.file("held.txt")) << "before\r\n" << usual << "\r\nafter";
    struct Case
    {
        const char* what;
        std::function<void(NLFormDataRequest&)> fill;
        std::string part;
    };
    const Case cases[] = {
        {"a value",
         [&](NLFormDataRequest& r) { r.addPostValue(platform::Value("x\r\n" + usual + "--\r\n"), "v"); },
         "x\r\n" + usual + "--\r\n"},
        {"data in memory", [&](NLFormDataRequest& r) { r.addData(Data::fromString(usual), "d"); }, usual},
        {"a file", [&](NLFormDataRequest& r) { r.addFile(dir.file("held.txt"), "f"); },
         "before\r\n" + usual + "\r\nafter"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<NLFormDataRequest> r = NLFormDataRequest::requestWithURL(u("https://example.test/form"));
        r->setPostFormat(0);
        c.fill(*r);
        r->buildPostBody();
        ASSERT_FALSE(r->error()) << r->error()->localizedDescription();
        const std::string type = header(*r, "Content-Type").value_or("");
        const std::string b = type.substr(type.find("boundary=") + 9);
        EXPECT_NE(b, "0xKhTmLbOuNdArY");
        const std::string body = r->postBodyFilePath().empty()
                                     ? r->postBody()->toString()
                                     : platform::Data::contentsOfFile(r->postBodyFilePath())->toString();
        // One opening delimiter, one closing one, nothing between but the single part.
        EXPECT_EQ(body.rfind("--" + b + "\r\n", 0), 0u);
        EXPECT_EQ(body.find("--" + b, 1), body.size() - b.size() - 6);
        EXPECT_NE(body.find("\r\n\r\n" + c.part + "\r\n--" + b + "--\r\n"), std::string::npos) << body;
    }

    for (const char* name : {"a\r\nX-Injected: 1", "say \"hi\"", "line\n"})
    {
        SCOPED_TRACE(name);
        Ref<NLFormDataRequest> value = NLFormDataRequest::requestWithURL(u("https://example.test/form"));
        value->setPostFormat(0);
        value->addPostValue(platform::Value("x"), name);
        value->buildPostBody();
        ASSERT_TRUE(value->error());
        EXPECT_EQ(value->error()->code, NLInternalErrorWhileBuildingRequestType);
        Ref<NLFormDataRequest> file = NLFormDataRequest::requestWithURL(u("https://example.test/form"));
        file->addData(Data::fromString("x"), name, std::nullopt, "f");
        file->buildPostBody();
        ASSERT_TRUE(file->error());
    }
}

TEST(NLFormDataRequest, EmptyListsStillMakeAMultipartBody)
{
    Ref<NLFormDataRequest> r = NLFormDataRequest::requestWithURL(u("https://example.test/form"));
    r->setPostFormat(0);
    r->addPostValue(platform::Value("x"), "k");
    r->setPostValue(platform::Value("x"), "k");
    r->buildPostBody();
    EXPECT_NE(r->postBody()->toString().find("--0xKhTmLbOuNdArY--\r\n"), std::string::npos);
}

TEST(NLFormDataRequest, AMissingFileOrUnencodableTextFailsTheRequest)
{
    Ref<NLFormDataRequest> missing = NLFormDataRequest::requestWithURL(u("https://example.test/form"));
    missing->addFile("/no/such/file.txt", "f");
    ASSERT_TRUE(missing->error());
    EXPECT_EQ(missing->error()->code, NLInternalErrorWhileBuildingRequestType);
    EXPECT_EQ(missing->error()->localizedDescription(), "No file exists at /no/such/file.txt");

    Ref<NLFormDataRequest> latin = NLFormDataRequest::requestWithURL(u("https://example.test/form"));
    latin->setStringEncoding(platform::Encoding::ASCII);
    latin->addPostValue(platform::Value("naïve"), "word");
    latin->buildPostBody();
    ASSERT_TRUE(latin->error());
    EXPECT_EQ(latin->error()->code, NLInternalErrorWhileBuildingRequestType);
}

// ---- queue

TEST(NLNetworkQueue, RefusesObjectsThatAreNotRequests)
{
    Ref<NLNetworkQueue> q = NLNetworkQueue::queue();
    try
    {
        q->addOperation(platform::make<platform::Object>());
        FAIL() << "no exception";
    }
    catch (const platform::Exception& e)
    {
        EXPECT_EQ(e.name(), "AttemptToAddInvalidRequest");
        EXPECT_EQ(e.reason(),
                  "Attempted to add an object that was not an NLHTTPRequest to an NLNetworkQueue");
    }
    EXPECT_EQ(q->requestsCount(), 0);
    EXPECT_TRUE(q->isSuspended());
    EXPECT_EQ(q->maxConcurrentOperationCount(), 4);
}

class QueueWatcher : public platform::Object
{
public:
    std::vector<std::string> events;
    void started(NLHTTPRequest& r) { events.push_back("start " + r.url()->path()); }
    void finished(NLHTTPRequest& r) { events.push_back("finish " + r.url()->path()); }
    void failed(NLHTTPRequest& r)
    {
        events.push_back("fail " + r.url()->path() + " " + std::to_string(r.error()->code));
    }
    void queueDone(NLNetworkQueue&) { events.push_back("queue done"); }
};

TEST(NLNetworkQueue, AFailureCancelsTheRestAndTheQueueFinishesOnce)
{
    FaultServer server;
    ASSERT_GT(server.port(), 0);
    Ref<NLNetworkQueue> q = NLNetworkQueue::queue();
    QueueWatcher w;
    q->setRequestDidFailSelector({&w, &QueueWatcher::failed});
    q->setRequestDidFinishSelector({&w, &QueueWatcher::finished});
    q->setQueueDidFinishSelector({&w, &QueueWatcher::queueDone});
    Ref<NLHTTPRequest> bad = NLHTTPRequest::requestWithURL(u(server.url("/drop")));
    Ref<NLHTTPRequest> slow = NLHTTPRequest::requestWithURL(u(server.url("/stall-silent")));
    q->addOperation(bad);
    q->addOperation(slow);
    EXPECT_EQ(q->requestsCount(), 2);
    EXPECT_FALSE(q->isNetworkActive()); // suspended
    q->go();
    EXPECT_TRUE(q->isNetworkActive());
    ASSERT_TRUE(bdtest::runUntil([&] { return q->requestsCount() == 0 && q->operations().empty(); }, 20));
    ASSERT_EQ(w.events.size(), 3u);
    EXPECT_EQ(w.events[0], "fail /drop 1");
    EXPECT_EQ(w.events[1], "fail /stall-silent 4");
    EXPECT_EQ(w.events[2], "queue done");
    EXPECT_FALSE(q->isNetworkActive());
}

TEST(NLNetworkQueue, AccurateProgressPutsAHeadRequestBeforeAGetAddedWhileSuspended)
{
    Ref<NLNetworkQueue> q = NLNetworkQueue::queue();
    q->setShowAccurateProgress(true);
    Ref<NLHTTPRequest> get = request("http://127.0.0.1:9/a");
    q->addOperation(get);
    auto ops = q->operations();
    ASSERT_EQ(ops.size(), 2u);
    Ref<NLHTTPRequest> head = ops[0].get() == get.get() ? ops[1] : ops[0];
    EXPECT_EQ(head->requestMethod(), "HEAD");
    EXPECT_EQ(head->queuePriority(), 10);
    EXPECT_EQ(head->mainRequest(), get.get());
    ASSERT_EQ(get->dependencies().size(), 1u);
    EXPECT_EQ(get->dependencies()[0], head);
    EXPECT_EQ(q->requestsCount(), 1);

    Ref<NLHTTPRequest> post = request("http://127.0.0.1:9/b");
    post->appendPostData(Data::fromString("x"));
    q->addOperation(post);
    EXPECT_EQ(q->operations().size(), 3u);
    EXPECT_EQ(q->totalBytesToUpload(), 1u);
    q->reset();
    ASSERT_TRUE(bdtest::runUntil([&] { return q->requestsCount() == 0; }, 10));
}

} // namespace
