// The HTTP client against nginx on loopback: connection reuse seen in nginx's own log, gzip and
// chunked replies, the redirect kinds and the redirect limit, Basic authentication over TLS,
// cookies, and downloads and uploads with their progress.

#include "kit/netlib/http/NLHTTPRequest.h"
#include "platform/foundation/FileLocations.h"
#include "platform/net/URLConnection.h"
#include "tests/kit/netlib/http/HTTPPeers.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace httptest;
using platform::Ref;

namespace
{

// Builds numbered, repetitive lines, so gzip shrinks the text far below its plain size. With n =
// 3000, as SetUp() uses it, the result is 121890 bytes; zero or a negative n gives an empty
// string.
std::string textOfLines(int n)
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "line " + std::to_string(i) + " of a text that compresses well\n";
    return text;
}

// Counts directory entries apart from "." and "..", subdirectories included. A directory that
// cannot be opened also gives 0, so a zero means "empty or not there", which is what the checks
// for leftover temporary files need.
int filesIn(const std::string& dir)
{
    int n = 0;
    if (DIR* d = ::opendir(dir.c_str()))
    {
        while (dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                ++n;
        ::closedir(d);
    }
    return n;
}

// Gives each test its own temporary directory and its own nginx, while the session, the cookie
// store, the extra CA file and the idle connections are process-wide. SetUp() and TearDown()
// therefore reset that shared state; without it the outcome of a test would depend on which ones
// ran before it.
class NginxPeer : public ::testing::Test
{
protected:
    // Writes the location rules the tests request. Several of them echo a request header or the
    // method in the body, so a test can read from the reply what the client really sent. The
    // variable $content_length is empty when the request has no such header, hence "length=" for a
    // GET.
    static std::string serverBlock(const std::string& d)
    {
        std::string s =
            "    types { text/plain txt; application/octet-stream bin; }\n    gzip on;\n    gzip_min_length "
            "1;\n    gzip_types text/plain;\n"
            "    location = /target { return 200 \"method=$request_method length=$content_length\\n\"; }\n"
            "    location = /showcookie { return 200 \"cookie=$http_cookie\\n\"; }\n"
            "    location = /showauth { return 200 \"auth=$http_authorization\\n\"; }\n"
            "    location = /cookie { add_header Set-Cookie \"session=abc+def; Path=/\"; return 200 "
            "\"set\\n\"; }\n"
            "    location = /r307show { return 307 /showcookie; }\n"
            "    location = /done { return 200 \"done\\n\"; }\n"
            "    location /private/ { auth_basic \"Private\"; auth_basic_user_file " +
            d + "/htpasswd; }\n";
        // One exact-match location for each redirect code, all leading to /target, which reports
        // the method of the follow-up. Because "=" matches the whole path, /r307 and /r307show do
        // not collide.
        for (int code : {301, 302, 303, 307})
            s += "    location = /r" + std::to_string(code) + " { return " + std::to_string(code) +
                 " /target; }\n";
        // Forms the chain /c1, /c2, up to /c6, then /done. The starting point sets the number of
        // hops: /c1 needs six redirects to reach /done and /c2 needs five.
        for (int i = 1; i <= 6; ++i)
            s += "    location = /c" + std::to_string(i) + " { return 302 " +
                 (i < 6 ? "/c" + std::to_string(i + 1) : std::string("/done")) + "; }\n";
        return s;
    }

    // Writes the files, starts nginx, then points the client at this test's directory and empties
    // its session. A failing ASSERT leaves SetUp() early; googletest then skips the test body but
    // still calls TearDown().
    void SetUp() override
    {
        const std::string d = dir.path();
        ASSERT_EQ(std::system(("mkdir -p '" + d + "/www/private'").c_str()), 0);
        text = textOfLines(3000);
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before nginx can serve it.
        std::ofstream(d + "/www/text.txt") << text;
        std::ofstream(d + "/www/private/secret.txt") << "the secret\n";
        // 3145745 bytes: large enough to arrive in many reads, and with a length that is not a
        // multiple of a usual buffer size.
        binary.resize(3 * 1024 * 1024 + 17);
        // Fills the body with a fixed pattern: the low eight bits of i * 7919 / 8, so it begins 0,
        // 221, 187. The pattern repeats after 2048 bytes, so lost or shifted bytes show up in a
        // comparison unless the shift is a multiple of that.
        for (std::size_t i = 0; i < binary.size(); ++i)
            binary[i] = static_cast<char>((i * 7919) >> 3);
        std::ofstream(d + "/www/blob.bin", std::ios::binary) << binary;
        // The shell puts the hash from openssl into the argument of printf. The dollar signs
        // inside the hash survive, because the result of a command substitution is not expanded
        // again.
        ASSERT_EQ(
            std::system(
                ("printf 'user:%s\\n' \"$(openssl passwd -apr1 s3cret)\" > '" + d + "/htpasswd'").c_str()),
            0);
        nginx = std::make_unique<Nginx>(dir, serverBlock(d));
        ASSERT_TRUE(nginx->ok) << "nginx did not start";
        // Needed for the https requests: without this CA the certificate chain of the local server
        // is refused, as TLSChainAndHostAreVerified shows.
        platform::net::setExtraCAFile(dir.file("ca.pem"));
        platform::FileLocations::setDataDirectory(dir.file("data"));
        NLHTTPRequest::clearSession();
        platform::HTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
    }
    // Runs before the fixture's members are destroyed, so nginx is still up here. Idle connections
    // are closed because they belong to this server and would be of no use to the next test, which
    // starts another one. The CA path is cleared since its directory goes away with the fixture.
    void TearDown() override
    {
        platform::net::setExtraCAFile("");
        platform::net::HTTPMessageStream::closeIdleConnections();
        NLHTTPRequest::clearSession();
        platform::HTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
    }

    // Creates a request, lets the caller adjust it, starts it and returns it once finish() has
    // come back. A failed wait is reported but does not stop the test, so callers still check
    // error() and the status themselves. A Recorder passed in must outlive the call; tests declare
    // it before the request.
    Ref<NLHTTPRequest> run(const std::string& url, const std::function<void(NLHTTPRequest&)>& configure = {},
                           Recorder* rec = nullptr)
    {
        Ref<NLHTTPRequest> r = NLHTTPRequest::requestWithURL(u(url));
        r->setDelegate(rec);
        if (configure)
            configure(*r);
        // Configuration comes before the start because method, body and destination must be
        // settled by the time the request goes out.
        r->startAsynchronous();
        EXPECT_TRUE(finish(r)) << url;
        return r;
    }

    // Declared before nginx, and members are destroyed in reverse order, so the server goes away
    // while its directory still exists.
    bdtest::TempDir dir;
    std::string text;
    std::string binary;
    std::unique_ptr<Nginx> nginx;
};

TEST_F(NginxPeer, SequentialRequestsShareOneServerConnectionAndNonPersistentOnesDoNot)
{
    for (int i = 0; i < 3; ++i)
    {
        // The query does not change which file nginx serves. It marks the log entries, so that the
        // "shared" and "single" requests can be told apart later.
        Ref<NLHTTPRequest> r = run(nginx->url("/text.txt?shared"));
        ASSERT_FALSE(r->error());
        EXPECT_EQ(body(r), text);
    }
    // The same three requests must come down to one connection here and to three below, where each
    // request asks for no reuse.
    EXPECT_EQ(nginx->connectionsFor("/text.txt?shared", 3).size(), 1u);
    for (int i = 0; i < 3; ++i)
        run(nginx->url("/text.txt?single"),
            [](NLHTTPRequest& r) { r.setShouldAttemptPersistentConnection(false); });
    EXPECT_EQ(nginx->connectionsFor("/text.txt?single", 3).size(), 3u);
}

// Large and small replies of every kind one after another on one kept-alive connection (plain and
// TLS), which receives each into the memory of the one before: every body is its own, none carries
// bytes of an earlier one, and a body written to a file is the one sent.
TEST_F(NginxPeer, RepliesOnOneConnectionCarryOnlyTheirOwnBytes)
{
    struct Case
    {
        const char* path;
        const char* method;
        bool compressed;
        bool toFile;
        std::string expected;
    };
    // The order matters: long bodies are followed by short or empty ones, so leftovers would be
    // visible. For example, "done\n" has 5 bytes and follows a body of 3145745. The HEAD reply
    // announces a size but must yield no bytes, and the reply after it must still be read from the
    // right position.
    const Case cases[] = {
        {"/blob.bin", "GET", false, false, binary},
        {"/done", "GET", false, false, "done\n"},
        {"/text.txt", "GET", false, false, text},
        {"/text.txt", "GET", true, false, text}, // gzip, in chunks
        {"/blob.bin", "HEAD", false, false, ""},
        {"/blob.bin", "GET", false, true, binary},
        {"/target", "GET", false, false, "method=GET length=\n"},
        {"/text.txt", "GET", false, true, text},
        {"/blob.bin", "GET", false, false, binary},
        {"/done", "GET", false, true, "done\n"},
    };
    // All file cases share this path. It is unlinked before each request, so the contents read
    // back cannot come from an earlier case.
    const std::string dest = dir.file("reply.out");
    for (bool secure : {false, true})
    {
        // The marker is a common prefix of the numbered queries, seq=plain-0 to seq=plain-9, so
        // one search of the log finds all ten requests of a round. Plain and TLS rounds have
        // different markers because they cannot share a connection.
        const std::string marker = secure ? "seq=tls-" : "seq=plain-";
        int n = 0;
        for (const Case& c : cases)
        {
            const std::string url =
                nginx->url(std::string(c.path) + "?" + marker + std::to_string(n++), secure);
            SCOPED_TRACE(url);
            ::unlink(dest.c_str());
            Ref<NLHTTPRequest> r = run(url,
                                       [&](NLHTTPRequest& q)
                                       {
                                           q.setRequestMethod(c.method);
                                           q.setAllowCompressedResponse(c.compressed);
                                           if (c.toFile)
                                               q.setDownloadDestinationPath(dest);
                                       });
            ASSERT_FALSE(r->error()) << r->error()->localizedDescription();
            EXPECT_EQ(r->responseStatusCode(), 200);
            EXPECT_EQ(r->isResponseCompressed(), c.compressed);
            if (c.toFile)
            {
                // A body that goes to a file must not be held in memory as well.
                EXPECT_TRUE(r->rawResponseData().empty());
                auto written = platform::Data::contentsOfFile(dest);
                ASSERT_TRUE(written);
                // Compared inside EXPECT_TRUE so that a mismatch prints the length and not
                // megabytes of binary data.
                EXPECT_TRUE(written->toString() == c.expected) << written->length() << " bytes";
            }
            else
            {
                const std::string got = body(r);
                EXPECT_TRUE(got == c.expected) << got.size() << " bytes, expected " << c.expected.size();
            }
        }
        EXPECT_EQ(nginx->connectionsFor(marker, std::size(cases)).size(), 1u);
    }
}

TEST_F(NginxPeer, GzipAndChunkedRepliesAreDecoded)
{
    Ref<NLHTTPRequest> zipped = run(nginx->url("/text.txt"));
    ASSERT_FALSE(zipped->error());
    EXPECT_TRUE(zipped->isResponseCompressed());
    // Nginx compresses while it sends and does not know the final length in advance, so the reply
    // comes in chunks without a Content-Length.
    EXPECT_EQ(zipped->responseHeader("Transfer-Encoding").value_or(""), "chunked");
    // The raw data stays compressed; decoding happens in the accessors checked next. The limit is
    // a quarter of 121890, which is 30472 bytes.
    EXPECT_LT(zipped->rawResponseData().length(), text.size() / 4);
    EXPECT_EQ(body(zipped), text);
    EXPECT_EQ(zipped->responseString().value_or(""), text);

    Ref<NLHTTPRequest> plain =
        run(nginx->url("/text.txt"), [](NLHTTPRequest& r) { r.setAllowCompressedResponse(false); });
    EXPECT_FALSE(plain->isResponseCompressed());
    // Uncompressed, the file has a known length, so the announced size equals the text and the raw
    // data is already the final body.
    EXPECT_EQ(plain->contentLength(), text.size());
    EXPECT_EQ(plain->rawResponseData().toString(), text);
}

TEST_F(NginxPeer, RedirectKindsDecideTheMethodOfTheFollowUp)
{
    struct Case
    {
        int code;
        bool rfc2616;
        std::string method;
    };
    // By default 301, 302 and 303 turn the POST into a GET, and 307 keeps it. With the RFC 2616
    // switch, 301 and 302 keep the POST too, while 303 still becomes a GET.
    const Case cases[] = {{301, false, "GET"}, {302, false, "GET"}, {303, false, "GET"}, {307, false, "POST"},
                          {301, true, "POST"}, {302, true, "POST"}, {303, true, "GET"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.code) + (c.rfc2616 ? " rfc" : ""));
        Ref<NLHTTPRequest> r = run(nginx->url("/r" + std::to_string(c.code)),
                                   [&](NLHTTPRequest& q)
                                   {
                                       q.appendPostData(platform::Data::fromString("a=1"));
                                       q.setShouldUseRFC2616RedirectBehaviour(c.rfc2616);
                                   });
        ASSERT_FALSE(r->error()) << r->error()->localizedDescription();
        EXPECT_EQ(r->redirectCount(), 1);
        // A repeated POST must carry its body again, and "a=1" gives length 3. A follow-up GET
        // must drop both the body and its length, which leaves the field empty.
        EXPECT_EQ(body(r), "method=" + c.method + " length=" + (c.method == "POST" ? "3" : "") + "\n");
        EXPECT_EQ(r->url()->path(), "/target");
        EXPECT_EQ(r->originalURL()->path(), "/r" + std::to_string(c.code));
    }
}

