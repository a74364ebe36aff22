/*
 * Reports no decoded data: base64Decode answers null and 0, _base64Decode length 0 and result 1.
 */
#include "engine/support/base64.h"

unsigned int base64Decode(const unsigned char*, unsigned int, unsigned char** out)
{
    *out = nullptr;
    return 0;
}
int _base64Decode(const unsigned char*, unsigned int, unsigned char*, unsigned int* outLength)
{
    *outLength = 0;
    return 1;
}
