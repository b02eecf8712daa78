#pragma once
// Play message ("PLAY"): one game action sent to the group. The payload is a
// JSON object whose "cmd" names the command; each command setter replaces
// the whole payload, so a payload never mixes two commands.

#include "vx/math/orient2d.h"
#include "vx/net/GAbstractMessage.h"

#include <QKeyEvent>

#include <glm/vec2.hpp>

#include <optional>
#include <vector>

namespace vx::net {

/// Who issued a play command: the play field's own side or the network.
enum CONTROL_OWNER : int {
    LOCAL = 0,
    REMOTE = 1,
};

class GPlay : public GAbstractMessage {
public:
    QString game;
    QJsonValue payload;

    GPlay();
    ~GPlay() override;
    GPlay(const GPlay&) = default;
    GPlay(GPlay&&) = default;
    GPlay& operator=(const GPlay&) = default;
    GPlay& operator=(GPlay&&) = default;

    static GPlay from_args(const QString& from, const QString& to, const QString& game);

    QString to_string() const override;
    GPlay& from_json(const QJsonObject& obj) override;
    void to_json(QJsonObject& obj) const override;

    /// "keyPressed" for a key press, "keyReleased" for any other event.
    void set_key_event(const QKeyEvent* ev);
    /// The sender's side; with `isSwitch` ("switch": true) the sender has
    /// just switched to it and waits for the other side's answer.
    void set_orient(vx::math::ORIENT2D::Type orient, bool isSwitch = false);
    /// A start or stop with `servesSeen` tells how many of the opponent's
    /// start messages its sender had received in the match ("servesSeen");
    /// without it, it is an older game's.
    void set_start(vx::math::ORIENT2D::Type orient, quint64 msTravel, std::optional<int> servesSeen = std::nullopt);
    void set_travel(quint64 msTravel);
    void set_points(qint32 countPointsMe, qint32 countPointsOpponent);
    void set_stop(std::optional<int> servesSeen = std::nullopt);
    /// An out with `serve` names the rally it ends: the count of its sender's
    /// start messages at that rally's serve ("serve").
    void set_ball_out_of_field(vx::math::ORIENT2D::Type orient, std::optional<int> serve = std::nullopt);
    void set_ball(const glm::vec2& pos, const glm::vec2& dir, float velocity);
    void set_string(const QString& key, const QString& value);

    // Additions to the command the payload holds; none replaces it.
    /// Names the match the message belongs to ("match").
    void set_match(const QString& token);
    /// Marks an "orientation" as the opening of a match with `member` ("opens").
    void set_opens(const QString& member);
    /// The sender's paddle after a key step: "pos" and "side" as in "setPos".
    void set_paddle(vx::math::ORIENT2D::Type side, const glm::vec2& pos);

    bool is_subtype_LIST_USER() const;

    // Readings of the whole payload; none of them logs.
    QString payload_as_string() const;
    int payload_as_int(int def) const;
    double payload_as_double(double def) const;
    bool payload_as_bool(bool def) const;
    std::vector<QString> payload_as_array_string() const;
    std::vector<int> payload_as_array_int() const;
    std::vector<float> payload_as_array_float() const;
    std::vector<double> payload_as_array_double() const;
};

}  // namespace vx::net
