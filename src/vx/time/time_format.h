#pragma once
// Texts of durations (a microsecond count broken into units) and of dates
// (a seconds count as local time or UTC).

#include "vx/time/clock.h"

#include <QString>

#include <array>
#include <cstdint>
#include <ctime>
#include <string>

namespace vx::time {

std::string formatMicrosecond_as_Sec(std::uint64_t us);
std::string formatMicrosecond_as_Minute(std::uint64_t us);
std::string formatMicrosecond_as_Minute_compact(std::uint64_t us);
std::string formatMicrosecond_as_Minute_compact_milli(std::uint64_t us);
std::string formatMicrosecond_as_Hour(std::uint64_t us);
std::string formatMicrosecond_as_Hour_compact(std::uint64_t us);
std::string formatMicrosecond_as_Hour_compact_mc(std::uint64_t us, FORM_SECOND form);
/// formatMicrosecond_as_Hour_compact_mc appended to `out`.
void append_Hour_compact_mc(std::string& out, std::uint64_t us, FORM_SECOND form);
std::string formatMicrosecond_as_Day(std::uint64_t us);
/// Years of 365.2425 days when `gregorian` holds, of 365 days otherwise.
std::string formatMicrosecond_as_Year(std::uint64_t us, bool gregorian);

/// The calendar through strftime in the C locale, so that day and month names
/// are English whatever the user's locale (as mail and HTTP dates require),
/// into the zeroed `text` (at most 511 characters). Returns the text's length.
std::size_t format_tm_c_locale(const std::tm& calendar, const char* format, std::array<char, 512>& text);
/// `t` (seconds since the epoch) as local time through strftime; empty when
/// it cannot be converted or formatted.
std::string time_as_string(std::int64_t t, const std::string& format);
std::string local_time_to_string(std::int64_t t, bool withTime);
std::string utc_time_to_string(std::int64_t t, bool withTime);
QString get_us_datetime();

}  // namespace vx::time
