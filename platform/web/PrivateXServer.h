#pragma once
// An X server of the process's own for the page engine when the machine has no display.

#include <string>

namespace platform::web
{

// Starts Xvfb on a display number it chooses itself (no TCP) and returns ":N", or "" with why set.
// The server gets a kill signal when the calling thread ends (so: call it from a thread that
// lasts as long as the process, and it goes with the process, at exit and after a crash alike).
// Xvfb is looked up on PATH.
std::string startPrivateXServer(std::string* why);
// The process of the server started, or -1.
int privateXServerProcess();

} // namespace platform::web
