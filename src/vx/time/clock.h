#pragma once
// The wall clock in micro-, milli- and whole seconds since the Unix epoch,
// conversions between time units and microsecond counts, and a sleep.

#include <cstdint>

namespace vx::time {

/// Fraction form of time stamps: six-digit microseconds or three-digit
/// milliseconds; other values mean "no fraction" where a caller allows that.
enum FORM_SECOND : unsigned int {
    FORM_MICRO = 0,
    FORM_MILLI = 1,
};

constexpr std::uint64_t US_SECOND = 1000000ULL;
constexpr std::uint64_t US_MINUTE = 60ULL * US_SECOND;
constexpr std::uint64_t US_HOUR = 60ULL * US_MINUTE;
constexpr std::uint64_t US_DAY = 24ULL * US_HOUR;
constexpr std::uint64_t US_WEEK = 7ULL * US_DAY;
constexpr std::uint64_t US_MONTH = 28ULL * US_DAY;
constexpr std::uint64_t US_YEAR = 365ULL * US_DAY;
/// The average Gregorian year, 365.2425 days.
constexpr std::uint64_t US_YEAR_GREGORIAN = 31556952000000ULL;

std::int64_t get_micro_seconds();
std::int64_t get_milli_seconds();
unsigned int get_seconds();

/// Sleeps `ms` milliseconds when `ms`, read as signed, is above 0.
void sleep(unsigned long long ms);

std::uint64_t from_seconds(unsigned int n);
std::uint64_t from_minutes(unsigned int n);
std::uint64_t from_hours(unsigned int n);
std::uint64_t from_days(unsigned int n);
std::uint64_t from_months(unsigned int n);
std::uint64_t from_years(unsigned int n);
std::uint64_t from_time_reverse(unsigned int seconds, unsigned int minutes, unsigned int hours,
                                unsigned int days, unsigned int years);

std::uint64_t get_seconds(std::uint64_t us);
std::uint64_t get_minutes(std::uint64_t us);
std::uint64_t get_hours(std::uint64_t us);
std::uint64_t get_days(std::uint64_t us);
std::uint64_t get_years(std::uint64_t us);

bool is_timeout_second(std::uint64_t us, unsigned int limit);

}  // namespace vx::time
