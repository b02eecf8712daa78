/*
 * GTime keeps a signed microsecond count since the Unix epoch in its own heap Record, next to a
 * cached broken-down calendar. Arithmetic adds in unsigned 64-bit so results wrap instead of
 * overflowing. Each calendar reader and local text method refills the cached calendar with
 * localtime_r before using it, which is why those methods are not const. Texts are built by
 * format_tm_c_locale with the C locale. from_tm and set_time read their input as UTC; on failure
 * they log an error line and leave the time unchanged.
 */
#include "vx/time/GTime.h"

#include "vx/log/pp.h"
#include "vx/str/strtools.h"
#include "vx/time/clock.h"
#include "vx/time/time_format.h"

#include <array>
#include <cerrno>
#include <limits>
#include <optional>

namespace vx::time {

namespace {

// Unsigned arithmetic wraps where signed would overflow.
std::int64_t plus(std::int64_t time, std::uint64_t us) {
    // For time -5 and us 3 the unsigned sum is 2^64 - 2, which reads back as -2.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(time) + us);
}

// The product is taken unsigned too: a large count of years would overflow a
// signed product, while the wrapped one still adds the negative count right.
std::int64_t plus_units(std::int64_t time, int n, std::uint64_t unit) {
    // Worked example: n = -2 with US_SECOND becomes 2^64 - 2 as unsigned; times 1000000 that wraps
    // to 2^64 - 2000000, so the sum is time - 2000000.
    return plus(time, static_cast<std::uint64_t>(static_cast<std::int64_t>(n)) * unit);
}

// Seconds and microseconds within the second, the latter in 0..999999 also
// before 1970.
std::time_t whole_seconds(std::int64_t us) {
    // Division truncates toward zero, so a negative remainder steps down one second to floor the
    // value: -1500000 gives -1, then -2.
    std::int64_t seconds = us / 1000000;
    if (us % 1000000 < 0) {
        --seconds;
    }
    return static_cast<std::time_t>(seconds);
}

std::int64_t micros_in_second(std::int64_t us) {
    const std::int64_t rest = us % 1000000;
    // For -1500000 the remainder is -500000, lifted to 500000, so -2 s plus 500000 us is -1.5 s
    // again.
    return rest < 0 ? rest + 1000000 : rest;
}

// The broken-down time read as UTC: timegm is mktime corrected by the zone
// offset, without the daylight-saving guess that would move summer dates by an
// hour. Nothing when the calendar or its microsecond count leaves 64 bits
// (beyond the year 294 247).
std::optional<std::int64_t> utc_microseconds(const std::tm& calendar) {
    // timegm may rewrite its argument while normalising, so it works on a copy and the caller's
    // const calendar stays untouched.
    std::tm copy = calendar;
    // The result -1 is also the valid answer for one second before the epoch, so it counts as
    // failure only when errno is set. errno is cleared first so an older value is not taken for
    // this call's.
    errno = 0;
    const std::time_t seconds = timegm(&copy);
    if (seconds == static_cast<std::time_t>(-1) && errno != 0) {
        return std::nullopt;
    }
    // About 9.2e12 seconds; any larger seconds value times 1000000 would overflow int64, so both
    // signs are checked before multiplying.
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / 1000000;
    if (seconds > limit || seconds < -limit) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(seconds) * 1000000;
}

void log_out_of_range(const char* caller, long long year, long long month, long long day, long long hour,
                      long long minute, long long second) {
    // All parts are long long, so unsigned set_time values above the int range and 1900 + tm_year
    // print without wrapping.
    vx::pp_error("$, out of range: $-$-$ $:$:$", caller, year, month, day, hour, minute, second);
}

std::string format_c_locale(const std::tm& calendar, const std::string& format) {
    std::array<char, 512> buffer;
    // format_tm_c_locale zero-fills the buffer and returns the text length, so the buffer needs no
    // initialisation here.
    return std::string(buffer.data(), format_tm_c_locale(calendar, format.c_str(), buffer));
}

}  // namespace

// Reads the wall clock; the flag is ignored.
GTime::GTime(bool) : record(std::make_unique<Record>()) { record->time = get_micro_seconds(); }

GTime::GTime(std::uint64_t us) : record(std::make_unique<Record>()) { record->time = static_cast<std::int64_t>(us); }

// Deep copy: each GTime owns its Record, so refilling the calendar in one object never touches
// another.
GTime::GTime(const GTime& other) : record(std::make_unique<Record>(*other.record)) {}

GTime& GTime::operator=(const GTime& other) {
    // For self-assignment the record is not rebuilt.
    if (this != &other) {
        record = std::make_unique<Record>(*other.record);
    }
    return *this;
}

GTime::~GTime() = default;

void GTime::from_mc(std::uint64_t us) { record->time = static_cast<std::int64_t>(us); }
// Relative to the current wall clock, whereas from_mc sets an absolute count.
void GTime::from_now(std::uint64_t us) { record->time = plus(get_micro_seconds(), us); }
void GTime::add_microseconds(std::uint64_t us) { record->time = plus(record->time, us); }
void GTime::minus_microseconds(std::uint64_t us) {
    // Wraps like plus: time 0 minus 1 gives -1.
    record->time = static_cast<std::int64_t>(static_cast<std::uint64_t>(record->time) - us);
}
void GTime::add(int n) { add_seconds(n); }
void GTime::add_seconds(int n) { record->time = plus_units(record->time, n, US_SECOND); }
void GTime::add_minutes(int n) { record->time = plus_units(record->time, n, US_MINUTE); }
void GTime::add_hours(int n) { record->time = plus_units(record->time, n, US_HOUR); }
void GTime::add_days(int n) { record->time = plus_units(record->time, n, US_DAY); }
void GTime::add_weeks(int n) { record->time = plus_units(record->time, n, US_WEEK); }
// Months are fixed at 28 days and years at 365 days, not calendar steps: a time 31 days into
// January plus one month lands 28 days later.
void GTime::add_months(int n) { record->time = plus_units(record->time, n, US_MONTH); }
void GTime::add_years(int n) { record->time = plus_units(record->time, n, US_YEAR); }

void GTime::from_tm(const std::tm& calendar) {
    if (const auto us = utc_microseconds(calendar)) {
        record->time = *us;
    } else {
        // Logged in human form: tm_mon 0 shows as month 1, tm_year 100 as year 2000.
        log_out_of_range("GTime::from_tm", 1900LL + calendar.tm_year, 1LL + calendar.tm_mon, calendar.tm_mday,
                         calendar.tm_hour, calendar.tm_min, calendar.tm_sec);
    }
}

void GTime::set_time(unsigned int year, unsigned int month, unsigned int day, unsigned int hour,
                     unsigned int minute, unsigned int second) {
    // The calendar's fields are ints: a larger one would wrap on the way in.
    constexpr unsigned int maxField = std::numeric_limits<int>::max();
    std::optional<std::int64_t> us;
    // Other out-of-range values pass on: month 0 becomes tm_mon -1, which timegm normalises into
    // December of the year before.
    if (year <= maxField && month <= maxField && day <= maxField && hour <= maxField && minute <= maxField &&
        second <= maxField) {
        std::tm calendar{};
        calendar.tm_year = static_cast<int>(year) - 1900;
        calendar.tm_mon = static_cast<int>(month) - 1;
        calendar.tm_mday = static_cast<int>(day);
        calendar.tm_hour = static_cast<int>(hour);
        calendar.tm_min = static_cast<int>(minute);
        calendar.tm_sec = static_cast<int>(second);
        calendar.tm_isdst = 0;
        us = utc_microseconds(calendar);
    }
    if (us) {
        record->time = *us;
    } else {
        // A field such as 3000000000 that failed the int check is logged as its full value.
        log_out_of_range("GTime::set_time", year, month, day, hour, minute, second);
    }
}

std::int64_t GTime::getMicroseconds() const { return record->time; }
// Division truncates toward zero, so -1500 us gives -1 ms and getSeconds of -1500000 gives -1.
// whole_seconds floors the same count to -2.
std::int64_t GTime::getMilliseconds() const { return record->time / 1000; }
std::int64_t GTime::getSeconds() const { return record->time / 1000000; }
std::int64_t GTime::getNanoseconds() const { return record->time; }

unsigned int GTime::getRelativeMilliseconds() const {
    // Always 0..999, also before 1970: -1500000 us gives 500.
    return static_cast<unsigned int>(micros_in_second(record->time) / 1000);
}

// Local time zone. If localtime_r fails, the calendar is zeroed, so tm_year() reports 1900,
// tm_month() 1 and tm_day() 0.
const std::tm& GTime::fill_calendar() {
    const std::time_t seconds = whole_seconds(record->time);
    if (localtime_r(&seconds, &record->calendar) == nullptr) {
        record->calendar = std::tm{};
    }
    return record->calendar;
}

// Each reader converts again; reading hour and then minute makes two conversions.
int GTime::tm_hour() { return fill_calendar().tm_hour; }
int GTime::tm_min() { return fill_calendar().tm_min; }
int GTime::tm_sec() { return fill_calendar().tm_sec; }
int GTime::tm_year() { return fill_calendar().tm_year + 1900; }
int GTime::tm_month() { return fill_calendar().tm_mon + 1; }
int GTime::tm_day() { return fill_calendar().tm_mday; }
int GTime::tm_day_of_week() { return fill_calendar().tm_wday; }
int GTime::tm_yearDay() { return fill_calendar().tm_yday; }

// Time points are signed: one before 1970 sorts before any later one.
int GTime::compare(const GTime& other) const {
    // Returns -1, 0 or 1, ordered like operator<.
    if (record->time < other.record->time) {
        return -1;
    }
    return record->time > other.record->time ? 1 : 0;
}
bool GTime::operator==(const GTime& other) const { return record->time == other.record->time; }
bool GTime::operator!=(const GTime& other) const { return record->time != other.record->time; }
bool GTime::operator<(const GTime& other) const { return record->time < other.record->time; }
bool GTime::operator<=(const GTime& other) const { return record->time <= other.record->time; }
bool GTime::operator>(const GTime& other) const { return record->time > other.record->time; }
bool GTime::operator>=(const GTime& other) const { return record->time >= other.record->time; }

// The C locale keeps month and day names independent of the process locale.
std::string GTime::create_file_name(const std::string& format) { return format_c_locale(fill_calendar(), format); }

// Separators are '-' only, so the name has no colons or blanks.
std::string GTime::create_second_file_name() { return GTime(true).create_file_name("%Y-%m-%d---%H-%M-%S"); }

std::string GTime::create_GMT_time() const {
    // Uses UTC into a local calendar rather than the cached local one, which lets this method be
    // const.
    const std::time_t seconds = whole_seconds(record->time);
    std::tm calendar{};
    gmtime_r(&seconds, &calendar);
    return format_c_locale(calendar, "%a, %d %b %Y %H:%M:%S GMT");
}

std::string GTime::create_Mail_time(const std::string& zone) {
    std::string text = format_c_locale(fill_calendar(), "%d %b %Y %H:%M:%S");
    // An empty zone leaves no trailing blank.
    if (!zone.empty()) {
        text += " " + zone;
    }
    return text;
}

std::string GTime::toString(const std::string& format) {
    // An empty format selects the GMT text; any other format formats local time.
    return format.empty() ? create_GMT_time() : create_file_name(format);
}

std::string GTime::toString_year_month_day() { return toString("%Y/%m/%d"); }

std::string GTime::getTheTimeString(const std::string& format, FORMAT_SECOND form) {
    std::string text = format_c_locale(fill_calendar(), format);
    // The fraction is always 0..999999, also before 1970: 123456 us adds milliseconds 123 or all
    // six digits.
    const std::int64_t micros = micros_in_second(record->time);
    if (form == FORMAT_MILLI) {
        text += "," + str::format_fill_zero_milliseconds(micros / 1000);
    } else if (form == FORMAT_MICRO) {
        text += "," + str::format_fill_zero_microseconds(micros);
    }
    return text;
}

std::string GTime::get_the_time(const std::string& format, FORMAT_SECOND form) {
    return GTime(true).getTheTimeString(format, form);
}

std::string GTime::getTimeString(unsigned int flags) {
    // Checked first, so bit 0x100 wins when both bits are set.
    if (flags & 0x100) {
        return getTheTimeString("%H:%M:%S", FORMAT_MICRO);
    }
    return getTheTimeString("%H:%M:%S", (flags & 0x80) ? FORMAT_MILLI : FORMAT_NONE);
}

std::string GTime::day_of_week(const std::string& lang) {
    static const std::array<const char*, 7> german = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                                                      "Donnerstag", "Freitag", "Samstag"};
    static const std::array<const char*, 7> russian = {"Воскресенье", "Понедельник", "Вторник", "Среда",
                                                       "Четверг",     "Пятница",     "Суббота"};
    static const std::array<const char*, 7> english = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};
    const int day = tm_day_of_week();
    // The guard keeps the index in 0..6. The zeroed calendar from a failed conversion has tm_wday
    // 0 and gives Sunday.
    if (day < 0 || day > 6) {
        return "day_of_week";
    }
    // Any other lang, the empty string included, gets English.
    const auto& names = lang == "de" ? german : lang == "ru" ? russian : english;
    return names[static_cast<std::size_t>(day)];
}

}  // namespace vx::time
