#pragma once
// The host's data directory (--data-dir, or the user's data home): made when missing, and checked
// to be a folder the program can write in before anything is stored there, so that a wrong path
// stops the program with one line instead of failing every later write.

#include <string>

namespace host
{

// Makes the folder (mode 0700) when it is missing and writes and removes a probe file in it.
// False, with one line saying what is wrong with the path in error, when it names a file, cannot
// be made or cannot be written.
[[nodiscard]] bool prepareDataDirectory(const std::string& path, std::string& error);

} // namespace host
