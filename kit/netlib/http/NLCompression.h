#pragma once
// gzip compression and inflation over zlib, in memory and between files, with a cap on how far a
// reply may inflate.

#include "platform/foundation/Data.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace nl
{

// The gzip form of data (empty stays empty); none when zlib cannot start.
[[nodiscard]] std::optional<platform::Data> compressData(const platform::Data& data);
// Inflates gzip or zlib data (empty stays empty); none on any error, on truncated input, and when
// the result would pass maxSize bytes.
[[nodiscard]] std::optional<platform::Data> uncompressZippedData(const platform::Data& data,
                                                                 std::uint64_t maxSize);
// zlib status: 0 success, -1 read or write error, or zlib's error code.
int compressDataFromSource(std::FILE* source, std::FILE* destination);
int uncompressZippedDataFromSource(std::FILE* source, std::FILE* destination, std::uint64_t maxSize);
// 0 on success; 1 when the destination cannot be created; else as above.
int compressDataFromFile(const std::string& sourcePath, const std::string& destinationPath);
int uncompressZippedDataFromFile(const std::string& sourcePath, const std::string& destinationPath,
                                 std::uint64_t maxSize);

} // namespace nl
