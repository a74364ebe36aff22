/*
 * Reads a whole file into memory or writes one out, reporting I/O failure by an empty optional or
 * false.
 */
#include "platform/foundation/Data.h"

#include "platform/foundation/FileLocations.h"

#include <cstdio>

namespace platform
{

std::optional<Data> Data::contentsOfFile(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return std::nullopt;
    Data out;
    std::uint8_t buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        out.append(buffer, n);
    // fread returns 0 at both end and error; ferror tells them apart and needs the stream still
    // open.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
        return std::nullopt;
    return out;
}

bool Data::writeToFile(const std::string& path, bool atomically) const
{
    if (atomically)
        return writeFileAtomically(path, *this, 0644);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(bytes(), 1, length(), f) == length();
    // Closing flushes buffered bytes and can fail, so its result counts too.
    return (std::fclose(f) == 0) && written;
}

} // namespace platform
