// Signing with fixed protocol parameters against golden vectors worked out by hand from the
// client's signing rules (cases where those rules agree with RFC 5849 were also checked against
// python3-oauthlib when the vectors were made): query, form and multipart forms, the rules that
// depart from the RFC, and the refusals.

#include "kit/netlib/oauth/OAuthURLRequest.h"
#include "kit/netlib/oauth/OAuthConnection.h"
#include "platform/foundation/Error.h"

#include <gtest/gtest.h>

namespace
{

using platform::Ref;

// Signs requests with a fixed key, nonce and timestamp and compares the finished URL or body with
// the expected text. request() builds an OAuthURLRequest, which adds the client information to the
// caller's parameters; urlRequestSignedWithSecret then adds the OAuth parameters and the signature
// and chooses the query, form or multipart layout. The unsigned cases go through
// OAuthConnection::configuredRequest instead. The client information source is shared state that
// the fixture sets before a test and clears after it.
const char* const kURL = "http://127.0.0.1:8080/api/users/@me/activities.xml";
// The finished signing key, already joined: consumer secret "cs", "&", token secret "as".
const std::string kKey = "cs&as";
// The same five values that SetUp hands out, written in query form. The two must change together,
// and the signatures in the golden vectors change with them.
const std::string kClientInfo =
    "info_client_application_version=1.0&info_client_application_bundle_id=com.example.game"
    "&info_client_vadozidor_version=3072011&info_client_device_locale=en_US&session_id=0";
// No value here contains a character that escaping would alter, so one string serves both as the
// input to parse and as the expected text on the wire. Its order is the expected order.
const std::string kOAuth = "oauth_consumer_key=ck&oauth_token=at&oauth_signature_method=HMAC-SHA1"
                           "&oauth_timestamp=1300000000&oauth_nonce=0F3C6A5E-2B8D-4C1A-9E7F-1234567890AB"
                           "&oauth_version=1.0";

// With the timestamp and nonce taken from kOAuth instead of a store, signing the same request
// twice gives the same signature.
OAuthURLRequestParameter::List fixedOAuthParameters()
{
    return OAuthURLRequestParameter::parametersFromString(kOAuth);
}

// Makes a text parameter. Blob parameters come from the same factory, given platform::Data and a
// content type.
Ref<OAuthURLRequestParameter> text(const char* n, const char* v)
{
    return OAuthURLRequestParameter::parameterWithName(n, std::string(v));
}

// Fixes the client information for the tests that use it, so that the complete output, signature
// included, can be written down in advance.
class OAuthURLRequestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to be in place before request() runs, because a request carries the client
        // information from its initialisation on.
        oauth::setClientInformationSource(
            [] {
                return oauth::ClientInformation{"1.0", "com.example.game", "3072011", "en_US", "0"};
            });
    }
    // A null source brings the built-in defaults back, so the fixed values do not reach tests
    // outside this fixture.
    void TearDown() override { oauth::setClientInformationSource(nullptr); }

    // The method is set after initWithURL, which leaves it at GET.
    static Ref<OAuthURLRequest> request(const std::string& url, const OAuthURLRequestParameter::List& params,
                                        const char* method = "GET")
    {
        auto r = platform::make<OAuthURLRequest>();
        r->initWithURL(platform::URL::URLWithString(url), params);
        r->setHTTPMethod(method);
        return r;
    }
};

// One golden case: the inputs of a GET request and the complete URL expected from signing it.
struct QueryVector
{
    const char* rule; // what the vector pins
    std::string url;
    OAuthURLRequestParameter::List params;
    std::string expectedURL;
};

