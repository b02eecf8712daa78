#include "vx/qt/components/GButtonGroup.h"

#include "vx/log/pp.h"

namespace vx::qt {

GButtonGroup::GButtonGroup(QObject* parent) : QButtonGroup(parent) {}

GButtonGroup::GButtonGroup(QObject* parent, std::initializer_list<QAbstractButton*> buttons)
    : QButtonGroup(parent) {
    for (QAbstractButton* button : buttons) {
        addButton(button, -1);
    }
    if (parent == nullptr) {
        return;
    }
    // After a click Qt reports the release once the state has changed, so
    // this reads the new state.
    connect(this, &QButtonGroup::buttonReleased, parent, [this](QAbstractButton* button) {
        listener_toggled.fire_event(ButtonToggled{button, button->isChecked()}, FIRE_EVENT::DIRECT);
    });
}

GButtonGroup::~GButtonGroup() = default;

void GButtonGroup::uncheck() {
    // An exclusive group refuses to uncheck its checked button.
    setExclusive(false);
    for (QAbstractButton* button : buttons()) {
        button->setChecked(false);
    }
    setExclusive(true);
}

QAbstractButton* GButtonGroup::button_by_name(const QString& name) {
    if (name.isEmpty()) {
        return nullptr;
    }
    for (QAbstractButton* button : buttons()) {
        if (button->objectName() == name) {
            button->setChecked(true);
            return button;
        }
    }
    vx::pp_error("GButtonGroup::button_by_name, name '$' not found", name);
    return nullptr;
}

void GButtonGroup::set_checked(const QString& name) {
    // button_by_name checks the button it finds.
    button_by_name(name);
}

void GButtonGroup::set_enabled(bool on) {
    for (QAbstractButton* button : buttons()) {
        button->setEnabled(on);
    }
}

}  // namespace vx::qt
