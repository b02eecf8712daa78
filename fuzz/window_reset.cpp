/*
 * Returns one shared game window to its pre-login state between fuzz inputs. It writes each
 * play-field member, the global play statistics, both players, the roster and the match straight
 * back to fresh values, then announces the own side again.
 */
#include "window_reset.h"

#include "kestrun/v5/Ball.h"
#include "kestrun/v5/PlayField.h"
#include "kestrun/v5/PlayStats.h"
#include "kestrun/v5/Window.h"
#include "vx/qt/GPanel.h"
#include "vx/qt/components/GButton.h"

namespace vx::fuzz {

void reset_window(kestrun::v5::Window& window, int travelMs, quint32 matchSeed, vx::math::ORIENT2D::Type sideOwn) {
    kestrun::v5::PlayField& field = *window.playField;
    // A rally of the offline game may still run: no connection ended it.
    field.set_state_RUN(false);
    field.flagMaster = true;
    field.rallies.reset();
    field.sides = kestrun::v5::SideSettlement();
    field.tmRally = 0.0f;
    field.sideServe = vx::math::ORIENT2D::LEFT;
    field.ball = kestrun::v5::Ball();
    field.ballAtRest = true;
    field.paddleLeft.pos.y = 0.0f;
    field.paddleRight.pos.y = 0.0f;
    field.set_tm_travel(static_cast<unsigned long long>(travelMs));
    field.travelDistance = 0.0f;
    field.msLastTick = 0;
    field.textMessage.clear();
    // The statistics live at namespace scope, outside the window, so they are reset here
    // explicitly.
    kestrun::v5::playStats = kestrun::v5::PlayStats();
    window.me.reset();
    window.opponent.reset();
    window.roster.clear();
    window.match.close();
    // Seeding after close makes the match tokens of each input repeat for the same seed.
    window.match.seed(matchSeed);
    window.flagServeHeld = false;
    window.flagSeeOfflineHintAgain = false;
    window.panStacked->show_stacked_widget(window.panPlay);
    window.buttonStart->setText(QStringLiteral("start"));
    field.sideOwn = sideOwn;
    field.listener_orient.fire_event(field.sideOwn, vx::FIRE_EVENT::DIRECT);
}

}  // namespace vx::fuzz
