#include "kestrun/v2/Window.h"

#include "kestrun/v2/PlayField.h"
#include "vx/qt/GPanel.h"
#include "vx/qt/components/GButton.h"
#include "vx/qt/guitools/GGui.h"
#include "vx/qt/inline/GGui_inline.h"

namespace kestrun::v2 {

Window::Window() : ChatWindow(2) {}

Window::~Window() = default;

void Window::setup() {
    setup_node<vx::qt::WindowClazz<vx::qt::clazz::DurIdud2>>();
    ini_standards();
    setWindowTitle(QStringLiteral("kestrun/v2"));
}

void Window::gen_play_field(vx::qt::GPanel* panel) {
    playField = panel->gen<PlayField>(800.0f, 400.0f);
    playField->setMinimumHeight(100);
    vx::qt::set_growable(playField);
}

vx::Listener<unsigned int>& Window::fps_listener() { return playField->listener_fps; }

void Window::gen_play_buttons(vx::qt::GPanel* buttons) {
    auto* start = buttons->gen<vx::qt::GButton>("start", "test 2");
    start->listener_clicked = [this]() { playField->on_move_top1(); };
    auto* stop = buttons->gen<vx::qt::GButton>("stop");
    stop->listener_clicked = [this]() { playField->on_stop(); };
    vx::qt::set_margin_horz(start, 16);
    vx::qt::set_margin_horz(stop, 16);
}

vx::qt::GTimer& Window::frame_timer() { return playField->timer; }

unsigned int Window::travel_ms() const { return playField->tm_travel(); }

void Window::set_travel_ms(unsigned int ms) { playField->set_tm_travel(ms); }

}  // namespace kestrun::v2