TEST_F(OAuthURLRequestTest, QueryFormGoldenVectors)
{
    // The second case turns on character order. Raw, "[" (0x5B) sorts after "1" (0x31), so a1
    // comes before a[0]; escaped, "%" (0x25) would sort before "1" and reverse them. Sorting
    // affects the signature alone, as the URL keeps the caller's order. The signature is escaped
    // like other values, so its closing "=" appears as %3D, "/" as %2F and "+" as %2B.
    const QueryVector vectors[] = {
        {"RFC-compatible: caller's parameters, then client information, then OAuth parameters, unsorted on "
         "the wire",
         kURL,
         {text("b", "2"), text("a", "x y")},
         std::string(kURL) + "?b=2&a=x%20y&" + kClientInfo + "&" + kOAuth +
             "&oauth_signature=5MAaSF89Fwh%2Fm7C%2B52xvRJ5ORP4%3D"},
        {"sorted before escaping: a[0] sorts after a1 (RFC order would put %5B first)",
         kURL,
         {text("a[0]", "x"), text("a1", "y")},
         std::string(kURL) + "?a%5B0%5D=x&a1=y&" + kClientInfo + "&" + kOAuth +
             "&oauth_signature=VG6H%2FDhJC%2Fz%2BjEJuJGYqm83ncF8%3D"},
        {"a query in the URL stays in the base-string URI; the parameters follow it after \"&\"",
         std::string(kURL) + "?scope=all",
         {text("b", "2")},
         std::string(kURL) + "?scope=all&b=2&" + kClientInfo + "&" + kOAuth +
             "&oauth_signature=GsFrlaBgYOkAwJH%2BSVHa7FpG870%3D"},
        {"scheme and host only: \"/\" is added in the base string",
         "http://127.0.0.1:8080",
         {},
         "http://127.0.0.1:8080?" + kClientInfo + "&" + kOAuth +
             "&oauth_signature=KOTvp13uJlUPSh5et7GAgRxYRZc%3D"},
    };
    for (const auto& v : vectors)
    {
        auto r = request(v.url, v.params);
        auto signedRequest = r->urlRequestSignedWithSecret(kKey, "HMAC-SHA1", fixedOAuthParameters());
        ASSERT_TRUE(signedRequest) << v.rule;
        EXPECT_EQ(signedRequest->URL()->absoluteString(), v.expectedURL) << v.rule;
        EXPECT_EQ(signedRequest->HTTPMethod(), "GET");
        // A GET request carries everything in its URL, so there is no body and no type for one,
        // and the signature does not travel in an Authorization header either.
        EXPECT_TRUE(signedRequest->HTTPBody().empty());
        EXPECT_FALSE(signedRequest->valueForHTTPHeaderField("Content-Type").has_value());
        EXPECT_FALSE(signedRequest->valueForHTTPHeaderField("Authorization").has_value());
        EXPECT_EQ(signedRequest->cachePolicy(),
                  platform::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
        // The request keeps the result of signing: urlRequest() returns the same object, not an
        // equal copy.
        EXPECT_EQ(r->urlRequest(), signedRequest);
    }
}

TEST_F(OAuthURLRequestTest, FormPostGoldenVector)
{
    // The two bytes C3 A9 are one UTF-8 letter and are escaped byte by byte to %C3%A9. The space
    // becomes %20, not "+", and the "&" becomes %26 so that it cannot split the value.
    auto r = request(kURL, {text("text", "h\xC3\xA9llo w&rld")}, "POST");
    auto s = r->urlRequestSignedWithSecret(kKey, "HMAC-SHA1", fixedOAuthParameters());
    ASSERT_TRUE(s);
    // In a form post the parameters move to the body and the URL stays as it was given.
    EXPECT_EQ(s->URL()->absoluteString(), kURL);
    const std::string body = "text=h%C3%A9llo%20w%26rld&" + kClientInfo + "&" + kOAuth +
                             "&oauth_signature=bKrGP2fF2RY1mjuPi3Qw8OWKlu8%3D";
    EXPECT_EQ(s->HTTPBody().toString(), body);
    EXPECT_EQ(s->valueForHTTPHeaderField("Content-Type"), "application/x-www-form-urlencoded");
    // The length counts the escaped body, not the original text.
    EXPECT_EQ(s->valueForHTTPHeaderField("Content-Length"), std::to_string(body.size()));
}

TEST_F(OAuthURLRequestTest, MultipartGoldenVectorSignsTextPartsAndTheBlobLength)
{
    // The explicit length 8 keeps the zero byte and what follows it. Built from the literal alone,
    // the string would stop after "PNG", and the test would not show that binary content survives.
    const std::string blobBytes("PNG\0DATA", 8);
    auto blob = OAuthURLRequestParameter::parameterWithName("blob", platform::Data::fromString(blobBytes),
                                                            "image/png");
    // The blob parameter is what turns this POST into multipart; the form test above differs in
    // having text parameters alone.
    auto r = request(kURL, {text("title", "hi"), blob}, "POST");
    auto s = r->urlRequestSignedWithSecret(kKey, "HMAC-SHA1", fixedOAuthParameters());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->valueForHTTPHeaderField("Content-Type"),
              "multipart/form-data; boundary=ezhq3yc7jqm8hrgzw0yk");

    std::string expected;
    // A text part holds the raw value without percent-escaping, framed by CR LF.
    auto part = [&](const std::string& name, const std::string& value)
    {
        expected += "--ezhq3yc7jqm8hrgzw0yk\r\nContent-Disposition: form-data; name=\"" + name +
                    "\"\r\n\r\n" + value + "\r\n";
    };
    part("title", "hi");
    // The file name is the parameter name, a dot and the whole content type, so "blob" with
    // "image/png" becomes "blob.image/png", slash included.
    expected += "--ezhq3yc7jqm8hrgzw0yk\r\nContent-Disposition: form-data; name=\"blob\"; "
                "filename=\"blob.image/png\"\r\n"
                "Content-Type: image/png\r\nContent-Transfer-Encoding: binary\r\n\r\n" +
                blobBytes + "\r\n";
    // Client information and OAuth parameters follow the caller's parts in the same order as in
    // the query form, here as text parts.
    for (const auto& p : OAuthURLRequestParameter::parametersFromString(kClientInfo + "&" + kOAuth))
        part(p->name(), *p->value());
    // The blob's signature takes its name from the parameter plus "_signature" and stands before
    // oauth_signature. Both values are plain Base64, with "/" and "=" left unescaped.
    part("blob_signature", "YAbextCJLv0YCxNTccZhnfU1/qk=");
    part("oauth_signature", "h4hmP2r4nPgJLye8YU0mPWsMfsU=");
    // The closing boundary has two more hyphens and no line end after it; a trailing CR LF would
    // change both the body and its length.
    expected += "--ezhq3yc7jqm8hrgzw0yk--";
    EXPECT_EQ(s->HTTPBody().toString(), expected);
    EXPECT_EQ(s->valueForHTTPHeaderField("Content-Length"), std::to_string(expected.size()));
}

