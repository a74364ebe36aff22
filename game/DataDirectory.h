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

// The keychain file of the data directory: "Library/Keychains/items" below it.
[[nodiscard]] std::string keychainPath(const std::string& dataDirectory);

// Makes the keychain's folder (mode 0700, tightened to 0700 when it exists with a wider mode) and
// makes the file there the application's keychain, so that the kit's tokens and keys are kept
// across starts. False, with one line in error, when the folder cannot be made or is not a folder.
[[nodiscard]] bool useDataDirectoryKeychain(const std::string& dataDirectory, std::string& error);

} // namespace host
