// The URL connection against nginx on loopback: an independent HTTP/1.1 and TLS server with
// its own gzip, chunked replies and redirects.

#include "platform/foundation/RunLoop.h"
#include "platform/net/URLConnection.h"
#include "tests/platform/net/TestServer.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Require.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>

using namespace platform;

namespace
{

// Starts a new nginx for each test, with its own directory, certificates and ports. The steps of
// SetUp depend on one another: files and configuration must be on disk and both sockets listening
// before the process starts.
class NginxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!bdtest::requireTool("/usr/sbin/nginx") || !bdtest::requireTool("openssl"))
            return;
        ASSERT_TRUE(bdtest::makeCertificates(m_dir.path()));
        std::string root = m_dir.file("www");
        ASSERT_EQ(std::system(("mkdir -p '" + root + "/dir'").c_str()), 0);
        // Long, repetitive text makes compression worthwhile and gives a body where lost or
        // reordered pieces would show.
        std::string text;
        for (int i = 0; i < 2000; ++i)
            text += "line " + std::to_string(i) + " of a text that compresses well\n";
        m_text = text;
        // Each temporary stream closes at the end of its statement, so the files are complete
        // before nginx can serve them.
        std::ofstream(root + "/text.txt") << text;
        std::ofstream(root + "/dir/index.html") << "<p>index</p>";

        // nginx takes over two sockets this test already listens on (its NGINX variable), so
        // no other program can take the ports between choosing them and nginx starting. (With
        // inherited sockets nginx needs its master process: without one it crashes at start.)
        ASSERT_GT(m_plain.port(), 0);
        ASSERT_GT(m_tls.port(), 0);
        m_port = m_plain.port();
        m_tlsPort = m_tls.port();
        std::string d = m_dir.path();
        std::ofstream conf(d + "/nginx.conf");
        // The worker runs as this test's own user (a root master would hand it to "nobody").
        const passwd* self = ::getpwuid(::getuid());
        ASSERT_TRUE(self);
        // "daemon off" keeps nginx as the child that is watched and stopped here, instead of
        // letting it detach. The log, pid and temporary paths all lie in the test's directory, so
        // nothing depends on the system's nginx folders being writable.
        conf << "daemon off;\nuser " << self->pw_name << ";\nworker_processes 1;\npid " << d
             << "/nginx.pid;\n"
             << "error_log " << d << "/error.log notice;\nevents { worker_connections 64; }\n"
             << "http {\n  access_log off;\n  default_type text/plain;\n"
             << "  client_body_temp_path " << d << "/body;\n  proxy_temp_path " << d << "/proxy;\n"
             << "  fastcgi_temp_path " << d << "/fastcgi;\n  uwsgi_temp_path " << d << "/uwsgi;\n"
             << "  scgi_temp_path " << d << "/scgi;\n"
             << "  gzip on;\n  gzip_min_length 1;\n  gzip_types text/plain;\n"
             << "  server {\n    listen 127.0.0.1:" << m_port << ";\n"
             << "    listen 127.0.0.1:" << m_tlsPort << " ssl;\n"
             << "    ssl_certificate " << d << "/server.pem;\n    ssl_certificate_key " << d
             << "/server.key;\n"
             << "    root " << root << ";\n"
             << "    location = /moved { return 301 /text.txt; }\n"
             << "  }\n}\n";
        // Flushes the configuration, which nginx reads as soon as it starts.
        conf.close();

        // The variable lists descriptor numbers, each followed by a semicolon: descriptors 5 and 6
        // give "NGINX=5;6;". nginx pairs them with its listen lines by address, so the ports
        // written above must be those of these very sockets.
        m_nginx = std::make_unique<bdtest::ChildProcess>(
            std::vector<std::string>{"/usr/sbin/nginx", "-p", d, "-c", d + "/nginx.conf"},
            bdtest::ChildProcess::Output::Inherit,
            std::vector<std::string>{"NGINX=" + std::to_string(m_plain.fd()) + ";" +
                                     std::to_string(m_tls.fd()) + ";"});
        ASSERT_TRUE(m_nginx->running());
        // The sockets listen already: a first request waits in their queue until nginx takes them
        // over and answers it.
        Error error;
        auto ready = URLConnection::sendSynchronousRequest(request(url("/dir/index.html")), nullptr, &error);
        // Checked before the reply, so a server that died on a bad configuration is reported as
        // such and not as a missing answer.
        ASSERT_FALSE(m_nginx->hasExited()) << "nginx exited";
        ASSERT_TRUE(ready) << "nginx did not answer: " << error.localizedDescription();
        // Lets the client accept the certificate made above. The setting belongs to no single
        // connection, so TearDown has to take it back.
        net::setExtraCAFile(m_dir.file("ca.pem"));
    }

    void TearDown() override
    {
        net::setExtraCAFile("");
        m_nginx.reset();
    }

    std::string url(const std::string& path, bool tls = false) const
    {
        return std::string(tls ? "https://localhost:" : "http://127.0.0.1:") +
               std::to_string(tls ? m_tlsPort : m_port) + path;
    }

    // Bypassing the local cache makes each reply come from nginx, even when a test loads the same
    // path again.
    static Ref<URLRequest> request(const std::string& u)
    {
        return URLRequest::requestWithURL(URL::URLWithString(u),
                                          URLRequestCachePolicy::ReloadIgnoringLocalCacheData, 20);
    }

    // Members are destroyed in reverse order, so the directory outlives the listeners and the
    // process that uses its files.
    bdtest::TempDir m_dir;
    bdtest::InheritedListener m_plain;
    bdtest::InheritedListener m_tls;
    std::string m_text;
    std::unique_ptr<bdtest::ChildProcess> m_nginx;
    int m_port = 0;
    int m_tlsPort = 0;
};

