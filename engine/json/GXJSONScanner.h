#pragma once
// JSON values over a byte scanner. Lenient where the format's historical readers were (trailing
// commas, text after a value, numbers from a fixed character set), strict elsewhere. Nesting is
// limited to kMaxDepth so that outside data cannot exhaust the stack.

#include "engine/json/GXDataScanner.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

inline constexpr const char* kGXJSONScannerErrorDomain = "GXJSONScannerErrorDomain";

class GXJSONScanner : public GXDataScanner
{
public:
    static constexpr int kMaxDepth = 512;

    // Converts UTF-16 and UTF-32 input (recognised by its zero bytes) to UTF-8 first.
    void setData(platform::Data data) override;

    bool scanJSONObject(platform::Value* out, platform::Error* error = nullptr);
    bool scanJSONDictionary(platform::Value* out, platform::Error* error = nullptr);
    bool scanJSONArray(platform::Value* out, platform::Error* error = nullptr);
    bool scanJSONStringConstant(platform::Value* out, platform::Error* error = nullptr);
    bool scanJSONNumberConstant(platform::Value* out, platform::Error* error = nullptr);
    bool scanNotQuoteCharactersIntoString(std::string* into);

private:
    bool scanStringBytes(std::string& out, platform::Error* error);
    int depth_ = 0;
};
