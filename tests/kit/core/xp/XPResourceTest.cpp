// JSON replies in the resource form arrive as resource objects, through a plain XP request's JSON
// receiver and through a resource request.

#include "XPTestSupport.h"

#include "kit/core/VZResource.h"

#include <gtest/gtest.h>

using platform::Ref;
using xptest::XPTest;

namespace
{

TEST_F(XPTest, AReplyInTheResourceFormDecodesToAResource)
{
    struct Case
    {
        std::string query;
        std::optional<std::string> id;
    };
    // The last two cases share the empty string as resourceId(), so hasResourceId() alone tells
    // them apart: "id=" gives an id that is present but empty, while no query at all gives no id.
    // In the second case "a%20b%22" must come back unescaped as a, space, b and a double quote.
    const Case cases[] = {{"id=17", "17"}, {"id=a%20b%22", "a b\""}, {"id=", ""}, {"", std::nullopt}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.query);
        auto rec = run(sessionless(VZXPRequest::getRequestWithPath("xp/resource", c.query)));
        EXPECT_EQ(rec->code(), 200);
        Ref<VZResource> resource;
        // The cast yields null for any other kind of object, so a plain value leaves the reference
        // empty and the assertion below reports it.
        for (const xptest::Answer& a : rec->answers)
            if (a.kind == "json")
                resource = platform::ref_cast<VZResource>(a.json);
        ASSERT_TRUE(resource) << "the JSON receiver got a plain value";
        EXPECT_EQ(resource->hasResourceId(), c.id.has_value());
        EXPECT_EQ(resource->resourceId(), c.id.value_or(std::string()));
    }
}

TEST_F(XPTest, AResourceRequestHandsTheDecodedResourceOnWhole)
{
    auto r = VZResourceRequest::resourceRequest(
        sessionless(VZXPRequest::getRequestWithPath("xp/resource", std::string("id=9"))));
    r->setRequiresDeviceSession(false);
    r->setRequiresUserSession(false);
    struct Target
    {
        int calls = 0;
        void done(VZResourceRequest&) { ++calls; }
    } target;
    // The request is handed the address of a local, so the target has to stay in scope until the
    // answer has come.
    r->onRespondTarget(&target, &Target::done);
    r->execute();
    ASSERT_TRUE(bdtest::runUntil([&] { return target.calls == 1; }, 20));
    EXPECT_EQ(r->httpResponseCode(), 200u);
    auto resource = platform::ref_cast<VZResource>(r->resources());
    ASSERT_TRUE(resource);
    EXPECT_EQ(resource->resourceId(), "9");
}

} // namespace
