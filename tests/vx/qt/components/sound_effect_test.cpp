/*
 * Tests for GSoundEffect, which drives one QSoundEffect. to_source_url maps ":/" paths to qrc URLs
 * and every other path to a local-file URL. play_sound starts the sound at volume 1, play_endless
 * loops it at 0.1 and reuses an already loaded source, and play_sound_with_listener loads without
 * starting. LoggedTest captures the log, so tests also check the debug, info and warning lines.
 */
#include "vx/qt/components/GSoundEffect.h"
#include "support/LoggedTest.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QUrl>

#include <string>
#include <vector>

// The machine has no audio device: these tests check what the effect is
// asked to play (source, volume, loop count), not what is heard.

using vx::qt::GSoundEffect;
using SoundEffect = vx::test::LoggedTest;

namespace {

const QString kMsg = QStringLiteral(":/zr/shared-res/sounds/msg.wav");
// This resource is absent from the bundle, which makes every play call warn.
const QString kMissing = QStringLiteral(":/zr/shared-res/sounds/missing.wav");

// The bundle's msg.wav copied into the file system as `name` below `dir`.
QString msg_file(const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    // An empty path on failure lets each test assert on it before use.
    return dir.isValid() && QFile::copy(kMsg, path) ? path : QString();
}

}  // namespace

TEST(SoundEffectUrl, ResourcePathsGetQrcOtherPathsBecomeLocalFileUrls) {
    struct Case {
        QString path;
        QString url;
    };
    const Case cases[] = {
        {":/zr/shared-res/sounds/msg.wav", "qrc:/zr/shared-res/sounds/msg.wav"},
        {"/tmp/sounds/msg.wav", "file:///tmp/sounds/msg.wav"},
        // Characters that mean something in a URL stay part of the file name.
        {"/tmp/my sound #1.wav", "file:///tmp/my%20sound%20%231.wav"},
        // Only ":/" marks a resource.
        {"/:/x.wav", "file:///:/x.wav"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GSoundEffect::to_source_url(c.path).toString(QUrl::FullyEncoded), c.url) << c.path.toStdString();
    }

    const QUrl relative = GSoundEffect::to_source_url("sounds/msg.wav");
    EXPECT_TRUE(relative.isLocalFile());
    // A relative path is resolved against the current directory.
    EXPECT_EQ(relative.toLocalFile(), QDir::current().absoluteFilePath("sounds/msg.wav"));
}

TEST_F(SoundEffect, PlaySoundPlaysAResourceOnceAtFullVolume) {
    GSoundEffect sound;
    sound.play_sound(kMsg);

    const QSoundEffect& effect = sound.get_effect();
    EXPECT_EQ(effect.source(), QUrl("qrc:/zr/shared-res/sounds/msg.wav"));
    EXPECT_FLOAT_EQ(sound.get_volume(), 1.0f);
    EXPECT_EQ(effect.loopCount(), 1);
    // One remaining loop shows that play was asked for; a loaded but unstarted effect reports 0,
    // as in PlaySoundWithListenerLoadsWithoutStarting.
    EXPECT_EQ(effect.loopsRemaining(), 1) << "play was not asked for";
    EXPECT_EQ(at(vx::log::LEVEL_DEBUG),
              (std::vector<std::string>{"GSoundEffect::play_sound", "GSoundEffect::play_sound, ini", "GSoundEffect::ini"}));
    EXPECT_TRUE(at(vx::log::LEVEL_WARN).empty());
}

TEST_F(SoundEffect, PlaySoundTakesAFileFromTheFileSystem) {
    QTemporaryDir dir;
    const QString path = msg_file(dir, "msg one.wav");
    ASSERT_FALSE(path.isEmpty());

    GSoundEffect sound;
    sound.play_sound(path);
    EXPECT_TRUE(sound.get_effect().source().isLocalFile());
    EXPECT_EQ(sound.get_effect().source().toLocalFile(), path);
    EXPECT_EQ(sound.get_effect().loopsRemaining(), 1);
}

TEST_F(SoundEffect, MissingFileWarnsAndLeavesTheCurrentSoundAlone) {
    GSoundEffect sound;
    sound.play_endless(kMsg);
    // Clearing the log means only the missing-file warnings are counted.
    log.clear();

    sound.play_sound(kMissing);
    sound.play_endless(kMissing);
    sound.play_sound_with_listener(kMissing);

    // Each of the three calls warns exactly once and changes nothing.
    EXPECT_EQ(at(vx::log::LEVEL_WARN), (std::vector<std::string>{
                                           "PanelThreaded::play_sound, does not exist ':/zr/shared-res/sounds/missing.wav'",
                                           "PanelThreaded::play_sound, does not exist ':/zr/shared-res/sounds/missing.wav'",
                                           "PanelThreaded::play_sound_with_listener, does not exist ':/zr/shared-res/sounds/missing.wav'",
                                       }));
    EXPECT_EQ(sound.get_effect().source(), QUrl("qrc:/zr/shared-res/sounds/msg.wav"));
    // The looping msg.wav stays current, with the same source and an infinite loop count.
    EXPECT_EQ(sound.get_effect().loopCount(), QSoundEffect::Infinite);
}

