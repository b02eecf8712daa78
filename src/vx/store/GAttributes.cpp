/*
 * Holds the non-template part of the typed attribute map: flags stored as bool, a one-line text
 * dump, and the stream form. A stream holds a 32-bit count followed by key and value pairs.
 * read_keyed_entries reads that shape and lets a callback read and store each value. GNode reuses
 * it for its children. The logging and fatal helpers are called by the templates in the header.
 */
#include "vx/store/GAttributes.h"

#include "vx/log/fatal.h"
#include "vx/log/pp.h"
#include "vx/store/stored_value.h"
#include "vx/str/xprint.h"

namespace vx::store {

// A flag must be stored as a bool, so a key holding the text "true" still gives `def`.
bool GAttributes::is_flag(const QString& key, bool def) const { return get<bool>(key, def); }

void GAttributes::set_flag(const QString& key, bool value) { set<bool>(key, value); }

QString GAttributes::to_string() const {
    std::string text;
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        text += vx::str::xprintF(0, "$=$,", it.key(), it.value());
    }
    // This drops the trailing comma: entries a and b give "a=1,b=2".
    if (!text.empty()) {
        text.pop_back();
    }
    return QString::fromStdString(text);
}

void GAttributes::to_stream(QDataStream& stream) const {
    stream << static_cast<qint32>(attributes.size());
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        stream << it.key() << it.value();
    }
}

bool GAttributes::from_stream(QDataStream& stream) {
    // The content is replaced rather than merged. After a failure, the entries read before it
    // stay.
    attributes.clear();
    return read_keyed_entries(stream, [&](const QString& key) {
        QVariant value;
        read_stored_value(stream, value);
        // The value is stored only when it was read whole. A bad status also makes
        // read_keyed_entries stop after this call.
        if (stream.status() == QDataStream::Ok) {
            attributes.insert(key, value);
        }
    });
}

bool GAttributes::read_keyed_entries(QDataStream& stream,
                                     const std::function<void(const QString& key)>& read_value) {
    qint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok) {
        vx::pp_error("GAttributes::from_stream, read error!");
        return false;
    }
    // A count of 0 reads nothing and returns true.
    for (quint32 index = 0; index < static_cast<quint32>(count); ++index) {
        QString key;
        stream >> key;
        if (stream.status() != QDataStream::Ok) {
            vx::pp_error("GAttributes::from_stream, key read error!, at index:$", index);
            return false;
        }
        read_value(key);
        if (stream.status() != QDataStream::Ok) {
            vx::pp_error("GAttributes::from_stream, val read error!, at index:$", index);
            return false;
        }
    }
    return true;
}

void GAttributes::log_not_found(const char* format, const QString& key) {
    vx::pp_trace(format, key);
}

void GAttributes::log_wrong_type() { vx::pp_trace("GAttributes::get, wrong type"); }

void GAttributes::fail_no_type_id() { vx::exit_fatal(QStringLiteral("GAttributes::set_pod, id == 0")); }

}  // namespace vx::store
