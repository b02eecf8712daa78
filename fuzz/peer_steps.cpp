#include "peer_steps.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <cstring>
#include <limits>

namespace vx::fuzz::peer {

namespace {

/// What a payload value stands for, which picks its table of texts and its
/// well-formed value.
enum class Hint { CMD, ORIENT, KEYS, MS, POS, DIR, VELOCITY, SIDE, POINTS, SEEN, SERVE, SWITCH };

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();

const double numbers[] = {0.0,     -0.0,  1.0,       -1.0,       0.5,     99.0,   100.0,  101.0,   1000.0, 5000.0,
                          9999.0,  1e4,   10001.0,   2147483647, -2147483648.0, 4294967296.0, 9007199254740992.0,
                          3.4e38,  -3.4e38, 4e38,    1e308,      NAN_VALUE, INF,  -INF,    1e-45,   8000.0, 8001.0,
                          7999.5,  80000.0, 1e10,    195.0,      405.0,   -405.0, 400.0};

const char* const cmdTexts[] = {"keyPressed", "setPos", "orientation", "start", "stop", "out_of_field", "travel",
                                "setBall", "points", "keyReleased", "START", "", " start"};
const char* const orientTexts[] = {"LEFT", "RIGHT", "UP", "DOWN", "left", "", "LEFTRIGHT"};
const char* const keyTexts[] = {"Up",    "Down", "Ctrl+Up", "Ctrl+Down", "Space", "Up, Down", "Ctrl+Shift+Up",
                                "Meta+Up", "",   "Ctrl+",   "Ctrl+Up, Ctrl+Up", "\xe2\x86\x91", "Alt+Down"};
const char* const vectorTexts[] = {"0,0",         "-370,0",      "370,120",   "3.4e38,3.4e38", "1e39,0",
                                   "0,-0",        "nan,1",       "inf,0",     "400,195",       "-405,0",
                                   "405,0",       "-1e-45,1e-45", "0.1,0",    "1,1",           "0,1",
                                   "100,300",     "1e30,1e30",   "-3.4e38,0", "0.97014254,0.24253564", ",",
                                   "8000,0",      "1,",          " 5 , 5 ",   "-0,-0"};
const char* const sideTexts[] = {"LEFT", "RIGHT", "left", "", "paddle"};
const char* const countTexts[] = {"0", "1", "2", "-1", "1e3", ""};
const char* const switchTexts[] = {"true", "false", "1", ""};

double number(Bytes& in) { return numbers[in.byte() % (sizeof numbers / sizeof numbers[0])]; }

/// A count near `base`: one below it (stale), it, or one or two above it
/// (from the future); below 0 it is no count.
int near(int base, std::uint8_t pick) { return base + pick % 4 - 1; }

/// The value a well-behaved peer would send.
QJsonValue good_value(Hint hint, Bytes& in, const StepContext& context) {
    const std::uint8_t pick = in.byte();
    switch (hint) {
        case Hint::CMD:
            return QString::fromLatin1(cmdTexts[pick % 10]);
        case Hint::ORIENT:
            return QString::fromLatin1(orientTexts[pick % 2]);
        case Hint::KEYS:
            return QString::fromLatin1(keyTexts[pick % 4]);
        case Hint::MS: {
            static const int times[] = {100, 200, 500, 1000, 3000, 5000, 10000};
            return times[pick % 7];
        }
        case Hint::POS:
            return QString::number(static_cast<int>(pick) * 3 - 380) + u',' + QString::number((pick % 32) * 12 - 190);
        case Hint::DIR:
            return QString::fromLatin1(pick % 2 == 0 ? "0.97014254,0.24253564" : "-0.6,-0.8");
        case Hint::VELOCITY:
            return 80.0 + static_cast<double>(pick) * 30.0;
        case Hint::SIDE:
            return QString::fromLatin1(sideTexts[pick % 2]);
        case Hint::POINTS:
            return pick % 12;
        case Hint::SEEN:
            // Our starts the peer had seen, around those sent with our latest serve.
            return near(context.ownServe, pick);
        case Hint::SERVE:
            // The peer's serve an out names, around the one this side followed.
            return near(context.peerServe, pick);
        case Hint::SWITCH:
            return pick % 2 == 0;
    }
    return QJsonValue();
}

QString table_text(Hint hint, std::uint8_t pick) {
    const auto from = [pick](const auto& table) {
        return QString::fromUtf8(table[pick % (sizeof table / sizeof table[0])]);
    };
    switch (hint) {
        case Hint::CMD:
            return from(cmdTexts);
        case Hint::ORIENT:
            return from(orientTexts);
        case Hint::KEYS:
            return from(keyTexts);
        case Hint::SIDE:
            return from(sideTexts);
        case Hint::SEEN:
        case Hint::SERVE:
            return from(countTexts);
        case Hint::SWITCH:
            return from(switchTexts);
        default:
            return from(vectorTexts);
    }
}

/// Undefined means: leave the key out.
QJsonValue value(Hint hint, Bytes& in, const StepContext& context) {
    const std::uint8_t kind = in.byte();
    switch (kind % 16) {
        case 0:
            return QJsonValue(QJsonValue::Undefined);
        case 1:
            return QJsonValue(QJsonValue::Null);
        case 2:
            return (in.byte() & 1) != 0;
        case 3:
            return table_text(hint, in.byte());
        case 4:
            return QString::fromUtf8(in.chunk(24));
        case 5:
            return number(in);
        case 6:
            return static_cast<qint64>(static_cast<std::int32_t>(in.u32()));
        case 7:
            return in.raw_double();
        case 8:
            return QJsonArray{number(in), number(in)};
        case 9:
            return QJsonObject{{QStringLiteral("x"), number(in)}};
        case 10: {
            // A vector text of two numbers written as a peer's formatter might.
            const double x = number(in);
            const double y = number(in);
            return QString::number(x, 'g', 9) + u',' + QString::number(y, 'g', 9);
        }
        default:
            return good_value(hint, in, context);
    }
}

void put(QJsonObject& obj, const char* key, Hint hint, Bytes& in, const StepContext& context) {
    const QJsonValue v = value(hint, in, context);
    if (!v.isUndefined()) {
        obj.insert(QLatin1String(key), v);
    }
}

/// A key an older peer's message lacks: a start's or stop's "servesSeen",
/// an out's "serve", an orientation's "switch", a key step's "pos" and "side". A byte that is a multiple
/// of four, and so the zeros past the input's end, leaves it out.
void put_newer(QJsonObject& obj, const char* key, Hint hint, Bytes& in, const StepContext& context) {
    if (in.byte() % 4 != 0) {
        put(obj, key, hint, in, context);
    }
}

QString member(Bytes& in) {
    switch (in.byte() % 8) {
        case 2:
            return FOURTH;
        case 3:
            return STRANGER;
        case 4:
            return THIRD;
        case 5:
            return ME;
        case 6:
            return SERVER;
        case 7:
            return QString::fromUtf8(in.chunk(12));
        default:
            return OPPONENT;
    }
}

QJsonObject play_step(Bytes& in, const StepContext& context) {
    const QString from = member(in);
    QJsonObject payload;
    const std::uint8_t cmd = in.byte() % 12;
    if (cmd < 10) {
        payload.insert(QStringLiteral("cmd"), QString::fromLatin1(cmdTexts[cmd]));
    } else if (cmd == 10) {
        put(payload, "cmd", Hint::CMD, in, context);
    }
    switch (cmd) {
        case 0:
        case 9:
            put(payload, "keySequence", Hint::KEYS, in, context);
            // A newer game's step carries where it left the paddle.
            put_newer(payload, "pos", Hint::POS, in, context);
            put_newer(payload, "side", Hint::SIDE, in, context);
            break;
        case 1:
            put(payload, "pos", Hint::POS, in, context);
            put(payload, "side", Hint::SIDE, in, context);
            payload.insert(QStringLiteral("object"), QStringLiteral("paddle"));
            break;
        case 2:
            put(payload, "orient", Hint::ORIENT, in, context);
            put_newer(payload, "switch", Hint::SWITCH, in, context);
            break;
        case 3:
            put(payload, "orient", Hint::ORIENT, in, context);
            put(payload, "msTravel", Hint::MS, in, context);
            put_newer(payload, "servesSeen", Hint::SEEN, in, context);
            break;
        case 4:
            put_newer(payload, "servesSeen", Hint::SEEN, in, context);
            break;
        case 5:
            put(payload, "orient", Hint::ORIENT, in, context);
            put_newer(payload, "serve", Hint::SERVE, in, context);
            break;
        case 6:
            put(payload, "msTravel", Hint::MS, in, context);
            break;
        case 7:
            put(payload, "pos", Hint::POS, in, context);
            put(payload, "dir", Hint::DIR, in, context);
            put(payload, "velocity", Hint::VELOCITY, in, context);
            break;
        case 8:
            put(payload, "countPointsMe", Hint::POINTS, in, context);
            put(payload, "countPointsOpponent", Hint::POINTS, in, context);
            break;
        default:
            break;
    }
    // The match it names: none (an older game's, and past the input's end),
    // the window's, another one, or an opening of a match for this member.
    switch (in.byte() % 5) {
        case 1:
            payload.insert(QStringLiteral("match"), context.match);
            break;
        case 2:
            payload.insert(QStringLiteral("match"), STALE_MATCH);
            break;
        case 3:
        case 4:
            payload.insert(QStringLiteral("match"), QStringLiteral("%1").arg(in.byte() % 3, 16, 10, QChar(u'0')));
            payload.insert(QStringLiteral("opens"), cmd == 2 ? ME : OPPONENT);
            break;
        default:
            break;
    }
    // Now and then the payload itself is of the wrong type.
    if (in.byte() % 16 == 15) {
        return play_frame(from, value(Hint::CMD, in, context));
    }
    return play_frame(from, payload);
}

/// A chat line of up to 512 Ki units: a piece of the input repeated, with
/// line breaks and characters outside the basic plane among it, so that a
/// cut may fall anywhere.
QString long_line(std::uint8_t size, Bytes& in) {
    const QString piece = QString::fromUtf8(in.chunk(16)) + QStringLiteral("\n\U0001F600 \u20AC\r\n");
    return piece.repeated(((size + 1) * 65536) / piece.size() + 1);
}

/// Whom a chat or error frame is addressed to: mostly as the server
/// addresses it (a welcome and an error to this member, the rest to the
/// group), now and then anyone else.
QString addressee(bool toMember, std::uint8_t pick) {
    if (pick < 5) {
        return toMember ? ME : QStringLiteral("#");
    }
    static const QString others[] = {OPPONENT, QStringLiteral("#"), QString()};
    return others[pick - 5];
}

/// A chat message, or now and then the ERROR the server answers a refused
/// login with. The bytes that pick the addressee and the error are the high
/// values of the bytes that pick the subtype and the member list, so that
/// small bytes read as before.
QJsonObject chat_step(Bytes& in) {
    static const char* const subTypes[] = {"welcome", "join", "bye", "text", "Welcome", ""};
    const QString from = member(in);
    const std::uint8_t kind = in.byte();
    const QString subType = QString::fromLatin1(subTypes[kind % 6]);
    static const QString lists[] = {QString(),
                                    ME,
                                    ME + ", " + OPPONENT,
                                    ME + ", " + THIRD,
                                    OPPONENT,
                                    THIRD,
                                    ME + ", " + OPPONENT + ", " + THIRD,
                                    OPPONENT + ", " + THIRD};
    // Groups of three and four, and the server's bye naming the fourth.
    static const QString moreLists[] = {FOURTH, ME + ", " + FOURTH, THIRD + ", " + OPPONENT + ", " + FOURTH,
                                        OPPONENT + ", " + THIRD + ", " + FOURTH};
    const std::uint8_t listByte = in.byte();
    const std::uint8_t list = listByte % 9;
    const QString to = addressee(kind >= 240 || subType == QLatin1String("welcome"), listByte / 9 % 8);
    if (kind >= 240) {
        return {{"type", "ERROR"}, {"subType", ""}, {"from", from}, {"to", to}, {"ident", 0}, {"code", kind % 4},
                {"text", QStringLiteral("login refused: '%1' is logged in already").arg(ME)}};
    }
    QString extraData = list < 8 ? lists[list] : QString();
    if (list == 8) {
        const std::uint8_t more = in.byte() % 5;
        extraData = more == 0 ? QString::fromUtf8(in.chunk(32)) : moreLists[more - 1];
    }
    const std::uint8_t textByte = in.byte();
    if (textByte >= 248) {
        return chat_frame(subType, from, extraData, long_line(textByte - 248, in), to);
    }
    const std::uint8_t text = textByte % 4;
    return chat_frame(subType, from, extraData,
                      text == 0 ? QStringLiteral("hi") : text == 1 ? QString() : text == 2 ? OPPONENT
                                                                                     : QString::fromUtf8(in.chunk(32)),
                      to);
}

/// A frame as text from the wire: whatever parses to an object is handed on.
QJsonObject raw_step(Bytes& in) {
    const QJsonDocument doc = QJsonDocument::fromJson(in.chunk(255));
    return doc.isObject() ? doc.object() : QJsonObject();
}

std::int64_t elapsed(Bytes& in) {
    switch (in.byte() % 8) {
        case 0:
            return 0;
        case 1:
            return -static_cast<std::int64_t>(in.u16()) - 1;
        case 2:
            return 16;
        case 3:
            return 33;
        case 4:
            return in.u16();
        case 5:
            return in.u32();
        case 6: {
            std::int64_t ms = 1;
            for (int i = in.byte() % 13; i > 0; --i) {
                ms *= 10;
            }
            return ms;
        }
        default:
            return 1;
    }
}

}  // namespace

std::uint8_t Bytes::byte() { return pos < size ? data[pos++] : 0; }

std::uint16_t Bytes::u16() { return static_cast<std::uint16_t>(byte() | (byte() << 8)); }

std::uint32_t Bytes::u32() { return u16() | (static_cast<std::uint32_t>(u16()) << 16); }

double Bytes::raw_double() {
    std::uint64_t bits = u32();
    bits |= static_cast<std::uint64_t>(u32()) << 32;
    double d = 0.0;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

QByteArray Bytes::chunk(std::size_t maxLength) {
    const std::size_t wanted = std::min<std::size_t>(byte(), maxLength);
    const std::size_t length = std::min(wanted, size - std::min(pos, size));
    QByteArray bytes(reinterpret_cast<const char*>(data + pos), static_cast<qsizetype>(length));
    pos += length;
    return bytes;
}

StartState read_start(Bytes& in, bool& ownRight, StartPair& pair) {
    const std::uint8_t b = in.byte();
    ownRight = (b & 4) != 0;
    pair.sidesPending = (b & 8) != 0;
    pair.ownTellsSides = (b & 16) != 0;
    return static_cast<StartState>(b % 4);
}

Step read_step(Bytes& in, const StepContext& context) {
    Step step;
    const std::uint8_t op = in.byte() % 16;
    if (op < 6) {
        step.kind = StepKind::FRAME;
        step.frame = play_step(in, context);
    } else if (op < 9) {
        step.kind = StepKind::FRAME;
        step.frame = chat_step(in);
    } else if (op < 11) {
        // One value past the hot keys is the side switch of the menu.
        step.key = in.byte() % (KEY_COUNT + 1);
        step.kind = step.key < KEY_COUNT ? StepKind::KEY : StepKind::SWITCH;
    } else if (op < 14) {
        step.kind = StepKind::TICK;
        step.elapsedMs = elapsed(in);
    } else if (op == 14) {
        step.kind = StepKind::FRAME;
        step.frame = raw_step(in);
    } else {
        step.kind = StepKind::BURST;
        // A flood past the chat list's limit takes as long as a thousand
        // other steps, so only two bytes of 255 ask for one.
        const std::uint8_t count = in.byte();
        const std::uint8_t from = in.byte();
        step.burstOverLimit = count == 255 && from == 255;
        step.burstCount = count % 64;
        step.burstFrom = (from & 1) != 0 ? THIRD : OPPONENT;
    }
    return step;
}

QJsonObject chat_frame(const QString& subType, const QString& from, const QString& extraData, const QString& text,
                       const QString& to) {
    return {{"type", "CHAT"}, {"subType", subType}, {"from", from},          {"to", to},
            {"ident", 0},     {"text", text},       {"extraData", extraData}};
}

QJsonObject play_frame(const QString& from, const QJsonValue& payload) {
    return {{"type", "PLAY"}, {"subType", ""},     {"from", from},      {"to", "#"},
            {"ident", 0},     {"game", "brelk"}, {"payload", payload}};
}

}  // namespace vx::fuzz::peer
