/*
 * Builds the second game window over the v2 field, with a rally button and a stop button.
 */
#include "kestrun/v2/Window.h"

#include "vx/qt/components/GButton.h"
#include "vx/qt/guitools/GGui.h"

namespace kestrun::v2 {

Window::Window() : FieldWindow(2) {}

Window::~Window() = default;

void Window::setup() {
    setup_as<vx::qt::WindowClazz<vx::qt::clazz::DurIdud2>>(QStringLiteral("kestrun/v2"));
}

void Window::gen_play_buttons(vx::qt::GPanel* buttons) {
    auto* start = buttons->gen<vx::qt::GButton>("start", "test 2");
    // playField is a v2 PlayField, so this calls its on_move_top1, which resets the statistics
    // before serving.
    start->listener_clicked = [this]() { playField->on_move_top1(); };
    auto* stop = buttons->gen<vx::qt::GButton>("stop");
    stop->listener_clicked = [this]() { playField->on_stop(); };
    vx::qt::set_margin_horz(start, 16);
    vx::qt::set_margin_horz(stop, 16);
}

}  // namespace kestrun::v2
