#include "tests/support/Require.h"

#include "platform/gl/GLContext.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace bdtest
{

bool requireAll()
{
    const char* v = std::getenv("BD_REQUIRE_ALL");
    return v && std::string(v) == "1";
}

bool requireCapability(bool present, const std::string& what)
{
    if (present)
        return true;
    // GTEST_SKIP and FAIL return from the function they stand in: this lambda.
    [&]
    {
        if (requireAll())
            FAIL() << "missing " << what << " (BD_REQUIRE_ALL=1: a missing capability fails the test)";
        else
            GTEST_SKIP() << "missing " << what;
    }();
    return false;
}

bool requireGL()
{
    return requireCapability(platform::gl::isAvailable(),
                             "OpenGL ES 1.1: no EGL context can be made (EGL cannot load a driver)");
}

std::string findTool(const std::string& name)
{
    if (name.empty())
        return {};
    if (name.find('/') != std::string::npos)
        return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path && *path ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
    {
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

bool requireTool(const std::string& name)
{
    return requireCapability(!findTool(name).empty(),
                             "the tool " + name + " (scripts/install-deps installs it)");
}

} // namespace bdtest
