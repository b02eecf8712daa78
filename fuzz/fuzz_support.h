#pragma once
// What every fuzz target sets up once: the log formats each line in full
// and writes it nowhere, and Qt's own warnings are dropped, so that a run
// spends its time in the reader under test and not on the terminal.

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace vx::fuzz {

void quiet_start();

inline QByteArray bytes_of(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

}  // namespace vx::fuzz
