// A settings file that Qt cannot read as it stands: a section header
// without its closing bracket. Its own process, because the store keeps its
// file and Qt keeps the first error it met.

#include "vx/tools/GSettings.h"

#include "support/LoggedTest.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <string>
#include <vector>

using vx::qt::GSettings;

namespace {

class DamagedSettings : public vx::test::LoggedTest {
protected:
    static void SetUpTestSuite() {
        LoggedTest::SetUpTestSuite();
        QCoreApplication::setOrganizationName("kestrun-test");
        QCoreApplication::setApplicationName("damaged");
        const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + "/kestrun-test";
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(folder + "/damaged.conf");
        ASSERT_TRUE(file.open(QFile::WriteOnly));
        file.write("[Window\nwidth=1\n");
    }

    static GSettings& store() { return GSettings::instance(); }
};

}  // namespace

TEST_F(DamagedSettings, AWriteNamesTheFormatErrorAndTheGameGoesOn) {
    ASSERT_EQ(store().fileName(), qEnvironmentVariable("XDG_CONFIG_HOME") + "/kestrun-test/damaged.conf");
    store().set_theme(2);
    QCoreApplication::sendPostedEvents(&store(), QEvent::UpdateRequest);
    EXPECT_EQ(store().get_theme(), 2u);
    EXPECT_EQ(log.texts(), std::vector<std::string>{"GSettings::sync, error in settings file '" +
                                                    store().fileName().toStdString() + "': format error"});
}
