#pragma once
// Plays short sound files through Qt Multimedia: once at full volume, or in
// an endless loop at a tenth of it. Takes resource paths (":/...") as well as
// file paths and warns in the log when a file does not exist.
//
// Volume and loop count belong to the object, not to the call: after
// play_endless, play_sound loops too. An owner that wants both kinds keeps
// one object for each.

#include <QSoundEffect>
#include <QString>
#include <QUrl>

namespace vx::qt {

class GSoundEffect {
public:
    GSoundEffect();
    ~GSoundEffect();
    GSoundEffect(const GSoundEffect&) = delete;
    GSoundEffect& operator=(const GSoundEffect&) = delete;

    /// Full volume. Every play operation starts with it.
    void ini();
    /// Plays the file once (with the loop count left as it is) at full volume,
    /// stopping a sound that is still playing.
    void play_sound(const QString& path);
    /// Plays the file in an endless loop at volume 0.1; the source is loaded
    /// again only when it differs from the one set.
    void play_endless(const QString& path);
    /// Loads the file and stops the current sound without starting the new one.
    void play_sound_with_listener(const QString& path);

    /// The URL a path plays from: "qrc" in front of a resource path (":/..."),
    /// the local-file URL of any other path.
    static QUrl to_source_url(const QString& path);

    /// Waits, at most `ms` milliseconds, until no effect of the process is
    /// loading its sample, and frees the effects that outlived their owners.
    /// Runs by itself when the application object is destroyed.
    static void wait_for_loading(int ms);

    /// What the effect was last asked to play and how often.
    const QSoundEffect& get_effect() const { return *effect; }
    /// The volume last asked for. QSoundEffect::volume reports its output's
    /// volume once it has one, and an output without audio device reports 1.
    float get_volume() const { return volume; }

private:
    /// Logs the missing file with `what` and returns false when there is none.
    static bool exists(const QString& path, const char* what);

    /// Sets the volume of the effect and remembers it.
    void set_volume(float value);

    /// Owned; handed over to the waiting list when destroyed while loading.
    QSoundEffect* effect;
    float volume = 1.0f;
};

}  // namespace vx::qt
