#include "vx/checksum/GMD5.h"

#include "vx/log/pp.h"

#include <QByteArrayView>
#include <QtEndian>

namespace vx::checksum {

GMD5::GMD5() : hash(QCryptographicHash::Md5) {}

void GMD5::add_bytes(const void* data, std::uint64_t length) {
    if (length == 0) {
        return;
    }
    if (data == nullptr) {
        pp_error("GMD5::add_bytes, no data for a length above 0");
        return;
    }
    hash.addData(QByteArrayView(static_cast<const char*>(data), static_cast<qsizetype>(length)));
}

void GMD5::add_string(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const qint64 size = qToLittleEndian(static_cast<qint64>(utf8.size()));
    add_bytes(&size, sizeof size);
    add_bytes(utf8.constData(), static_cast<std::uint64_t>(utf8.size()));
}

QByteArray GMD5::get_result() const { return hash.result(); }

QString GMD5::get_result_as_string(bool upper) const { return hash_string(get_result(), upper ? UPPER : 0); }

QString GMD5::hash_string(const QByteArray& bytes, int flags) {
    const bool spaced = (flags & SPACED) != 0;
    const char* digits = (flags & UPPER) != 0 ? "0123456789ABCDEF" : "0123456789abcdef";
    QString text;
    text.reserve(bytes.size() * (spaced ? 3 : 2));
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        text.append(QChar(digits[value >> 4]));
        text.append(QChar(digits[value & 0x0F]));
        if (spaced) {
            text.append(QChar(' '));
        }
    }
    if (spaced && !text.isEmpty()) {
        text.chop(1);
    }
    return text;
}

QString GMD5::hash_string_x(const QByteArray& bytes, bool spaced) {
    if (spaced) {
        return hash_string(bytes, UPPER | SPACED);
    }
    return QString::fromLatin1(bytes.toHex());
}

}  // namespace vx::checksum