TEST_F(OAuthURLRequestTest, EachSigningMakesANewRequest)
{
    auto r = request(kURL, {});
    auto first = r->urlRequestSignedWithSecret(kKey, "HMAC-SHA1", fixedOAuthParameters());
    auto second = r->urlRequestSignedWithSecret(kKey, "HMAC-SHA1", fixedOAuthParameters());
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->URL()->absoluteString(), second->URL()->absoluteString()); // same inputs, same signature
    // The five are the client information parameters, as the caller gave none. OAuth parameters
    // and the signature go into the new request, so signing again does not pile them up.
    EXPECT_EQ(r->parameters().size(), 5u); // signing adds nothing to the request
}

TEST_F(OAuthURLRequestTest, MultipartPartsThatCouldRewriteTheBodyAreRefused)
{
    const platform::Data png = platform::Data::fromString("PNG");
    // One refused input: the parameter added beside a harmless blob, and the failure it must be
    // reported as.
    struct Case
    {
        const char* what;
        Ref<OAuthURLRequestParameter> extra;
        oauth::SigningFailure expected;
    };
    // Names, file names and content types end up in part headers, where a quote or line end could
    // close the field or start another header. Values and blob bytes may hold line ends but not
    // the boundary text, even in the middle as in the last case.
    const Case cases[] = {
        {"quote in a name", text("a\"b", "x"), oauth::SigningFailure::MultipartUnsafeName},
        {"CR LF in a name", text("a\r\nX-Injected: 1", "x"), oauth::SigningFailure::MultipartUnsafeName},
        {"LF in a file name", OAuthURLRequestParameter::parameterWithName("f\n", png, "image/png"),
         oauth::SigningFailure::MultipartUnsafeName},
        {"CR in a data type", OAuthURLRequestParameter::parameterWithName("f", png, "image/png\r\nX: 1"),
         oauth::SigningFailure::MultipartUnsafeName},
        {"boundary in a text value", text("chat", "hi\r\n--ezhq3yc7jqm8hrgzw0yk\r\n"),
         oauth::SigningFailure::MultipartBoundaryInContent},
        {"boundary in a blob",
         OAuthURLRequestParameter::parameterWithName(
             "f", platform::Data::fromString("..ezhq3yc7jqm8hrgzw0yk.."), "image/png"),
         oauth::SigningFailure::MultipartBoundaryInContent},
    };
    for (const auto& c : cases)
    {
        // The first parameter forces the multipart layout. Without it, the text cases would become
        // form posts, which are not refused.
        auto r = request(
            kURL, {OAuthURLRequestParameter::parameterWithName("blob", png, "image/png"), c.extra}, "POST");
        EXPECT_FALSE(r->urlRequestSignedWithSecret(kKey, "HMAC-SHA1", fixedOAuthParameters())) << c.what;
        // A refusal is a null result rather than an exception. The reason stays on the request,
        // and urlRequest() stays null as well.
        EXPECT_EQ(r->lastSigningFailure(), c.expected) << c.what;
        EXPECT_FALSE(r->urlRequest()) << c.what;
    }
    // The same texts are harmless in a form body, where everything is escaped.
    auto form = request(kURL, {text("a\"b", "hi\r\n--ezhq3yc7jqm8hrgzw0yk")}, "POST");
    EXPECT_TRUE(form->urlRequestSignedWithSecret(kKey, "HMAC-SHA1", fixedOAuthParameters()));
}

