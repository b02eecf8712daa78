#pragma once
// A button group that reports button releases with the button's checked
// state and selects buttons by object name.

#include "vx/listener/Listener.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QString>

#include <initializer_list>

namespace vx::qt {

/// What the group reports when one of its buttons is released.
struct ButtonToggled {
    QAbstractButton* button = nullptr;  ///< not owned
    bool checked = false;               ///< the button's state at the release
};

class GButtonGroup : public QButtonGroup {
    Q_OBJECT

public:
    /// A group that reports nothing, even for buttons added later.
    explicit GButtonGroup(QObject* parent);
    /// A group of `buttons` (Qt chooses their ids) that reports releases.
    /// Qt needs the parent as the report's context: without one it never
    /// reports.
    GButtonGroup(QObject* parent, std::initializer_list<QAbstractButton*> buttons);
    ~GButtonGroup() override;

    /// Unchecks every button; the group is exclusive afterwards.
    void uncheck();
    /// The first button named `name`, which it checks; null for an empty
    /// name, and null with an error line when no button has that name.
    QAbstractButton* button_by_name(const QString& name);
    /// Checks the button named `name`, if there is one.
    void set_checked(const QString& name);
    void set_enabled(bool on);

    vx::Listener<ButtonToggled> listener_toggled;
};

}  // namespace vx::qt
