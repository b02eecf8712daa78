#pragma once
// Holds the settings store's first write to disk back until the window has
// painted its first frame. On a fresh store the start-up has just written the
// configuration version, and Qt writes the file (a lock file and two flushes
// to disk) in the first pass of the event loop, ahead of the window's first
// frame. Later writes go out as before; a store still held back when this
// object goes is written then.

#include <QObject>

class QSettings;
class QWidget;

namespace kestrun::v5 {

class SettingsAfterFirstFrame : public QObject {
public:
    SettingsAfterFirstFrame(QSettings& settings, QWidget& window);
    ~SettingsAfterFirstFrame() override;
    SettingsAfterFirstFrame(const SettingsAfterFirstFrame&) = delete;
    SettingsAfterFirstFrame& operator=(const SettingsAfterFirstFrame&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Stops watching; the held write, if any, goes out from the event loop.
    void release();

    QSettings& settings;
    QWidget& window;
    bool watching = true;
    bool held = false;
};

}  // namespace kestrun::v5
