// The whole settings cycle across restarts: the demo program runs several
// times on one private configuration folder, as a user would start it again.

#include <gtest/gtest.h>

#include <QProcess>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

namespace {

class SettingsDemo : public ::testing::Test {
protected:
    /// The "REPORT" lines of one run, without their prefix.
    QStringList run(const QStringList& arguments) {
        QProcess demo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", configHome.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        demo.setProcessEnvironment(env);
        demo.start(VX_SETTINGS_DEMO_EXE, arguments);
        EXPECT_TRUE(demo.waitForFinished(30000)) << arguments.join(' ').toStdString();
        EXPECT_EQ(demo.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(demo.exitCode(), 0);
        output = QString::fromUtf8(demo.readAllStandardOutput());
        QStringList reports;
        for (const QString& line : output.split('\n')) {
            if (line.startsWith("REPORT ")) {
                reports.append(line.mid(7));
            }
        }
        return reports;
    }

    /// The demo's settings file as the platform store keeps it.
    QStringList stored_keys() const {
        QSettings store(configHome.path() + "/kestrun-demo/settings_demo.conf", QSettings::NativeFormat);
        return store.allKeys();
    }

    QTemporaryDir configHome;
    QString output;
};

TEST_F(SettingsDemo, ASecondRunRestoresWhatTheFirstStoredAndResetClearsIt) {
    // First start: the store is new, the version found is reported as 99.
    const QStringList first = run({"--windows", "2", "--theme", "2", "--font", "14", "--hide_dock", "--hide", "1",
                                   "--__bounds", "10,20,300,400"});
    EXPECT_TRUE(output.contains("settings_demo, config:99")) << output.toStdString();
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0], "DurIdud2_0 theme:2 pointSize:14 geometry:10,20,300,400 dock:false");
    EXPECT_TRUE(first[1].startsWith("DurIdud2_1 theme:0 ")) << first[1].toStdString();

    // The closed window wrote its node, the hidden one did not.
    QStringList keys = stored_keys();
    EXPECT_TRUE(keys.contains("config/version"));
    EXPECT_TRUE(keys.contains("GApplication/app"));
    EXPECT_TRUE(keys.contains("Window/DurIdud2_0"));
    EXPECT_FALSE(keys.contains("Window/DurIdud2_1"));

    // Restart without options: the first window comes back as it was left.
    const QStringList second = run({});
    EXPECT_TRUE(output.contains("settings_demo, config:110")) << output.toStdString();
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(second[0], "DurIdud2_0 theme:2 pointSize:14 geometry:10,20,300,400 dock:false");

    // Ctrl+Alt+Q empties the store, the version included; what the quitting
    // application writes afterwards is cleared again at the next start.
    EXPECT_TRUE(run({"--reset"}).isEmpty());
    keys = stored_keys();
    EXPECT_FALSE(keys.contains("config/version"));
    EXPECT_TRUE(keys.contains("GApplication/app")) << "written on quit, after the reset";
    const QStringList third = run({});
    EXPECT_TRUE(output.contains("settings_demo, config:99")) << output.toStdString();
    ASSERT_EQ(third.size(), 1);
    EXPECT_TRUE(third[0].startsWith("DurIdud2_0 theme:0 ")) << third[0].toStdString();
    EXPECT_TRUE(third[0].endsWith(" dock:true")) << third[0].toStdString();
}

}  // namespace
