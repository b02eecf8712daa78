/*
 * Tests GTime, a point in time kept as microseconds since the Unix epoch and compared as a signed
 * value. The tests cover construction, fixed-length steps in calendar units, comparison, copies,
 * setting from calendar fields (read as UTC) and reading local fields and texts. Fields out of
 * range are refused with an error line and leave the time unchanged. ScopedTimeZone from zone.h
 * sets the process time zone for one test; under CET, 12:00 UTC in February reads as 13:00 local.
 */
#include "vx/time/GTime.h"

#include "support/LoggedTest.h"
#include "vx/time/clock.h"
#include "zone.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace {

using vx::time::GTime;

// 2024-02-29 12:00:00.123456 UTC.
constexpr std::int64_t LEAP_NOON_US = 1709208000LL * 1000000 + 123456;

// The constant fits in 63 bits, so the cast to the unsigned constructor argument keeps the value.
GTime leap_noon() { return GTime(static_cast<std::uint64_t>(LEAP_NOON_US)); }

TEST(GTime, ConstructionAndReading) {
    // A default-constructed time must lie between two clock reads taken around it.
    const std::int64_t before = vx::time::get_micro_seconds();
    const GTime now;
    EXPECT_GE(now.getMicroseconds(), before);
    EXPECT_LE(now.getMicroseconds(), vx::time::get_micro_seconds());

    const GTime three(3000000);
    EXPECT_EQ(three.getSeconds(), 3);
    EXPECT_EQ(three.getMilliseconds(), 3000);
    // getRelativeMilliseconds is the millisecond part within the second: 3,000,000 µs gives 0 and
    // 1500 µs gives 1.
    EXPECT_EQ(three.getRelativeMilliseconds(), 0u);

    GTime t(0);
    t.from_mc(1500);
    EXPECT_EQ(t.getRelativeMilliseconds(), 1u);
    EXPECT_EQ(t.getNanoseconds(), 1500);

    // from_now sets the time to now plus the offset, so it is at least an hour after `before`.
    t.from_now(vx::time::from_hours(1));
    EXPECT_GE(t.getMicroseconds() - before, static_cast<std::int64_t>(vx::time::from_hours(1)));
}

TEST(GTime, ArithmeticInCalendarUnits) {
    struct Case {
        std::function<void(GTime&)> step;
        std::int64_t delta;
    };
    // Months and years are fixed lengths of 28 and 365 days, even across the leap day of 2024.
    const std::vector<Case> cases = {
        {[](GTime& t) { t.add(1); }, 1000000},
        {[](GTime& t) { t.add_seconds(-2); }, -2000000},
        {[](GTime& t) { t.add_minutes(3); }, 180000000},
        {[](GTime& t) { t.add_hours(1); }, 3600000000},
        {[](GTime& t) { t.add_days(2); }, 2 * 86400000000LL},
        {[](GTime& t) { t.add_weeks(1); }, 7 * 86400000000LL},
        {[](GTime& t) { t.add_months(1); }, 28 * 86400000000LL},
        {[](GTime& t) { t.add_years(1); }, 365 * 86400000000LL},
        {[](GTime& t) { t.add_years(-1); }, -365 * 86400000000LL},
        {[](GTime& t) { t.add_microseconds(7); }, 7},
        {[](GTime& t) { t.minus_microseconds(7); }, -7},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        GTime t = leap_noon();
        cases[i].step(t);
        EXPECT_EQ(t.getMicroseconds() - LEAP_NOON_US, cases[i].delta) << "case " << i;
    }

    // Counts far beyond any calendar wrap around instead of overflowing, so
    // taking the same count away again restores the time.
    GTime far = leap_noon();
    // INT_MAX years overflow 64 bits; the arithmetic wraps, so the same count taken away again
    // restores the time exactly.
    far.add_years(std::numeric_limits<int>::max());
    far.add_years(-std::numeric_limits<int>::max());
    EXPECT_EQ(far.getMicroseconds(), LEAP_NOON_US);
}

TEST(GTime, ComparisonsAreSignedSoEarlierTimesSortFirst) {
    GTime before1970(0);
    // One second before the epoch gives a negative count, which must still sort first.
    before1970.minus_microseconds(1000000);  // 1969-12-31 23:59:59
    const GTime epoch(0);
    const GTime later = leap_noon();

    // compare returns -1, 0 or 1.
    EXPECT_EQ(before1970.compare(epoch), -1);
    EXPECT_EQ(later.compare(before1970), 1);
    EXPECT_EQ(epoch.compare(GTime(0)), 0);
    EXPECT_TRUE(before1970 < epoch);
    EXPECT_TRUE(before1970 <= later);
    EXPECT_TRUE(later > before1970);
    EXPECT_TRUE(later >= later);
    EXPECT_TRUE(epoch == GTime(0));
    EXPECT_TRUE(epoch != later);
    EXPECT_FALSE(epoch < before1970);
    // At -1,000,000 µs the millisecond part within the second is 0.
    EXPECT_EQ(before1970.getRelativeMilliseconds(), 0u);
}

