#pragma once
// The input of fuzz_peer read as a match: a start state, then steps. A step
// is a frame the window receives (a play command, a chat message, raw JSON
// text or a burst of chat lines), a local hot key, or a frame tick with an
// elapsed time. Values of every frame come from tables of the meaningful,
// the hostile and the ill-typed, so that short inputs reach each command.

#include <QJsonObject>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace vx::fuzz::peer {

/// The members of the group "g1" in every input, a member of another group,
/// and the server.
inline const QString ME = QStringLiteral("g1:alice");
inline const QString OPPONENT = QStringLiteral("g1:bob");
inline const QString THIRD = QStringLiteral("g1:carol");
inline const QString FOURTH = QStringLiteral("g1:dave");
inline const QString STRANGER = QStringLiteral("g2:eve");
inline const QString SERVER = QStringLiteral("+");

/// The input front to back; past its end every read gives zeros.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
    bool at_end() const { return pos >= size; }
    std::uint8_t byte();
    std::uint16_t u16();
    std::uint32_t u32();
    /// Eight bytes taken as they are: any double, NaN and infinities included.
    double raw_double();
    /// A length byte (at most `maxLength`), then that many bytes as UTF-8.
    QByteArray chunk(std::size_t maxLength);

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
};

enum class StartState { OFFLINE, MATCH, OUR_SERVE, OPPONENT_SERVE };

/// How a connected start state's match formed.
struct StartPair {
    /// This side is the earlier of the two in the group's list (welcomed
    /// alone, then the opponent joined) and tells its side; else the
    /// opponent was welcomed with it and tells its side.
    bool ownTellsSides = false;
    /// The opponent's side has not come yet: a press is held until it does.
    bool sidesPending = false;
};

/// What the window counts now, so that the counts a frame carries are
/// stale, right or from the future whatever the steps before did.
struct StepContext {
    /// The own starts sent with this side's latest serve.
    int ownServe = 0;
    /// The opponent's starts received at its rally this side followed last.
    int peerServe = 0;
    /// The token of the window's match; empty for none.
    QString match;
};

/// A token of no match the window plays.
inline const QString STALE_MATCH = QStringLiteral("00000000deadbeef");

/// SWITCH: the side switch of the window's options menu.
enum class StepKind { FRAME, KEY, SWITCH, TICK, BURST };

struct Step {
    StepKind kind = StepKind::TICK;
    /// FRAME: the object handed to the window, as its socket would.
    QJsonObject frame;
    /// KEY: index into KEYS.
    std::size_t key = 0;
    /// TICK: milliseconds since the last tick; 0 and below is a clock that
    /// stood still or stepped back.
    std::int64_t elapsedMs = 0;
    /// BURST: chat lines from `burstFrom`; with `burstOverLimit` more than
    /// the chat list keeps.
    int burstCount = 0;
    bool burstOverLimit = false;
    QString burstFrom;
};

/// The window's hot keys a step may press.
inline constexpr const char* KEYS[] = {"Up",     "Down",   "Ctrl+Up", "Ctrl+Down", "Space",
                                       "Ctrl+1", "Ctrl+2", "Ctrl+3",  "Ctrl+4",    "Ctrl+5",
                                       "Ctrl+6", "Ctrl+7", "Ctrl+8",  "Ctrl+9",    "Ctrl+0"};
inline constexpr std::size_t KEY_COUNT = sizeof KEYS / sizeof KEYS[0];

/// The start state, whether the own side is RIGHT and how the pair formed,
/// from the first byte.
StartState read_start(Bytes& in, bool& ownRight, StartPair& pair);
Step read_step(Bytes& in, const StepContext& context);

/// A chat message as the server passes it on, to the group or, as the
/// server's welcome, to one member.
QJsonObject chat_frame(const QString& subType, const QString& from, const QString& extraData, const QString& text,
                       const QString& to = QStringLiteral("#"));
/// A play message from `from` to the group with this payload.
QJsonObject play_frame(const QString& from, const QJsonValue& payload);

}  // namespace vx::fuzz::peer
