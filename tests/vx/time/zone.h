#pragma once
// Runs a test under a fixed time zone and restores the previous one after.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace vx::test {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            previous = old;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (previous) {
            setenv("TZ", previous->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> previous;
};

// Central European time with its summer time, spelled out so that no zone
// database is needed.
constexpr const char* ZONE_CET = "CET-1CEST,M3.5.0,M10.5.0/3";

}  // namespace vx::test
