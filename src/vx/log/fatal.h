#pragma once
// Fatal reports that stop the process on a broken invariant, and the small
// process facts the log and the banner use: thread numbers, a millisecond
// sleep, the build time stamp and the framework version.
//
// The reports go straight to standard output, bypassing the log, so they show
// even while logging is off or not configured yet.

#include <QString>

#include <atomic>
#include <string>

namespace vx {

constexpr unsigned int versionMajor = 2;
constexpr unsigned int versionMinor = 1;
constexpr unsigned int versionPatch = 2;

/// Next thread number to hand out; the first thread that asks gets 1.
extern std::atomic<unsigned int> g_tid_counter;

/// A required object is missing. `file` is the source path below the source
/// root without extension ("vx/log/GLog"). Prints, waits 5 s, exits with 1.
[[noreturn]] void nullPointerHandling(const char* file, int line, const QString& text);
/// A required condition failed. Prints, waits 5 s, exits with 1.
[[noreturn]] void boolExpressionHandling(const char* expression, int line);
/// A fatal state. Prints the text, waits 5 s, exits with 1.
[[noreturn]] void exit_fatal(const QString& text);

/// The calling thread's number, drawn on its first call: 1, 2, 3, ...
unsigned int get_fast_thread_id();
unsigned int get_thread_id();
/// Whether the calling thread configured the log.
bool is_main_thread();
/// A 64-bit id hashed down to 0..9999.
unsigned int reduce_id_len(unsigned long long id);

/// Sleeps `ms` milliseconds when `ms`, read as signed, is above 0.
void gSleep(unsigned long long ms);

/// Date and time at which the core library was compiled: "May  4 2024 - 21:07:45".
std::string get_build_timestamp();
/// "major.minor.patch".
std::string get_virn_SELQ_version();

}  // namespace vx
