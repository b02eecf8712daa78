#pragma once
// MD5 digest over bytes and texts, and hexadecimal texts of digests.

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <cstdint>

namespace vx::checksum {

class GMD5 {
public:
    /// Flags of hash_string.
    enum HEX_FLAGS : int {
        UPPER = 2,   ///< upper-case digits
        SPACED = 4,  ///< one blank between the bytes
    };

    GMD5();
    GMD5(const GMD5&) = delete;
    GMD5& operator=(const GMD5&) = delete;

    /// Feeds `length` bytes from `data`; null data with a length feeds nothing.
    void add_bytes(const void* data, std::uint64_t length);

    /// Feeds the UTF-8 byte count as a little-endian signed 64-bit number,
    /// then the UTF-8 bytes, so that "ab" + "c" and "a" + "bc" differ.
    void add_string(const QString& text);

    /// The 16 digest bytes of everything fed so far.
    QByteArray get_result() const;

    /// The digest as 32 hexadecimal digits, upper case when `upper`.
    QString get_result_as_string(bool upper) const;

    /// Hexadecimal text of any bytes, shaped by HEX_FLAGS.
    static QString hash_string(const QByteArray& bytes, int flags);

    /// Plain lower-case hexadecimal, or upper-case pairs separated by blanks
    /// when `spaced`.
    static QString hash_string_x(const QByteArray& bytes, bool spaced);

private:
    QCryptographicHash hash;
};

}  // namespace vx::checksum
