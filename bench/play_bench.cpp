// A PLAY ball message built, encoded as the socket sends it, parsed and read
// as the receiving play field reads it, against the same JSON built and read
// by hand as a QJsonObject.

#include "pair.h"

#include "vx/net/GPlay.h"
#include "vx/net/PlayMessage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <memory>

namespace {

const QString kFrom = QStringLiteral("group1:alice");
const QString kTo = QStringLiteral("#");
const QString kGame = QStringLiteral("kestrun");

// The three values a setBall command carries, filled before encoding and read back after parsing.
struct BallState {
    glm::vec2 pos;
    glm::vec2 dir;
    float velocity;
};

// Only pos.x varies, through 64 values, so the number text changes from call to call. For example,
// i = 65 gives 121.5 and i = 63 gives 183.5.
BallState ball_for(int i) { return {{120.5f + static_cast<float>(i % 64), 87.25f}, {0.6f, -0.8f}, 3.75f}; }

// One full round on the framework side: build a GPlay, write it to JSON, encode it compactly as
// the socket does, parse it back into a message, and read the ball through PlayMessage.
void framework_round(int i) {
    const BallState sent = ball_for(i);
    vx::net::GPlay play = vx::net::GPlay::from_args(kFrom, kTo, kGame);
    play.set_ball(sent.pos, sent.dir, sent.velocity);
    QJsonObject obj;
    play.to_json(obj);
    const QByteArray frame = QJsonDocument(obj).toJson(QJsonDocument::Compact);

    // The message is read back as the GPlay that was encoded.
    const std::unique_ptr<vx::net::GAbstractMessage> message =
        vx::net::GAbstractMessage::create_from_json(QJsonDocument::fromJson(frame).object());
    const auto* received = static_cast<const vx::net::GPlay*>(message.get());
    QJsonObject payload = received->payload.toObject();
    const vx::net::PlayMessage view(payload);
    BallState read{};
    // The fields are read only for a setBall command; otherwise read keeps its zero values.
    if (view.is_cmd_setBall()) {
        read.pos = view.get_vector2(QStringLiteral("pos"), glm::vec2(0.0f));
        read.dir = view.get_vector2(QStringLiteral("dir"), glm::vec2(0.0f));
        read.velocity = view.get_float(QStringLiteral("velocity"), 0.0f);
    }
    benchmark::DoNotOptimize(read);
}

// Each vector is written as "x,y" with QString::number's default format, so (0.6, -0.8) becomes
// "0.6,-0.8".
QString vector_text(const glm::vec2& v) {
    return QString::number(static_cast<double>(v.x)) + QLatin1Char(',') + QString::number(static_cast<double>(v.y));
}

// Any text that does not split into exactly two parts gives the zero vector.
glm::vec2 vector_from(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    return parts.size() == 2 ? glm::vec2(parts[0].toFloat(), parts[1].toFloat()) : glm::vec2(0.0f);
}

// The same frame is built and read with QJsonObject alone: the header fields, then a payload
// holding cmd, pos, dir and velocity.
void hand_built_round(int i) {
    const BallState sent = ball_for(i);
    QJsonObject payload;
    payload.insert(QLatin1String("cmd"), QStringLiteral("setBall"));
    payload.insert(QLatin1String("pos"), vector_text(sent.pos));
    payload.insert(QLatin1String("dir"), vector_text(sent.dir));
    payload.insert(QLatin1String("velocity"), static_cast<double>(sent.velocity));
    QJsonObject obj;
    obj.insert(QLatin1String("type"), QStringLiteral("PLAY"));
    obj.insert(QLatin1String("subType"), QString());
    obj.insert(QLatin1String("from"), kFrom);
    obj.insert(QLatin1String("to"), kTo);
    obj.insert(QLatin1String("ident"), 0);
    obj.insert(QLatin1String("game"), kGame);
    obj.insert(QLatin1String("payload"), payload);
    const QByteArray frame = QJsonDocument(obj).toJson(QJsonDocument::Compact);

    const QJsonObject received = QJsonDocument::fromJson(frame).object();
    BallState read{};
    // Every header field is read. The DoNotOptimize calls at the end keep these reads from being
    // removed even though they are unused.
    QString type = received.value(QLatin1String("type")).toString();
    QString subType = received.value(QLatin1String("subType")).toString();
    QString from = received.value(QLatin1String("from")).toString();
    QString to = received.value(QLatin1String("to")).toString();
    const int ident = received.value(QLatin1String("ident")).toInt(0);
    QString game = received.value(QLatin1String("game")).toString();
    const QJsonObject readPayload = received.value(QLatin1String("payload")).toObject();
    if (type == QLatin1String("PLAY") && readPayload.value(QLatin1String("cmd")).toString() == QLatin1String("setBall")) {
        read.pos = vector_from(readPayload.value(QLatin1String("pos")).toString());
        read.dir = vector_from(readPayload.value(QLatin1String("dir")).toString());
        read.velocity = static_cast<float>(readPayload.value(QLatin1String("velocity")).toDouble());
    }
    benchmark::DoNotOptimize(read);
    benchmark::DoNotOptimize(subType);
    benchmark::DoNotOptimize(from);
    benchmark::DoNotOptimize(to);
    benchmark::DoNotOptimize(ident);
    benchmark::DoNotOptimize(game);
}

// Each iteration times 10 rounds per side.
void PlayBallMessage_Round(benchmark::State& state) { vx::bench::run_pair(state, 10, framework_round, hand_built_round); }
BENCHMARK(PlayBallMessage_Round);

}  // namespace
