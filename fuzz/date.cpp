// Dates: a format, a text and a zone abbreviation, one a line; the text is parsed with the format
// and what parses is formatted again.
#include "fuzz/FuzzInput.h"
#include "platform/foundation/DateFormatter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto fields = bdfuzz::lines(data, size, 3);
    const std::string& format = fields[0];
    const std::string text = fields.size() > 1 ? fields[1] : "";
    const std::string zone = fields.size() > 2 ? fields[2] : "GMT";
    platform::DateFormatter formatter(
        format, platform::TimeZone::withAbbreviation(zone).value_or(platform::TimeZone::gmt()));
    const auto date = formatter.dateFromString(text);
    (void)formatter.stringFromDate(date.value_or(platform::Date{1e9 + 0.123}));
    return 0;
}
