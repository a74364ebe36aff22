#pragma once
// Decoding base64 text (the standard alphabet; characters outside it, such as line breaks, are
// skipped; decoding stops at the first "=").

// Decodes into a new malloc'd buffer (the caller frees it). Returns the decoded length, or 0
// with *out cleared when the text is damaged ("Base64Utils: error decoding" on standard output).
unsigned int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out);

// The core: decodes into output (room for inLength / 4 * 3 + 3 bytes) and stores the decoded
// length in *outLength. Returns 0 on success, 1 when a final group misses bits.
int _base64Decode(const unsigned char* input, unsigned int inputLength, unsigned char* output,
                  unsigned int* outLength);

namespace gx
{
// Bytes a decoding of inLength characters may need.
[[nodiscard]] constexpr unsigned long base64DecodedCapacity(unsigned long inLength)
{
    return inLength / 4 * 3 + 3;
}
} // namespace gx
