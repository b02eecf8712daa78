#pragma once
// The game's sound files in the resource bundle. Every game sound is played
// through the play field's play_sound, which keeps them quiet while sound is
// off or the ball is too fast to follow.

#include <QString>

namespace vx::qt {
class GSoundEffect;
}

namespace kestrun::v5 {

/// The player of every game sound; made by the first sound that is heard.
extern vx::qt::GSoundEffect* gSound;
/// Android only: loops the quiet sound from the first sound heard on.
extern vx::qt::GSoundEffect* gSoundEndless;

}  // namespace kestrun::v5

namespace kestrun::v5::sounds {

/// The ball hits the top or the bottom wall.
inline const QString WALL = QStringLiteral(":/zr/shared-res/sounds/Blop1.wav");
/// The ball hits a paddle.
inline const QString PADDLE = QStringLiteral(":/zr/shared-res/sounds/Blop2.wav");
/// A rally starts.
inline const QString SERVE = QStringLiteral(":/zr/shared-res/sounds/Swirl2.wav");
/// A point for the local player.
inline const QString POINT_WON = QStringLiteral(":/zr/shared-res/sounds/Jackpot_Melody_2.wav");
/// A point for the opponent.
inline const QString POINT_LOST = QStringLiteral(":/zr/shared-res/sounds/Game_Over_Music_1.wav");
/// A chat message arrived.
inline const QString CHAT = QStringLiteral(":/zr/shared-res/sounds/msg.wav");
/// A player entered the group.
inline const QString ENTER_ROOM = QStringLiteral(":/zr/shared-res/sounds/enterRoom.wav");
/// A player left the group.
inline const QString LEFT_ROOM = QStringLiteral(":/zr/shared-res/sounds/leftRoom.wav");
/// The silent loop that keeps the audio output awake on Android.
inline const QString QUIET = QStringLiteral(":/zr/shared-res/sounds/quiet.wav");

}  // namespace kestrun::v5::sounds
