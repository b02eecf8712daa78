/*
 * Holds the one generator the whole process draws from and the distributions its character helpers
 * use. Every helper draws from `mt`, so each call moves the shared sequence on and changes what
 * later calls return. ini_seed reseeds the generator and resets the distributions, so the draws
 * after it repeat from run to run.
 */
#include "vx/rnd/rnd.h"

#include <cmath>
#include <utility>

namespace vx::rnd {

// 5489 is also the standard default seed of std::mt19937_64.
std::mt19937_64 mt(5489);

std::uniform_int_distribution<std::uint64_t> range_letter('A', 'Z');
std::uniform_int_distribution<std::uint64_t> range_letter_lowercase('a', 'z');
std::uniform_int_distribution<std::uint64_t> range_digit('0', '9');
std::uniform_int_distribution<std::uint64_t> range_alnum(0, 35);

namespace {

char draw_char(std::uniform_int_distribution<std::uint64_t>& range) {
    return static_cast<char>(range(mt));
}

}  // namespace

std::uint64_t number() { return mt(); }

std::uint64_t number_range(std::uint64_t lo, std::uint64_t hi) {
    if (lo > hi) {
        std::swap(lo, hi);
    }
    return std::uniform_int_distribution<std::uint64_t>(lo, hi)(mt);
}

char letter() { return draw_char(range_letter); }

char letter_lowercase() { return draw_char(range_letter_lowercase); }

char digit() { return draw_char(range_digit); }

// The 36 codes map in order to 'A'..'Z' and then '0'..'9'. For example, 25 gives 'Z' and 27 gives
// '0' + 1 = '1'.
char alnum() {
    const auto n = static_cast<char>(range_alnum(mt));
    return n < 26 ? static_cast<char>('A' + n) : static_cast<char>('0' + (n - 26));
}

int next_int(int n) {
    // A negative bound has no range to draw from. 0 still draws, like every
    // other range, so the draws after it stay in step.
    if (n < 0) {
        return 0;
    }
    return static_cast<int>(number_range(0, static_cast<std::uint64_t>(n)));
}

double next_double(double lo, double hi) {
    // ldexp(x, -64) is x / 2^64. The conversion to double rounds to 53 bits, so outputs near 2^64
    // - 1 round up to 2^64, and then u is exactly 1 and the result is hi.
    const double u = std::ldexp(static_cast<double>(mt()), -64);
    return lo + (hi - lo) * u;
}

// For length 3 and count 2 this gives 7 characters: three letters, a blank, then three letters. A
// count of 0 gives an empty string.
std::string next_string(unsigned int length, bool upper, unsigned int count) {
    auto& range = upper ? range_letter : range_letter_lowercase;
    std::string text;
    for (unsigned int group = 0; group < count; ++group) {
        for (unsigned int i = 0; i < length; ++i) {
            text.push_back(draw_char(range));
        }
        if (group + 1 < count) {
            text.push_back(' ');
        }
    }
    return text;
}

QString next_QString(unsigned int length, bool upper) { return QString::fromLatin1(next_string(length, upper, 1)); }

void ini_seed() {
    mt.seed(1000);
    // reset drops any state the distributions keep between draws, so what follows depends only on
    // the new seed.
    range_letter.reset();
    range_letter_lowercase.reset();
    range_digit.reset();
    range_alnum.reset();
}

}  // namespace vx::rnd
