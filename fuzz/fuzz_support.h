#pragma once
// What every fuzz target sets up once: the log formats each line in full
// and writes it nowhere, and Qt's own warnings are dropped, so that a run
// spends its time in the reader under test and not on the terminal.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vx::fuzz {

void quiet_start();

inline QByteArray bytes_of(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

/// The input as raw UTF-16 units, lone surrogate halves and all (an odd last
/// byte is left out): text no UTF-8 decoder would make.
inline QString utf16_units_of(const std::uint8_t* data, std::size_t size) {
    QString units(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    std::memcpy(units.data(), data, size / 2 * 2);
    return units;
}

}  // namespace vx::fuzz
