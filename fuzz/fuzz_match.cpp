// Two to four real game windows play a match through a simulated server
// that makes the test server's own decisions, on a virtual clock: the input
// is a schedule (each member's links and travel time, then timed presses
// and bursts of them, logins, leaves, reconnects, stalls of a link,
// restarts of the server, links that die and second games of a member; see
// match_sim/Schedule.h). Once every message is delivered the screens and
// the server's list are compared (match_sim/MatchChecks.h); a check that
// fails writes the schedule and the screens and aborts. The same input
// always plays the same. With FUZZ_MATCH_TRACE set, every event and every
// delivered frame is written with its virtual time.

#include "fuzz_support.h"
#include "match_sim/MatchChecks.h"
#include "match_sim/Schedule.h"
#include "match_sim/SimMatch.h"

#include "vx/log/GLogConfigure.h"
#include "vx/qt/GApp.h"
#include "vx/qt/guitools/GGui.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace vx::fuzz::match;

namespace {

SimMatch* match = nullptr;

[[noreturn]] void report(const Schedule& schedule, const QStringList& broken) {
    // A trace goes to standard output: all of it before the report.
    std::fflush(stdout);
    std::fprintf(stderr, "fuzz_match: %s\n\nschedule:\n%s\n\nscreens:\n%s\n", qPrintable(broken.join(u'\n')),
                 qPrintable(schedule.text()), qPrintable(describe_screens(*match)));
    std::abort();
}

}  // namespace

// As in fuzz_peer: a small quarantine and no allocation stacks keep ASan
// from making a run of many small allocations several times slower.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16:malloc_context_size=0"; }

// Fontconfig keeps its font cache to the end of the process; it is none of the game's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The settings the windows read and write stay in a folder of the run,
    // in memory where there is a place for it: each login saves them, and
    // their sync to a disk would take most of the run.
    const QString memory = QStringLiteral("/dev/shm");
    static QTemporaryDir configHome(QDir(memory).exists() ? memory + QStringLiteral("/fuzz_match-XXXXXX")
                                                         : QDir::tempPath() + QStringLiteral("/fuzz_match-XXXXXX"));
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    vx::qt::GApp::prepare_settings(QStringLiteral("kestrun-fuzz"), 110, true, QStringLiteral("fuzz_match"));
    new vx::qt::GApp(*argc, *argv, nullptr);
    vx::fuzz::quiet_start();
    const bool trace = qEnvironmentVariableIsSet("FUZZ_MATCH_TRACE");
    // The game's lines are formatted only when they are written: with the
    // trace, its information lines and refusals go to the console.
    vx::log::set_log_level(trace ? vx::log::LEVEL_INFO : vx::log::LEVEL_ERROR);
    if (trace) {
        vx::log::add_log_appender(&vx::log::consoleLogger);
    }
    // Buttons look their icons up below the prefix while they are built.
    vx::qt::set_res_prefix(QStringLiteral(":/zr/shared-res"));
    match = new SimMatch();
    match->set_trace(trace);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Schedule schedule = Schedule::decode(data, size);
    if (!match->play(schedule)) {
        // What went wrong while it played comes first: it may be why.
        report(schedule, match->faults() + QStringList{QStringLiteral("the network is not quiet after %1 deliveries "
                                                                      "with the balls standing still")
                                                           .arg(SimMatch::DRAIN_MAX)});
    }
    const QStringList broken = check_match(*match);
    if (!broken.isEmpty()) {
        report(schedule, broken);
    }
    return 0;
}
