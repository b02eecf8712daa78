#include "kestrun/v5/PlayField.h"

#include "kestrun/v5/BallPhysics.h"
#include "kestrun/v5/PlayStats.h"
#include "vx/log/pp.h"
#include "vx/os/os.h"
#include "vx/qt/components/GPC.h"
#include "vx/qt/guitools/GDim.h"
#include "vx/time/clock.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace kestrun::v5 {

namespace {

// The player texts and the message are drawn at half opacity (0x8080 of 0xFFFF).
const QColor TEXT_LEFT = QColor::fromRgba64(0xFFFF, 0xFFFF, 0, 0x8080);
const QColor TEXT_WHITE = QColor::fromRgba64(0xFFFF, 0xFFFF, 0xFFFF, 0x8080);
/// Distance of the texts from the field's left and right edges and from its centre line.
constexpr float TEXT_MARGIN = 50.0f;
constexpr float TEXT_HEIGHT = 160.0f;

/// The painter's font at `pointSize`, measured as draw_text draws it.
QFontMetricsF metrics_at(const vx::qt::GPC& gpc, int pointSize) {
    QFont font = gpc.font();
    font.setPointSize(pointSize);
    return QFontMetricsF(font, gpc.get_painter().device());
}

/// A player's text as it is drawn within its half.
struct FittedText {
    QString text;
    int pointSize;
    float width;
};

/// `text` ("name:points", or the points alone) within `room`: the name gives
/// way to "…" and the points stay whole. Points too wide even beside a bare
/// "…" are drawn smaller, so that no font size pushes them out of the half.
FittedText fit_player_text(const vx::qt::GPC& gpc, const QString& text, int pointSize, float room) {
    QFontMetricsF metrics = metrics_at(gpc, pointSize);
    const auto width = [&metrics](const QString& part) { return static_cast<float>(metrics.horizontalAdvance(part)); };
    if (width(text) <= room) {
        return {text, pointSize, width(text)};
    }
    // The points follow the last ":", since a name may hold one too.
    const qsizetype colon = text.lastIndexOf(u':');
    const QString name = colon < 0 ? QString() : text.left(colon);
    const QString points = colon < 0 ? text : text.mid(colon);
    const QString least = name.isEmpty() ? points : u'\u2026' + points;
    int size = pointSize;
    while (width(least) > room && size > 1) {
        size = std::clamp(static_cast<int>(static_cast<float>(size) * room / width(least)), 1, size - 1);
        metrics = metrics_at(gpc, size);
    }
    const QString fitted = metrics.elidedText(name, Qt::ElideRight, room - width(points)) + points;
    return {fitted, size, width(fitted)};
}

}  // namespace

QString PLAY_STATE::to_string(unsigned int state) {
    QStringList names;
    if ((state & CONNECTED1) != 0) {
        names << QStringLiteral("CONNECTED1");
    }
    if ((state & CONNECTED2) != 0) {
        names << QStringLiteral("CONNECTED2");
    }
    if ((state & PLAY) != 0) {
        names << QStringLiteral("PLAY");
    }
    return names.join(QStringLiteral(" | "));
}

PlayField::PlayField(float width, float height, vx::net::IConnectionState& connection)
    : timer(this), connection(connection), fieldWidth(width), fieldHeight(height) {
    set_coord_system(vx::qt::coord_system::CARTESIAN);
    set_view_size(width, height);
    ball.velocity = width / tmTravel;
    paddleLeft.pos = {-width * 0.5f + 20.0f, 0.0f};
    paddleLeft.name = "LEFT";
    paddleRight.pos = {width * 0.5f - 20.0f, 0.0f};
    paddleRight.name = "RIGHT";
    timer.setInterval(16);
    timer.listener_timeout = [this]() { on_frame_tick(); };
    timer.start();
}

PlayField::~PlayField() = default;

std::uint64_t PlayField::now_ms() { return static_cast<std::uint64_t>(vx::time::get_milli_seconds()); }

bool PlayField::is_ball_beyond_left() const { return side_left(ball, fieldWidth) == vx::math::ORIENT2D::LEFT; }

bool PlayField::is_ball_beyond_right() const { return side_left(ball, fieldWidth) == vx::math::ORIENT2D::RIGHT; }

void PlayField::set_state_RUN(bool on) { set_state_bit(PLAY_STATE::PLAY, on); }
void PlayField::set_state_CONNECTED1(bool on) { set_state_bit(PLAY_STATE::CONNECTED1, on); }

void PlayField::set_state_CONNECTED2(bool on) {
    // A match begins (the server's welcome, an opponent's join) or ends: both
    // sides count its start messages from 0, and the next opponent owes
    // nothing of the last one's rallies; a disconnection clears this bit too.
    // The opponent's first message of the match reaches us after the welcome
    // or join that set this bit.
    rallies.reset();
    if (!on) {
        sides.on_unpaired();
    }
    set_state_bit(PLAY_STATE::CONNECTED2, on);
}

void PlayField::set_state_bit(std::uint32_t bit, bool on) {
    playState = on ? (playState | bit) : (playState & ~bit);
    if (playState != playStateFired) {
        playStateFired = playState;
        listener_state_changed.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT);
    }
}

