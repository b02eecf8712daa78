#include "vx/str/xprint.h"

#include "vx/convert/convert.h"

#include <cstdio>

namespace vx::str::detail {

namespace {

// Numbers are printed into a 32-character buffer; a text that does not fit
// (huge magnitudes) is printed again at its full length instead of cut.
void write_printf_number(std::ostream& out, const char* format, double value) {
    char buffer[32];
    const int length = std::snprintf(buffer, sizeof buffer, format, value);
    if (length < 0) {
        return;
    }
    if (static_cast<size_t>(length) < sizeof buffer) {
        out << buffer;
        return;
    }
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, value);
    text.resize(static_cast<size_t>(length));
    out << text;
}

}  // namespace

void write_float(std::ostream& out, float value) {
    write_printf_number(out, "%2.2f", static_cast<double>(value));
}

void write_double(std::ostream& out, double value) {
    write_printf_number(out, "%f", value);
}

void write_variant(std::ostream& out, const QVariant& value) {
    out << vx::convert::to_string_basic_info(value);
}

void write_value(std::ostream& out, const QPoint& p) { out << xprintF(0, "$,$", p.x(), p.y()); }
void write_value(std::ostream& out, const QSize& s) { out << xprintF(0, "$,$", s.width(), s.height()); }
void write_value(std::ostream& out, const QPointF& p) { out << xprintF(0, "$,$", p.x(), p.y()); }

void write_value(std::ostream& out, const QRectF& r) {
    out << xprintF(0, "$,$,$,$", r.x(), r.y(), r.width(), r.height());
}

void write_value(std::ostream& out, const glm::vec2& v) { out << xprintF(0, "$, $", v.x, v.y); }

}  // namespace vx::str::detail

template <>
void vx::obj_to_stream<QRect>(std::ostream& out, const QRect& rect) {
    out << vx::str::xprintF(0, "$,$,$,$", rect.x(), rect.y(), rect.width(), rect.height());
}

template <>
void vx::obj_to_stream<QStringView>(std::ostream& out, const QStringView& text) {
    out << text.toString().toStdString();
}
