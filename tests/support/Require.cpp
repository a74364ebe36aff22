/*
 * Decides whether a test can go on with what the machine offers. requireGL and requireTool reduce
 * their question to a bool for requireCapability, which records the skip or failure in the running
 * test. It cannot leave the test body, so the caller has to return on false.
 */
#include "tests/support/Require.h"

#include "platform/gl/GLContext.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace bdtest
{

bool requireAll()
{
    const char* v = std::getenv("BD_REQUIRE_ALL");
    // Just the exact value "1" counts; unset, empty or "true" still means skipping.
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

namespace
{

// A regular file with an execute bit that this process may run (root may "execute" anything).
bool runnable(const std::string& path)
{
    struct stat st
    {
    };
    // stat follows symbolic links, so a link to a program passes, while a folder with its execute
    // bit set does not.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0 &&
           ::access(path.c_str(), X_OK) == 0;
}

} // namespace

std::string findTool(const std::string& name)
{
    if (name.empty())
        return {};
    // A name with a slash is tried as it stands, relative ones against the working directory, and
    // PATH is not searched.
    if (name.find('/') != std::string::npos)
        return runnable(name) ? name : std::string();
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path && *path ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
    {
        // An empty PATH entry, as in "/a::/b", means the working directory.
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (runnable(candidate))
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
