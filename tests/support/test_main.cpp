// Entry point of every test executable: keeps the settings store inside a
// private temporary folder and gives the tests an application object with a
// running event loop available (queued listener delivery needs one).
//
// Three flavours: core tests get a QCoreApplication, widget tests a
// QApplication, and tests of the toolkit's application layer the one GApp of
// the process, started as a program starts it.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QtGlobal>

#if defined(VX_TEST_GAPP)
#include "vx/os/os.h"
#include "vx/qt/GApp.h"
#elif defined(VX_TEST_GUI_APP)
#include <QApplication>
using TestApp = QApplication;
#else
#include <QCoreApplication>
using TestApp = QCoreApplication;
#endif

int main(int argc, char** argv) {
    // Never touch the user's own configuration. Qt's test mode stays off:
    // it would move the settings to ~/.qttest instead of this folder.
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    ::testing::InitGoogleTest(&argc, argv);
    // Death tests fork; "threadsafe" re-executes the binary, which is what
    // a process with Qt's threads needs.
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
#if defined(VX_TEST_GAPP)
    vx::qt::GApp::prepare_settings(QStringLiteral("kestrun-tests"), 110, true, vx::os::get_program_name_qs());
    vx::qt::GApp app(argc, argv, nullptr);
#else
    TestApp app(argc, argv);
#endif
    return RUN_ALL_TESTS();
}
