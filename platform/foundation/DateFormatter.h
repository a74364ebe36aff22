#pragma once
// Date formatting and parsing with the platform's pattern letters, in one fixed locale (English
// month and weekday names, en_US_POSIX rules: Gregorian calendar, ASCII digits, "AM"/"PM"),
// whatever locale identifier a caller sets. Time zones are GMT/UTC, fixed offsets, and the four
// mainland US zones with their daylight-saving rules since 1967 (PST/PDT, MST/MDT, CST/CDT, EST/EDT).
//
// Pattern letters: y (yy: two digits), M and L (1–2 numeric, 3 short name, 4 full name), d,
// E and c (up to 3 short weekday, 4 full), H (0–23), k (1–24), h (1–12), K (0–11), m, s,
// S (fraction of a second), a (AM/PM), Z (1–3 "-0800", 4 "GMT-08:00", 5 "-08:00"), z ("PST",
// "GMT", "GMT+1"). Text in single quotes is literal ('' is a quote); other non-letters are literal.
//
// Parsing is strict: the whole text must match, numbers must be in range (month 1–12, a day that
// exists in its month, hour, minute and second in range), otherwise none. Fields the pattern
// does not have default to 1970-01-01 00:00:00. A zone written in the text (Z or z) wins over
// the formatter's zone; "GMT", "UTC", "Z", "+hhmm", "+hh:mm", "GMT+hh:mm" and the US
// abbreviations are read by both letters.

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform
{

// Seconds from 1970-01-01 to the platform's reference date 2001-01-01 00:00:00 UTC.
inline constexpr double kReferenceDateSince1970 = 978307200.0;

class TimeZone
{
public:
    // GMT.
    TimeZone() = default;
    [[nodiscard]] static TimeZone gmt() { return {}; }
    [[nodiscard]] static TimeZone forSecondsFromGMT(int seconds);
    // "GMT", "UTC", "PST", "PDT", "MST", "MDT", "CST", "CDT", "EST", "EDT" (a daylight abbreviation
    // names the same zone as its standard one, as on the platform).
    [[nodiscard]] static std::optional<TimeZone> withAbbreviation(std::string_view abbreviation);
    // "GMT", "UTC", "America/Los_Angeles", "America/Denver", "America/Chicago", "America/New_York",
    // or "GMT+hh:mm" / "GMT-hhmm".
    [[nodiscard]] static std::optional<TimeZone> withName(std::string_view name);

    [[nodiscard]] int secondsFromGMT(Date date) const;
    [[nodiscard]] bool isDaylightSavingTime(Date date) const;
    // "GMT", "PST" or "PDT", "GMT+1", "GMT-05:30".
    [[nodiscard]] std::string abbreviation(Date date) const;
    [[nodiscard]] std::string name() const;

    friend bool operator==(const TimeZone&, const TimeZone&) = default;

private:
    enum class Rule
    {
        Fixed,
        UnitedStates
    };
    Rule m_rule = Rule::Fixed;
    int m_standardOffset = 0; // seconds east of GMT
    int m_zoneIndex = -1;     // into the US zone table
};

class DateFormatter
{
public:
    DateFormatter() = default;
    explicit DateFormatter(std::string format, TimeZone zone = TimeZone::gmt())
        : m_format(std::move(format)), m_zone(zone)
    {
    }

    [[nodiscard]] const std::string& dateFormat() const { return m_format; }
    void setDateFormat(std::string format) { m_format = std::move(format); }
    [[nodiscard]] const TimeZone& timeZone() const { return m_zone; }
    void setTimeZone(TimeZone zone) { m_zone = zone; }
    // Recorded only: every locale formats as en_US_POSIX (see above).
    [[nodiscard]] const std::string& localeIdentifier() const { return m_locale; }
    void setLocaleIdentifier(std::string identifier) { m_locale = std::move(identifier); }

    [[nodiscard]] std::string stringFromDate(Date date) const;
    // None when the text does not match the pattern or names an impossible date.
    [[nodiscard]] std::optional<Date> dateFromString(std::string_view text) const;

private:
    std::string m_format;
    TimeZone m_zone;
    std::string m_locale = "en_US_POSIX";
};

} // namespace platform
