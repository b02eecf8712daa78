/*
 * Answers the connection interface from two line edits and reads their text anew on each call.
 * Group and user both come from splitting the one "group:user" edit, and the server is always the
 * local one.
 */
#include "kestrun/v5/ConnDataWin.h"

#include "vx/qt/components/GLineEdit.h"

namespace kestrun::v5 {

ConnDataWin::ConnDataWin(const vx::qt::GLineEdit& editGroupUser, const vx::qt::GLineEdit& editPassword)
    : editGroupUser(editGroupUser), editPassword(editPassword) {}

QString ConnDataWin::get_full_group_user() const {
    // Rebuilt from the split parts, so a text without ':' such as "abc" comes back as "abc:abc".
    return get_group() + u':' + get_user();
}

QString ConnDataWin::get_user() const {
    return group_user_part(editGroupUser.text(), 1, "ConnDataWin::get_user, group:user ???");
}

QString ConnDataWin::get_group() const {
    return group_user_part(editGroupUser.text(), 0, "ConnDataWin::get_group, group:user ???");
}

QString ConnDataWin::get_password() const {
    return editPassword.text();
}

int ConnDataWin::get_url_type() const {
    return TYPE_URL::LOCAL;
}

QString ConnDataWin::get_host() const {
    // The form only ever names the local server.
    return QStringLiteral("localhost");
}

}  // namespace kestrun::v5