bool PlayField::is_left_side() const { return vx::math::ORIENT2D::is_left(sideOwn); }

float PlayField::set_tm_travel(unsigned long long ms) {
    vx::pp("PlayField::set_tm_travel, ms:$", ms);
    tmTravel = static_cast<float>(std::max(ms, 1ULL)) / 1000.0f;
    ball.velocity = fieldWidth / tmTravel;
    return tmTravel;
}

int PlayField::tm_travel() const {
    const long ms = std::lround(tmTravel * 1000.0f);
    return static_cast<int>(std::clamp(ms, 1L, 10000L));
}

void PlayField::check_set_size() {
    if (!vx::os::is_small_device()) {
        return;
    }
    if (!vx::qt::dim::is_orient_vert()) {
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        return;
    }
    // Upright on a phone the field takes the screen's whole width, less a small border.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen != nullptr ? screen->size().width() : 0;
    if (screenWidth > 4) {
        setFixedWidth(screenWidth - 4);
    }
}

void PlayField::on_frame_tick() {
    if (!is_state_PLAY()) {
        listener_fps.fire_event(0, vx::FIRE_EVENT::DIRECT);
        return;
    }
    const std::uint64_t now = now_ms();
    const std::uint64_t last = msLastTick;
    msLastTick = now;
    // A wall clock that stepped back counts as no time passed, like an equal one.
    if (last == 0 || now <= last) {
        return;
    }
    // Driven by the wall-clock time since the last tick, not by the timer's
    // interval: a late tick moves the ball farther.
    next_frame(static_cast<float>(now - last) / 1000.0f);
    update();
}

void PlayField::showEvent(QShowEvent* ev) {
    vx::pp("PlayField::showEvent");
    QWidget::showEvent(ev);
    // Lays the canvas out once more when it is visible for sure.
    QTimer::singleShot(50, Qt::PreciseTimer, this, [this]() { resize(size()); });
}

void PlayField::paintEvent(QPaintEvent* ev) {
    vx::qt::GCanvas::paintEvent(ev);
    // The mark of the start-up figure: the first frame the player can see.
    if (!flagPainted) {
        flagPainted = true;
        vx::pp_trace("PlayField::paintEvent, first frame");
    }
}

Court PlayField::court() const { return {fieldWidth, fieldHeight, paddleLeft, paddleRight}; }

void PlayField::draw(vx::qt::GPC& gpc, const vx::math::Rect& rect) {
    ++playStats.frames;
    gpc.fill_rect(rect, colorBackground);

    const auto textSize = static_cast<int>(fontSize);
    // Each text keeps to its half, between the margins of its edge and of the centre line.
    const float room = std::max(0.0f, rect.width * 0.5f - 2.0f * TEXT_MARGIN);
    const FittedText textLeft = fit_player_text(gpc, text_over(vx::math::ORIENT2D::LEFT), textSize, room);
    const FittedText textRight = fit_player_text(gpc, text_over(vx::math::ORIENT2D::RIGHT), textSize, room);
    gpc.draw_text({rect.left() + TEXT_MARGIN, TEXT_HEIGHT}, textLeft.text, textLeft.pointSize, TEXT_LEFT,
                  vx::qt::TextAlignY::BOTTOM);
    gpc.draw_text({rect.right() - TEXT_MARGIN - textRight.width, TEXT_HEIGHT}, textRight.text, textRight.pointSize,
                  TEXT_WHITE, vx::qt::TextAlignY::BOTTOM);
    if (!textMessage.isEmpty()) {
        gpc.draw_text({rect.left() + TEXT_MARGIN, -TEXT_HEIGHT}, textMessage, textSize, TEXT_WHITE,
                      vx::qt::TextAlignY::BOTTOM);
    }

    const bool ownLeft = is_left_side();
    paddleLeft.color = ownLeft ? Qt::yellow : Qt::white;
    paddleRight.color = ownLeft ? Qt::white : Qt::yellow;
    paddleLeft.draw(gpc);
    paddleRight.draw(gpc);
    if (draws_ball()) {
        ball.draw(gpc);
    }

    ++countFrames;
    const std::uint64_t now = now_ms();
    if (msFpsMark == 0) {
        msFpsMark = now;
    } else if (is_state_PLAY() && now - msFpsMark >= 1000) {
        // Outside a rally the count goes on, so the first report of a rally
        // covers every frame since the last one.
        vx::pp_trace("FPS:$", countFrames);
        listener_fps.fire_event(countFrames, vx::FIRE_EVENT::DIRECT);
        countFrames = 0;
        msFpsMark = now;
    }

    gpc.draw_line({left(), 0.0f}, {right(), 0.0f}, Qt::white, 0.5f, Qt::DotLine, vx::qt::Cosmetic::ON);
    gpc.draw_line({0.0f, top()}, {0.0f, bottom()}, Qt::white, 0.5f, Qt::DotLine, vx::qt::Cosmetic::ON);
}

}  // namespace kestrun::v5
