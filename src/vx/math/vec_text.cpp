#include "vx/math/vec_text.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>

namespace vx::math {

namespace {

// Play messages carry vectors many times a second, so the texts are written
// with std::to_chars and read with strtof_l in the C locale, as a classic
// stream would, without building one.

void append_float(std::string& out, float value) {
    char text[32];
    // "%g" with six significant digits, as a default-formatted stream writes a float.
    const auto end =
        std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::general, 6).ptr;
    out.append(text, static_cast<std::size_t>(end - text));
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads one number the way a classic stream does: blanks skipped, then the
// longest run of sign, digits, one point and an exponent, which must convert
// as a whole and fit a float.
bool read_float(const char*& at, const char* end, float& value) {
    while (at < end && is_blank(*at)) {
        ++at;
    }
    std::string token;
    if (at < end && (*at == '+' || *at == '-')) {
        token += *at++;
    }
    bool mantissa = false;
    bool point = false;
    bool exponent = false;
    while (at < end) {
        const char c = *at;
        if (is_digit(c)) {
            mantissa = true;
        } else if (c == '.' && !point && !exponent) {
            point = true;
        } else if ((c == 'e' || c == 'E') && mantissa && !exponent) {
            exponent = true;
            token += c;
            ++at;
            if (at < end && (*at == '+' || *at == '-')) {
                token += *at++;
            }
            continue;
        } else {
            break;
        }
        token += c;
        ++at;
    }
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    char* stop = nullptr;
    value = strtof_l(token.c_str(), &stop, cLocale);
    if (token.empty() || stop != token.c_str() + token.size()) {
        return false;
    }
    return !std::isinf(value);
}

// The next character behind any blanks, as a stream reads a char.
bool read_char(const char*& at, const char* end, char& c) {
    while (at < end && is_blank(*at)) {
        ++at;
    }
    if (at == end) {
        return false;
    }
    c = *at++;
    return true;
}

}  // namespace

std::string to_string(const glm::vec2& v) {
    std::string text;
    append_float(text, v.x);
    text += ',';
    append_float(text, v.y);
    return text;
}

std::string to_string(const glm::vec3& v) {
    std::string text;
    append_float(text, v.x);
    text += ',';
    append_float(text, v.y);
    text += ',';
    append_float(text, v.z);
    return text;
}

glm::vec2 from_string(const std::string& text, const glm::vec2& def) {
    const char* at = text.data();
    const char* end = at + text.size();
    glm::vec2 v(0.0f);
    char separator = '\0';
    if (!read_float(at, end, v.x) || !read_char(at, end, separator) || separator != ',' ||
        !read_float(at, end, v.y)) {
        return def;
    }
    return v;
}

glm::vec3 from_string(const std::string& text, const glm::vec3& def) {
    const char* at = text.data();
    const char* end = at + text.size();
    glm::vec3 v(0.0f);
    char first = '\0';
    char second = '\0';
    if (!read_float(at, end, v.x) || !read_char(at, end, first) || first != ',' || !read_float(at, end, v.y) ||
        !read_char(at, end, second) || second != ',' || !read_float(at, end, v.z)) {
        return def;
    }
    return v;
}

}  // namespace vx::math