TEST(GTime, CopiesAreIndependent) {
    GTime original = leap_noon();
    GTime copy(original);
    GTime assigned(0);
    assigned = original;
    original.add_days(1);
    EXPECT_EQ(copy.getMicroseconds(), LEAP_NOON_US);
    EXPECT_EQ(assigned.getMicroseconds(), LEAP_NOON_US);
    // Self-assignment keeps the value.
    assigned = assigned;
    EXPECT_EQ(assigned.getMicroseconds(), LEAP_NOON_US);
}

TEST(GTime, CalendarTimeIsReadAsUtcInAnyZoneAndSeason) {
    const vx::test::ScopedTimeZone zone(vx::test::ZONE_CET);
    GTime t(0);
    // Fields are read as UTC despite the CET zone: 2024-02-29 12:00 is 1709208000 seconds, and the
    // July date gets no summer-time shift.
    t.set_time(2024, 2, 29, 12, 0, 0);
    EXPECT_EQ(t.getSeconds(), 1709208000);
    t.set_time(2024, 7, 1, 12, 0, 0);  // summer time in the local zone
    EXPECT_EQ(t.getSeconds(), 1719835200);

    std::tm calendar{};
    calendar.tm_year = 124;
    calendar.tm_mon = 6;
    calendar.tm_mday = 1;
    calendar.tm_hour = 12;
    // tm_year counts from 1900 (124 is 2024) and tm_mon from 0 (6 is July); even with tm_isdst at
    // -1, from_tm reads the fields as UTC.
    calendar.tm_isdst = -1;
    t.from_tm(calendar);
    EXPECT_EQ(t.getSeconds(), 1719835200);
}

class GTimeRange : public vx::test::LoggedTest {};

