// The endpoint table's executor steps, and that the service emulator answers every row of the table
// (its routes in tools/emulator: the emulator's own, service_routes.py and the page areas' routes).

#include "kit/kernel/oauth_parameter/OAuthURLRequestParameter.h"
#include "kit/services/VZEndpointCall.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Require.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace
{

// Checks how an endpoint row turns into a request: the path with its arguments filled in, the
// query parameters in order, and a matching route in the emulator. The first two tests compare the
// text that the helpers produce, and nothing is sent. The last one hands the whole table to a
// Python script that imports the emulator's own route lists, so a row added to the table without a
// route fails here.
TEST(EndpointTable, PathArgumentsBecomeOneEscapedSegmentEachOrRefuseTheCall)
{
    // Both rows are made up for this test, so it does not depend on the real table; only their
    // path patterns matter here.
    constexpr vz::Endpoint two{vz::Api::count, "GET", "users/{}/things/{}.xml"};
    constexpr vz::Endpoint none{vz::Api::count, "GET", "things.xml"};
    struct Case
    {
        const vz::Endpoint& row;
        std::vector<std::string> arguments;
        std::optional<std::string> path;
    };
    // A slash inside an argument is escaped, so "a/b" stays one segment as "a%2Fb". An argument
    // that is empty, "." or ".." is refused, as is a wrong number of arguments, and a refusal is
    // nullopt.
    const Case cases[] = {
        {two, {"77", "9"}, "users/77/things/9.xml"},
        {two, {"../x?y=1", "a b"}, "users/..%2Fx%3Fy%3D1/things/a%20b.xml"},
        {two, {"@me", "a/b"}, "users/%40me/things/a%2Fb.xml"},
        {two, {"", "9"}, std::nullopt},
        {two, {"77", "."}, std::nullopt},
        {two, {"..", "9"}, std::nullopt},
        {two, {"77"}, std::nullopt},
        {two, {"77", "9", "1"}, std::nullopt},
        {none, {}, "things.xml"},
        {none, {"77"}, std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.row.path + std::string(" with ") + std::to_string(c.arguments.size()) + " arguments");
        std::optional<std::string> path;
        // The arguments are passed as a braced list, whose length is fixed when compiling, so the
        // vector is unpacked by its size. The default branch passes exactly three, the most a case
        // here has.
        switch (c.arguments.size())
        {
        case 0:
            path = vz::endpointPath(c.row, {});
            break;
        case 1:
            path = vz::endpointPath(c.row, {c.arguments[0]});
            break;
        case 2:
            path = vz::endpointPath(c.row, {c.arguments[0], c.arguments[1]});
            break;
        default:
            path = vz::endpointPath(c.row, {c.arguments[0], c.arguments[1], c.arguments[2]});
            break;
        }
        EXPECT_EQ(path, c.path);
    }
}

TEST(EndpointTable, ArgumentsAreWrittenInTheRowsOrderAndEmptyOptionalsAreLeftOut)
{
    VZHttpNestedQueryStringWriter withAll;
    vz::writeParameters<vz::Api::chatRoomInstances>(withAll, std::string("def 1"), 3);
    EXPECT_EQ(OAuthURLRequestParameter::parameterStringForParameters(
                  withAll.getQueryParametersAsOAuthURLRequestParameters()),
              "chat_room_definition_id=def%201&page=3");

    VZHttpNestedQueryStringWriter withoutOne;
    // An optional without a value drops its name and separator too, not just its value.
    vz::writeParameters<vz::Api::chatRoomInstances>(withoutOne, std::optional<std::string>(), 3);
    EXPECT_EQ(OAuthURLRequestParameter::parameterStringForParameters(
                  withoutOne.getQueryParametersAsOAuthURLRequestParameters()),
              "page=3");
}

// Every row, with "77" for each path argument, has a route of its method in the emulator: a row
// that no route answers would only be found when a page first sends it.
TEST(EndpointTable, EveryRowHasAnEmulatorRoute)
{
    ASSERT_TRUE(bdtest::requireTool("/usr/bin/python3"));
    // Routes starting with "xp/" or "storage/", and "oauth/authorize", count as answered without a
    // lookup. For the others the script tries the service routes with the method, then the
    // emulator's own patterns by path alone.
    std::vector<std::string> argv = {
        "/usr/bin/python3", "-c",
        "import sys\n"
        "sys.path.insert(0, sys.argv[1])\n"
        "import emulator, service_routes\n"
        "def answered(method, route):\n"
        "    if route.startswith(('xp/', 'storage/')) or route == 'oauth/authorize':\n"
        "        return True\n"
        "    if service_routes.match(method, route) is not None:\n"
        "        return True\n"
        "    return any(p.fullmatch(route) for p, _ in emulator.ROUTES)\n"
        "for row in sys.argv[2:]:\n"
        "    method, _, route = row.partition(' ')\n"
        "    if not answered(method, route):\n"
        "        print('no route: ' + row)\n"
        "print('checked %d' % (len(sys.argv) - 2))\n",
        bdtest::sourceDir() + "/tools/emulator"};
    for (const auto& row : vz::kEndpoints)
    {
        std::string path;
        // Copies the path while swapping each "{}" for 77, so "users/{}/things/{}.xml" becomes
        // "users/77/things/77.xml".
        for (std::string_view rest = row.path; !rest.empty();)
            if (rest.starts_with("{}"))
            {
                path += "77";
                rest.remove_prefix(2);
            }
            else
            {
                path += rest.front();
                rest.remove_prefix(1);
            }
        // Method and path travel as one argument, which the script splits at the first space.
        argv.push_back(std::string(row.method) + " " + path);
    }
    bdtest::ChildProcess python(argv);
    ASSERT_TRUE(python.running());
    const auto out = python.readAll();
    EXPECT_EQ(python.wait(), 0);
    // A row without a route prints its own line first, so the comparison fails and the output
    // names the row. The count shows that the whole table was handed over.
    EXPECT_EQ(out, "checked " + std::to_string(std::size(vz::kEndpoints)) + "\n");
}

} // namespace
