// The start-up's helpers: the settings store's first write waits for the
// window's first frame, and nothing written is lost on the way.

#include "kestrun/v5/SettingsAfterFirstFrame.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using kestrun::v5::SettingsAfterFirstFrame;

namespace {

class SettingsAfterFirstFrameTest : public ::testing::Test {
protected:
    /// The file's text: other settings objects of this process would see
    /// changes not yet written.
    QByteArray on_disk() const {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString path() const { return dir.filePath(QStringLiteral("store.conf")); }

    QTemporaryDir dir;
    QSettings settings{path(), QSettings::IniFormat};
    QWidget window;
};

TEST_F(SettingsAfterFirstFrameTest, WritesOnceTheWindowHasPainted) {
    SettingsAfterFirstFrame held(settings, window);
    settings.setValue(QStringLiteral("config/version"), 110);
    QCoreApplication::processEvents();
    EXPECT_FALSE(on_disk().contains("version=110")) << "written before the first frame";

    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(on_disk().contains("version=110"));

    // Watching has ended: later changes go out as Qt writes them.
    settings.setValue(QStringLiteral("config/later"), 1);
    QTRY_VERIFY(on_disk().contains("later=1"));
}

TEST_F(SettingsAfterFirstFrameTest, WritesWhenGoneBeforeAnyFrame) {
    {
        SettingsAfterFirstFrame held(settings, window);
        settings.setValue(QStringLiteral("config/version"), 110);
        QCoreApplication::processEvents();
        EXPECT_FALSE(on_disk().contains("version=110"));
    }
    EXPECT_TRUE(on_disk().contains("version=110"));
}

}  // namespace
