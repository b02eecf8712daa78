/*
 * Fatal reports print their text to standard output, flush, sleep five seconds and exit with
 * status 1. Each thread draws one number from a shared counter on its first call, and
 * is_main_thread compares that number with the one stored at configuration.
 */
#include "vx/log/fatal.h"

#include "vx/log/GLog.h"
#include "vx/str/xprint.h"
#include "vx/time/clock.h"

#include <cstdlib>
#include <iostream>

namespace vx {

std::atomic<unsigned int> g_tid_counter{1};

namespace {

constexpr unsigned long long FATAL_WAIT_MS = 5000;

thread_local unsigned int tid = 0;
// tidDrawn marks the draw, so each thread takes a number from the counter only once.
thread_local bool tidDrawn = false;

// Everything printed so far must be out before the process waits and exits.
[[noreturn]] void wait_and_exit(bool announceExit) {
    std::cout << "program will exit in 5 sec\n" << std::flush;
    gSleep(FATAL_WAIT_MS);
    if (announceExit) {
        std::cout << "program exit !\n" << std::flush;
    }
    std::exit(1);
}

}  // namespace

void nullPointerHandling(const char* file, int line, const QString& text) {
    std::cout << "nullptr:" << text.toLocal8Bit().constData() << "\n"
              << (file ? file : "nullptr") << "\n"
              << "LINE:" << line << "\n";
    wait_and_exit(false);
}

void boolExpressionHandling(const char* expression, int line) {
    std::cout << "bool expression failure:" << "\n"
              << (expression ? expression : "nullptr") << "\n"
              << "LINE:" << line << "\n";
    wait_and_exit(true);
}

void exit_fatal(const QString& text) {
    std::cout << text.toLocal8Bit().constData() << "\n";
    wait_and_exit(true);
}

unsigned int get_fast_thread_id() {
    if (!tidDrawn) {
        // fetch_add gives distinct numbers across threads: the first caller gets 1, the next 2.
        tid = g_tid_counter.fetch_add(1);
        tidDrawn = true;
    }
    return tid;
}

unsigned int get_thread_id() { return get_fast_thread_id(); }

// Before configure stores th_id_main it is 0, and the counter starts at 1, so this is false on
// every thread then.
bool is_main_thread() { return get_fast_thread_id() == th_id_main.load(); }

unsigned int reduce_id_len(unsigned long long id) {
    id ^= id >> 33;
    id *= 0xff51afd7ed558ccdULL;
    id ^= id >> 33;
    id *= 0xc4ceb9fe1a85ec53ULL;
    id ^= id >> 33;
    // The low 32 bits of the mixed value are reduced modulo 10000, so the result is in 0..9999.
    return static_cast<unsigned int>(id & 0xffffffffULL) % 10000U;
}

void gSleep(unsigned long long ms) { vx::time::sleep(ms); }

std::string get_build_timestamp() { return str::xprintF(0, "$ - $", __DATE__, __TIME__); }

std::string get_virn_SELQ_version() {
    return str::xprintF(0, "$.$.$", versionMajor, versionMinor, versionPatch);
}

}  // namespace vx
