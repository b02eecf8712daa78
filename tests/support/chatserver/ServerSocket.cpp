/*
 * Follows the bytes the TLS socket really accepted for writing, read as the upgrade's HTTP answer
 * and then WebSocket frames, to raise pongWritten for each pong frame. writeData() hands on only
 * the accepted count. follow() keeps its stage, partial header and remaining payload across calls,
 * so a header or payload split over several writes is still followed.
 */
#include "chatserver/ServerSocket.h"

#include <QtEndian>

#include <algorithm>

namespace vx::test {

namespace {

constexpr char pongOpcode = 0xA;

/// The bytes of a frame header whose second byte is `second`: the two
/// bytes, the extended length and the mask key.
int header_size(char second) {
    // Second byte 0xFE has length 126, so 2 extended bytes, and the mask bit, so 4 more: 2 + 2 + 4
    // = 8 bytes.
    const int length = second & 0x7F;
    const int extended = length == 126 ? 2 : length == 127 ? 8 : 0;
    const int mask = (second & 0x80) != 0 ? 4 : 0;
    return 2 + extended + mask;
}

quint64 payload_size(const QByteArray& header) {
    const int length = header[1] & 0x7F;
    if (length == 126) {
        return qFromBigEndian<quint16>(header.constData() + 2);
    }
    if (length == 127) {
        return qFromBigEndian<quint64>(header.constData() + 2);
    }
    return static_cast<quint64>(length);
}

}  // namespace

qint64 ServerSocket::writeData(const char* data, qint64 len) {
    // A failed or empty write is not followed, so the parse state moves only by bytes the socket
    // really took.
    const qint64 written = QSslSocket::writeData(data, len);
    if (written > 0) {
        follow(data, written);
    }
    return written;
}

void ServerSocket::follow(const char* data, qint64 len) {
    const char* const end = data + len;
    while (data < end) {
        switch (stage) {
        case Stage::upgradeAnswer: {
            const char c = *data++;
            // Even counts expect '\r' and odd ones '\n'. A '\r' that breaks the match restarts at
            // 1, since it may begin the terminator; "\r\r\n\r\n" still reaches 4.
            const bool next = c == (blankLineMatched % 2 == 0 ? '\r' : '\n');
            blankLineMatched = next ? blankLineMatched + 1 : (c == '\r' ? 1 : 0);
            if (blankLineMatched == 4) {
                stage = Stage::header;
            }
            break;
        }
        case Stage::header:
            header += *data++;
            // The header's size is known only once its second byte is there, so bytes gather one
            // by one until that size is reached.
            if (header.size() >= 2 && header.size() == header_size(header[1])) {
                payloadLeft = payload_size(header);
                // The opcode is the low four bits of the first byte. The signal fires as soon as
                // the header is complete, before the pong's payload is written.
                if ((header[0] & 0x0F) == pongOpcode) {
                    emit pongWritten(static_cast<qint64>(payloadLeft));
                }
                header.clear();
                stage = payloadLeft > 0 ? Stage::payload : Stage::header;
            }
            break;
        case Stage::payload: {
            // The payload is skipped in bulk, and may run on into later writes.
            const quint64 skipped = std::min(payloadLeft, static_cast<quint64>(end - data));
            data += skipped;
            payloadLeft -= skipped;
            if (payloadLeft == 0) {
                stage = Stage::header;
            }
            break;
        }
        }
    }
}

}  // namespace vx::test