TEST_F(NginxPeer, FiveRedirectsAreFollowedAndTheSixthFails)
{
    // From /c2 the hops are /c3, /c4, /c5, /c6 and /done: exactly five, the largest number
    // accepted.
    Ref<NLHTTPRequest> five = run(nginx->url("/c2"));
    ASSERT_FALSE(five->error());
    EXPECT_EQ(five->redirectCount(), 5);
    EXPECT_EQ(body(five), "done\n");

    Recorder rec;
    Ref<NLHTTPRequest> six = run(nginx->url("/c1"), {}, &rec);
    ASSERT_TRUE(six->error());
    EXPECT_EQ(six->error()->code, NLTooMuchRedirectionErrorType);
    EXPECT_EQ(six->error()->localizedDescription(),
              "The request failed because it redirected too many times");
    // The start is reported for the first request and again for each of the five redirects
    // followed, which makes six. The sixth redirect fails before another start.
    EXPECT_EQ(rec.started, 6);
    EXPECT_EQ(rec.events.back(), "failed:9");
}

TEST_F(NginxPeer, BasicCredentialsGoOutOnlyOverTLSAndAreKeptOnlyAfterSuccess)
{
    // Wrong password: a 401 is a finished response, and nothing is kept.
    Ref<NLHTTPRequest> wrong = run(nginx->url("/private/secret.txt", true),
                                   [](NLHTTPRequest& r)
                                   {
                                       r.setUsername("user");
                                       r.setPassword("wrong");
                                   });
    // A refused login is not an error() but an ordinary reply, so callers must look at the status
    // code. The store is checked before the successful login below, which fills it.
    EXPECT_FALSE(wrong->error());
    EXPECT_EQ(wrong->responseStatusCode(), 401);
    EXPECT_TRUE(NLHTTPRequest::sessionCredentialsStore().empty());

    // Over plain http the password is never sent before a challenge.
    Ref<NLHTTPRequest> plain = run(nginx->url("/private/secret.txt"),
                                   [](NLHTTPRequest& r)
                                   {
                                       r.setUsername("user");
                                       r.setPassword("s3cret");
                                   });
    EXPECT_EQ(plain->responseStatusCode(), 401);

    Ref<NLHTTPRequest> good = run(nginx->url("/private/secret.txt", true),
                                  [](NLHTTPRequest& r)
                                  {
                                      r.setUsername("user");
                                      r.setPassword("s3cret");
                                  });
    ASSERT_FALSE(good->error()) << good->error()->localizedDescription();
    EXPECT_EQ(good->responseStatusCode(), 200);
    EXPECT_EQ(body(good), "the secret\n");
    ASSERT_EQ(NLHTTPRequest::sessionCredentialsStore().size(), 1u);

    // Another path on the same host, port and scheme, without credentials of its own.
    Ref<NLHTTPRequest> again = run(nginx->url("/showauth", true));
    // The request sets no credentials, so the header echoed by /showauth can come only from the
    // session store filled by the previous login.
    EXPECT_EQ(body(again),
              "auth=Basic " + NLHTTPRequest::base64forData(platform::Data::fromString("user:s3cret")) + "\n");

    // Pre-emptive credentials off: no header at all, not even from the session store.
    Ref<NLHTTPRequest> off = run(nginx->url("/showauth", true), [](NLHTTPRequest& r)
                                 { r.setShouldPresentCredentialsBeforeChallenge(false); });
    EXPECT_EQ(body(off), "auth=\n");
}

