/*
 * Implements text helpers on std::string, with printf-style formatting in sprintF feeding several
 * of the number formatters. The zero-filled and grouped formatters take magnitudes in unsigned
 * arithmetic, so that the smallest long long prints correctly. format_bytes and format_bytes_1024
 * share one unit ladder and differ only in its base. The remaining functions are self-contained
 * text transformations; remove_last_chars rewrites a stream's buffer and then restores its state
 * and write position.
 */
#include "vx/str/strtools.h"

#include "vx/log/pp.h"
#include "vx/str/xprint.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

namespace vx::str {

namespace {

constexpr std::size_t kBufferSize = 4096;

// KB, MB, GB or TB of powers of `unit`; every step up needs more than a whole
// unit of the larger size.
std::string format_in_units(double bytes, double unit) {
    const double mega = unit * unit;
    const double giga = mega * unit;
    const double tera = giga * unit;
    // The comparisons are strict: exactly 1000^3 bytes with unit 1000 prints as 1000.00 MB, not
    // 1.00 GB.
    if (bytes > tera) {
        return sprintF("%2.2f TB", bytes / tera);
    }
    if (bytes > giga) {
        return sprintF("%2.2f GB", bytes / giga);
    }
    if (bytes > mega) {
        return sprintF("%2.2f MB", bytes / mega);
    }
    // Everything up to a mega lands here, so small sizes show as fractions: 500 bytes with unit
    // 1000 gives 0.50 KB.
    return sprintF("%2.2f KB", bytes / unit);
}

}  // namespace

std::string sprintF(const char* format, ...) {
    if (format == nullptr) {
        return "<<<sprintF,nullpointer>>>";
    }
    // vsnprintf writes at most 4096 bytes including the terminator, so longer output comes back
    // cut to 4095 characters.
    if (std::strlen(format) >= kBufferSize) {
        return {};
    }
    char buffer[kBufferSize];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // A negative length means the formatting failed; the empty text is returned instead of a
    // partial buffer.
    if (length < 0) {
        return {};
    }
    return buffer;
}

std::string format_fill_zero(unsigned int width, long long value) {
    std::string text;
    append_fill_zero(text, width, value);
    return text;
}

void append_fill_zero(std::string& out, unsigned int width, long long value) {
    // The magnitude in unsigned arithmetic: the smallest long long has no
    // positive counterpart of its own type.
    const bool negative = value < 0;
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    char digits[24];
    const std::size_t length =
        static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
    // The sign counts towards the width: width 4 and -7 give -007, as %04lld would.
    const std::size_t used = length + (negative ? 1 : 0);
    if (negative) {
        out += '-';
    }
    if (width > used) {
        out.append(width - used, '0');
    }
    out.append(digits, length);
}

std::string format_fill_zero_milliseconds(long long value) { return format_fill_zero(3, value); }

std::string format_fill_zero_microseconds(long long value) { return format_fill_zero(6, value); }

std::string format_fill(char c, unsigned int width, long long value) {
    // The fill goes in front of whatever text to_string gives, a sign included; a text already
    // `width` long or longer is unchanged.
    std::string digits = to_string(value);
    if (digits.size() < width) {
        digits.insert(0, width - digits.size(), c);
    }
    return digits;
}

std::string format_real(double x, unsigned int decimals, bool pointFix) {
    // The precision is spliced into the format first, so decimals 3 builds %2.3f, which then
    // formats x.
    std::string text = sprintF(xprintF(0, "%2.$f", decimals).c_str(), x);
    if (pointFix) {
        // printf writes the locale's decimal point; with pointFix a comma there becomes a point.
        std::replace(text.begin(), text.end(), ',', '.');
    }
    return text;
}

std::string format_1000(long long value, char separator) {
    // Negated in unsigned arithmetic: the smallest long long has no positive
    // counterpart of its own type.
    const unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    const std::string grouped = format_str_1000(to_string(magnitude), separator);
    return value < 0 ? "-" + grouped : grouped;
}

std::string format_str_1000(const std::string& digits, char separator) {
    std::string text;
    text.reserve(digits.size() + digits.size() / 3);
    const std::size_t size = digits.size();
    for (std::size_t i = 0; i < size; ++i) {
        // A separator goes before each index whose count of remaining characters is a multiple of
        // three. For 1234567 (size 7) that is before indices 1 and 4, giving 1,234,567.
        if (i > 0 && (size - i) % 3 == 0) {
            text += separator;
        }
        text += digits[i];
    }
    return text;
}

std::string format_magnitude(unsigned long long value, bool withNumber) {
    static const char* const names[] = {"", "thousand", "million", "billion", "trillion", "quadrillion", "quintillion"};
    if (value < 1000) {
        return to_string(value);
    }
    unsigned int index = 1;
    unsigned long long divisor = 1000;
    // index stops at 6, so every value of a quintillion or more is named quintillion. Example:
    // 2500000 / 1000 = 2500 is still 1000 or more, so divisor becomes 1000000 and the result is 2
    // million.
    while (index < 6 && value / divisor >= 1000) {
        divisor *= 1000;
        ++index;
    }
    return withNumber ? xprintF(0, "$ $", value / divisor, names[index]) : std::string(names[index]);
}

std::string format_bytes(double bytes) { return format_in_units(bytes, 1000.0); }

std::string format_bytes_1024(double bytes) { return format_in_units(bytes, 1024.0); }

std::string format_array_as_hex(const unsigned char* data, unsigned int length, unsigned long long head,
                                unsigned long long tail) {
    if (data == nullptr) {
        length = 0;
    }
    std::string text = "[" + format_str_1000(to_string(length), '.') + "] = {";
    // Each byte prints as two upper-case hex digits, followed by a blank unless it is the last
    // byte overall. The last head byte therefore keeps its blank, which makes two blanks before
    // the dots.
    auto hex = [&](unsigned int i) {
        text += sprintF("%02X", data[i]);
        if (i + 1 < length) {
            text += ' ';
        }
    };
    // head + tail < length, without overflowing the sum.
    if (head < length && tail < length - head) {
        for (unsigned int i = 0; i < head; ++i) {
            hex(i);
        }
        text += " .. ";
        // Example: length 10 with head 2 and tail 2 prints bytes 0 and 1, the dots, then bytes 8
        // and 9.
        for (unsigned int i = static_cast<unsigned int>(length - tail); i < length; ++i) {
            hex(i);
        }
    } else {
        for (unsigned int i = 0; i < length; ++i) {
            hex(i);
        }
    }
    text += "}";
    return text;
}

std::string trim(const std::string& text) {
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    const auto first = std::find_if_not(text.begin(), text.end(), space);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), space).base();
    // For an empty or all-blank text, first ends at the end and last at the beginning, so first is
    // not before last and the empty text is returned.
    return first < last ? std::string(first, last) : std::string();
}