TEST_F(SoundEffect, PlayEndlessLoopsQuietlyAndLoadsTheSameSourceOnlyOnce) {
    GSoundEffect sound;
    sound.play_endless(kMsg);
    const QSoundEffect& effect = sound.get_effect();
    EXPECT_EQ(effect.source(), QUrl("qrc:/zr/shared-res/sounds/msg.wav"));
    EXPECT_FLOAT_EQ(sound.get_volume(), 0.1f);
    EXPECT_EQ(effect.loopCount(), QSoundEffect::Infinite);
    EXPECT_EQ(effect.loopsRemaining(), QSoundEffect::Infinite);
    EXPECT_EQ(at(vx::log::LEVEL_INFO), std::vector<std::string>{"GSoundEffect::play_endless,  ':/zr/shared-res/sounds/msg.wav'"});
    EXPECT_EQ(at(vx::log::LEVEL_DEBUG), (std::vector<std::string>{"GSoundEffect::play_endless",
                                                                  "GSoundEffect::play_endless, ini*",
                                                                  "GSoundEffect::ini"}));

    log.clear();
    sound.play_endless(kMsg);
    // A second call with the same source logs "from cache" instead of loading again.
    EXPECT_TRUE(log.contains(vx::log::LEVEL_DEBUG, "GSoundEffect::play_endless, from cache"));
    EXPECT_EQ(effect.loopsRemaining(), QSoundEffect::Infinite);
}

TEST_F(SoundEffect, PlayEndlessReloadsWhenAnotherPlayChangedTheSource) {
    QTemporaryDir dir;
    const QString other = msg_file(dir, "other.wav");
    ASSERT_FALSE(other.isEmpty());

    GSoundEffect sound;
    sound.play_endless(kMsg);
    sound.play_sound(other);
    ASSERT_TRUE(sound.get_effect().source().isLocalFile());

    // The loop must come back to msg.wav, not keep looping the other file.
    log.clear();
    sound.play_endless(kMsg);
    // The source differs now, so the cache is skipped and msg.wav is loaded again.
    EXPECT_FALSE(log.contains(vx::log::LEVEL_DEBUG, "GSoundEffect::play_endless, from cache"));
    EXPECT_EQ(sound.get_effect().source(), QUrl("qrc:/zr/shared-res/sounds/msg.wav"));
}

TEST_F(SoundEffect, PlaySoundAfterPlayEndlessKeepsLoopingButAtFullVolume) {
    GSoundEffect sound;
    sound.play_endless(kMsg);
    sound.play_sound(kMsg);
    // play_sound leaves the infinite loop count from play_endless but raises the volume to 1.
    EXPECT_EQ(sound.get_effect().loopCount(), QSoundEffect::Infinite);
    EXPECT_FLOAT_EQ(sound.get_volume(), 1.0f);
}

TEST_F(SoundEffect, PlaySoundWithListenerLoadsWithoutStarting) {
    GSoundEffect sound;
    sound.play_sound_with_listener(kMsg);
    EXPECT_EQ(sound.get_effect().source(), QUrl("qrc:/zr/shared-res/sounds/msg.wav"));
    // Zero remaining loops means the sound was loaded but not started.
    EXPECT_EQ(sound.get_effect().loopsRemaining(), 0);
    EXPECT_EQ(at(vx::log::LEVEL_INFO),
              std::vector<std::string>{"GSoundEffect::play_sound_with_listener,  ':/zr/shared-res/sounds/msg.wav'"});
}

// Qt Multimedia's sample cache hangs the process at exit when a decode still
// runs then: an effect dropped during its load stays until the sample is in.
TEST_F(SoundEffect, AnEffectDestroyedWhileLoadingIsKeptUntilItsSampleIsDecoded) {
    QPointer<QSoundEffect> effect;
    {
        GSoundEffect sound;
        sound.play_sound(kMsg);
        // The const_cast lets a QPointer watch the effect beyond the GSoundEffect's lifetime.
        effect = const_cast<QSoundEffect*>(&sound.get_effect());
        ASSERT_EQ(effect->status(), QSoundEffect::Loading);
    }
    // The QSoundEffect must outlive its GSoundEffect while its status is still Loading.
    ASSERT_FALSE(effect.isNull()) << "freed while its sample was decoding";
    EXPECT_EQ(effect->status(), QSoundEffect::Loading);

    // Waiting for loading to end lets the kept effect be released, and its deferred deletion is
    // then flushed.
    GSoundEffect::wait_for_loading(10000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(effect.isNull()) << "still there once the load had ended";
}
