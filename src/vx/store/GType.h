#pragma once
// Plain fixed-size records kept as a type number and their bytes, so that an
// attribute map or a settings text can carry them, and the two process-wide
// registries that turn such a block back into a value and into a text.
//
// Including this header registers the log configuration (type 99); the 4x4
// matrix (type 500) comes with "vx/store/GTypeMatrix.h".

#include "vx/log/GLog.h"

#include <QByteArray>
#include <QDataStream>
#include <QMetaType>
#include <QString>

#include <any>
#include <cstring>
#include <functional>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace vx::store {

struct GType {
    /// Registered type number of the record; 0 means none.
    quint32 id = 0;
    QByteArray data;

    GType() = default;
    GType(quint32 typeId, QByteArray bytes) : id(typeId), data(std::move(bytes)) {}

    QDataStream& to_QDataStream(QDataStream& stream) const;
    QDataStream& from_QDataStream(QDataStream& stream);

    /// The value that the decoder registered for `typeId` makes of `data`;
    /// empty when none is registered or the bytes do not fit.
    std::any create(unsigned int typeId) const;
    std::any create() const;

    /// The registered formatter's text of the record, or "GType{id:$, size:$}".
    QString to_string() const;
};

QDataStream& operator<<(QDataStream& stream, const GType& record);
QDataStream& operator>>(QDataStream& stream, GType& record);

using Decoder = std::function<std::any(const QByteArray&)>;
using Formatter = std::function<QString(const std::any&)>;

std::unordered_map<quint32, Decoder>& create_registry();
std::unordered_map<quint32, Formatter>& format_registry();

/// How a record type is stored. A storable type specialises this with its
/// number, its byte image and its text; the primary template has number 0,
/// which the attribute map refuses to store, and no text, so that such a type
/// cannot be registered.
template <typename T>
struct gtype_traits {
    static constexpr quint32 id = 0;

    static QByteArray to_bytes(const T& record) {
        static_assert(std::is_trivially_copyable_v<T>, "a stored record must be plain bytes");
        return QByteArray(reinterpret_cast<const char*>(&record), sizeof(T));
    }
    static void from_bytes(const QByteArray& bytes, T& record) {
        std::memcpy(&record, bytes.constData(), sizeof(T));
    }
};

/// The log configuration: 20 bytes, little-endian, written field by field so
/// that the three padding bytes are always zero, and read field by field so
/// that any non-zero flag byte reads as true.
template <>
struct gtype_traits<vx::log::LogConfig> {
    static constexpr quint32 id = 99;

    static QByteArray to_bytes(const vx::log::LogConfig& config);
    static void from_bytes(const QByteArray& bytes, vx::log::LogConfig& config);
    static QString to_string(const vx::log::LogConfig& config) { return config.to_string(); }
};

template <typename T>
void register_type() {
    create_registry()[gtype_traits<T>::id] = [](const QByteArray& bytes) -> std::any {
        if (bytes.size() != static_cast<qsizetype>(sizeof(T))) {
            return {};
        }
        T record{};
        gtype_traits<T>::from_bytes(bytes, record);
        return record;
    };
}

template <typename T>
void register_gtype() {
    register_type<T>();
    format_registry()[gtype_traits<T>::id] = [](const std::any& value) -> QString {
        const T* record = std::any_cast<T>(&value);
        return record != nullptr ? gtype_traits<T>::to_string(*record) : QString();
    };
}

/// Registers the log configuration in every unit that includes this header,
/// so that the registries hold it before any stored node is read.
[[maybe_unused]] static const bool reg_LogConfig = (register_gtype<vx::log::LogConfig>(), true);

}  // namespace vx::store

Q_DECLARE_METATYPE(vx::store::GType)
