/*
 * Reads one value in QVariant's stream layout by reading the type number itself and dispatching to
 * a reader for each accepted type, instead of letting QVariant build whatever type is named.
 * read_value reads the type id and the null flag, and read_typed chooses the reader. The list and
 * map readers recurse back into read_value with the depth plus one. A refusal logs the reason and
 * marks the stream ReadCorruptData. Every loop and every caller checks the stream status, so once
 * it leaves Ok the rest of the read unwinds and returns invalid variants.
 */
#include "vx/store/stored_value.h"

#include "vx/log/pp.h"
#include "vx/store/GType.h"
#include "vx/str/xprint.h"

#include <QByteArray>
#include <QMetaType>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace vx::store {

namespace {

void refuse(QDataStream& stream, const std::string& reason) {
    vx::pp_error(reason);
    // Setting the status is what stops the enclosing loops, since each one continues only while
    // the status is Ok.
    stream.setStatus(QDataStream::ReadCorruptData);
}

template <typename T>
QVariant read_plain(QDataStream& stream) {
    T value{};
    stream >> value;
    return QVariant::fromValue(value);
}

// Containers grow one element at a time, never by the count the text claims:
// a forged count then ends with the bytes instead of reserving memory first.

QVariant read_value(QDataStream& stream, unsigned int depth);

QVariant read_list(QDataStream& stream, unsigned int depth) {
    quint32 count = 0;
    stream >> count;
    QVariantList list;
    // A forged count of four billion stops as soon as a read runs past the data and the status
    // leaves Ok.
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        list.append(read_value(stream, depth + 1));
    }
    return list;
}

QVariant read_map(QDataStream& stream, unsigned int depth) {
    quint32 count = 0;
    stream >> count;
    QVariantMap map;
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        QString key;
        stream >> key;
        // A key that failed to read is not inserted, so a truncated stream never adds an entry
        // under an empty key.
        if (stream.status() == QDataStream::Ok) {
            map.insert(key, read_value(stream, depth + 1));
        }
    }
    return map;
}

QVariant read_string_list(QDataStream& stream) {
    quint32 count = 0;
    stream >> count;
    QStringList list;
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        QString text;
        stream >> text;
        list.append(text);
    }
    return list;
}

// The user types a stored value may name: the typed record only, under its
// own name or an alias registered for it.
QVariant read_user_type(QDataStream& stream) {
    QByteArray name;
    stream >> name;
    if (stream.status() != QDataStream::Ok) {
        return {};
    }
    // QMetaType::fromName resolves aliases, so a registered alias of GType compares equal. An
    // unknown name gives an invalid meta type and is refused.
    if (QMetaType::fromName(name) != QMetaType::fromType<GType>()) {
        refuse(stream, vx::str::xprintF(0, "GAttributes::from_stream, refused value type:'$'", name.constData()));
        return {};
    }
    return read_plain<GType>(stream);
}

QVariant read_typed(QDataStream& stream, quint32 typeId, unsigned int depth) {
    // Before Qt 6 a stream numbered user types 127.
    const quint32 userType = stream.version() < QDataStream::Qt_6_0 ? 127 : QMetaType::User;
    // This check sits before the switch because the user-type number depends on the stream
    // version.
    if (typeId == userType) {
        return read_user_type(stream);
    }
    switch (typeId) {
    // An invalid variant carries no payload, so nothing more is read.
    case QMetaType::UnknownType:
        return {};
    case QMetaType::Bool:
        return read_plain<bool>(stream);
    case QMetaType::Int:
        return read_plain<int>(stream);
    case QMetaType::UInt:
        return read_plain<unsigned int>(stream);
    case QMetaType::LongLong:
        return read_plain<qlonglong>(stream);
    case QMetaType::ULongLong:
        return read_plain<qulonglong>(stream);
    case QMetaType::Double:
        return read_plain<double>(stream);
    case QMetaType::Float:
        return read_plain<float>(stream);
    case QMetaType::QString:
        return read_plain<QString>(stream);
    case QMetaType::QByteArray:
        return read_plain<QByteArray>(stream);
    case QMetaType::QStringList:
        return read_string_list(stream);
    case QMetaType::QPoint:
        return read_plain<QPoint>(stream);
    case QMetaType::QPointF:
        return read_plain<QPointF>(stream);
    case QMetaType::QSize:
        return read_plain<QSize>(stream);
    case QMetaType::QSizeF:
        return read_plain<QSizeF>(stream);
    case QMetaType::QRect:
        return read_plain<QRect>(stream);
    case QMetaType::QRectF:
        return read_plain<QRectF>(stream);
    case QMetaType::QVariantList:
    case QMetaType::QVariantMap:
        // depth counts the enclosing containers and the top value has depth 0. A container at
        // depth 63 is still read, while one at depth 64 is refused, which allows 64 nested levels.
        if (depth >= maxValueDepth) {
            refuse(stream, vx::str::xprintF(0, "GAttributes::from_stream, values nested deeper than $", maxValueDepth));
            return {};
        }
        return typeId == QMetaType::QVariantList ? read_list(stream, depth) : read_map(stream, depth);
    default:
        refuse(stream, vx::str::xprintF(0, "GAttributes::from_stream, refused value type:$", typeId));
        return {};
    }
}

QVariant read_value(QDataStream& stream, unsigned int depth) {
    quint32 typeId = 0;
    stream >> typeId;
    qint8 isNull = 0;
    // Streams from Qt 4.2 on carry a null flag byte after the type number; for older streams
    // isNull stays 0.
    if (stream.version() >= QDataStream::Qt_4_2) {
        stream >> isNull;
    }
    if (stream.status() != QDataStream::Ok) {
        return {};
    }
    const QVariant value = read_typed(stream, typeId, depth);
    // A payload that ran past the end or was refused comes back as an invalid variant rather than
    // a half-read value.
    if (stream.status() != QDataStream::Ok) {
        return {};
    }
    // A value stored null reads back null, of its type.
    return isNull != 0 && value.isValid() ? QVariant(value.metaType()) : value;
}

}  // namespace

// Reading always starts at depth 0, and `value` is overwritten even on failure, with an invalid
// variant.
void read_stored_value(QDataStream& stream, QVariant& value) { value = read_value(stream, 0); }

}  // namespace vx::store
