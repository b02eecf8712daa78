/*
 * Supplies xprint's out-of-line pieces. Integers become decimal through std::to_chars, and doubles
 * become fixed-point text with the locale's decimal point. write_value overloads render
 * QStringView, the Qt point, size and rectangle types and glm::vec2 through streamIt with $
 * placeholders. The obj_to_stream specialisations for QRect and QStringView send stream output
 * through xprintF, so both paths give the same text.
 */
#include "vx/str/xprint.h"

#include <langinfo.h>

#include <charconv>
#include <cstring>

namespace vx::str::detail {

namespace {

template <typename Integer>
void append_decimal(std::string& out, Integer value) {
    // 24 bytes hold the 20 digits of the largest unsigned 64-bit value plus a sign.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, static_cast<std::size_t>(end - digits));
}

}  // namespace

void append_integer(std::string& out, long long value) { append_decimal(out, value); }

void append_integer(std::string& out, unsigned long long value) { append_decimal(out, value); }

void append_fixed(std::string& out, double value, int decimals) {
    // The longest fixed text of a double: a sign, 309 integer digits, the
    // point and the decimals.
    char text[320 + 16];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
    const std::size_t start = out.size();
    out.append(text, static_cast<std::size_t>(end - text));
    // printf writes the decimal point of the numeric locale; so do we.
    const char* radix = nl_langinfo(RADIXCHAR);
    // Only a radix other than a single point triggers the replacement. The first point at or after
    // `start` is replaced, which leaves text already in `out` untouched, and a radix of several
    // bytes is inserted whole.
    if (radix[0] != '.' || radix[1] != '\0') {
        const std::size_t point = out.find('.', start);
        if (point != std::string::npos) {
            out.replace(point, 1, radix);
        }
    }
}

void write_value(std::string& out, QStringView text) {
    // The text is appended as UTF-8 bytes.
    const QByteArray utf8 = text.toUtf8();
    out.append(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

void write_value(std::string& out, const QPoint& p) { streamIt(out, "$,$", p.x(), p.y()); }
void write_value(std::string& out, const QSize& s) { streamIt(out, "$,$", s.width(), s.height()); }
void write_value(std::string& out, const QPointF& p) { streamIt(out, "$,$", p.x(), p.y()); }
void write_value(std::string& out, const QRect& r) {
    // QRect's own width and height overflow int for far-apart corners.
    streamIt(out, "$,$,$,$", r.x(), r.y(), qint64(r.right()) - r.left() + 1, qint64(r.bottom()) - r.top() + 1);
}

void write_value(std::string& out, const QRectF& r) {
    streamIt(out, "$,$,$,$", r.x(), r.y(), r.width(), r.height());
}

// A blank follows the comma here, unlike in the Qt types' texts.
void write_value(std::string& out, const glm::vec2& v) { streamIt(out, "$, $", v.x, v.y); }

}  // namespace vx::str::detail

template <>
void vx::obj_to_stream<QRect>(std::ostream& out, const QRect& rect) {
    out << vx::str::xprintF(0, "$", rect);
}

template <>
void vx::obj_to_stream<QStringView>(std::ostream& out, const QStringView& text) {
    out << vx::str::xprintF(0, "$", text);
}
