#pragma once
// "$"-template formatting: xprintF(indent, "a=$, b=$", a, b).
//
// Each "$" of the template takes the text of the next argument; which text an
// argument gets depends on its type (see write_value below). Types without a
// rule of their own get a marker naming the type; a framework type gives
// itself a text by specialising vx::obj_to_stream next to its declaration:
//
//   template <> void vx::obj_to_stream<Rect>(std::ostream& out, const Rect& r);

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

#include <ostream>
#include <sstream>
#include <string>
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

inline void write_value(std::ostream& out, bool value) { out << (value ? "true" : "false"); }
inline void write_value(std::ostream& out, int value) { out << value; }
inline void write_value(std::ostream& out, unsigned int value) { out << value; }
inline void write_value(std::ostream& out, unsigned short value) { out << value; }
// Sizes and counts (qsizetype, size_t) are long here where other platforms
// make them long long; they print as the same decimals.
inline void write_value(std::ostream& out, long value) { out << value; }
inline void write_value(std::ostream& out, unsigned long value) { out << value; }
inline void write_value(std::ostream& out, long long value) { out << value; }
inline void write_value(std::ostream& out, unsigned long long value) { out << value; }
// printf's "%2.2f" and "%f", never cut short.
void write_value(std::ostream& out, float value);
void write_value(std::ostream& out, double value);
inline void write_value(std::ostream& out, const char* text) { out << (text ? text : "nullptr"); }
inline void write_value(std::ostream& out, char* text) { write_value(out, static_cast<const char*>(text)); }
inline void write_value(std::ostream& out, const std::string& text) { out << text; }
inline void write_value(std::ostream& out, const QString& text) { out << text.toStdString(); }
inline void write_value(std::ostream& out, const QVariant& value) { out << vx::convert::to_string_basic_info(value); }

// Composite values are themselves built by the formatter, so each component
// follows the rule of its own type.
void write_value(std::ostream& out, const QPoint& p);
void write_value(std::ostream& out, const QSize& s);
void write_value(std::ostream& out, const QPointF& p);
void write_value(std::ostream& out, const QRectF& r);
void write_value(std::ostream& out, const glm::vec2& v);

template <typename T>
void write_value(std::ostream& out, const T& value) {
    vx::obj_to_stream<T>(out, value);
}

template <typename T>
void write_value(std::ostream& out, T* object) {
    if (object == nullptr) {
        out << "nullptr";
    } else {
        write_value(out, *object);
    }
}

/// Copies the template up to the next "$"; returns the position behind it,
/// or nullptr when the template ended first.
inline const char* copy_to_placeholder(std::ostream& out, const char* format) {
    for (; *format != '\0'; ++format) {
        if (*format == '$') {
            return format + 1;
        }
        out.put(*format);
    }
    return nullptr;
}

}  // namespace detail

/// Writes the template up to the next "$", the first argument in its place,
/// and goes on with the rest. Behind the last argument the rest of the
/// template is copied unchanged; arguments without a "$" are dropped.
template <typename T, typename... Rest>
void streamIt(std::stringstream& stream, const char* format, T value, Rest... rest) {
    const char* next = detail::copy_to_placeholder(stream, format);
    if (next == nullptr) {
        return;
    }
    detail::write_value(stream, value);
    if constexpr (sizeof...(Rest) > 0) {
        streamIt(stream, next, rest...);
    } else {
        stream << next;
    }
}

/// The template with each "$" replaced by the text of the next argument,
/// preceded once by `indent` blanks. A null template gives the empty text.
template <typename... Args>
std::string xprintF(unsigned int indent, const char* format, const Args&... args) {
    static_assert(sizeof...(Args) > 0, "xprintF needs at least one argument");
    if (format == nullptr) {
        return {};
    }
    std::stringstream stream;
    if (indent > 0) {
        stream << std::string(indent, ' ');
    }
    streamIt(stream, format, args...);
    return stream.str();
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
