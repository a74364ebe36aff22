#pragma once
// What a test needs from the machine: a GL context, a peer tool, some other capability. A test
// that lacks one is skipped, naming what is missing; when BD_REQUIRE_ALL=1 (CI sets it) it fails
// instead, so a machine without a driver or a tool cannot pass by skipping.
//
//     if (!bdtest::requireGL())
//         return;
//
// In a fixture's SetUp the early return is enough: the test body does not run.

#include <string>

namespace bdtest
{

// Whether missing capabilities fail rather than skip (BD_REQUIRE_ALL=1).
[[nodiscard]] bool requireAll();

// True when `present`; otherwise skips the current test (or fails it under BD_REQUIRE_ALL=1)
// with a message naming `what`, and answers false.
bool requireCapability(bool present, const std::string& what);

// An OpenGL ES 1.1 context can be made (EGL loads a driver).
bool requireGL();

// The program `name` can be run: an absolute path that is executable, or a name found on PATH.
bool requireTool(const std::string& name);

// Where `name` runs from (itself when it is a path); empty when it cannot be found.
[[nodiscard]] std::string findTool(const std::string& name);

} // namespace bdtest
