#pragma once
// Small text tools on standard strings: printf-style formatting, number
// texts for people, a hex dump, trimming, line splitting and the like.
// All are pure unless a parameter is passed by reference.

#include <QString>

#include <sstream>
#include <string>
#include <vector>

#if defined(__GNUC__)
#define VX_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#else
#define VX_PRINTF_FORMAT(f, a)
#endif

namespace vx::str {

/// printf into a 4096-byte buffer: longer output is cut after 4095
/// characters, a format of 4096 characters or more gives the empty text.
std::string sprintF(const char* format, ...) VX_PRINTF_FORMAT(1, 2);

/// Decimal of the value, zero-filled to at least `width` digits.
std::string format_fill_zero(unsigned int width, long long value);
std::string format_fill_zero_milliseconds(long long value);
std::string format_fill_zero_microseconds(long long value);
/// format_fill_zero appended to `out` (printf's "%0<width>lld": a minus sign
/// counts towards the width).
void append_fill_zero(std::string& out, unsigned int width, long long value);
/// Decimal of the value, preceded by copies of `c` up to `width` characters.
std::string format_fill(char c, unsigned int width, long long value);
/// "%2.<decimals>f"; with `pointFix` a decimal comma becomes a point.
std::string format_real(double x, unsigned int decimals, bool pointFix);
/// Decimal grouped by threes from the right: -1234567 gives -1,234,567.
std::string format_1000(long long value, char separator);
/// `separator` after every third character counted from the right.
std::string format_str_1000(const std::string& digits, char separator);
/// "2 million" (or "million" without the number); below 1000 the decimal.
std::string format_magnitude(unsigned long long value, bool withNumber);
/// Bytes in KB, MB, GB or TB of powers of 1000.
std::string format_bytes(double bytes);
/// Bytes in KB, MB, GB or TB of powers of 1024.
std::string format_bytes_1024(double bytes);
/// "[length] = {00 01  .. 08 09}": the first `head` and last `tail` bytes,
/// or all of them when those overlap.
std::string format_array_as_hex(const unsigned char* data, unsigned int length, unsigned long long head,
                                unsigned long long tail);

/// The text without leading and trailing white space.
std::string trim(const std::string& text);
/// Every tab becomes four blanks.
std::string replace_tab(const std::string& text);
/// Lines without their newline (and a carriage return before it); a
/// negative count gives every line, otherwise at most `count` lines.
std::vector<std::string> split_lines(const std::string& text, int count);
/// True when `part` occurs in the text; the empty part always does.
bool contains(const std::string& text, const std::string& part);
bool contains(const std::string& text, char c);
/// Removes the last occurrence of `part`; false when there is none.
bool remove_part(std::string& text, const std::string& part);
/// Every byte through the C library's lower-casing.
std::string to_lower(const std::string& text);
std::string to_utf8(const QString& text);

/// Drops the last n characters of the stream's text when it has that many;
/// the write position ends behind the text either way.
void remove_last_chars(std::stringstream& stream, unsigned int n);
std::size_t count_chars(const std::stringstream& stream);

}  // namespace vx::str