TEST_F(NginxPeer, CookiesAreStoredSentWithTheirPlusAndNeverDuplicated)
{
    Ref<NLHTTPRequest> set = run(nginx->url("/cookie"));
    ASSERT_FALSE(set->error());
    ASSERT_EQ(set->responseCookies().size(), 1u);
    EXPECT_EQ(NLHTTPRequest::sessionCookies().size(), 1u);

    Ref<NLHTTPRequest> show = run(nginx->url("/showcookie"));
    // The first "cookie=" belongs to the server's text and the rest is the header as received. The
    // plus must arrive as it was set, not turned into a space.
    EXPECT_EQ(body(show), "cookie=session=abc+def\n");

    // A 307 keeps the headers and rebuilds the Cookie header: still one cookie.
    Ref<NLHTTPRequest> redirected = run(nginx->url("/r307show"));
    EXPECT_EQ(redirected->redirectCount(), 1);
    EXPECT_EQ(body(redirected), "cookie=session=abc+def\n");

    // The cookie is still stored at this point; the switch merely keeps it out of this request.
    Ref<NLHTTPRequest> without =
        run(nginx->url("/showcookie"), [](NLHTTPRequest& r) { r.setUseCookiePersistence(false); });
    EXPECT_EQ(body(without), "cookie=\n");

    // Clearing the session must empty the shared cookie storage too, not just the list of session
    // cookies.
    NLHTTPRequest::clearSession();
    EXPECT_TRUE(platform::HTTPCookieStorage::sharedHTTPCookieStorage().cookies().empty());
}

