#include "platform/foundation/DateFormatter.h"

#include "platform/foundation/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace platform
{
namespace
{

constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kMonthShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kWeekdayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                         "Thursday", "Friday", "Saturday"};
constexpr const char* kWeekdayShort[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

struct USZone
{
    const char* standard;
    const char* daylight;
    const char* name;
    int offsetHours;
};
constexpr USZone kUSZones[] = {
    {"PST", "PDT", "America/Los_Angeles", -8},
    {"MST", "MDT", "America/Denver", -7},
    {"CST", "CDT", "America/Chicago", -6},
    {"EST", "EDT", "America/New_York", -5},
};

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Days from 1970-01-01 of a proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = floorDiv(y, 400);
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil
{
    std::int64_t year;
    unsigned month;
    unsigned day;
};

Civil civilFromDays(std::int64_t z)
{
    z += 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

bool isLeap(std::int64_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned daysInMonth(std::int64_t y, unsigned m)
{
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return (m == 2 && isLeap(y)) ? 29 : kDays[m - 1];
}

// 0 = Sunday.
unsigned weekdayOfDays(std::int64_t days)
{
    // 1970-01-01 was a Thursday.
    return static_cast<unsigned>(days + 4 - floorDiv(days + 4, 7) * 7);
}

std::int64_t nthSundayDays(std::int64_t year, unsigned month, unsigned n)
{
    const std::int64_t first = daysFromCivil(year, month, 1);
    const unsigned wd = weekdayOfDays(first);
    return first + (7 - wd) % 7 + 7 * (n - 1);
}

std::int64_t lastSundayDays(std::int64_t year, unsigned month)
{
    const std::int64_t last = daysFromCivil(year, month, daysInMonth(year, month));
    return last - weekdayOfDays(last);
}

// Daylight time in the mainland US (the federal rules, as the time-zone database has them for the
// four zones here): from 2007, second Sunday of March to first Sunday of November; 1987–2006, first
// Sunday of April to last Sunday of October; 1967–1986, last Sunday of April to last Sunday of
// October, except 1974 (from January 6) and 1975 (from February 23). None before 1967. Changes
// happen at 02:00 local time.
bool usDaylight(std::int64_t utc, int standardOffset)
{
    const std::int64_t localStd = utc + standardOffset;
    const std::int64_t year = civilFromDays(floorDiv(localStd, 86400)).year;
    if (year < 1967)
        return false;
    std::int64_t startDay;
    std::int64_t endDay;
    if (year >= 2007)
    {
        startDay = nthSundayDays(year, 3, 2);
        endDay = nthSundayDays(year, 11, 1);
    }
    else if (year >= 1987)
    {
        startDay = nthSundayDays(year, 4, 1);
        endDay = lastSundayDays(year, 10);
    }
    else
    {
        startDay = year == 1974   ? daysFromCivil(1974, 1, 6)
                   : year == 1975 ? daysFromCivil(1975, 2, 23)
                                  : lastSundayDays(year, 4);
        endDay = lastSundayDays(year, 10);
    }
    const std::int64_t start = startDay * 86400 + 2 * 3600; // 02:00 standard time
    const std::int64_t end = endDay * 86400 + 1 * 3600;     // 02:00 daylight time = 01:00 standard
    return localStd >= start && localStd < end;
}

std::string offsetText(int seconds, bool colon, bool padHours, bool alwaysMinutes)
{
    const char sign = seconds < 0 ? '-' : '+';
    const int a = std::abs(seconds);
    const int h = a / 3600;
    const int m = (a % 3600) / 60;
    std::string out(1, sign);
    char buf[16];
    std::snprintf(buf, sizeof buf, padHours ? "%02d" : "%d", h);
    out += buf;
    if (alwaysMinutes || m != 0)
    {
        std::snprintf(buf, sizeof buf, "%s%02d", colon ? ":" : "", m);
        out += buf;
    }
    return out;
}

std::string gmtStyle(int offset)
{
    if (offset == 0)
        return "GMT";
    return "GMT" + offsetText(offset, true, false, false);
}

struct Token
{
    char letter = 0; // 0 for a literal
    int count = 0;
    std::string literal;
};

bool isPatternLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::vector<Token> tokenize(std::string_view f)
{
    std::vector<Token> out;
    auto addLiteral = [&](std::string_view s)
    {
        if (!out.empty() && out.back().letter == 0)
            out.back().literal += s;
        else
            out.push_back({0, 0, std::string(s)});
    };
    for (std::size_t i = 0; i < f.size();)
    {
        const char c = f[i];
        if (c == '\'')
        {
            if (i + 1 < f.size() && f[i + 1] == '\'')
            {
                addLiteral("'");
                i += 2;
                continue;
            }
            std::string lit;
            ++i;
            while (i < f.size())
            {
                if (f[i] == '\'')
                {
                    if (i + 1 < f.size() && f[i + 1] == '\'')
                    {
                        lit += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                lit += f[i++];
            }
            addLiteral(lit);
            continue;
        }
        if (isPatternLetter(c))
        {
            std::size_t j = i;
            while (j < f.size() && f[j] == c)
                ++j;
            out.push_back({c, static_cast<int>(j - i), {}});
            i = j;
            continue;
        }
        addLiteral(std::string_view(&f[i], 1));
        ++i;
    }
    return out;
}

bool isKnownField(char c)
{
    return std::string_view("yMLdEcHkhKmsSaZz").find(c) != std::string_view::npos;
}

bool isNumericField(const Token& t)
{
    switch (t.letter)
    {
    case 'y':
    case 'd':
    case 'H':
    case 'k':
    case 'h':
    case 'K':
    case 'm':
    case 's':
    case 'S':
        return true;
    case 'M':
    case 'L':
        return t.count <= 2;
    default:
        return false;
    }
}

std::string padded(std::int64_t v, int width)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v < 0 ? -v : v));
    std::string digits = buf;
    std::string out = v < 0 ? "-" : "";
    const int sign = v < 0 ? 1 : 0;
    if (width - sign > static_cast<int>(digits.size()))
        out.append(static_cast<std::size_t>(width - sign) - digits.size(), '0');
    return out + digits;
}

// Matches one of the names at pos, case-insensitively; the longest match wins.
int matchName(std::string_view text, std::size_t& pos, const char* const* names, int count)
{
    int best = -1;
    std::size_t bestLen = 0;
    for (int i = 0; i < count; ++i)
    {
        const std::string_view n(names[i]);
        if (n.size() > bestLen && text.size() - pos >= n.size() &&
            equalsIgnoringCase(text.substr(pos, n.size()), n))
        {
            best = i;
            bestLen = n.size();
        }
    }
    if (best >= 0)
        pos += bestLen;
    return best;
}

// More digits than this do not fit a 64-bit integer; a field that asks for more fails.
constexpr int kMaxDigits = 18;

bool readDigits(std::string_view text, std::size_t& pos, int minDigits, int maxDigits, std::int64_t& value,
                int* digits = nullptr)
{
    if (minDigits > kMaxDigits)
        return false;
    const bool wantsMore = maxDigits > kMaxDigits;
    maxDigits = std::min(maxDigits, kMaxDigits);
    std::size_t i = pos;
    std::int64_t v = 0;
    int n = 0;
    while (i < text.size() && n < maxDigits && text[i] >= '0' && text[i] <= '9')
    {
        v = v * 10 + (text[i] - '0');
        ++i;
        ++n;
    }
    // A nineteenth digit the field would take does not fit: fail rather than stop short.
    if (n < minDigits ||
        (wantsMore && n == kMaxDigits && i < text.size() && text[i] >= '0' && text[i] <= '9'))
        return false;
    pos = i;
    value = v;
    if (digits)
        *digits = n;
    return true;
}

// "+hh", "+hhmm", "+hh:mm" (and, after GMT, "+h", "+h:mm").
bool readOffset(std::string_view text, std::size_t& pos, int& offset, bool lenientHours)
{
    if (pos >= text.size() || (text[pos] != '+' && text[pos] != '-'))
        return false;
    const int sign = text[pos] == '-' ? -1 : 1;
    std::size_t i = pos + 1;
    std::int64_t h = 0;
    int hd = 0;
    if (!readDigits(text, i, lenientHours ? 1 : 2, 2, h, &hd))
        return false;
    std::int64_t m = 0;
    if (i < text.size() && text[i] == ':')
    {
        std::size_t j = i + 1;
        if (!readDigits(text, j, 2, 2, m))
            return false;
        i = j;
    }
    else if (hd == 2)
    {
        std::size_t j = i;
        if (readDigits(text, j, 2, 2, m))
            i = j;
    }
    if (h > 23 || m > 59)
        return false;
    offset = sign * static_cast<int>(h * 3600 + m * 60);
    pos = i;
    return true;
}

bool readZone(std::string_view text, std::size_t& pos, int& offset)
{
    const std::string_view rest = text.substr(pos);
    if (rest.starts_with("GMT") || rest.starts_with("UTC"))
    {
        pos += 3;
        offset = 0;
        std::size_t i = pos;
        int o = 0;
        if (readOffset(text, i, o, true))
        {
            pos = i;
            offset = o;
        }
        return true;
    }
    if (rest.starts_with("Z"))
    {
        pos += 1;
        offset = 0;
        return true;
    }
    if (readOffset(text, pos, offset, false))
        return true;
    for (const auto& z : kUSZones)
    {
        if (rest.starts_with(z.standard))
        {
            pos += 3;
            offset = z.offsetHours * 3600;
            return true;
        }
        if (rest.starts_with(z.daylight))
        {
            pos += 3;
            offset = (z.offsetHours + 1) * 3600;
            return true;
        }
    }
    return false;
}

} // namespace

// ---- TimeZone

TimeZone TimeZone::forSecondsFromGMT(int seconds)
{
    TimeZone z;
    z.m_standardOffset = seconds;
    return z;
}

std::optional<TimeZone> TimeZone::withAbbreviation(std::string_view abbreviation)
{
    if (abbreviation == "GMT" || abbreviation == "UTC")
        return gmt();
    for (int i = 0; i < static_cast<int>(std::size(kUSZones)); ++i)
    {
        if (abbreviation == kUSZones[i].standard || abbreviation == kUSZones[i].daylight)
        {
            TimeZone z;
            z.m_rule = Rule::UnitedStates;
            z.m_standardOffset = kUSZones[i].offsetHours * 3600;
            z.m_zoneIndex = i;
            return z;
        }
    }
    return std::nullopt;
}

std::optional<TimeZone> TimeZone::withName(std::string_view name)
{
    if (name == "GMT" || name == "UTC")
        return gmt();
    for (const auto& z : kUSZones)
        if (name == z.name)
            return withAbbreviation(z.standard);
    if (name.starts_with("GMT"))
    {
        std::size_t pos = 3;
        int offset = 0;
        if (readOffset(name, pos, offset, true) && pos == name.size())
            return forSecondsFromGMT(offset);
    }
    return std::nullopt;
}

bool TimeZone::isDaylightSavingTime(Date date) const
{
    if (m_rule == Rule::Fixed)
        return false;
    return usDaylight(static_cast<std::int64_t>(std::floor(date.secondsSince1970)), m_standardOffset);
}

int TimeZone::secondsFromGMT(Date date) const
{
    return m_standardOffset + (isDaylightSavingTime(date) ? 3600 : 0);
}

std::string TimeZone::abbreviation(Date date) const
{
    if (m_rule == Rule::UnitedStates)
        return isDaylightSavingTime(date) ? kUSZones[m_zoneIndex].daylight : kUSZones[m_zoneIndex].standard;
    return gmtStyle(m_standardOffset);
}

std::string TimeZone::name() const
{
    if (m_rule == Rule::UnitedStates)
        return kUSZones[m_zoneIndex].name;
    if (m_standardOffset == 0)
        return "GMT";
    return "GMT" + offsetText(m_standardOffset, false, true, true);
}

// ---- DateFormatter

std::string DateFormatter::stringFromDate(Date date) const
{
    const double secs = date.secondsSince1970;
    if (!std::isfinite(secs))
        return {};
    const double whole = std::floor(secs);
    const double fraction = secs - whole;
    const int offset = m_zone.secondsFromGMT(date);
    const std::int64_t local = static_cast<std::int64_t>(whole) + offset;
    const std::int64_t days = floorDiv(local, 86400);
    const std::int64_t sod = local - days * 86400;
    const Civil c = civilFromDays(days);
    const unsigned wd = weekdayOfDays(days);
    const int hour = static_cast<int>(sod / 3600);
    const int minute = static_cast<int>((sod % 3600) / 60);
    const int second = static_cast<int>(sod % 60);

    std::string out;
    for (const Token& t : tokenize(m_format))
    {
        if (t.letter == 0 || !isKnownField(t.letter))
        {
            out += t.letter == 0 ? t.literal : std::string(static_cast<std::size_t>(t.count), t.letter);
            continue;
        }
        switch (t.letter)
        {
        case 'y':
            out += t.count == 2 ? padded(((c.year % 100) + 100) % 100, 2) : padded(c.year, t.count);
            break;
        case 'M':
        case 'L':
            if (t.count >= 4)
                out += kMonthNames[c.month - 1];
            else if (t.count == 3)
                out += kMonthShort[c.month - 1];
            else
                out += padded(c.month, t.count);
            break;
        case 'd':
            out += padded(c.day, t.count);
            break;
        case 'E':
        case 'c':
            out += t.count >= 4 ? kWeekdayNames[wd] : kWeekdayShort[wd];
            break;
        case 'H':
            out += padded(hour, t.count);
            break;
        case 'k':
            out += padded(hour == 0 ? 24 : hour, t.count);
            break;
        case 'h':
            out += padded(hour % 12 == 0 ? 12 : hour % 12, t.count);
            break;
        case 'K':
            out += padded(hour % 12, t.count);
            break;
        case 'm':
            out += padded(minute, t.count);
            break;
        case 's':
            out += padded(second, t.count);
            break;
        case 'S':
        {
            // Digits past what a double holds are zeros; the scaled value must fit its integer.
            const int precision = std::min(t.count, kMaxDigits);
            const double scaled = std::floor(fraction * std::pow(10.0, precision));
            out += padded(static_cast<std::int64_t>(scaled), precision);
            out.append(static_cast<std::size_t>(t.count - precision), '0');
            break;
        }
        case 'a':
            out += hour < 12 ? "AM" : "PM";
            break;
        case 'Z':
            if (t.count <= 3)
                out += offsetText(offset, false, true, true);
            else if (t.count == 4)
                out += offset == 0 ? "GMT" : "GMT" + offsetText(offset, true, true, true);
            else
                out += offset == 0 ? "Z" : offsetText(offset, true, true, true);
            break;
        case 'z':
            out += m_zone.abbreviation(date);
            break;
        default:
            break;
        }
    }
    return out;
}

std::optional<Date> DateFormatter::dateFromString(std::string_view text) const
{
    const std::vector<Token> tokens = tokenize(m_format);
    std::int64_t year = 1970;
    std::int64_t month = 1;
    std::int64_t day = 1;
    std::int64_t hour = 0;
    std::int64_t minute = 0;
    std::int64_t second = 0;
    double fraction = 0;
    bool twelveHour = false;
    std::int64_t hour12 = 0;
    int pm = -1;
    std::optional<int> zoneOffset;

    std::size_t pos = 0;
    for (std::size_t k = 0; k < tokens.size(); ++k)
    {
        const Token& t = tokens[k];
        if (t.letter == 0 || !isKnownField(t.letter))
        {
            const std::string lit =
                t.letter == 0 ? t.literal : std::string(static_cast<std::size_t>(t.count), t.letter);
            if (text.substr(pos, lit.size()) != lit)
                return std::nullopt;
            pos += lit.size();
            continue;
        }
        // A number directly followed by another number field takes exactly its letter count.
        const bool abutting = k + 1 < tokens.size() && isNumericField(tokens[k + 1]) && isNumericField(t);
        auto number = [&](int maxDigits, std::int64_t& v, int* digits = nullptr)
        {
            if (abutting)
                return readDigits(text, pos, t.count, t.count, v, digits);
            return readDigits(text, pos, 1, std::max(maxDigits, t.count), v, digits);
        };
        switch (t.letter)
        {
        case 'y':
        {
            int digits = 0;
            // A year of ten or more digits is no date a Date can hold (and would overflow the day count).
            if (!number(9, year, &digits) || year > 999999999)
                return std::nullopt;
            // Two-digit years read within 1970–2069.
            if (t.count == 2 && digits == 2)
                year += year < 70 ? 2000 : 1900;
            break;
        }
        case 'M':
        case 'L':
            if (t.count >= 3)
            {
                const int i = matchName(text, pos, t.count >= 4 ? kMonthNames : kMonthShort, 12);
                if (i < 0)
                    return std::nullopt;
                month = i + 1;
            }
            else if (!number(2, month))
                return std::nullopt;
            break;
        case 'd':
            if (!number(2, day))
                return std::nullopt;
            break;
        case 'E':
        case 'c':
            // The weekday is read and not checked against the date (the platform ignores it too).
            if (matchName(text, pos, t.count >= 4 ? kWeekdayNames : kWeekdayShort, 7) < 0)
                return std::nullopt;
            break;
        case 'H':
            if (!number(2, hour) || hour > 23)
                return std::nullopt;
            break;
        case 'k':
            if (!number(2, hour) || hour < 1 || hour > 24)
                return std::nullopt;
            hour %= 24;
            break;
        case 'h':
            if (!number(2, hour12) || hour12 < 1 || hour12 > 12)
                return std::nullopt;
            twelveHour = true;
            hour12 %= 12;
            break;
        case 'K':
            if (!number(2, hour12) || hour12 > 11)
                return std::nullopt;
            twelveHour = true;
            break;
        case 'm':
            if (!number(2, minute) || minute > 59)
                return std::nullopt;
            break;
        case 's':
            if (!number(2, second) || second > 59)
                return std::nullopt;
            break;
        case 'S':
        {
            std::int64_t v = 0;
            int digits = 0;
            if (!number(9, v, &digits))
                return std::nullopt;
            fraction = static_cast<double>(v) / std::pow(10.0, digits);
            break;
        }
        case 'a':
        {
            static constexpr const char* kMarks[] = {"AM", "PM"};
            const int i = matchName(text, pos, kMarks, 2);
            if (i < 0)
                return std::nullopt;
            pm = i;
            break;
        }
        case 'Z':
        case 'z':
        {
            int o = 0;
            if (!readZone(text, pos, o))
                return std::nullopt;
            zoneOffset = o;
            break;
        }
        default:
            break;
        }
    }
    if (pos != text.size())
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, static_cast<unsigned>(month)))
        return std::nullopt;
    if (twelveHour)
        hour = hour12 + (pm == 1 ? 12 : 0);

    const std::int64_t local =
        daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
        minute * 60 + second;
    std::int64_t utc;
    if (zoneOffset)
        utc = local - *zoneOffset;
    else
    {
        // Local time in the formatter's zone: take the zone's offset near that time, then correct it
        // once if the resulting instant has another offset (daylight-saving changes).
        const int first = m_zone.secondsFromGMT(Date{static_cast<double>(local)});
        utc = local - first;
        const int corrected = m_zone.secondsFromGMT(Date{static_cast<double>(utc)});
        if (corrected != first)
            utc = local - corrected;
    }
    return Date{static_cast<double>(utc) + fraction};
}

} // namespace platform
