// Entry point of the benchmark program: the toolkit's application object on
// the offscreen platform first, as the game starts it (the widget benchmarks
// and the game window need one), then Google Benchmark with the remaining
// arguments. The game window's settings stay in a temporary folder, never in
// the user's own configuration.

#include "vx/os/os.h"
#include "vx/qt/GApp.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <QtGlobal>

int main(int argc, char** argv) {
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    vx::qt::GApp::prepare_settings(QStringLiteral("kestrun-bench"), 110, true, vx::os::get_program_name_qs());
    vx::qt::GApp app(argc, argv, nullptr);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
