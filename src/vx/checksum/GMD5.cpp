/*
 * Computes MD5 digests through Qt's hash object and writes digests or any bytes as hexadecimal
 * text; raw bytes and length-prefixed texts can be fed in any mix before the result is read.
 */
#include "vx/checksum/GMD5.h"

#include "vx/log/pp.h"

#include <QByteArrayView>
#include <QtEndian>

namespace vx::checksum {

GMD5::GMD5() : hash(QCryptographicHash::Md5) {}

void GMD5::add_bytes(const void* data, std::uint64_t length) {
    // The empty case returns first, so a null pointer with length 0 passes without an error line.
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
    // Fixing the byte order keeps the digest of a text the same on every machine.
    const qint64 size = qToLittleEndian(static_cast<qint64>(utf8.size()));
    add_bytes(&size, sizeof size);
    add_bytes(utf8.constData(), static_cast<std::uint64_t>(utf8.size()));
}

QByteArray GMD5::get_result() const { return hash.result(); }

QString GMD5::get_result_as_string(bool upper) const { return hash_string(get_result(), upper ? UPPER : 0); }

QString GMD5::hash_string(const QByteArray& bytes, int flags) {
    // A NUL separator makes toHex write the digits with nothing between them.
    QByteArray hex = bytes.toHex((flags & SPACED) != 0 ? ' ' : '\0');
    if ((flags & UPPER) != 0) {
        hex = hex.toUpper();
    }
    return QString::fromLatin1(hex);
}

QString GMD5::hash_string_x(const QByteArray& bytes, bool spaced) {
    return hash_string(bytes, spaced ? UPPER | SPACED : 0);
}

}  // namespace vx::checksum
