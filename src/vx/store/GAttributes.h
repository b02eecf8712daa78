#pragma once
// Ordered map from key to value with strict typed reads: a value reads back
// only as exactly the type it was stored with, anything else gives the
// caller's default. Settings nodes and the parsed command line are such maps.

#include "vx/store/GType.h"

#include <QDataStream>
#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>

namespace vx::store {

class GAttributes {
public:
    /// The stored value when it is present, not null and of exactly type T.
    template <typename T>
    T get(const QString& key, const T& def) const;

    bool is_flag(const QString& key, bool def) const;
    void set_flag(const QString& key, bool value);

    template <typename T>
    void set(const QString& key, const T& value) {
        attributes.insert(key, QVariant::fromValue(value));
    }

    /// Stores a plain record as its registered GType.
    template <typename T>
    void set_pod(const QString& key, const T& record);

    /// A record stored by set_pod; the record type's own defaults when the
    /// key holds something else, `def` when the key is missing.
    template <typename T>
    T get_pod(const QString& key, const T& def) const;

    bool contains(const QString& key) const { return attributes.contains(key); }
    qsizetype size() const { return attributes.size(); }
    /// The entries in key order.
    const QMap<QString, QVariant>& entries() const { return attributes; }

    /// "key=value," for each entry, values as their basic information, without
    /// the last comma.
    QString to_string() const;
    void to_stream(QDataStream& stream) const;
    /// Replaces the content by the stream form; false (with the entries read
    /// so far kept) when the stream ends early or holds a value of a kind
    /// that no settings hold (see read_stored_value).
    bool from_stream(QDataStream& stream);

protected:
    /// Reads a 32-bit count and that many entries of a key and a value, the
    /// shape shared by the attributes and a node's children. `read_value`
    /// reads one value after its key and stores it. Logs and returns false at
    /// the first failure; what was stored so far stays.
    static bool read_keyed_entries(QDataStream& stream,
                                   const std::function<void(const QString& key)>& read_value);

    QMap<QString, QVariant> attributes;

private:
    static void log_not_found(const char* format, const QString& key);
    static void log_wrong_type();
    [[noreturn]] static void fail_no_type_id();
};

template <typename T>
T GAttributes::get(const QString& key, const T& def) const {
    const auto found = attributes.constFind(key);
    if (found == attributes.cend()) {
        log_not_found("GAttributes::get, '$' not found", key);
        return def;
    }
    if (found->isNull() || found->metaType() != QMetaType::fromType<T>()) {
        log_wrong_type();
        return def;
    }
    return found->template value<T>();
}

template <typename T>
void GAttributes::set_pod(const QString& key, const T& record) {
    if (gtype_traits<T>::id == 0) {
        fail_no_type_id();
    }
    set(key, GType(gtype_traits<T>::id, gtype_traits<T>::to_bytes(record)));
}

template <typename T>
T GAttributes::get_pod(const QString& key, const T& def) const {
    if (!attributes.contains(key)) {
        log_not_found("GAttributes::get_pod, <<<$>>> not found !", key);
        return def;
    }
    const GType stored = get<GType>(key, GType());
    T record{};
    if (stored.id == gtype_traits<T>::id && stored.data.size() == static_cast<qsizetype>(sizeof(T))) {
        gtype_traits<T>::from_bytes(stored.data, record);
    }
    return record;
}

}  // namespace vx::store
