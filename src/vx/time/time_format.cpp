/*
 * Turns unsigned microsecond durations into text broken into years, days, hours, minutes, seconds
 * and a fraction, and turns epoch-second time points into local or UTC date text. Each breakdown
 * uses clock.h's get_* for the largest unit, which stays unbounded, and % for the smaller ones;
 * the fraction is always us % US_SECOND. format_tm_c_locale is the C-locale strftime that GTime's
 * texts go through.
 */
#include "vx/time/time_format.h"

#include "vx/log/pp.h"
#include "vx/str/strtools.h"
#include "vx/str/xprint.h"

#include <QDateTime>
#include <QLocale>

#include <array>
#include <cstring>
#include <ctime>
#include <locale.h>

namespace vx::time {

namespace {

std::string two_digits(std::uint64_t value) { return str::format_fill_zero(2, static_cast<long long>(value)); }

std::uint64_t micros_in_second(std::uint64_t us) { return us % US_SECOND; }

// The microseconds within the second as six digits, the milliseconds as three.
std::string six_digit_micros(std::uint64_t us) {
    return str::format_fill_zero_microseconds(static_cast<long long>(micros_in_second(us)));
}

std::string three_digit_millis(std::uint64_t us) {
    return str::format_fill_zero_milliseconds(static_cast<long long>(micros_in_second(us) / 1000));
}

std::string grouped_micros(std::uint64_t us) {
    // The fraction's plain decimals go to str::format_str_1000 with '.' as separator.
    return str::format_str_1000(std::to_string(micros_in_second(us)), '.');
}

std::string format_tm(const std::tm& calendar, const char* format) {
    std::array<char, 128> buffer{};
    // strftime returns 0 when the text does not fit in 128 bytes, so an oversized result is the
    // empty string.
    const std::size_t length = std::strftime(buffer.data(), buffer.size(), format, &calendar);
    return std::string(buffer.data(), length);
}

// Two blanks separate date and time.
const char* date_format(bool withTime) { return withTime ? "%Y-%m-%d  %H:%M:%S" : "%Y-%m-%d"; }

}  // namespace

std::size_t format_tm_c_locale(const std::tm& calendar, const char* format, std::array<char, 512>& text) {
    // Created once on the first call and kept for the life of the process.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    text.fill('\0');
    strftime_l(text.data(), text.size(), format, &calendar, cLocale);
    // The length is counted from the zero-filled buffer rather than taken from strftime_l's
    // result.
    return std::strlen(text.data());
}

std::string formatMicrosecond_as_Sec(std::uint64_t us) {
    const std::string fraction = six_digit_micros(us);
    // For 1234567 us the fraction "234567" becomes "234.567", giving "1,234.567".
    return str::xprintF(0, "$,$", get_seconds(us), fraction.substr(0, 3) + "." + fraction.substr(3));
}

std::string formatMicrosecond_as_Minute(std::uint64_t us) {
    // 3723000000 us gives 62 min, 3 sec, because the minutes are not reduced by 60.
    return str::xprintF(0, "$ min, $ sec, $ microseconds", get_minutes(us), get_seconds(us) % 60,
                        grouped_micros(us));
}

std::string formatMicrosecond_as_Minute_compact(std::uint64_t us) {
    // For 3723000000 us the text is "62,03 min".
    return str::xprintF(0, "$,$ min", two_digits(get_minutes(us)), two_digits(get_seconds(us) % 60));
}

std::string formatMicrosecond_as_Minute_compact_milli(std::uint64_t us) {
    return str::xprintF(0, "$,$.$ min", two_digits(get_minutes(us)), two_digits(get_seconds(us) % 60),
                        three_digit_millis(us));
}

std::string formatMicrosecond_as_Hour(std::uint64_t us) {
    return str::xprintF(0, "$ hour, $ minute, $ second, $ microseconds", get_hours(us), get_minutes(us) % 60,
                        get_seconds(us) % 60, grouped_micros(us));
}

std::string formatMicrosecond_as_Hour_compact(std::uint64_t us) {
    return str::xprintF(0, "$:$,$ hour", two_digits(get_hours(us)), two_digits(get_minutes(us) % 60),
                        two_digits(get_seconds(us) % 60));
}

std::string formatMicrosecond_as_Hour_compact_mc(std::uint64_t us, FORM_SECOND form) {
    std::string text;
    append_Hour_compact_mc(text, us, form);
    return text;
}

// For 3723004567 us the text is "01:02,03,004567" with FORM_MICRO. Any other form value gives
// milliseconds: "01:02,03,004".
void append_Hour_compact_mc(std::string& out, std::uint64_t us, FORM_SECOND form) {
    // The log writes this on every line of an appender that shows the time
    // since start, so it is built digit by digit in place.
    auto fill = [&out](unsigned int width, std::uint64_t value) {
        str::append_fill_zero(out, width, static_cast<long long>(value));
    };
    fill(2, get_hours(us));
    out += ':';
    fill(2, get_minutes(us) % 60);
    out += ',';
    fill(2, get_seconds(us) % 60);
    out += ',';
    if (form == FORM_MICRO) {
        fill(6, micros_in_second(us));
    } else {
        fill(3, micros_in_second(us) / 1000);
    }
}

std::string formatMicrosecond_as_Day(std::uint64_t us) {
    return str::xprintF(0, "$ day, $ hour, $ minute, $ second, $ microseconds", get_days(us), get_hours(us) % 24,
                        get_minutes(us) % 60, get_seconds(us) % 60, grouped_micros(us));
}

std::string formatMicrosecond_as_Year(std::uint64_t us, bool gregorian) {
    const std::uint64_t yearSize = gregorian ? US_YEAR_GREGORIAN : US_YEAR;
    // US_YEAR_GREGORIAN is a whole number of seconds, so the fraction of `us` equals that of
    // `rest`.
    const std::uint64_t rest = us % yearSize;
    return str::xprintF(0, "$ year, $ day, $ hour, $ minute, $ second, $ microseconds", us / yearSize,
                        get_days(rest), get_hours(rest) % 24, get_minutes(rest) % 60, get_seconds(rest) % 60,
                        grouped_micros(us));
}

std::string time_as_string(std::int64_t t, const std::string& format) {
    // Any exception from conversion or string building is logged and turned into an empty string.
    try {
        const std::time_t whole = static_cast<std::time_t>(t);
        std::tm calendar{};
        if (localtime_r(&whole, &calendar) == nullptr) {
            pp("GTime::time_as_string, Failed to convert time, problems with <<<$>>>", t);
            return {};
        }
        const std::string text = format_tm(calendar, format.c_str());
        if (text.empty()) {
            // An empty text means the result did not fit format_tm's buffer or the format yields
            // nothing; it is logged and still returned.
            pp("GTime::time_as_string, Failed to format time, problems with <<<$>>>", t);
        }
        return text;
    } catch (...) {
        pp("GTime::time_as_string, problems with <<<$>>>", t);
        return {};
    }
}

std::string local_time_to_string(std::int64_t t, bool withTime) {
    const std::time_t whole = static_cast<std::time_t>(t);
    std::tm calendar{};
    if (localtime_r(&whole, &calendar) == nullptr) {
        // A fixed text, independent of withTime, when the conversion fails.
        return "1970-01-01  01:00:00";
    }
    return format_tm(calendar, date_format(withTime));
}

std::string utc_time_to_string(std::int64_t t, bool withTime) {
    const std::time_t whole = static_cast<std::time_t>(t);
    std::tm calendar{};
    // The epoch itself, as the local form answers with a fixed text too.
    if (gmtime_r(&whole, &calendar) == nullptr) {
        return withTime ? "1970-01-01  00:00:00" : "1970-01-01";
    }
    return format_tm(calendar, date_format(withTime));
}

QString get_us_datetime() {
    // The current local date and time in US English long format, independent of the process
    // locale.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(QDateTime::currentDateTime(), QLocale::LongFormat);
}

}  // namespace vx::time