TEST_F(NginxPeer, ADownloadToAFileReportsProgressInOrderAndReplacesTheDestination)
{
    const std::string dest = dir.file("blob.out");
    // An existing file at the destination must be replaced completely; the comparison with the
    // whole body below would notice any remainder.
    std::ofstream(dest) << "old contents";
    Recorder rec;
    Ref<NLHTTPRequest> r = run(
        nginx->url("/blob.bin"),
        [&](NLHTTPRequest& q)
        {
            q.setDownloadDestinationPath(dest);
            q.setDownloadProgressDelegate(&rec);
        },
        &rec);
    ASSERT_FALSE(r->error()) << r->error()->localizedDescription();
    EXPECT_EQ(platform::Data::contentsOfFile(dest)->toString(), binary);
    EXPECT_TRUE(r->rawResponseData().empty());
    EXPECT_TRUE(r->temporaryFileDownloadPath().empty());
    // Both the recorded temporary path and the directory itself are checked, so a file that the
    // request no longer knows about would still be found.
    EXPECT_EQ(filesIn(platform::FileLocations::temporaryDirectory()), 0);

    // started, progress 0, headers with the announced size, bytes and progress, finished last.
    const auto& e = rec.events;
    // Guards the fixed positions read below; the ASSERT stops the test before a short list is
    // indexed.
    ASSERT_GE(e.size(), 6u);
    EXPECT_EQ(e[0], "started");
    EXPECT_EQ(e[1], "progress:0.00");
    auto size = std::find(e.begin(), e.end(), "download-size:" + std::to_string(binary.size()));
    auto headers = std::find(e.begin(), e.end(), "headers");
    auto firstBytes =
        std::find_if(e.begin(), e.end(), [](const std::string& s) { return s.rfind("received:", 0) == 0; });
    // The position of "headers" needs no check of its own: if it were missing it would equal
    // e.end(), and the comparison with firstBytes would fail.
    ASSERT_NE(size, e.end());
    ASSERT_NE(firstBytes, e.end());
    EXPECT_LT(size, headers);
    EXPECT_LT(headers, firstBytes);
    EXPECT_EQ(e.back(), "finished");
    EXPECT_EQ(e[e.size() - 2], "progress:1.00");
    // The number follows the nine characters of "received:". The pieces must add up to 3145745, so
    // no byte is reported twice or left out, however the reads were split.
    std::int64_t total = 0;
    for (const auto& s : e)
        if (s.rfind("received:", 0) == 0)
            total += std::stoll(s.substr(9));
    EXPECT_EQ(total, static_cast<std::int64_t>(binary.size()));
}

