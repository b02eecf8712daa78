#pragma once
// The pop-up menus of the earlier game windows that choose a number of
// milliseconds (frame timer interval, travel time).
#include <QWidget>

#include <functional>
#include <initializer_list>

namespace kestrun::v1 {

/// Shows a menu 150 wide at the mouse (150 higher on sandboxed systems) with
/// a checkable entry per value, the one equal to `current` checked;
/// choosing an entry calls `choose` with its value.
void show_ms_menu(QWidget* parent, std::initializer_list<unsigned int> values, unsigned int current,
                  const std::function<void(unsigned int)>& choose);

}  // namespace kestrun::v1
