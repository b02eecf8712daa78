/*
 * Builds the first game window on the v1 play field and wires its three buttons to the field's
 * serve and stop handlers.
 */
#include "kestrun/v1/Window.h"

#include "vx/qt/components/GButton.h"
#include "vx/qt/guitools/GGui.h"

namespace kestrun::v1 {

Window::Window() : FieldWindow(1) {}

Window::~Window() = default;

void Window::setup() {
    setup_as<vx::qt::WindowClazz<vx::qt::clazz::DurIdud>>(QStringLiteral("kestrun/v1"));
}

void Window::gen_play_buttons(vx::qt::GPanel* buttons) {
    auto* simple = buttons->gen<vx::qt::GButton>("1", "test 1");
    // The lambdas capture the window rather than the field, and read playField only when the
    // button is clicked.
    simple->listener_clicked = [this]() { playField->on_simple_move1(); };
    auto* rally = buttons->gen<vx::qt::GButton>("2", "test 2");
    rally->listener_clicked = [this]() { playField->on_move_top1(); };
    auto* stop = buttons->gen<vx::qt::GButton>("s", "stop");
    stop->listener_clicked = [this]() { playField->on_stop(); };
    for (vx::qt::GButton* b : {simple, rally, stop}) {
        vx::qt::set_margin_horz(b, 16);
    }
}

}  // namespace kestrun::v1
