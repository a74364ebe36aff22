#pragma once
// Inflating zlib and gzip data from memory and from files, and reading the engine's ".gxz"
// container: "GXZ!", a 16-bit compression type (0 = zlib), a 16-bit version (0 to 2), 4 reserved
// bytes, the 32-bit uncompressed length, then one zlib stream; all big-endian.
//
// Every result buffer is malloc'd and belongs to the caller (free). Output is capped: a stream
// that would inflate past the cap, is truncated or is corrupt fails instead of growing.

#include <cstddef>

namespace gx
{

// The cap on inflated output (a setting; default 64 MiB).
[[nodiscard]] std::size_t inflateLimit();
void setInflateLimit(std::size_t bytes);

// Where inflation stands after a call, for the failure a caller wants to tell apart.
enum class InflateStatus
{
    Ok,
    Truncated, // the input ended before the stream's end
    Corrupt,   // not a zlib or gzip stream, or damaged
    TooLarge,  // more than the cap
    OutOfMemory,
};

} // namespace gx

// Inflates zlib or gzip data (detected from the header). Returns the inflated length with a new
// buffer in *out, or 0 with *out cleared. The output starts at 256 KiB and doubles up to the cap.
unsigned int gxInflateMemory(const unsigned char* in, unsigned int inLength, unsigned char** out);
// The same with an explicit cap (bytes) and the status of the attempt.
unsigned int gxInflateMemoryWithLimit(const unsigned char* in, unsigned int inLength, unsigned char** out,
                                      std::size_t limit, gx::InflateStatus* status = nullptr);

// Inflates a gzip file. The inflated length with a new buffer, or -1 with *out cleared. An empty
// file gives 0 with a buffer.
int gxInflateGZipFile(const char* path, unsigned char** out);

// Reads a ".gxz" file. The uncompressed length (which must equal the header's) with a new
// buffer, or -1 with *out cleared.
int gxInflateGXZFile(const char* path, unsigned char** out);
// The same over bytes already in memory.
int gxInflateGXZData(const unsigned char* data, std::size_t length, unsigned char** out);
