#pragma once
// Ends the event loop cleanly on SIGTERM, SIGINT or SIGHUP, the way closing
// the windows would: their settings are saved and the loop returns 0. The
// handler only writes a byte to a pipe; the event loop does the rest.

#include <QObject>

class QSocketNotifier;

namespace kestrun::v5 {

class QuitOnSignal : public QObject {
    Q_OBJECT

public:
    QuitOnSignal();
    ~QuitOnSignal() override;
    QuitOnSignal(const QuitOnSignal&) = delete;
    QuitOnSignal& operator=(const QuitOnSignal&) = delete;

private:
    void on_signal();

    QSocketNotifier* notifier = nullptr;
};

}  // namespace kestrun::v5
