#pragma once
// Texts of Qt objects and event types for the log.

#include <QEvent>
#include <QObject>
#include <QString>

namespace vx::qt::event {

/// One line naming the object: address, class, name, parent and (off the
/// GUI thread) its thread; "QObject(nullptr)" for null.
QString obj_to_string(QObject* o);

/// "QEvent==nullptr" for null, else the name of the event's type.
QString to_string(QEvent* e);

/// Qt's name of the event type, "Q-X-Event" from 1001 on and "Q-Other-Event"
/// for values this list does not name.
QString to_string(QEvent::Type t);

}  // namespace vx::qt::event
