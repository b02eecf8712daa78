#pragma once
// The one application-wide event filter: it can write a debug line per
// event, feeds touch events to the gesture automaton, hands gesture events to
// the active main window, keeps the wheel from switching tabs and turns
// Ctrl+Alt+wheel into a font step of the active main window.

#include "vx/qt/event/GTouchAutomat.h"

#include <QEvent>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <set>

namespace vx::qt {

class EventFilter : public QObject {
    Q_OBJECT
public:
    explicit EventFilter(QObject* parent);
    ~EventFilter() override;

    /// True consumes the event.
    bool eventFilter(QObject* obj, QEvent* e) override;

    void set_dump_events(bool on);
    bool is_dump_events() const;

    // The dump's filters: an empty set lets everything through.
    void add_filter(QEvent::Type t);
    void add_filter(const QList<QEvent::Type>& types);
    void remove_filter(QEvent::Type t);
    void add_object_filter(const QObject* o);
    void add_object_filter(const QList<QObject*>& objects);
    void remove_object_filter(const QObject* o);
    void add_object_name_filter(const QString& n);
    void add_object_name_filter(const QList<QString>& names);
    void remove_object_name_filter(const QString& n);

    /// The usual input types: mouse, wheel, touch, key, focus, enter and
    /// leave, hover and drag and drop.
    static QList<QEvent::Type> gen_common_filter();

    event::GTouchAutomat automat;

private:
    bool is_dumped(QObject* obj, QEvent* e) const;

    std::atomic<bool> dump_events{false};
    std::set<QEvent::Type> filter_types;
    std::set<const QObject*> filter_objects;
    std::set<QString> filter_object_names;
};

}  // namespace vx::qt
