/*
 * Checks date formatting, parsing and time-zone rules in both directions. A table formats known
 * instants and reads the text back, further tests feed malformed text and zones written in the
 * text, and a peer test compares several hundred instants with Python's output. The last tests
 * take patterns from fixture files and push field widths past what a 64-bit integer can hold.
 * Instants are seconds since 1970 in UTC, so the same number is reused across zones to show that
 * only the text differs.
 */
#include "platform/foundation/DateFormatter.h"

#include "tests/support/Require.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

using namespace platform;

namespace
{

// The quoted T and Z are literal text. The Z therefore selects no zone when parsing; the
// formatter's own zone decides.
const char* kRails = "yyyy-MM-dd'T'HH:mm:ss'Z'";
const char* kHttp = "ccc',' dd LLL yyyy HH:mm:ss ZZ";

struct FormatCase
{
    const char* pattern;
    const char* zone; // abbreviation
    double seconds;
    const char* text;
    friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.text; }
};

class DateFormatTest : public ::testing::TestWithParam<FormatCase>
{
};

// Reading back must return the exact instant, so each row needs a value its pattern can hold in
// full. The pattern without seconds, for example, uses 1288960440, a whole minute, and not
// 1288960496.
TEST_P(DateFormatTest, FormatsAndParsesBack)
{
    const FormatCase& c = GetParam();
    DateFormatter f(c.pattern, *TimeZone::withAbbreviation(c.zone));
    f.setLocaleIdentifier("en_US");
    EXPECT_EQ(f.stringFromDate(Date{c.seconds}), c.text);
    const auto back = f.dateFromString(c.text);
    ASSERT_TRUE(back.has_value()) << c.text;
    EXPECT_DOUBLE_EQ(back->secondsSince1970, c.seconds) << c.text;
}

// Rows sit on edges. -1 needs rounding down to the previous day, and 2147483648 is one past the
// signed 32-bit range. A minute after 01:59 PST on 13 March 2011 comes 03:00 PDT. 01:00 on 6
// November 2011 occurs twice, so the zone name in the text picks the second. The time-only row
// 45296.25 is 12*3600 + 34*60 + 56.25, which reads back on the first day of 1970.
INSTANTIATE_TEST_SUITE_P(
    Table, DateFormatTest,
    ::testing::Values(FormatCase{kRails, "GMT", 1288960496, "2010-11-05T12:34:56Z"},
                      FormatCase{kRails, "GMT", 951782400, "2000-02-29T00:00:00Z"},
                      FormatCase{kRails, "GMT", -1, "1969-12-31T23:59:59Z"},
                      FormatCase{kRails, "GMT", 2147483648.0, "2038-01-19T03:14:08Z"},
                      FormatCase{kHttp, "GMT", 1288960496, "Fri, 05 Nov 2010 12:34:56 +0000"},
                      FormatCase{"yyy-MM-dd HH:mm:ss zzz", "GMT", 1288960496, "2010-11-05 12:34:56 GMT"},
                      FormatCase{"LLL dd',' yyyy hh:mma", "PST", 1288960440, "Nov 05, 2010 05:34AM"},
                      FormatCase{"LLL dd',' yyyy hh:mma", "PST", 1293840000, "Dec 31, 2010 04:00PM"},
                      FormatCase{"EEEE d MMMM yy h:mm a", "GMT", 1293883200,
                                 "Saturday 1 January 11 12:00 PM"},
                      FormatCase{"yyyyMMddHHmmss", "GMT", 1288960496, "20101105123456"},
                      FormatCase{"HH:mm:ss.SSS", "GMT", 45296.25, "12:34:56.250"},
                      FormatCase{"yyyy-MM-dd HH:mm zzz ZZZZ ZZZZZ", "PST", 1300010340,
                                 "2011-03-13 01:59 PST GMT-08:00 -08:00"},
                      FormatCase{"yyyy-MM-dd HH:mm zzz", "PST", 1300010400, "2011-03-13 03:00 PDT"},
                      FormatCase{"yyyy-MM-dd HH:mm zzz", "PST", 1320570000, "2011-11-06 01:00 PST"},
                      FormatCase{"yyyy-MM-dd HH:mm zzz", "EST", 1136073600, "2005-12-31 19:00 EST"},
                      FormatCase{"'o''clock' H", "GMT", 3600 * 5, "o'clock 5"}));

