#include "vx/qt/components/GSoundEffect.h"

#include "vx/log/pp.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPointer>
#include <QThread>

#include <algorithm>

namespace vx::qt {

namespace {

/// How long the application object waits at its end for samples still decoding.
constexpr int EXIT_WAIT_MS = 3000;

/// Every effect of the process: those of living objects and those that
/// outlived their owner because they were still loading.
QList<QPointer<QSoundEffect>>& all_effects() {
    static QList<QPointer<QSoundEffect>> effects;
    return effects;
}

QList<QPointer<QSoundEffect>>& orphans() {
    static QList<QPointer<QSoundEffect>> effects;
    return effects;
}

bool is_loading(const QPointer<QSoundEffect>& effect) {
    return effect && effect->status() == QSoundEffect::Loading;
}

void wait_at_exit() { GSoundEffect::wait_for_loading(EXIT_WAIT_MS); }

}  // namespace

GSoundEffect::GSoundEffect() : effect(new QSoundEffect()) {
    static const bool registered = [] {
        qAddPostRoutine(wait_at_exit);
        return true;
    }();
    Q_UNUSED(registered);
    all_effects().append(effect);
}

GSoundEffect::~GSoundEffect() {
    all_effects().removeAll(effect);
    if (effect->status() != QSoundEffect::Loading) {
        delete effect;
        return;
    }
    effect->stop();
    orphans().append(effect);
    QSoundEffect* loading = effect;
    QObject::connect(loading, &QSoundEffect::statusChanged, loading, [loading] {
        if (loading->status() != QSoundEffect::Loading) {
            orphans().removeAll(loading);
            loading->deleteLater();
        }
    });
}

void GSoundEffect::wait_for_loading(int ms) {
    const QDeadlineTimer deadline(ms);
    auto any_loading = [] {
        return std::any_of(all_effects().cbegin(), all_effects().cend(), is_loading) ||
               std::any_of(orphans().cbegin(), orphans().cend(), is_loading);
    };
    // The sample's "ready" reaches the effect as a queued call: deliver only
    // those, since this may run while the application object is torn down.
    while (any_loading() && !deadline.hasExpired()) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QThread::msleep(2);
    }
    for (const QPointer<QSoundEffect>& orphan : std::as_const(orphans())) {
        delete orphan.data();
    }
    orphans().clear();
}

QUrl GSoundEffect::to_source_url(const QString& path) {
    if (path.startsWith(QLatin1String(":/"))) {
        return QUrl(QLatin1String("qrc") + path, QUrl::TolerantMode);
    }
    // A bare path has no scheme, and Qt Multimedia plays nothing from it.
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
}

bool GSoundEffect::exists(const QString& path, const char* what) {
    if (QFile::exists(path)) {
        return true;
    }
    vx::pp_warn(what, path);
    return false;
}

void GSoundEffect::set_volume(float value) {
    volume = value;
    effect->setVolume(value);
}

void GSoundEffect::ini() {
    vx::pp("GSoundEffect::ini");
    set_volume(1.0f);
}

void GSoundEffect::play_sound(const QString& path) {
    vx::pp("GSoundEffect::play_sound");
    vx::pp("GSoundEffect::play_sound, ini");
    ini();
    if (!exists(path, "PanelThreaded::play_sound, does not exist '$'")) {
        return;
    }
    effect->setSource(to_source_url(path));
    if (effect->isPlaying()) {
        vx::pp("GSoundEffect::play_sound, STOP");
        effect->stop();
    }
    effect->play();
}

void GSoundEffect::play_endless(const QString& path) {
    vx::pp("GSoundEffect::play_endless");
    vx::pp("GSoundEffect::play_endless, ini*");
    ini();
    set_volume(0.1f);
    if (!exists(path, "PanelThreaded::play_sound, does not exist '$'")) {
        return;
    }
    vx::pp_info("GSoundEffect::play_endless,  '$'", path);
    // Compared with the source actually set: play_sound may have replaced
    // it since the last loop started.
    const QUrl url = to_source_url(path);
    if (effect->source() == url) {
        vx::pp("GSoundEffect::play_endless, from cache");
    } else {
        effect->setSource(url);
    }
    if (effect->isPlaying()) {
        vx::pp("GSoundEffect::play_endless, STOP");
        effect->stop();
    }
    effect->setLoopCount(QSoundEffect::Infinite);
    effect->play();
}

void GSoundEffect::play_sound_with_listener(const QString& path) {
    vx::pp("GSoundEffect::play_sound_with_listener");
    vx::pp("GSoundEffect::play_sound_with_listener, ini");
    ini();
    if (!exists(path, "PanelThreaded::play_sound_with_listener, does not exist '$'")) {
        return;
    }
    vx::pp_info("GSoundEffect::play_sound_with_listener,  '$'", path);
    if (effect->isPlaying()) {
        effect->stop();
    }
    effect->setSource(to_source_url(path));
}

}  // namespace vx::qt
