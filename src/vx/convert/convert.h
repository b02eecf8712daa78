#pragma once
// Conversions between standard strings, Qt texts, geometry values and
// variants. None of them fails: parsers hand back the caller's default for a
// text they cannot read, and the text makers accept every value.

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>

#include <string>

namespace vx::convert {

/// QString from the UTF-8 bytes up to the first NUL byte.
QString to_string(const std::string& utf8);
/// All UTF-8 bytes of the text, NUL characters included.
std::string to_std_string(const QString& text);

/// "left,top,width,height" with Qt's width and height.
QString to_string(const QRect& rect);
/// "x,y".
QString to_string(const QPoint& point);
/// "width,height".
QString to_string(const QSize& size);

/// Read "x,y"; `def` unless the text holds exactly two whole numbers.
QPoint QPoint_from_string(const QString& text, const QPoint& def);
/// Read "width,height"; `def` unless the text holds exactly two whole numbers.
QSize QSize_from_string(const QString& text, const QSize& def);
/// Read "x,y,width,height"; `def` unless the text holds exactly four whole
/// numbers and the right and bottom edges fit an int.
QRect QRect_from_string(const QString& text, const QRect& def);
/// "1", "true", "yes", "on" and "0", "false", "no", "off" in any case and
/// with blanks around; anything else gives `def`.
bool bool_from_string(const QString& text, bool def);

/// "[n] = {...}" with the bytes as signed decimals; of a longer array only
/// the first and last max/2 bytes are shown around "...,".
std::string to_std_string(const QByteArray& bytes, unsigned int max);

/// Nearest whole number, halves away from zero; clamped to the int range,
/// 0 for not-a-number.
int to_int(double value);

/// Degrees folded into 0..359 (a value below -360 stays negative).
int get_compass_degrees(int degrees);

/// One-line description of a variant: validity, null mark, type and value.
QString to_qstring_basic_info(const QVariant& value);
/// to_qstring_basic_info in UTF-8.
std::string to_string_basic_info(const QVariant& value);

}  // namespace vx::convert
