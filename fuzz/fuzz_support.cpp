/*
 * Drops Qt's messages, configures the log, detaches its console appender and raises its level to
 * trace.
 */
#include "fuzz_support.h"

#include "vx/log/GLogConfigure.h"

#include <QtGlobal>

namespace vx::fuzz {

void quiet_start() {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    vx::log::configure();
    vx::log::remove_log_appender(&vx::log::consoleLogger);
    vx::log::set_log_level(vx::log::LEVEL_TRACE);
}

}  // namespace vx::fuzz
