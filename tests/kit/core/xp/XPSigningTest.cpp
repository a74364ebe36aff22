/*
 * The tests pin down how an XP request is signed, first as pure functions and then over the wire.
 * One table gives each request along with the text that is signed and the expected signature, so
 * the same rows check both the computed value and the emulator's verdict on the request built from
 * it. The remaining tests cover refusals, where key, secret or body do not match, and a form
 * dictionary, whose signed body is the one the client encodes itself.
 */
#include "XPTestSupport.h"

#include <gmock/gmock.h>

using platform::Ref;
using xptest::XPTest;

namespace
{

struct SignedRow
{
    const char* method;
    const char* path;       // with the query for GET
    std::string body;       // the bytes sent (POST/PUT)
    // For a GET this is the query, although the request has no body. It differs from the bytes
    // sent when those are not UTF-8: then it is empty, and the row has the same signature as the
    // POST with no body.
    const char* signedBody; // the body text that is signed
    const char* signature;  // the emulator's own computation (tools/emulator/xp.py) with "game-secret"
};

// Bodies and their signatures, keyed with "game-secret&".
const std::vector<SignedRow> kSignedRows = {
    {"GET", "/xp/echo", "", "", "/DBkQ81XRSw3ztGIPwQtmtk4xqQ="},
    {"GET", "/xp/echo?x=%2B%20y&name=O%27Brien", "", "x=%2B%20y&name=O%27Brien",
     "vAJk/K5rabik3RTGGJxjfj5S13E="},
    {"POST", "/xp/echo", "a=1&b=two", "a=1&b=two", "4KwuXr1VMF02VUPyR2U6+PJXNeI="},
    {"PUT", "/xp/echo",
     "{\"json\":\"\xC3\xBCn\xC3\xAF"
     "c\xC3\xB6"
     "d\xC3\xA9\"}",
     "{\"json\":\"\xC3\xBCn\xC3\xAF"
     "c\xC3\xB6"
     "d\xC3\xA9\"}",
     "hRG1CdU+r45MNoV+BCTnFh8+DUg="},
    {"POST", "/xp/echo", "", "", "+a67q2NZGMB16IhYNJG0IHozbmY="},
    {"DELETE", "/xp/echo", "", "", "yne3H5GnRIkfGLfam/NOXNo2RH0="},
    // Bytes that are not UTF-8 are signed as an empty body, by both sides.
    {"POST", "/xp/echo", "\xFF\xFE\x01", "", "+a67q2NZGMB16IhYNJG0IHozbmY="},
};

// Turns a row into an unsigned request. A GET is split at the question mark: "/xp/echo?x=1"
// becomes the path "/xp/echo" and the query "x=1". Without one the split must be skipped, because
// npos + 1 wraps to 0 and the whole path would be passed as the query.
Ref<VZXPRequest> build(const SignedRow& row)
{
    const std::string method = row.method;
    const std::string target = row.path;
    if (method == "GET")
    {
        auto q = target.find('?');
        return q == std::string::npos
                   ? VZXPRequest::getRequestWithPath(target)
                   : VZXPRequest::getRequestWithPath(target.substr(0, q), target.substr(q + 1));
    }
    return VZXPRequest::requestWithPath(target, method, row.body);
}

// Finds a header by its exact spelling, upper and lower case included, and returns nullopt when it
// is not set, so a comparison with a string then fails.
std::optional<std::string> header(const NLHTTPRequest& r, const std::string& name)
{
    for (const auto& [k, v] : r.requestHeaders())
        if (k == name)
            return v;
    return std::nullopt;
}

} // namespace

TEST(XPSigning, TheSignedTextJoinsPathSecretMethodAndBody)
{
    EXPECT_EQ(vz::xp::signedText("/xp/devices", "s3cret", "GET", ""), "/xp/devices+s3cret+GET+");
    EXPECT_EQ(vz::xp::signedText("/xp/a", "k", "POST", "x=1"), "/xp/a+k+POST+x=1");
    // A GET of "/xp/devices" with no query, as the emulator computes it.
    EXPECT_EQ(vz::xp::signature("/xp/devices", "game-secret", "GET", ""), "A0RbF6ul0KVU54gCHRcl8FHObQK=");
    for (const SignedRow& row : kSignedRows)
    {
        std::string path = row.path;
        // The path is signed without its query, which goes into the text as the body part. With no
        // question mark find() gives npos, and substr() keeps the whole path.
        path = path.substr(0, path.find('?'));
        EXPECT_EQ(vz::xp::signature(path, "game-secret", row.method, row.signedBody), row.signature)
            << row.method << " " << row.path;
    }
}

