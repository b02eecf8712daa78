#pragma once
// Reads one value of a stored attribute map. The bytes are QVariant's stream
// form, but a settings text comes from outside the program: Qt's own variant
// reader would build whatever type the text names (a pixmap before the
// application exists, a font that crashes when written back, a list whose
// forged count reserves gigabytes, lists nested until the stack runs out).
// This reader looks at the type first and accepts only the kinds of value
// the framework and the game store.

#include <QDataStream>
#include <QVariant>

namespace vx::store {

/// Values may hold lists and maps of values this many levels deep.
constexpr unsigned int maxValueDepth = 64;

/// Reads one value in QVariant's stream form into `value`. Accepted: bool,
/// the whole and floating-point numbers, QString, QByteArray, QStringList,
/// the points, sizes and rectangles of Qt (whole and floating-point), GType
/// records, the invalid variant, and QVariantList and QVariantMap of these.
/// Any other type, or lists and maps nested deeper than maxValueDepth, logs
/// the reason at error level and sets the stream's status to
/// QDataStream::ReadCorruptData; what the caller then does is its own.
void read_stored_value(QDataStream& stream, QVariant& value);

}  // namespace vx::store
