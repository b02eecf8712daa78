/*
 * Picks one part of a "group:user" text; with several colons, "a:b:c" gives "a" for 0 and "b" for
 * 1, and "c" is dropped.
 */
#include "kestrun/v5/ConnData.h"

#include "vx/log/pp.h"

#include <QStringList>

namespace kestrun::v5 {

QString group_user_part(const QString& groupUser, int index, const char* errorLine) {
    const QStringList parts = groupUser.split(u':');
    if (parts.size() < 2) {
        vx::pp_error(errorLine);
        return groupUser;
    }
    return parts.at(index);
}

}  // namespace kestrun::v5