std::string replace_tab(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (c == '\t') {
            result += "    ";
        } else {
            result += c;
        }
    }
    return result;
}

std::vector<std::string> split_lines(const std::string& text, int count) {
    std::vector<std::string> lines;
    // A count of 0 gives no lines, and a negative count is never full.
    const auto full = [&] { return count >= 0 && lines.size() >= static_cast<std::size_t>(count); };
    std::string line;
    for (char c : text) {
        // The limit is checked before each character, so the rest of the text is not scanned once
        // count lines exist.
        if (full()) {
            return lines;
        }
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // A last line without a newline is kept only if it is non-empty, so a text ending in a newline
    // gives no trailing empty line.
    if (!line.empty() && !full()) {
        lines.push_back(line);
    }
    return lines;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool contains(const std::string& text, char c) { return text.find(c) != std::string::npos; }

bool remove_part(std::string& text, const std::string& part) {
    // rfind picks the last occurrence: removing ab from abab leaves the leading ab.
    const std::size_t at = text.rfind(part);
    if (at == std::string::npos) {
        return false;
    }
    text.erase(at, part.size());
    return true;
}

std::string to_lower(const std::string& text) {
    try {
        std::string lower = text;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
        return lower;
    } catch (const std::bad_alloc&) {
        vx::pp("Str::to_lower, exception ?");
        return {};
    }
}

std::string to_utf8(const QString& text) { return text.toStdString(); }

void remove_last_chars(std::stringstream& stream, unsigned int n) {
    std::string text = stream.str();
    // A text shorter than n is kept whole.
    if (text.size() >= n) {
        text.resize(text.size() - n);
    }
    stream.str(text);
    // str() alone leaves the next write at the start, where it would overwrite the kept text.
    // clear resets the state flags, and seekp moves the write position to the end.
    stream.clear();
    stream.seekp(0, std::ios::end);
}

std::size_t count_chars(const std::stringstream& stream) { return stream.str().size(); }

}  // namespace vx::str
