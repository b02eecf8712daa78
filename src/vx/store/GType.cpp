/*
 * Keeps typed records as a type number plus a byte block, streams them through QDataStream, and
 * finds decoders and formatters by number in two process-wide maps. create finds the decoder for a
 * number and hands it the bytes. to_string first decodes, then passes the resulting std::any to
 * the formatter of the same number, and otherwise falls back to a text with the id and byte count.
 * The two trait specialisations write fixed little-endian layouts, so the stored bytes depend on
 * neither the host byte order nor the struct's padding.
 */
#include "vx/store/GType.h"

#include "vx/log/pp.h"
#include "vx/store/GTypeMatrix.h"
#include "vx/str/xprint.h"

#include <QtEndian>

namespace vx::store {

namespace {

// Little-endian 32-bit helpers for the LogConfig layout; `at` must point at four usable bytes.
void put_u32(char* at, quint32 value) { qToLittleEndian(value, at); }
quint32 get_u32(const char* at) { return qFromLittleEndian<quint32>(at); }

// Stored nodes name the type in every value; it has to be known to Qt before
// the first node is read, which happens before the application object exists.
[[maybe_unused]] const int gtypeMetaTypeId = qRegisterMetaType<GType>();

}  // namespace

QDataStream& GType::to_QDataStream(QDataStream& stream) const {
    // The id goes first, then the QByteArray with its own length prefix; from_QDataStream must
    // read them in the same order.
    stream << id << data;
    return stream;
}

QDataStream& GType::from_QDataStream(QDataStream& stream) {
    stream >> id >> data;
    return stream;
}

QDataStream& operator<<(QDataStream& stream, const GType& record) { return record.to_QDataStream(stream); }

QDataStream& operator>>(QDataStream& stream, GType& record) { return record.from_QDataStream(stream); }

std::any GType::create(unsigned int typeId) const {
    const auto& registry = create_registry();
    const auto found = registry.find(typeId);
    if (found == registry.end()) {
        // An unknown number gives an empty std::any, not an error, so callers test has_value.
        return {};
    }
    return found->second(data);
}

std::any GType::create() const { return create(id); }

QString GType::to_string() const {
    const auto& registry = format_registry();
    if (const auto found = registry.find(id); found != registry.end()) {
        // The formatter gets the decoded value. A record whose bytes have the wrong size decodes
        // to empty and falls through to the generic text, even when its formatter exists.
        const std::any value = create();
        if (value.has_value()) {
            return found->second(value);
        }
    }
    vx::pp("GType::to_string - formatter id:$ not found", id);
    return vx::str::qprintF("GType{id:$, size:$}", id, static_cast<long long>(data.size()));
}

std::unordered_map<quint32, Decoder>& create_registry() {
    // The maps are function-local statics built on first call. Registrations made from static
    // initialisers in other units, such as reg_LogConfig, therefore do not depend on the order in
    // which units are initialised.
    static std::unordered_map<quint32, Decoder> registry;
    return registry;
}

std::unordered_map<quint32, Formatter>& format_registry() {
    static std::unordered_map<quint32, Formatter> registry;
    return registry;
}

QByteArray gtype_traits<vx::log::LogConfig>::to_bytes(const vx::log::LogConfig& config) {
    QByteArray bytes(sizeof(vx::log::LogConfig), '\0');
    char* at = bytes.data();
    // Offsets 0, 4, 8 and 12 hold the four 32-bit fields and byte 16 holds the flag; every later
    // byte keeps the constructor's zero fill.
    put_u32(at + 0, config.digits);
    put_u32(at + 4, config.logLevel);
    put_u32(at + 8, config.logControl.get());
    put_u32(at + 12, config.fontSize);
    at[16] = config.autoScrollHorz ? 1 : 0;
    return bytes;
}

void gtype_traits<vx::log::LogConfig>::from_bytes(const QByteArray& bytes, vx::log::LogConfig& config) {
    const char* at = bytes.constData();
    config.digits = get_u32(at + 0);
    config.logLevel = get_u32(at + 4);
    config.logControl = get_u32(at + 8);
    config.fontSize = get_u32(at + 12);
    config.autoScrollHorz = at[16] != 0;
}

QByteArray gtype_traits<glm::mat4>::to_bytes(const glm::mat4& matrix) {
    QByteArray bytes(sizeof(glm::mat4), '\0');
    char* at = bytes.data();
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            // Column-major order: element matrix[2][1] (column 2, row 1) lands at float index
            // 2*4+1 = 9, which is byte offset 36.
            qToLittleEndian(matrix[column][row], at);
            at += sizeof(float);
        }
    }
    return bytes;
}

void gtype_traits<glm::mat4>::from_bytes(const QByteArray& bytes, glm::mat4& matrix) {
    const char* at = bytes.constData();
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            matrix[column][row] = qFromLittleEndian<float>(at);
            at += sizeof(float);
        }
    }
}

}  // namespace vx::store
