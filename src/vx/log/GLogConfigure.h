#pragma once
// Configuring the log from the command line: the console appender, the zero
// of the time since start, the main thread and the level of `__log_level`.

#include "vx/log/GLog.h"

#include <QString>

namespace vx::log {

/// Registers the console appender, takes the level from `__log_level` (or the
/// default level) and from then on lets lines through the level test, the
/// counter and the appenders.
void configure(int argc, char** argv, bool gui);
/// configure(0, nullptr, false).
void configure();

/// A whole number (at most 4) or a level name in any case; `def` otherwise.
/// "no" and "nop" give 5 (off).
unsigned int parse_log_level(const QString& text, unsigned int def);

/// The level configure takes when `__log_level` is absent.
void set_log_level_default(LOG_LEVEL level);
/// The gui argument of the last configure.
bool is_gui_app();

}  // namespace vx::log