TEST_F(NginxPeer, ADownloadToAPlaceThatCannotBeCreatedFailsAndLeavesNothing)
{
    Recorder rec;
    // The parent folders do not exist, so the request fails when the file is to be moved to its
    // destination, as the error text shows. The temporary file must be removed on this path as
    // well.
    const std::string dest = dir.file("no/such/folder/blob.out");
    Ref<NLHTTPRequest> r = run(
        nginx->url("/blob.bin"), [&](NLHTTPRequest& q) { q.setDownloadDestinationPath(dest); }, &rec);
    ASSERT_TRUE(r->error());
    EXPECT_EQ(r->error()->code, NLFileManagementError);
    EXPECT_TRUE(platform::hasPrefix(r->error()->localizedDescription(), "Failed to move file from '"));
    EXPECT_EQ(rec.events.back(), "failed:8");
    EXPECT_FALSE(platform::FileManager::defaultManager().fileExistsAtPath(dest));
    EXPECT_EQ(filesIn(platform::FileLocations::temporaryDirectory()), 0);
}

TEST_F(NginxPeer, ACompressedDownloadToAFileEndsInflated)
{
    const std::string dest = dir.file("text.out");
    Ref<NLHTTPRequest> r =
        run(nginx->url("/text.txt"), [&](NLHTTPRequest& q) { q.setDownloadDestinationPath(dest); });
    ASSERT_FALSE(r->error());
    EXPECT_TRUE(r->isResponseCompressed());
    // The file holds the inflated text although the reply was compressed, and no temporary file
    // may remain after the conversion.
    EXPECT_EQ(platform::Data::contentsOfFile(dest)->toString(), text);
    EXPECT_EQ(filesIn(platform::FileLocations::temporaryDirectory()), 0);
}

