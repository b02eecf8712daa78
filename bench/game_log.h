#pragma once
// The log as the game has it when it starts: configured by the application
// object, at the level it takes without "--__log_level" (debug), and the
// console appender on, which writes every line that level lets through to
// standard output. Standard output is the benchmark's own report, so while
// a GameStartLog lives, file descriptor 1 points to /dev/null: the appender
// does all its work, the same stream and the same write calls, and its lines
// go nowhere. The level, the console's switch and standard output are put
// back afterwards for the benchmarks that follow.

#include "vx/log/GLog.h"
#include "vx/log/GLogConfigure.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace vx::bench {

class GameStartLog {
public:
    GameStartLog() : level(vx::log::get_log_level()), consoleOn(vx::log::consoleLogger.is_enabled()) {
        if (!vx::log::is_configured()) {
            vx::log::configure();
        }
        flush_stdout();
        savedStdout = ::dup(STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        redirected = savedStdout >= 0 && null >= 0 && ::dup2(null, STDOUT_FILENO) >= 0;
        if (null >= 0) {
            ::close(null);
        }
        vx::log::set_log_level(static_cast<int>(vx::log::logLevelDefault.load()));
        vx::log::consoleLogger.set_enabled(true);
    }

    ~GameStartLog() {
        vx::log::consoleLogger.set_enabled(consoleOn);
        vx::log::set_log_level(static_cast<int>(level));
        flush_stdout();
        if (savedStdout >= 0) {
            ::dup2(savedStdout, STDOUT_FILENO);
            ::close(savedStdout);
        }
    }

    GameStartLog(const GameStartLog&) = delete;
    GameStartLog& operator=(const GameStartLog&) = delete;

    /// False when standard output could not be sent to /dev/null (the
    /// console's lines would then flood the report).
    bool redirected = false;

private:
    static void flush_stdout() {
        std::cout.flush();
        std::fflush(stdout);
    }

    unsigned int level;
    bool consoleOn;
    int savedStdout = -1;
};

}  // namespace vx::bench
