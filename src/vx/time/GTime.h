#pragma once
// A time point on the wall clock (microseconds since the epoch) with
// arithmetic in calendar units, comparisons, local calendar fields and texts.

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <type_traits>

namespace vx::time {

class GTime {
public:
    /// Fraction form of getTheTimeString / get_the_time.
    enum FORMAT_SECOND : unsigned int {
        FORMAT_NONE = 0,
        FORMAT_MILLI = 1,
        FORMAT_MICRO = 2,
    };

    /// The current time; the flag has no further meaning.
    explicit GTime(bool now = true);
    explicit GTime(std::uint64_t us);
    /// Any other whole number is a microsecond count too (GTime(3000000)).
    template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    explicit GTime(T us) : GTime(static_cast<std::uint64_t>(us)) {}
    GTime(const GTime& other);
    GTime& operator=(const GTime& other);
    virtual ~GTime();

    void from_mc(std::uint64_t us);
    void from_now(std::uint64_t us);
    void add_microseconds(std::uint64_t us);
    void minus_microseconds(std::uint64_t us);
    void add(int n);
    void add_seconds(int n);
    void add_minutes(int n);
    void add_hours(int n);
    void add_days(int n);
    void add_weeks(int n);
    void add_months(int n);
    void add_years(int n);
    /// The broken-down time read as UTC. A calendar time whose microsecond
    /// count leaves 64 bits (after the year 294 247) is refused with an error
    /// line and the time stays as it was.
    void from_tm(const std::tm& calendar);
    /// Month 1 to 12; read as UTC like from_tm, and refused the same way.
    void set_time(unsigned int year, unsigned int month, unsigned int day, unsigned int hour,
                  unsigned int minute, unsigned int second);

    std::int64_t getMicroseconds() const;
    std::int64_t getMilliseconds() const;
    std::int64_t getSeconds() const;
    /// The stored count: the record keeps microseconds only.
    std::int64_t getNanoseconds() const;
    unsigned int getRelativeMilliseconds() const;

    int tm_hour();
    int tm_min();
    int tm_sec();
    int tm_year();
    int tm_month();
    int tm_day();
    int tm_day_of_week();
    int tm_yearDay();

    int compare(const GTime& other) const;
    bool operator==(const GTime& other) const;
    bool operator!=(const GTime& other) const;
    bool operator<(const GTime& other) const;
    bool operator<=(const GTime& other) const;
    bool operator>(const GTime& other) const;
    bool operator>=(const GTime& other) const;

    std::string create_file_name(const std::string& format);
    static std::string create_second_file_name();
    std::string create_GMT_time() const;
    std::string create_Mail_time(const std::string& zone);
    std::string toString(const std::string& format);
    std::string toString_year_month_day();
    std::string getTheTimeString(const std::string& format, FORMAT_SECOND form);
    static std::string get_the_time(const std::string& format, FORMAT_SECOND form);
    /// "%H:%M:%S", then microseconds for bit 0x100 or milliseconds for 0x80.
    std::string getTimeString(unsigned int flags);
    std::string day_of_week(const std::string& lang);

private:
    struct Record {
        std::int64_t time = 0;
        std::tm calendar{};
    };

    const std::tm& fill_calendar();

    std::unique_ptr<Record> record;
};

}  // namespace vx::time
