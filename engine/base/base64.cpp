/*
 * Turns base64 text into bytes by gathering four 6-bit values into a 24-bit group and writing it
 * out as three bytes. base64Decode allocates for the largest possible result and leaves the work
 * to _base64Decode, which writes into a buffer its caller provides.
 */
#include "engine/base/base64.h"

#include <cstdio>
#include <cstdlib>

namespace
{
const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

int _base64Decode(const unsigned char* input, unsigned int inputLength, unsigned char* output,
                  unsigned int* outLength)
{
    // A separate table of flags is needed because 0 in decoder is also the value of the letter A.
    bool inalphabet[256] = {};
    unsigned char decoder[256] = {};
    for (int i = 0; i < 64; ++i)
    {
        const auto c = static_cast<unsigned char>(alphabet[i]);
        inalphabet[c] = true;
        decoder[c] = static_cast<unsigned char>(i);
    }

    unsigned long bits = 0;
    int charCount = 0;
    unsigned int out = 0;
    int errorCode = 0;
    bool sawPad = false;
    for (unsigned int i = 0; i < inputLength; ++i)
    {
        const unsigned char c = input[i];
        if (c == '=')
        {
            sawPad = true;
            break;
        }
        if (!inalphabet[c])
            continue;
        // The low six bits are 0 here, since bits was shifted or reset after the previous
        // character. TWFu gathers 0x4D616E, the bytes of Man.
        bits += decoder[c];
        ++charCount;
        if (charCount == 4)
        {
            output[out++] = static_cast<unsigned char>(bits >> 16);
            output[out++] = static_cast<unsigned char>(bits >> 8);
            output[out++] = static_cast<unsigned char>(bits);
            bits = 0;
            charCount = 0;
        }
        else
            bits <<= 6;
    }

    if (sawPad)
    {
        switch (charCount)
        {
        case 1:
            std::fputs("base64Decode: encoding incomplete: at least 2 bits missing", stderr);
            errorCode = 1;
            break;
        case 2:
            // Two characters carry 12 bits, already shifted up to 18, so the first byte starts at
            // bit 10. TQ== leaves 78848 in bits, and 78848 >> 10 is 77, the letter M.
            output[out++] = static_cast<unsigned char>(bits >> 10);
            break;
        case 3:
            output[out++] = static_cast<unsigned char>(bits >> 16);
            output[out++] = static_cast<unsigned char>(bits >> 8);
            break;
        default:
            break;
        }
    }
    // An unfinished group at the plain end of the input is dropped.

    *outLength = out;
    return errorCode;
}

unsigned int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out)
{
    *out = nullptr;
    auto* buffer = static_cast<unsigned char*>(std::malloc(gx::base64DecodedCapacity(inLength)));
    if (!buffer)
        return 0;
    unsigned int length = 0;
    if (_base64Decode(in, inLength, buffer, &length) != 0)
    {
        std::fputs("Base64Utils: error decoding", stdout);
        std::free(buffer);
        return 0;
    }
    *out = buffer;
    // Empty text gives 0 with a buffer in *out, which the caller still frees.
    return length;
}