TEST(DateParseTest, RefusesInvalidAndMalformedDates)
{
    DateFormatter rails(kRails);
    // Fields must be in range for the actual month and year, and the whole text must be consumed.
    // The entry ending in ZZ has the same length as a valid date, so a length check alone would
    // not catch its one-digit day.
    const char* invalid[] = {
        "",
        "2010-11-05",
        "2010-11-05T12:34:56",   // no Z
        "2010-11-05T12:34:56Z ", // trailing text
        "2010-13-05T12:34:56Z",  // month 13
        "2010-00-05T12:34:56Z",  // month 0
        "2010-02-29T12:34:56Z",  // not a leap year
        "2010-04-31T00:00:00Z",  // April has 30 days
        "2010-11-00T00:00:00Z",  // day 0
        "2010-11-05T24:00:00Z",  // hour 24
        "2010-11-05T12:60:00Z",  // minute 60
        "2010-11-05T12:34:60Z",  // second 60
        "2010-11-05 12:34:56Z",  // wrong literal
        "2010-11-5T12:34:56ZZ",
        "abcd-11-05T12:34:56Z",
        "2010-11-05T12:34:56+0000",
    };
    for (const char* text : invalid)
        EXPECT_EQ(rails.dateFromString(text), std::nullopt) << text;

    DateFormatter http(kHttp);
    // In turn: an unknown month name, a missing literal comma, and an offset of 25 hours.
    EXPECT_EQ(http.dateFromString("Fri, 05 Foo 2010 12:34:56 +0000"), std::nullopt);
    EXPECT_EQ(http.dateFromString("Fri 05 Nov 2010 12:34:56 +0000"), std::nullopt);
    EXPECT_EQ(http.dateFromString("Fri, 05 Nov 2010 12:34:56 +2500"), std::nullopt);

    // A twelve-hour field runs from 1 to 12, so both 13 and 00 are refused even with a valid AM or
    // PM.
    DateFormatter twelve("hh:mm a");
    EXPECT_EQ(twelve.dateFromString("13:00 PM"), std::nullopt);
    EXPECT_EQ(twelve.dateFromString("00:00 AM"), std::nullopt);
    EXPECT_EQ(twelve.dateFromString("12:00 XM"), std::nullopt);
}

TEST(DateParseTest, ReadsZonesWrittenInTheText)
{
    // A zone in the text overrides the formatter's, and each line must reduce to 12:34:56 UTC. For
    // example, 07:04:56 at -05:30 adds five and a half hours, and 13:34:56 at +0100 takes one off.
    DateFormatter http(kHttp);
    const double expected = 1288960496;
    // The HTTP form as servers send it ("GMT") and with offsets; names are case-insensitive.
    EXPECT_EQ(http.dateFromString("Fri, 05 Nov 2010 12:34:56 GMT"), Date{expected});
    EXPECT_EQ(http.dateFromString("fri, 05 nov 2010 13:34:56 +0100"), Date{expected});
    EXPECT_EQ(http.dateFromString("Fri, 05 Nov 2010 05:34:56 PDT"), Date{expected});
    EXPECT_EQ(http.dateFromString("Fri, 05 Nov 2010 07:04:56 -05:30"), Date{expected});

    DateFormatter sql("yyy-MM-dd HH:mm:ss zzz");
    EXPECT_EQ(sql.dateFromString("2010-11-05 12:34:56 UTC"), Date{expected});
    EXPECT_EQ(sql.dateFromString("2010-11-05 14:34:56 GMT+02:00"), Date{expected});
    // Pacific daylight time was in force on this date, yet the written PST still means eight hours
    // behind: 04:34:56 + 8 hours is 12:34:56.
    EXPECT_EQ(sql.dateFromString("2010-11-05 04:34:56 PST"), Date{expected});
    // An unknown zone name fails the whole parse instead of falling back to the formatter's zone.
    EXPECT_EQ(sql.dateFromString("2010-11-05 12:34:56 XYZ"), std::nullopt);
}