// Records what a connection reports. Either `finished` or `error` marks the end of a load; with
// neither set, it is still running.
class Collector : public Object, public URLConnectionDelegate
{
public:
    int redirects = 0;
    Ref<HTTPURLResponse> response;
    std::string body;
    std::optional<Error> error;
    bool finished = false;

    Ref<URLRequest> willSendRequest(URLConnection&, const Ref<URLRequest>& r,
                                    const Ref<URLResponse>& redirect) override
    {
        // A call that carries no redirect response is not counted. Returning the request unchanged
        // lets the load go on to the new address.
        redirects += redirect ? 1 : 0;
        return r;
    }
    void didReceiveResponse(URLConnection&, const Ref<URLResponse>& r) override
    {
        response = ref_cast<HTTPURLResponse>(r);
    }
    void didReceiveData(URLConnection&, const Data& d) override { body += d.toString(); }
    void didFinishLoading(URLConnection&) override { finished = true; }
    void didFailWithError(URLConnection&, const Error& e) override { error = e; }
};

// Runs the loop in slices of at most 0.05 seconds so the delegate calls can arrive, and gives up
// after 20. On a timeout it returns with neither `finished` nor `error` set, so callers must
// assert `finished` before using `response`, which may still be null.
Ref<Collector> load(const Ref<URLRequest>& req)
{
    auto c = make<Collector>();
    auto connection = URLConnection::connectionWithRequest(req, c.get());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!c->finished && !c->error && std::chrono::steady_clock::now() < deadline)
        RunLoop::current().runMode(kDefaultRunLoopMode, 0.05, true);
    return c;
}

TEST_F(NginxTest, GzipChunkedReplyOverPlainAndTLSIsDecoded)
{
    for (bool tls : {false, true})
    {
        auto c = load(request(url("/text.txt", tls)));
        ASSERT_TRUE(c->finished) << (c->error ? c->error->localizedDescription() : "no answer");
        EXPECT_EQ(c->response->statusCode(), 200);
        // The header still says gzip although the body arrives decoded, so it can't be used to
        // decide whether the data needs unpacking.
        EXPECT_EQ(c->response->valueForHTTPHeaderField("Content-Encoding").value_or(""), "gzip");
        EXPECT_EQ(c->body, m_text);
    }
}

TEST_F(NginxTest, RedirectsAndNotFound)
{
    // The redirect is followed within the TLS connection's scheme and ends at the same text, with
    // one redirect counted.
    auto moved = load(request(url("/moved", true)));
    ASSERT_TRUE(moved->finished);
    EXPECT_EQ(moved->redirects, 1);
    EXPECT_EQ(moved->body, m_text);

    // nginx answers a folder without its slash with a redirect to an absolute URL.
    auto folder = load(request(url("/dir")));
    ASSERT_TRUE(folder->finished);
    EXPECT_EQ(folder->redirects, 1);
    EXPECT_EQ(folder->body, "<p>index</p>");

    // An HTTP error status is a finished load, not a connection error. The type is that of nginx's
    // own error page, not the text/plain default set in the configuration.
    auto missing = load(request(url("/nothing-here", true)));
    ASSERT_TRUE(missing->finished);
    EXPECT_EQ(missing->response->statusCode(), 404);
    EXPECT_EQ(missing->response->MIMEType(), "text/html");
}

TEST_F(NginxTest, HeadAndSynchronousLoads)
{
    // The same path gives the full text to GET, so an empty body here comes from the method.
    auto head = request(url("/text.txt"));
    head->setHTTPMethod("HEAD");
    auto h = load(head);
    ASSERT_TRUE(h->finished);
    EXPECT_TRUE(h->body.empty());

    Ref<URLResponse> response;
    Error error;
    // The synchronous call must decode the compressed reply just as the delegate route does, here
    // over TLS.
    auto data = URLConnection::sendSynchronousRequest(request(url("/text.txt", true)), &response, &error);
    ASSERT_TRUE(data) << error.localizedDescription();
    EXPECT_EQ(data->toString(), m_text);
}

} // namespace