// The last calendar second whose microsecond count fits 64 bits is
// 294247-01-10 04:00:54; anything later, or a field beyond int, is refused.
TEST_F(GTimeRange, CalendarTimeBeyondSixtyFourBitsIsRefusedAndLeavesTheTime) {
    GTime t(0);
    // INT64_MAX / 1,000,000 is 9223372036854 seconds, which is the last second accepted.
    t.set_time(294247, 1, 10, 4, 0, 54);
    EXPECT_EQ(t.getSeconds(), std::numeric_limits<std::int64_t>::max() / 1000000);
    EXPECT_TRUE(at(vx::log::LEVEL_ERROR).empty());

    struct Case {
        unsigned int year, month, day, hour, minute, second;
        const char* line;
    };
    // Each case is out of range. The log line shows the fields as given, and the time stays at
    // leap noon.
    const Case cases[] = {
        {294247, 1, 10, 4, 0, 55, "GTime::set_time, out of range: 294247-1-10 4:0:55"},
        {300000, 1, 1, 0, 0, 0, "GTime::set_time, out of range: 300000-1-1 0:0:0"},
        {2147483647, 1, 1, 0, 0, 0, "GTime::set_time, out of range: 2147483647-1-1 0:0:0"},
        {4294967295u, 1, 1, 0, 0, 0, "GTime::set_time, out of range: 4294967295-1-1 0:0:0"},
        {2024, 4294967295u, 1, 0, 0, 0, "GTime::set_time, out of range: 2024-4294967295-1 0:0:0"},
        {2024, 1, 2147483647, 0, 0, 0, "GTime::set_time, out of range: 2024-1-2147483647 0:0:0"},
        {2024, 1, 1, 0, 0, 2147483648u, "GTime::set_time, out of range: 2024-1-1 0:0:2147483648"},
    };
    for (const Case& c : cases) {
        log.clear();
        t = leap_noon();
        t.set_time(c.year, c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(t.getMicroseconds(), LEAP_NOON_US) << c.line;
        EXPECT_EQ(at(vx::log::LEVEL_ERROR), std::vector<std::string>{c.line});
    }

    std::tm calendar{};
    // The log shows the year as tm_year + 1900 = 2147485547, beyond int, along with tm_mon + 1 and
    // tm_mday as given.
    calendar.tm_year = std::numeric_limits<int>::max();
    log.clear();
    t.from_tm(calendar);
    EXPECT_EQ(t.getMicroseconds(), LEAP_NOON_US);
    EXPECT_EQ(at(vx::log::LEVEL_ERROR), std::vector<std::string>{"GTime::from_tm, out of range: 2147485547-1-0 0:0:0"});
}

TEST(GTime, LocalCalendarFields) {
    const vx::test::ScopedTimeZone zone(vx::test::ZONE_CET);
    GTime t = leap_noon();
    EXPECT_EQ(t.tm_year(), 2024);
    EXPECT_EQ(t.tm_month(), 2);
    EXPECT_EQ(t.tm_day(), 29);
    // CET is UTC+1 in February, so 12:00 UTC reads as 13. The month is 1-based; the weekday counts
    // from Sunday as 0, so 4 is Thursday; the year day is 0-based, so Feb 29 is 31 + 28 = 59.
    EXPECT_EQ(t.tm_hour(), 13);
    EXPECT_EQ(t.tm_min(), 0);
    EXPECT_EQ(t.tm_sec(), 0);
    EXPECT_EQ(t.tm_day_of_week(), 4);
    EXPECT_EQ(t.tm_yearDay(), 59);
}

TEST(GTime, Texts) {
    const vx::test::ScopedTimeZone zone(vx::test::ZONE_CET);
    GTime t = leap_noon();
    // The GMT text uses UTC, and an empty format falls back to it; a given format uses local time.
    EXPECT_EQ(t.create_GMT_time(), "Thu, 29 Feb 2024 12:00:00 GMT");
    EXPECT_EQ(t.toString(""), t.create_GMT_time());
    EXPECT_EQ(t.toString("%Y-%m-%d---%H-%M-%S"), "2024-02-29---13-00-00");
    EXPECT_EQ(t.toString_year_month_day(), "2024/02/29");
    EXPECT_EQ(t.create_Mail_time(""), "29 Feb 2024 13:00:00");
    EXPECT_EQ(t.create_Mail_time("+0100"), "29 Feb 2024 13:00:00 +0100");
    // FORMAT_MILLI appends ",123" and FORMAT_MICRO ",123456"; getTimeString maps flag 0x180 to
    // microseconds and 0x80 to milliseconds.
    EXPECT_EQ(t.getTheTimeString("%H:%M:%S", GTime::FORMAT_MILLI), "13:00:00,123");
    EXPECT_EQ(t.getTheTimeString("%H:%M:%S", GTime::FORMAT_MICRO), "13:00:00,123456");
    EXPECT_EQ(t.getTheTimeString("%H:%M:%S", GTime::FORMAT_NONE), "13:00:00");
    EXPECT_EQ(t.getTimeString(0x180), "13:00:00,123456");
    EXPECT_EQ(t.getTimeString(0x80), "13:00:00,123");
    EXPECT_EQ(t.getTimeString(0), "13:00:00");
    // Only the length is checked, because the name comes from the current time.
    EXPECT_EQ(GTime::create_second_file_name().size(), std::string("2024-02-29---13-00-00").size());
    EXPECT_EQ(GTime::get_the_time("%Y", GTime::FORMAT_NONE), std::to_string(GTime().tm_year()));
}

TEST(GTime, WeekdayNamesByLanguage) {
    // A POSIX UTC zone keeps the day unchanged from UTC.
    const vx::test::ScopedTimeZone zone("UTC0");
    GTime t = leap_noon();  // a Thursday
    t.add_days(-4);         // Sunday
    const std::vector<std::vector<std::string>> names = {
        {"Sonntag", "Воскресенье", "Sunday", "Sunday"},
        {"Montag", "Понедельник", "Monday", "Monday"},
        {"Dienstag", "Вторник", "Tuesday", "Tuesday"},
        {"Mittwoch", "Среда", "Wednesday", "Wednesday"},
        {"Donnerstag", "Четверг", "Thursday", "Thursday"},
        {"Freitag", "Пятница", "Friday", "Friday"},
        {"Samstag", "Суббота", "Saturday", "Saturday"},
    };
    // Starts on Sunday and steps one day at a time; "DE" is not matched as German and gives the
    // English names.
    for (const auto& day : names) {
        EXPECT_EQ(t.day_of_week("de"), day[0]);
        EXPECT_EQ(t.day_of_week("ru"), day[1]);
        EXPECT_EQ(t.day_of_week("en"), day[2]);
        EXPECT_EQ(t.day_of_week("DE"), day[3]);  // the language is case-sensitive
        t.add_days(1);
    }
}

}  // namespace
