#pragma once
// One random generator for the whole process. Its seed is fixed, so a run of
// the program draws the same listener keys and object names every time.

#include <QString>

#include <cstdint>
#include <random>
#include <string>

namespace vx::rnd {

/// The process's generator (64-bit Mersenne twister), seeded with 5489
/// during static initialisation. Not guarded: draw on one thread.
extern std::mt19937_64 mt;

/// Uniform distributions over the character codes the helpers draw from.
extern std::uniform_int_distribution<std::uint64_t> range_letter;            // 'A'..'Z'
extern std::uniform_int_distribution<std::uint64_t> range_letter_lowercase;  // 'a'..'z'
extern std::uniform_int_distribution<std::uint64_t> range_digit;             // '0'..'9'
extern std::uniform_int_distribution<std::uint64_t> range_alnum;             // 0..35, see alnum()

/// The next raw 64-bit output of the generator.
std::uint64_t number();

/// A whole number from lo to hi inclusive; bounds given the wrong way round
/// are swapped.
std::uint64_t number_range(std::uint64_t lo, std::uint64_t hi);

char letter();
char letter_lowercase();
char digit();

/// An upper-case letter or a digit, all 36 equally likely.
char alnum();

/// A whole number from 0 to n inclusive; 0, without a draw, for a negative n.
int next_int(int n);

/// lo + (hi - lo) * u, with u the next raw output scaled to [0, 1].
double next_double(double lo, double hi);

/// `length` letters, upper case when `upper`.
QString next_QString(unsigned int length, bool upper);

/// `count` groups of `length` letters, separated by single blanks.
std::string next_string(unsigned int length, bool upper, unsigned int count);

/// Restarts the generator as a fresh one seeded with 1000.
void ini_seed();

}  // namespace vx::rnd
