#include "kestrun/v5/ThreadSoundMachine.h"

#include "vx/log/pp.h"
#include "vx/qt/components/GSoundEffect.h"

#include <QMutexLocker>
#include <QTimer>

namespace kestrun::v5 {

namespace {

/// How long a sound may take to load before the thread gives up on it.
constexpr int LOAD_TIMEOUT_MS = 3000;
/// How long the thread stays with a sound after starting it.
constexpr int PLAY_MS = 200;

}  // namespace

ThreadSoundMachine::ThreadSoundMachine() = default;

ThreadSoundMachine::~ThreadSoundMachine() {
    stop_machine();
    wait();
}

void ThreadSoundMachine::play_sound(const QString& path) {
    vx::pp("ThreadSoundMachine::play_sound <<<$>>>", path);
    vx::pp(1, "ThreadSoundMachine::play_sound <<<$>>>", path);
    vx::pp(2, "ThreadSoundMachine::play_sound <<<$>>>", path);
    QMutexLocker lock(&mutex);
    request = path;
    watcher.set_flag(REQUEST, true);
}

void ThreadSoundMachine::stop_machine() {
    vx::pp("ThreadSoundMachine::stop_machine");
    QMutexLocker lock(&mutex);
    watcher.stop(vx::GAtomicBitsWatcher::ALL);
    if (loop != nullptr) {
        QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection);
    }
}

QString ThreadSoundMachine::to_sound_url(const QString& path) {
    return vx::qt::GSoundEffect::to_source_url(path).toString();
}

void ThreadSoundMachine::run() {
    pEffect = new QSoundEffect();
    pEffect->setVolume(1.0f);
    while (true) {
        vx::pp("LAB 1");
        // Takes the request bit in the same hold of the watcher's mutex in
        // which it finds it, so a request made before the wait is not lost.
        const unsigned int taken = watcher.take_bits(REQUEST);
        vx::pp("LAB 2");
        if (taken == 0) {
            vx::pp("BREAK");
            break;
        }
        vx::pp("LAB 3");
        QString path;
        {
            QMutexLocker lock(&mutex);
            path = request;
        }
        vx::pp("LAB 4");
        play_on_thread(path);
    }
    // Qt Multimedia's sample cache deadlocks at process exit while a sample
    // still decodes, so a stop during a load lets the load finish first.
    if (pEffect->status() == QSoundEffect::Loading) {
        QEventLoop loaded;
        QObject::connect(pEffect, &QSoundEffect::statusChanged, &loaded, &QEventLoop::quit);
        QTimer::singleShot(LOAD_TIMEOUT_MS, &loaded, &QEventLoop::quit);
        loaded.exec();
    }
    delete pEffect;
    pEffect = nullptr;
}

void ThreadSoundMachine::play_on_thread(const QString& path) {
    QEventLoop playing;
    {
        QMutexLocker lock(&mutex);
        if (!watcher.is_running()) {
            return;
        }
        loop = &playing;
    }
    auto start = [this, &playing]() {
        vx::pp("WANT PLAY");
        pEffect->play();
        vx::pp("PLAY");
        QTimer::singleShot(PLAY_MS, &playing, &QEventLoop::quit);
    };
    QObject::connect(pEffect, &QSoundEffect::statusChanged, &playing, [this, &playing, start]() {
        if (pEffect->status() == QSoundEffect::Ready) {
            start();
        } else if (pEffect->status() == QSoundEffect::Error) {
            vx::pp_error("pEffect->status() == QSoundEffect::Error");
            playing.quit();
        }
    });
    pEffect->stop();
    const QUrl source(to_sound_url(path));
    if (pEffect->source() == source && pEffect->status() == QSoundEffect::Ready) {
        // The same file again: loaded already, so no status change will come.
        QTimer::singleShot(0, &playing, start);
    } else {
        pEffect->setSource(source);
    }
    QTimer::singleShot(LOAD_TIMEOUT_MS, &playing, &QEventLoop::quit);
    playing.exec();
    {
        QMutexLocker lock(&mutex);
        loop = nullptr;
    }
    QObject::disconnect(pEffect, nullptr, nullptr, nullptr);
    vx::pp("outta loop");
}

}  // namespace kestrun::v5
