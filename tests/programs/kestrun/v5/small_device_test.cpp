/*
 * Checks how the play field sizes itself on a phone-sized screen, both upright and lying, with a
 * child process for each screen. Without the screen variable, the test writes a one-screen
 * offscreen config for each size and reruns its own binary, filtered to this test, with the
 * variable set to the screen's name. With the variable set, the child builds a field and checks
 * the width bounds that check_set_size leaves.
 */
#include "field_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

// The screen is fixed when the application starts, so each screen runs this
// test again in a process of its own on an offscreen screen of that size.

namespace {

const char* const kScreenVar = "KESTRUN_TEST_PHONE_SCREEN";

}  // namespace

TEST(PlayFieldSmallDevice, UprightTheFieldTakesThePhonesWidthAndLyingReleasesIt) {
    const QByteArray screen = qgetenv(kScreenVar);
    // In the child, the fixed width of 100 is set first, so both bounds must come from
    // check_set_size: 386 on the 390-wide upright screen, and no bound when lying.
    if (!screen.isEmpty()) {
        kestrun::v5::test::FakeConnection connection;
        kestrun::v5::PlayField field(800.0f, 400.0f, connection);
        field.setFixedWidth(100);
        field.check_set_size();
        if (screen == "upright") {
            EXPECT_EQ(field.minimumWidth(), 386);
            EXPECT_EQ(field.maximumWidth(), 386);
        } else {
            EXPECT_EQ(field.minimumWidth(), 0);
            EXPECT_EQ(field.maximumWidth(), QWIDGETSIZE_MAX);
        }
        return;
    }
    const struct {
        const char* name;
        int width;
        int height;
    } screens[] = {{"upright", 390, 844}, {"lying", 844, 390}};
    for (const auto& s : screens) {
        SCOPED_TRACE(s.name);
        QTemporaryDir dir;
        const QString config = dir.filePath("screen.json");
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(R"({"screens":[{"name":"Phone","x":0,"y":0,"width":%1,"height":%2,)"
                                  R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})")
                       .arg(s.width)
                       .arg(s.height)
                       .toUtf8());
        file.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
        env.insert(kScreenVar, s.name);
        QProcess child;
        child.setProcessEnvironment(env);
        // Merged channels put the child's whole output into the failure message.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=PlayFieldSmallDevice.UprightTheFieldTakesThePhonesWidthAndLyingReleasesIt"});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // An exit code of 0 alone could also come from a run that selected no test; the summary
        // line shows that the one test ran and passed.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    }
}
