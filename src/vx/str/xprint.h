#pragma once
// "$"-template formatting: xprintF(indent, "a=$, b=$", a, b).
//
// Each "$" of the template takes the text of the next argument; which text an
// argument gets depends on its type (see write_value below). The text grows in
// one standard string: numbers are written with std::to_chars, never through
// a stream or printf.
//
// Types without a rule of their own get a marker naming the type. A framework
// or game type gives itself a text by specialising vx::obj_to_stream next to
// its declaration, usually by streaming its own to_string():
//
//   template <> void vx::obj_to_stream<Rect>(std::ostream& out, const Rect& r);
//
// Such a type is written through a string stream of its own, so a type that
// is logged in a hot path gets a write_value overload here instead.

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <glm/vec2.hpp>

#include "vx/convert/convert.h"

#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace vx {

/// Text of a value whose type the formatter has no rule for: a marker that
/// names the type. Specialise it to give a type a text of its own.
template <typename T>
void obj_to_stream(std::ostream& out, const T&) {
    out << "PP-TYPE?-'" << typeid(T).name() << "'";
}

/// x, y, width and height as QRect reports them, joined by ",".
template <>
void obj_to_stream<QRect>(std::ostream& out, const QRect& rect);
/// The viewed characters in UTF-8.
template <>
void obj_to_stream<QStringView>(std::ostream& out, const QStringView& text);

namespace str {

namespace detail {

// Decimal, as a default-formatted stream writes it.
void append_integer(std::string& out, long long value);
void append_integer(std::string& out, unsigned long long value);
/// printf's "%.<decimals>f" of the value, with the decimal point of the
/// C library's numeric locale, as printf writes it.
void append_fixed(std::string& out, double value, int decimals);

inline void write_value(std::string& out, bool value) { out += value ? "true" : "false"; }
inline void write_value(std::string& out, int value) { append_integer(out, static_cast<long long>(value)); }
inline void write_value(std::string& out, unsigned int value) {
    append_integer(out, static_cast<unsigned long long>(value));
}
inline void write_value(std::string& out, unsigned short value) {
    append_integer(out, static_cast<unsigned long long>(value));
}
// Sizes and counts (qsizetype, size_t) are long here where other platforms
// make them long long; they print as the same decimals.
inline void write_value(std::string& out, long value) { append_integer(out, static_cast<long long>(value)); }
inline void write_value(std::string& out, unsigned long value) {
    append_integer(out, static_cast<unsigned long long>(value));
}
inline void write_value(std::string& out, long long value) { append_integer(out, value); }
inline void write_value(std::string& out, unsigned long long value) { append_integer(out, value); }
// printf's "%2.2f" and "%f", never cut short.
inline void write_value(std::string& out, float value) { append_fixed(out, static_cast<double>(value), 2); }
inline void write_value(std::string& out, double value) { append_fixed(out, value, 6); }
inline void write_value(std::string& out, const char* text) { out += text != nullptr ? text : "nullptr"; }
inline void write_value(std::string& out, char* text) { write_value(out, static_cast<const char*>(text)); }
inline void write_value(std::string& out, const std::string& text) { out += text; }
void write_value(std::string& out, QStringView text);
inline void write_value(std::string& out, const QString& text) { write_value(out, QStringView(text)); }
inline void write_value(std::string& out, const QVariant& value) { out += vx::convert::to_string_basic_info(value); }

// Composite values follow the rule of each component's own type.
void write_value(std::string& out, const QPoint& p);
void write_value(std::string& out, const QSize& s);
void write_value(std::string& out, const QPointF& p);
void write_value(std::string& out, const QRect& r);
void write_value(std::string& out, const QRectF& r);
void write_value(std::string& out, const glm::vec2& v);

template <typename T>
void write_value(std::string& out, const T& value) {
    std::ostringstream stream;
    vx::obj_to_stream<T>(stream, value);
    out += stream.str();
}

template <typename T>
void write_value(std::string& out, T* object) {
    if (object == nullptr) {
        out += "nullptr";
    } else {
        write_value(out, *object);
    }
}

/// An array argument (a literal, a fixed name buffer) is written as the
/// pointer it decays to: a character array up to its terminating zero.
template <typename T>
void write_argument(std::string& out, const T& value) {
    if constexpr (std::is_array_v<T>) {
        write_value(out, static_cast<const std::remove_extent_t<T>*>(value));
    } else {
        write_value(out, value);
    }
}

}  // namespace detail

/// Appends the template up to the next "$", the first argument in its place,
/// and goes on with the rest. Behind the last argument the rest of the
/// template is copied unchanged; arguments without a "$" are dropped.
template <typename T, typename... Rest>
void streamIt(std::string& out, const char* format, const T& value, const Rest&... rest) {
    const char* placeholder = std::strchr(format, '$');
    if (placeholder == nullptr) {
        out += format;
        return;
    }
    out.append(format, static_cast<std::size_t>(placeholder - format));
    detail::write_argument(out, value);
    if constexpr (sizeof...(Rest) > 0) {
        streamIt(out, placeholder + 1, rest...);
    } else {
        out += placeholder + 1;
    }
}

/// The template with each "$" replaced by the text of the next argument,
/// preceded once by `indent` blanks. A null template gives the empty text.
template <typename... Args>
std::string xprintF(unsigned int indent, const char* format, const Args&... args) {
    static_assert(sizeof...(Args) > 0, "xprintF needs at least one argument");
    std::string out;
    if (format == nullptr) {
        return out;
    }
    // One allocation for the usual line: the template and a few short values.
    out.reserve(indent + std::strlen(format) + 24 * sizeof...(Args));
    out.append(indent, ' ');
    streamIt(out, format, args...);
    return out;
}

/// xprintF with indent 0, as a QString (read from UTF-8 up to a NUL byte).
template <typename... Args>
QString qprintF(const char* format, const Args&... args) {
    return vx::convert::to_string(xprintF(0, format, args...));
}

/// The plain text of one value, as a default-formatted stream writes it.
template <typename T>
std::string to_string(const T& value) {
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

}  // namespace str
}  // namespace vx