TEST_F(XPTest, EachSignedBodyIsAcceptedByTheEmulatorsOwnCheck)
{
    for (const SignedRow& row : kSignedRows)
    {
        SCOPED_TRACE(std::string(row.method) + " " + row.path);
        Ref<VZXPRequest> r = sessionless(build(row));
        ASSERT_TRUE(r->httpRequest());
        // Signing by hand before the request is run lets the test read the headers first and then
        // send those very values to the emulator.
        r->signWithKey("game-key", "game-secret");
        EXPECT_TRUE(r->isSigned());
        EXPECT_EQ(header(*r->httpRequest(), "X-VZ-Key"), "game-key");
        EXPECT_EQ(header(*r->httpRequest(), "X-VZ-Signature"), row.signature);
        // Signing twice adds nothing.
        r->signWithKey("other", "other");
        EXPECT_EQ(header(*r->httpRequest(), "X-VZ-Key"), "game-key");

        auto rec = run(r);
        ASSERT_EQ(rec->code(), 200) << rec->answers.front().text.value_or("(no text)");
        EXPECT_EQ(rec->jsonValue()["echo"]["method"].stringValue(), row.method);
        // The emulator echoes the body text it used, so a GET comes back with its query here and
        // the bytes that are not UTF-8 as an empty string.
        EXPECT_EQ(rec->jsonValue()["echo"]["body"].stringValue(), row.signedBody);
    }
}

TEST_F(XPTest, ABadSignatureIsRefusedWith401AndTheServersException)
{
    struct Case
    {
        const char* name;
        std::string key, secret;
        bool tamperBody;
    };
    const std::vector<Case> cases = {
        {"wrong secret", "game-key", "not-the-secret", false},
        {"unknown key", "nobody", "game-secret", false},
        {"body changed after signing", "game-key", "game-secret", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<VZXPRequest> r = sessionless(VZXPRequest::postRequestWithPath("/xp/echo", std::string("a=1")));
        r->signWithKey(c.key, c.secret);
        // The signature still covers "a=1" while the emulator receives "a=2", so its own
        // computation gives another value.
        if (c.tamperBody)
            r->httpRequest()->setPostBody(
                std::make_shared<platform::Data>(platform::Data::fromString("a=2")));
        auto rec = run(r);
        // No user was ever logged in: the 401 reaches the receivers as it came.
        ASSERT_EQ(rec->answers.size(), 3u);
        EXPECT_EQ(rec->code(), 401);
        auto e = rec->exception();
        ASSERT_TRUE(e);
        EXPECT_EQ(e->className(), "ServerException");
        EXPECT_THAT(e->message(), ::testing::HasSubstr("signature"));
    }
    // Covers the entire log, so it also shows that no refusal led to a login: a successful session
    // call would end in 200.
    EXPECT_THAT(calls(), ::testing::Each(::testing::EndsWith(" 401")));
}

TEST_F(XPTest, AFormDictionaryIsSignedAsTheBodyTheClientBuilt)
{
    // A nested dictionary becomes a key in brackets, device[name], and an array repeats the key
    // tags[] once for each element, in order. Brackets, the apostrophe, spaces and the ampersand
    // are percent-encoded, and a 200 shows that this encoded text is what was signed.
    platform::Dictionary body{
        {"device", platform::Dictionary{{"name", std::string("Ann's phone & co")}}},
        {"tags", platform::Array{std::string("a"), std::string("b"), std::string("c")}}};
    auto rec = run(sessionless(VZXPRequest::postRequestWithPath("/xp/echo", body)));
    ASSERT_EQ(rec->code(), 200);
    EXPECT_EQ(rec->jsonValue()["echo"]["body"].stringValue(),
              "device%5Bname%5D=Ann%27s%20phone%20%26%20co&tags%5B%5D=a&tags%5B%5D=b&tags%5B%5D=c");
}
