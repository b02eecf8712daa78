/*
 * Pops up a menu of millisecond values at the mouse and reports the chosen one through a callback.
 * Each call builds a new menu that deletes itself when it closes.
 */
#include "kestrun/v1/MsMenu.h"

#include "vx/os/os.h"
#include "vx/qt/components/GAction.h"
#include "vx/qt/components/GMenu.h"
#include "vx/str/xprint.h"

namespace kestrun::v1 {

void show_ms_menu(QWidget* parent, std::initializer_list<unsigned int> values, unsigned int current,
                  const std::function<void(unsigned int)>& choose) {
    vx::qt::GMenu* menu = vx::qt::GMenu::gen_menu(parent, 150);
    // A fresh menu per opening: it and its entries go when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const unsigned int value : values) {
        vx::qt::GAction* action = menu->gen_action(vx::str::qprintF("$", value), true, value == current, true, 0);
        action->setParent(menu);
        // `choose` is captured by copy, so the callback still works after the caller's
        // std::function is gone.
        action->listener_triggered = [choose, value]() { choose(value); };
    }
    menu->show_at_mouse_pos(vx::os::is_sandboxed() ? -150 : 0);
}

}  // namespace kestrun::v1