TEST_F(OAuthURLRequestTest, SignatureMethods)
{
    auto plain = request(kURL, {});
    try
    {
        (void)plain->urlRequestSignedWithSecret(kKey, "PLAINTEXT", fixedOAuthParameters());
        // Reached when nothing was thrown. An exception of another type would leave the try block
        // and fail the test too.
        ADD_FAILURE() << "PLAINTEXT over http must be refused";
    }
    catch (const platform::Exception& e)
    {
        // An unsupported method is thrown as an exception, unlike the multipart refusals, so
        // callers have to handle both ways of failing.
        EXPECT_EQ(e.name(), "Unsupported Signature Method");
    }
    try
    {
        (void)plain->urlRequestSignedWithSecret(kKey, "RSA-SHA1", fixedOAuthParameters());
        ADD_FAILURE() << "RSA-SHA1 is not supported";
    }
    catch (const platform::Exception& e)
    {
        EXPECT_EQ(e.name(), "Unsupported Signature Method");
        // The whole sentence is compared as it stands, so changing its wording in the library
        // breaks this check.
        EXPECT_EQ(e.reason(),
                  "The signature method \"RSA-SHA1\" is not currently support by OAuthConnection");
    }
    EXPECT_FALSE(plain->urlRequest());
    // Over https the key itself is the signature.
    auto secure = request("https://127.0.0.1:8443/api/x.xml", {});
    auto s = secure->urlRequestSignedWithSecret(kKey, "PLAINTEXT", fixedOAuthParameters());
    ASSERT_TRUE(s);
    // The key "cs&as" is escaped like another parameter value, giving cs%26as.
    EXPECT_NE(s->URL()->absoluteString().find("&oauth_signature=cs%26as"), std::string::npos);
}

TEST_F(OAuthURLRequestTest, PutAndDeleteCarryParametersInTheQuery)
{
    for (const char* method : {"PUT", "DELETE"})
    {
        // An empty OAuth list is enough here, since the test looks at where the parameters go and
        // not at the signature.
        auto s = request(kURL, {text("k", "v")}, method)->urlRequestSignedWithSecret(kKey, "HMAC-SHA1", {});
        ASSERT_TRUE(s);
        EXPECT_EQ(s->HTTPMethod(), method);
        // rfind with start position 0 can match at the very beginning alone, so comparing with 0
        // is a prefix test.
        EXPECT_EQ(s->URL()->absoluteString().rfind(std::string(kURL) + "?k=v&info_client", 0), 0u);
        EXPECT_TRUE(s->HTTPBody().empty());
        EXPECT_FALSE(s->valueForHTTPHeaderField("Content-Length").has_value());
    }
}

