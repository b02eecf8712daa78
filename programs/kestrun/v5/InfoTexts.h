#pragma once
// The texts the game window shows the player: the invitation while waiting
// for an opponent, the hint about the offline mode and the connection
// dialog's waiting page.

#include "kestrun/v5/Player.h"

#include <QString>

namespace kestrun::v5::texts {

/// Filled with the player's pure name, full name and group, each as
/// `shown_name` shows it.
QString invitation(const Player& me);
/// The touch variant explains dragging; both end with the question whether
/// to show the hint again.
QString offline_hint(bool touchDevice);
/// The play field's hint while a press waits for the opponent's side.
QString sides_hint();
/// The play field's hint while the server has not answered the login yet.
QString logging_in();
/// The play field's hint once the server was given up for its silence.
QString server_silent();
/// Tells a friend how to join the waiting player's group; the names as
/// `shown_name` shows them.
QString waiting_page(const QString& user, const QString& host, const QString& group, const QString& password);

}  // namespace kestrun::v5::texts