TEST_F(NginxPeer, AnUploadReportsItsProgressInOrder)
{
    Recorder rec;
    auto payload =
        std::make_shared<platform::Data>(platform::Data::fromString(std::string(2 * 1024 * 1024, 'x')));
    Ref<NLHTTPRequest> r = run(
        nginx->url("/target"),
        [&](NLHTTPRequest& q)
        {
            q.setPostBody(payload);
            q.setUploadProgressDelegate(&rec);
        },
        &rec);
    ASSERT_FALSE(r->error()) << r->error()->localizedDescription();
    // The server echoes the Content-Length it received, 2097152 here, and the client's own count
    // of sent bytes must agree.
    EXPECT_EQ(body(r), "method=POST length=" + std::to_string(payload->length()) + "\n");
    EXPECT_EQ(r->totalBytesSent(), payload->length());
    const auto& e = rec.events;
    ASSERT_GE(e.size(), 5u);
    EXPECT_EQ(e[0], "started");
    EXPECT_EQ(e[1], "upload-size:" + std::to_string(payload->length()));
    EXPECT_EQ(e[2], "progress:0.00");
    EXPECT_EQ(e.back(), "finished");
    // The position is left open, because events of the reply can follow the end of the upload;
    // full progress just has to be reported at some point.
    auto lastProgress = std::find(e.rbegin(), e.rend(), "progress:1.00");
    EXPECT_NE(lastProgress, e.rend());
}

