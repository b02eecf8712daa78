/*
 * Shows any name on one line within shownNameMax UTF-16 units.
 */
#include "kestrun/v5/NameBounds.h"

#include "vx/qt/guitools/ShownLine.h"

namespace kestrun::v5 {

QString shown_name(QStringView name) {
    return vx::qt::shown_line(name, shownNameMax);
}

}  // namespace kestrun::v5
