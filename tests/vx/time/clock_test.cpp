/*
 * Checks the vx::time clock readers, sleep, microsecond unit conversions, duration formatters and
 * date-to-text functions against fixed expected values. The wall-clock test reads the system clock
 * before the library readers, so each library reading must be equal or later and within a set
 * tolerance. Duration texts are table-driven: each case pairs a formatter with a microsecond count
 * and the exact text it must give. Date tests run under a fixed zone held by ScopedTimeZone, so
 * local results do not depend on the machine, and the logging test restores the log flag it
 * changes.
 */
#include "vx/time/clock.h"
#include "vx/time/time_format.h"

#include "support/RecordingAppender.h"
#include "zone.h"

#include <gtest/gtest.h>

#include <QDate>

#include <chrono>
#include <limits>
#include <functional>
#include <vector>

namespace {

using namespace vx::time;

TEST(Clock, UnitsOfTheWallClockAgree) {
    // The reference reading is taken first, so the later library readings must not be smaller, and
    // each may run ahead by at most one unit of the next coarser reading.
    const std::int64_t system =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const std::int64_t us = get_micro_seconds();
    const std::int64_t ms = get_milli_seconds();
    const unsigned int s = get_seconds();
    EXPECT_LE(system, us);
    // The microsecond reader may be at most 1,000,000 µs, one second, ahead of the reference.
    EXPECT_LT(us - system, 1000000);
    // us / 1000 is in milliseconds and was read earlier, so ms is at least that value and less
    // than 1000 ms ahead.
    EXPECT_LE(us / 1000, ms);
    EXPECT_LT(ms - us / 1000, 1000);
    // s is widened to int64 before the subtraction, so a smaller s gives a negative difference
    // instead of wrapping around as unsigned.
    EXPECT_LE(static_cast<std::int64_t>(s) - ms / 1000, 1);
}

TEST(Clock, SleepOnlyForPositiveDurations) {
    using Steady = std::chrono::steady_clock;
    // Zero and 1 << 63, the value with only its top bit set, must both return within 100 ms; the
    // failure message names the value.
    for (const unsigned long long ms : {0ULL, 1ULL << 63}) {
        const auto start = Steady::now();
        vx::time::sleep(ms);
        EXPECT_LT(Steady::now() - start, std::chrono::milliseconds(100)) << ms;
    }
    const auto start = Steady::now();
    // A positive duration must really wait at least the 20 ms asked for, measured on the steady
    // clock.
    vx::time::sleep(20);
    EXPECT_GE(Steady::now() - start, std::chrono::milliseconds(20));
}

TEST(Clock, UnitConversions) {
    // Each from_* gives microseconds, so 3 s becomes 3 × 1,000,000.
    EXPECT_EQ(from_seconds(3), 3000000u);
    EXPECT_EQ(from_minutes(2), 120000000u);
    EXPECT_EQ(from_hours(1), 3600000000u);
    EXPECT_EQ(from_days(1), 86400000000u);
    // A month here is 28 days (28 × 86,400,000,000 µs), and a year is 365 days (365 ×
    // 86,400,000,000 µs).
    EXPECT_EQ(from_months(1), 2419200000000u);
    EXPECT_EQ(from_years(1), 31536000000000u);
    // The expected side is an unsigned long long product and so is taken modulo 2^64, just as the
    // library result is.
    EXPECT_EQ(from_years(0xFFFFFFFFu), 0xFFFFFFFFull * 31536000000000ull);  // no 32-bit overflow
    // The arguments run from seconds up to years: 1 s, 2 min, 3 h, 4 d and 5 years, added up.
    EXPECT_EQ(from_time_reverse(1, 2, 3, 4, 5), 1000000ull + 120000000ull + 3ull * 3600000000ull + 4ull * 86400000000ull +
                                                    5ull * 31536000000000ull);

    EXPECT_EQ(get_years(from_years(2)), 2u);
    // The get_* readers truncate, so one microsecond short of 3 days gives 2.
    EXPECT_EQ(get_days(from_days(3) - 1), 2u);
    EXPECT_EQ(get_hours(from_hours(5)), 5u);
    EXPECT_EQ(get_minutes(from_minutes(7) + 59999999), 7u);
    // The explicit std::uint64_t selects the one-argument overload, and 2,999,999 µs truncates to
    // 2 s.
    EXPECT_EQ(get_seconds(std::uint64_t{2999999}), 2u);

    // The timeout holds once the elapsed microseconds reach the limit in seconds: 2,999,999 <
    // 3,000,000 is false, equality is true, and a zero limit is already reached at zero.
    EXPECT_FALSE(is_timeout_second(2999999, 3));
    EXPECT_TRUE(is_timeout_second(3000000, 3));
    EXPECT_TRUE(is_timeout_second(0, 0));
}

TEST(DurationTexts, EachLayout) {
    struct Case {
        std::function<std::string(std::uint64_t)> format;
        std::uint64_t us;
        std::string expected;
    };
    // Binding the FORM_SECOND argument turns the two-argument formatter into the one-argument
    // shape that Case::format needs.
    const auto hourMc = [](FORM_SECOND form) {
        return [form](std::uint64_t us) { return formatMicrosecond_as_Hour_compact_mc(us, form); };
    };
    // The Sec form gives whole seconds as four digits with a comma, so 5 µs becomes 0,000.005. The
    // compact minute form grows past two digits: 6,000 s gives 100,00. A form value outside the
    // named ones prints like FORM_MILLI, and hours do not wrap at 24. With true, US_YEAR_GREGORIAN
    // divides into exactly one year. With false, it gives one year plus 5 h 49 min 12 s, the
    // 0.2425 days by which the Gregorian year exceeds 365 days.
    const std::vector<Case> cases = {
        {formatMicrosecond_as_Sec, 12345678, "12,345.678"},
        {formatMicrosecond_as_Sec, 5, "0,000.005"},
        {formatMicrosecond_as_Minute, 61000005, "1 min, 1 sec, 5 microseconds"},
        {formatMicrosecond_as_Minute, 125123456, "2 min, 5 sec, 123.456 microseconds"},
        {formatMicrosecond_as_Minute_compact, 125123456, "02,05 min"},
        {formatMicrosecond_as_Minute_compact, 6000000000, "100,00 min"},
        {formatMicrosecond_as_Minute_compact_milli, 125123456, "02,05.123 min"},
        {formatMicrosecond_as_Hour, 3723456789, "1 hour, 2 minute, 3 second, 456.789 microseconds"},
        {formatMicrosecond_as_Hour_compact, 3723456789, "01:02,03 hour"},
        {hourMc(FORM_MICRO), 3723456789, "01:02,03,456789"},
        {hourMc(FORM_MILLI), 3723456789, "01:02,03,456"},
        {hourMc(static_cast<FORM_SECOND>(7)), 3723456789, "01:02,03,456"},
        {hourMc(FORM_MILLI), 25 * US_HOUR, "25:00,00,000"},
        {hourMc(FORM_MILLI), 0, "00:00,00,000"},
        {formatMicrosecond_as_Day, 2 * US_DAY + 3723456789, "2 day, 1 hour, 2 minute, 3 second, 456.789 microseconds"},
        {[](std::uint64_t us) { return formatMicrosecond_as_Year(us, true); }, US_YEAR_GREGORIAN,
         "1 year, 0 day, 0 hour, 0 minute, 0 second, 0 microseconds"},
        {[](std::uint64_t us) { return formatMicrosecond_as_Year(us, false); }, US_YEAR_GREGORIAN,
         "1 year, 0 day, 5 hour, 49 minute, 12 second, 0 microseconds"},
    };
    // The formatter cannot be printed, so each mismatch is reported with its microsecond input.
    for (const Case& c : cases) {
        EXPECT_EQ(c.format(c.us), c.expected) << c.us;
    }
}

TEST(DateTexts, LocalAndUtc) {
    // The zone lasts until zone goes out of scope. CET is UTC+1 in winter, so the epoch reads
    // 01:00 in local time.
    const vx::test::ScopedTimeZone zone(vx::test::ZONE_CET);
    EXPECT_EQ(local_time_to_string(0, false), "1970-01-01");
    // The text with time puts two blanks between the date and the time, and without the flag only
    // the date is given.
    EXPECT_EQ(local_time_to_string(0, true), "1970-01-01  01:00:00");
    EXPECT_EQ(utc_time_to_string(0, true), "1970-01-01  00:00:00");
    // 1719835200 is 2024-07-01 12:00 UTC, and summer time adds two hours to give 14:00.
    EXPECT_EQ(local_time_to_string(1719835200, true), "2024-07-01  14:00:00");  // summer time
    EXPECT_EQ(utc_time_to_string(1719835200, false), "2024-07-01");
    // Negative seconds reach before the epoch: -86400 is exactly one day earlier.
    EXPECT_EQ(utc_time_to_string(-86400, true), "1969-12-31  00:00:00");
    EXPECT_EQ(time_as_string(1719835200, "%d.%m.%Y %H:%M"), "01.07.2024 14:00");

    // A year beyond the broken-down time: the fixed texts of the epoch.
    const std::int64_t beyond = std::numeric_limits<std::int64_t>::max();
    // For INT64_MAX both readers fall back to the epoch in their own zone, and then the text has
    // the time even when the date-only flag is false.
    EXPECT_EQ(local_time_to_string(beyond, true), "1970-01-01  01:00:00");
    EXPECT_EQ(local_time_to_string(beyond, false), "1970-01-01  01:00:00");
    EXPECT_EQ(utc_time_to_string(beyond, true), "1970-01-01  00:00:00");
}

TEST(DateTexts, UnformattableTimeIsEmptyAndLogged) {
    // exchange sets the flag to true for this test and returns the old value, which is put back at
    // the end.
    const bool wasConfigured = vx::log::atomicFlagConfigured.exchange(true);
    vx::test::RecordingAppender recorder;
    // An empty format and a format of 200 characters each give empty text and log one DEBUG
    // message that names the seconds value.
    EXPECT_EQ(time_as_string(86400, ""), "");
    EXPECT_EQ(time_as_string(86400, std::string(200, 'x')), "");  // too long for the buffer
    EXPECT_EQ(recorder.texts(), (std::vector<std::string>{
                                    "GTime::time_as_string, Failed to format time, problems with <<<86400>>>",
                                    "GTime::time_as_string, Failed to format time, problems with <<<86400>>>"}));
    EXPECT_EQ(recorder.lines()[0].level, vx::log::LEVEL_DEBUG);

    // A year that does not fit the broken-down time cannot be converted.
    EXPECT_EQ(time_as_string(std::numeric_limits<std::int64_t>::max(), "%Y"), "");
    EXPECT_TRUE(recorder.contains(
        "GTime::time_as_string, Failed to convert time, problems with <<<9223372036854775807>>>"));
    vx::log::atomicFlagConfigured = wasConfigured;
}

TEST(DateTexts, UsDateTimeIsQtsLongEnglishFormat) {
    // The full text depends on when it is called, so only the current year is checked in it.
    const QString text = get_us_datetime();
    EXPECT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.contains(QString::number(QDate::currentDate().year()))) << text.toStdString();
}

}  // namespace