TEST(TimeZoneTest, NamesOffsetsAndDaylightRules)
{
    const TimeZone pacific = *TimeZone::withAbbreviation("PST");
    // Both abbreviations stand for the same zone, which picks standard or daylight time from the
    // date, not from the name it was asked by.
    EXPECT_EQ(pacific, *TimeZone::withAbbreviation("PDT"));
    EXPECT_EQ(pacific, *TimeZone::withName("America/Los_Angeles"));
    EXPECT_EQ(pacific.name(), "America/Los_Angeles");
    // The next four checks take the last second before and the first second of each 2011 change,
    // so a rule that is off by one second fails.
    EXPECT_EQ(pacific.secondsFromGMT(Date{1300010399}), -8 * 3600);
    EXPECT_EQ(pacific.secondsFromGMT(Date{1300010400}), -7 * 3600);
    EXPECT_EQ(pacific.secondsFromGMT(Date{1320569999}), -7 * 3600);
    EXPECT_EQ(pacific.secondsFromGMT(Date{1320570000}), -8 * 3600);
    // 2006 still had the April–October rule: 2006-04-02 10:00 UTC starts daylight time.
    EXPECT_FALSE(pacific.isDaylightSavingTime(Date{1143972000 - 1}));
    EXPECT_TRUE(pacific.isDaylightSavingTime(Date{1143972000}));
    // Five and a half hours is 5*3600 + 30*60 = 19800 seconds. The abbreviation drops the hour's
    // leading zero, while a zone made from plain seconds is named with four digits and no colon.
    EXPECT_EQ(TimeZone::withName("GMT+05:30")->secondsFromGMT(Date{}), 19800);
    EXPECT_EQ(TimeZone::withName("GMT+05:30")->abbreviation(Date{}), "GMT+5:30");
    EXPECT_EQ(TimeZone::forSecondsFromGMT(3600).name(), "GMT+0100");
    EXPECT_EQ(TimeZone::withAbbreviation("XYZ"), std::nullopt);
    EXPECT_EQ(TimeZone::withName("Mars/Olympus"), std::nullopt);
    EXPECT_EQ(TimeZone::gmt().abbreviation(Date{}), "GMT");
}

// Python's datetime and the system's time-zone database, an independent implementation, format the
// same instants in the three patterns; every line must agree and read back.
TEST(DatePeerTest, AgreesWithPythonOnManyInstants)
{
    // The second probe runs only if Python is present. It loads the zone itself, because the
    // zoneinfo module can be importable on a system that has no zone data.
    if (!bdtest::requireTool("/usr/bin/python3") ||
        !bdtest::requireCapability(
            std::system("/usr/bin/python3 -c 'import zoneinfo; zoneinfo.ZoneInfo(\"America/Los_Angeles\")' "
                        ">/dev/null 2>&1") == 0,
            "the time-zone database for Python (tzdata)"))
        return;
    bdtest::TempDir dir;
    // The fixed values include the seconds on both sides of daylight changes, which random
    // instants would hardly ever hit.
    std::vector<long long> instants = {0,          -1,         951782400,  1300010399, 1300010400,
                                       1320569999, 1320570000, 1143971999, 1143972000, 2147483647,
                                       126241200,  126237599,  162381600};
    // A fixed seed gives the same instants on each run, so a failure can be repeated. The
    // remainder runs from 0 to 2199999999, and after the shift the instants end in September 2036,
    // still within signed 32 bits.
    std::mt19937_64 rng(5);
    for (int i = 0; i < 400; ++i)
        instants.push_back(static_cast<long long>(rng() % 2200000000ULL) - 94694400LL); // from 1967
    {
        // The enclosing block closes the stream, which flushes the instants to disk before Python
        // opens the file.
        std::ofstream in(dir.file("in.txt"));
        for (long long t : instants)
            in << t << "\n";
    }
    const std::string script = dir.file("fmt.py");
    std::ofstream(script) << R"(import sys, datetime, zoneinfo
la = zoneinfo.ZoneInfo("America/Los_Angeles")
utc = datetime.timezone.utc
for line in open(sys.argv[1]):
    t = int(line)
    u = datetime.datetime.fromtimestamp(t, utc)
    p = datetime.datetime.fromtimestamp(t, la)
    print(u.strftime("%Y-%m-%dT%H:%M:%SZ") + "|" + u.strftime("%a, %d %b %Y %H:%M:%S +0000") + "|" +
          p.strftime("%b %d, %Y %I:%M%p") + "|" + p.strftime("%Z"))
)";
    ASSERT_EQ(
        std::system(
            ("/usr/bin/python3 " + script + " " + dir.file("in.txt") + " > " + dir.file("out.txt")).c_str()),
        0);
    // Python prints one line per input line in the same order, so lines are paired with instants
    // by position alone.
    std::ifstream out(dir.file("out.txt"));
    const DateFormatter rails(kRails);
    const DateFormatter http(kHttp);
    const DateFormatter normal("LLL dd',' yyyy hh:mma", *TimeZone::withAbbreviation("PST"));
    const DateFormatter zone("zzz", *TimeZone::withAbbreviation("PST"));
    std::string line;
    for (long long t : instants)
    {
        ASSERT_TRUE(std::getline(out, line));
        const Date d{static_cast<double>(t)};
        const std::string ours = rails.stringFromDate(d) + "|" + http.stringFromDate(d) + "|" +
                                 normal.stringFromDate(d) + "|" + zone.stringFromDate(d);
        EXPECT_EQ(ours, line) << t;
        // Only these two patterns are read back: the third drops the seconds and the fourth holds
        // nothing but the zone, so neither can restore the instant.
        EXPECT_EQ(rails.dateFromString(rails.stringFromDate(d)), d);
        EXPECT_EQ(http.dateFromString(http.stringFromDate(d)), d);
    }
}

