#include "vx/qt/components/GSoundEffect.h"

#include "vx/log/pp.h"

#include <QFile>
#include <QFileInfo>

namespace vx::qt {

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
    effect.setVolume(value);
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
    effect.setSource(to_source_url(path));
    if (effect.isPlaying()) {
        vx::pp("GSoundEffect::play_sound, STOP");
        effect.stop();
    }
    effect.play();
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
    if (effect.source() == url) {
        vx::pp("GSoundEffect::play_endless, from cache");
    } else {
        effect.setSource(url);
    }
    if (effect.isPlaying()) {
        vx::pp("GSoundEffect::play_endless, STOP");
        effect.stop();
    }
    effect.setLoopCount(QSoundEffect::Infinite);
    effect.play();
}

void GSoundEffect::play_sound_with_listener(const QString& path) {
    vx::pp("GSoundEffect::play_sound_with_listener");
    vx::pp("GSoundEffect::play_sound_with_listener, ini");
    ini();
    if (!exists(path, "PanelThreaded::play_sound_with_listener, does not exist '$'")) {
        return;
    }
    vx::pp_info("GSoundEffect::play_sound_with_listener,  '$'", path);
    if (effect.isPlaying()) {
        effect.stop();
    }
    effect.setSource(to_source_url(path));
}

}  // namespace vx::qt
