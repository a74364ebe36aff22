#pragma once
// Helpers shared by the kernel's tests.

#include "platform/foundation/RunLoop.h"

#include <functional>
#include <string>
#include <vector>

namespace kerneltest
{

// Runs the current run loop until done() holds or the limit (seconds) passes; true when done.
bool runUntil(const std::function<bool()>& done, double limit = 10.0);

// Runs a program and returns its standard output; exit status in *status.
std::string runProgram(const std::vector<std::string>& argv, int* status = nullptr);

// A free TCP port on 127.0.0.1.
int freePort();

// The kernel's fixtures folder.
std::string fixture(const std::string& name);

} // namespace kerneltest