// Format, text and (when present) zone, one a line, as the fuzzing cases store them.
struct DateCase
{
    std::string format, text, zone;
};

// A file that cannot be opened leaves the strings empty, as does a missing zone line. Callers
// therefore assert the expected format first, so a lost fixture cannot pass as a refused date.
DateCase readCase(const std::string& name)
{
    std::ifstream in(bdtest::sourceDir() + "/tests/fixtures/bad-input/" + name);
    DateCase c;
    std::getline(in, c.format);
    std::getline(in, c.text);
    std::getline(in, c.zone);
    return c;
}

// Any 18-digit number fits in a signed 64-bit integer, whose maximum is about 9.22e18, but a
// 19-digit one may not.
TEST(DateParseTest, NumbersOfMoreThanEighteenDigitsFail)
{
    const DateCase c = readCase("date-readDigits-int64-overflow.txt");
    ASSERT_EQ(c.format, std::string(24, 'd'));
    EXPECT_EQ(DateFormatter(c.format).dateFromString(c.text), std::nullopt);
    struct Case
    {
        const char* format;
        std::string text;
        bool reads;
    };
    // The limit counts digits, not value: seventeen zeros and a 1 read as day 1, while one more
    // zero fails. The year of eighteen nines fits the integer but is still refused.
    const Case cases[] = {
        {"dddddddddddddddddd", std::string(17, '0') + "1", true},   // 18 digits
        {"ddddddddddddddddddd", std::string(18, '0') + "1", false}, // 19 digits
        {"d", std::string(18, '0') + "1", false},                   // more than the field takes
        {"SSSSSSSSSSSSSSSSSSS", std::string(19, '1'), false},
        {"SSSSSSSSSSSSSSSSSS", "5" + std::string(17, '0'), true},
        {"yyyyyyyyyyyyyyyyyy", "000000000000002010", true},
        {"yyyyyyyyyyyyyyyyyy", "999999999999999999", false}, // a year no date holds
        {"ddddddddddddddddddddMM", std::string(20, '0') + "01", false},
    };
    for (const auto& k : cases)
        EXPECT_EQ(DateFormatter(k.format).dateFromString(k.text).has_value(), k.reads)
            << k.format << " " << k.text;
    // The fraction is scaled by its digit count: 5 followed by 17 zeros, over 10^18, is 0.5.
    EXPECT_EQ(DateFormatter(std::string(18, 'S')).dateFromString("5" + std::string(17, '0')), (Date{0.5}));
}

TEST(DateFormatTest, LongFractionPatternsKeepTheirWidthWithoutOverflow)
{
    const DateCase c = readCase("date-fraction-cast-overflow.txt");
    ASSERT_EQ(c.format, std::string(21, 'S'));
    DateFormatter f(c.format);
    const auto d = f.dateFromString(c.text);
    ASSERT_TRUE(d.has_value());
    EXPECT_DOUBLE_EQ(d->secondsSince1970, 0.1);
    // A tenth in 21 digits is 10^20, beyond 64 bits, so it cannot be formed as one integer. The
    // tail must be zeros, not the digits of the double's binary error.
    EXPECT_EQ(f.stringFromDate(*d), "1" + std::string(20, '0'));
    EXPECT_EQ(DateFormatter("SSS").stringFromDate(Date{0.25}), "250");
    // Wide numeric fields are padded to their whole width.
    EXPECT_EQ(DateFormatter(std::string(40, 'd')).stringFromDate(Date{0}), std::string(39, '0') + "1");
    EXPECT_EQ(DateFormatter("yyyyy").stringFromDate(Date{0}), "01970");
}

} // namespace
