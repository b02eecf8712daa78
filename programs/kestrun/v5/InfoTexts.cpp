#include "kestrun/v5/InfoTexts.h"

#include "kestrun/v5/NameBounds.h"
#include "vx/str/xprint.h"

namespace kestrun::v5::texts {

using vx::str::qprintF;

QString invitation(const Player& me) {
    return qprintF("Hello '$'  !\nYou are online as '$'\n \nWaiting for another player to join.\n\n"
                   "Tell your friend to log in using the format 'group:name'.\n\n"
                   "For example:\nIf your friend chooses the name 'Velmo',\nthe login would be: '$:Velmo'\n\n"
                   "Invite somebody to be online or press\ndisconnect button\n\n"
                   "If disconnected you can control both paddles\n-Left side with arrow keys\n"
                   "-Right side with Ctrl + arrow keys",
                   shown_name(me.get_pure_name()), shown_name(me.name), shown_name(me.get_group_name()));
}

QString offline_hint(bool touchDevice) {
    const QString body = touchDevice
                             ? QStringLiteral("Single Player Mode\n\nLeft paddle:\n- Touch and drag on the left side\n\n"
                                              "Right paddle:\n- Touch and drag on the right side\n")
                             : QStringLiteral("Single Player Mode\n\nLeft paddle:\n- Arrow Up / Arrow Down\n"
                                              "- Mouse drag on left field\n\nRight paddle:\n"
                                              "- Ctrl + Arrow Up / Arrow Down\n- Mouse drag on right field\n\n"
                                              "Speed:\n- Ctrl+1, ..., Ctrl+9\nPress [Space Bar] to start");
    return body + QStringLiteral("\n\nSee this massage after loading game again ?");
}

QString sides_hint() {
    return QStringLiteral("waiting for the opponent's side\u2026");
}

QString logging_in() {
    return QStringLiteral("Logging in to the server\u2026");
}

QString server_silent() {
    return QStringLiteral("the server stopped answering\u2026");
}

QString waiting_page(const QString& user, const QString& host, const QString& group, const QString& password) {
    return qprintF("Hello $!\n\nYou are online.\n\nYour friend can join at:\n$\n\nLogin:\n"
                   "  username: any name ( not '$')\n  group: $\n  password: $\n\n"
                   "This dialog will be closed automatically\nwhen someone joins your group\n\nWaiting...",
                   shown_name(user), host, shown_name(user), shown_name(group), password);
}

}  // namespace kestrun::v5::texts
