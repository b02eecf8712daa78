/*
 * Reads the wall clock through std::chrono::system_clock, which can jump when the system time is
 * set. Converts between unit counts and microseconds using fixed 28-day months and 365-day years,
 * and provides a sleep.
 */
#include "vx/time/clock.h"

#include <chrono>
#include <thread>

namespace vx::time {

std::int64_t get_micro_seconds() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t get_milli_seconds() { return get_micro_seconds() / 1000; }

unsigned int get_seconds() { return static_cast<unsigned int>(get_micro_seconds() / 1000000); }

void sleep(unsigned long long ms) {
    // A value above the long long maximum reads as negative and returns at once.
    const auto signedMs = static_cast<long long>(ms);
    if (signedMs <= 0) {
        return;
    }
    // Any positive long long fits std::chrono::milliseconds (64-bit rep).
    std::this_thread::sleep_for(std::chrono::milliseconds(signedMs));
}

// n is promoted to 64-bit unsigned before multiplying, so no 32-bit product is formed.
std::uint64_t from_seconds(unsigned int n) { return n * US_SECOND; }
std::uint64_t from_minutes(unsigned int n) { return n * US_MINUTE; }
std::uint64_t from_hours(unsigned int n) { return n * US_HOUR; }
std::uint64_t from_days(unsigned int n) { return n * US_DAY; }
std::uint64_t from_months(unsigned int n) { return n * US_MONTH; }
std::uint64_t from_years(unsigned int n) { return n * US_YEAR; }

// Sums five parts in seconds-first argument order; it takes no month count.
std::uint64_t from_time_reverse(unsigned int seconds, unsigned int minutes, unsigned int hours,
                                unsigned int days, unsigned int years) {
    return from_seconds(seconds) + from_minutes(minutes) + from_hours(hours) + from_days(days) +
           from_years(years);
}

std::uint64_t get_seconds(std::uint64_t us) { return us / US_SECOND; }
std::uint64_t get_minutes(std::uint64_t us) { return us / US_MINUTE; }
std::uint64_t get_hours(std::uint64_t us) { return us / US_HOUR; }
std::uint64_t get_days(std::uint64_t us) { return us / US_DAY; }
std::uint64_t get_years(std::uint64_t us) { return us / US_YEAR; }

bool is_timeout_second(std::uint64_t us, unsigned int limit) {
    // Whole seconds are truncated before comparing: 2999999 us against limit 3 gives 2, not yet
    // timed out.
    return static_cast<unsigned int>(get_seconds(us)) >= limit;
}

}  // namespace vx::time