// A request marked unsigned goes out through the connection's request builder with its own
// parameters only, whatever the credentials hold: no OAuth parameter, no signature, no blob
// signature and no Authorization header, in the same layout as a signed one.
TEST_F(OAuthURLRequestTest, UnsignedRequestsCarryNoOAuthParametersInAnyLayout)
{
    auto credentials = platform::make<OAuthCredentialConcreteStore>();
    const std::string blobBytes("PNG\0DATA", 8);
    // One layout to try. A null url means that the parameters are expected in the query, and body
    // is not compared when withBlob is set.
    struct Case
    {
        const char* method;
        bool withBlob;
        const char* url;  // expected
        std::string body; // expected
    } cases[] = {
        {"POST", false, kURL, "credential%5Bpassword%5D=s3cret%26%3Dx&" + kClientInfo},
        {"GET", false, nullptr, ""},
        {"POST", true, kURL, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.method) + (c.withBlob ? " multipart" : ""));
        // The brackets, "&" and "=" show the difference between the layouts: escaped in a query or
        // form body, raw in a multipart part.
        OAuthURLRequestParameter::List params{text("credential[password]", "s3cret&=x")};
        if (c.withBlob)
            params.push_back(OAuthURLRequestParameter::parameterWithName(
                "blob", platform::Data::fromString(blobBytes), "image/png"));
        auto r = request(kURL, params, c.method);
        EXPECT_TRUE(r->isSigned());
        // Signing is the default, so a request has to be marked before it is handed to the
        // connection.
        r->setSigned(false);
        platform::Error error;
        auto s = OAuthConnection::configuredRequest(r, credentials, &error);
        ASSERT_TRUE(s);
        // Without credentials too: they are not read.
        ASSERT_TRUE(OAuthConnection::configuredRequest(r, nullptr));
        EXPECT_EQ(s->HTTPMethod(), c.method);
        const std::string url = s->URL()->absoluteString();
        const std::string body = s->HTTPBody().toString();
        EXPECT_EQ(url.find("oauth_"), std::string::npos) << url;
        EXPECT_EQ(body.find("oauth_"), std::string::npos) << body;
        // Searching for "_signature" also finds "blob_signature", which the "oauth_" search above
        // would miss.
        EXPECT_EQ(body.find("_signature"), std::string::npos) << body;
        EXPECT_FALSE(s->valueForHTTPHeaderField("Authorization").has_value());
        if (c.url)
            EXPECT_EQ(url, c.url);
        else
            EXPECT_EQ(url, std::string(kURL) + "?credential%5Bpassword%5D=s3cret%26%3Dx&" + kClientInfo);
        if (!c.withBlob)
            EXPECT_EQ(body, c.body);
        else
        {
            EXPECT_EQ(s->valueForHTTPHeaderField("Content-Type"),
                      "multipart/form-data; boundary=ezhq3yc7jqm8hrgzw0yk");
            // The search string holds the zero byte too, so the blob must have arrived whole.
            EXPECT_NE(body.find(blobBytes), std::string::npos);
            EXPECT_NE(body.find("name=\"credential[password]\"\r\n\r\ns3cret&=x\r\n"), std::string::npos);
            EXPECT_EQ(s->valueForHTTPHeaderField("Content-Length"), std::to_string(body.size()));
        }
    }
}

TEST_F(OAuthURLRequestTest, AnUnsignedMultipartBodyThatCouldBeRewrittenIsRefusedToo)
{
    auto r = request(kURL,
                     {text("bad\"name", "v"), OAuthURLRequestParameter::parameterWithName(
                                                  "blob", platform::Data::fromString("x"), "image/png")},
                     "POST");
    r->setSigned(false);
    platform::Error error;
    EXPECT_FALSE(OAuthConnection::configuredRequest(r, nullptr, &error));
    // The connection reports its general code, the same "not signed" one even though no signature
    // was asked for. The exact reason has to be read from the request.
    EXPECT_EQ(error.code, kOAuthErrorRequestNotSigned);
    EXPECT_EQ(r->lastSigningFailure(), oauth::SigningFailure::MultipartUnsafeName);
}

} // namespace

namespace
{

// A plain TEST, so the fixture's source is not installed; the null source set first makes the
// result independent of the tests run before.
TEST(OAuthClientInformation, DefaultsWithoutTheKit)
{
    oauth::setClientInformationSource(nullptr);
    auto r = platform::make<OAuthURLRequest>();
    r->initWithURL(platform::URL::URLWithString("http://127.0.0.1/x"),
                   {OAuthURLRequestParameter::parameterWithName("mine", std::string("1"))});
    std::vector<std::string> names;
    for (const auto& p : r->parameters())
        names.push_back(p->name());
    // The caller's parameter comes first and the client information follows in a fixed order,
    // which the indexes below depend on.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "mine", "info_client_application_version", "info_client_application_bundle_id",
                         "info_client_vadozidor_version", "info_client_device_locale", "session_id"}));
    EXPECT_EQ(r->parameters()[3]->value(), "3072011");
    EXPECT_EQ(r->parameters()[5]->value(), "0");
    EXPECT_EQ(r->HTTPMethod(), "GET");
}

} // namespace
