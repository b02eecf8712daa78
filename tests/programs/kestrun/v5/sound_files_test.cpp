/*
 * Reads each game sound from its path and checks that it is a plain WAVE file with a 44-byte
 * header: mono 16-bit PCM whose data chunk fills the rest of the file and lasts between 0.05 and
 * 1.5 s.
 */
#include "kestrun/v5/Sounds.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QtEndian>

namespace {

// Reads little-endian fields at a byte offset; the callers read only after the file has passed the
// 44-byte size check.
quint16 u16(const QByteArray& data, int at) { return qFromLittleEndian<quint16>(data.constData() + at); }
quint32 u32(const QByteArray& data, int at) { return qFromLittleEndian<quint32>(data.constData() + at); }

}  // namespace

TEST(SoundFiles, EveryGameSoundIsAShortPcmWaveInTheBundle) {
    using namespace kestrun::v5::sounds;
    for (const QString& path : {WALL, PADDLE, SERVE, POINT_WON, POINT_LOST, CHAT, ENTER_ROOM, LEFT_ROOM, QUIET}) {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        ASSERT_GE(data.size(), 44);
        EXPECT_EQ(data.left(4), "RIFF");
        EXPECT_EQ(data.mid(8, 8), "WAVEfmt ");
        EXPECT_EQ(u16(data, 20), 1u);  // PCM
        const quint16 channels = u16(data, 22);
        const quint32 rate = u32(data, 24);
        const quint16 bits = u16(data, 34);
        EXPECT_EQ(channels, 1u);
        EXPECT_EQ(bits, 16u);
        EXPECT_EQ(data.mid(36, 4), "data");
        const quint32 bytes = u32(data, 40);
        EXPECT_EQ(bytes + 44u, static_cast<quint32>(data.size()));
        // The length is bytes over the byte rate: at 44100 Hz mono 16-bit, 88200 bytes last one
        // second.
        const double seconds = static_cast<double>(bytes) / (rate * channels * bits / 8);
        EXPECT_GT(seconds, 0.05);
        EXPECT_LT(seconds, 1.5);
    }
}
