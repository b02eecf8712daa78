#pragma once
// A thread that plays one requested sound at a time on its own event loop.
// The game does not create one; it is there for owners that must not play
// sounds on the GUI thread.

#include "vx/bits/GAtomicBitsWatcher.h"

#include <QEventLoop>
#include <QMutex>
#include <QSoundEffect>
#include <QString>
#include <QThread>

namespace kestrun::v5 {

class ThreadSoundMachine : public QThread {
    Q_OBJECT

public:
    ThreadSoundMachine();
    /// Stops the machine and waits for the thread to end.
    ~ThreadSoundMachine() override;

    /// Asks the thread to play the file; a request not yet taken is replaced.
    void play_sound(const QString& path);
    /// Ends the thread's loop, also while it plays.
    void stop_machine();
    /// "qrc" in front of a resource path (":/..."), a local-file URL for any other path.
    static QString to_sound_url(const QString& path);

protected:
    void run() override;

private:
    /// Plays the file on pEffect until it played (200 ms after the start),
    /// failed or was stopped.
    void play_on_thread(const QString& path);

    /// Bit of the watcher that carries a request.
    static constexpr unsigned int REQUEST = 4;

    vx::GAtomicBitsWatcher watcher{0};
    QMutex mutex;
    QSoundEffect* pEffect = nullptr;
    QString request;
    /// The loop play_on_thread runs, so that stop_machine can end it; under the mutex.
    QEventLoop* loop = nullptr;
};

}  // namespace kestrun::v5