TEST_F(NginxPeer, AnUploadFromAFileIsSentAndItsTemporaryFileRemoved)
{
    const std::string source = dir.file("upload.bin");
    std::ofstream(source, std::ios::binary) << binary;
    Recorder rec;
    std::string bodyFile;
    Ref<NLHTTPRequest> r = run(
        nginx->url("/target"),
        [&](NLHTTPRequest& q)
        {
            q.setShouldStreamPostDataFromDisk(true);
            q.appendPostDataFromFile(source);
            q.setUploadProgressDelegate(&rec);
            // The path is taken during configuration, once the source has been appended, and kept
            // for the check after the request has ended, when that file must be gone.
            bodyFile = q.postBodyFilePath();
        },
        &rec);
    ASSERT_FALSE(r->error()) << r->error()->localizedDescription();
    EXPECT_EQ(body(r), "method=POST length=" + std::to_string(binary.size()) + "\n");
    EXPECT_EQ(rec.events[1], "upload-size:" + std::to_string(binary.size()));
    EXPECT_EQ(rec.events.back(), "finished");
    EXPECT_FALSE(platform::FileManager::defaultManager().fileExistsAtPath(bodyFile));
}

TEST_F(NginxPeer, TLSChainAndHostAreVerified)
{
    // Takes back the CA set in SetUp(), so the server's certificate has no trusted issuer. It
    // stays cleared for the second request too, whose success therefore depends on the switch
    // alone.
    platform::net::setExtraCAFile("");
    Ref<NLHTTPRequest> untrusted = run(nginx->url("/done", true));
    ASSERT_TRUE(untrusted->error());
    EXPECT_EQ(untrusted->error()->code, NLConnectionFailureErrorType);
    EXPECT_EQ(untrusted->error()->localizedDescription(),
              "A connection failure occurred: SSL problem (possibly a bad/expired/self-signed certificate)");

    // The test-only switch turns the chain check off; the name still matches the certificate.
    Ref<NLHTTPRequest> unchecked =
        run(nginx->url("/done", true), [](NLHTTPRequest& r) { r.setValidatesSecureCertificate(false); });
    ASSERT_FALSE(unchecked->error()) << unchecked->error()->localizedDescription();
    EXPECT_EQ(body(unchecked), "done\n");
}

} // namespace
