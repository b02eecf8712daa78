#pragma once
// A chat window over a play field of type Field, which has the members the
// window's buttons and menus reach: `timer`, `listener_fps`, `tm_travel()`
// and `set_tm_travel()`.
#include "kestrun/v1/ChatWindow.h"
#include "vx/qt/GPanel.h"
#include "vx/qt/inline/GGui_inline.h"

namespace kestrun::v1 {

template <typename Field>
class FieldWindow : public ChatWindow {
public:
    using ChatWindow::ChatWindow;

    Field* playField = nullptr;

protected:
    /// Settings node of the window class, the standard start-up, then the title.
    template <typename CLAZZ>
    void setup_as(const QString& title) {
        setup_node<CLAZZ>();
        ini_standards();
        setWindowTitle(title);
    }

    void gen_play_field(vx::qt::GPanel* panel) override {
        playField = panel->gen<Field>(800.0f, 400.0f);
        playField->setMinimumHeight(100);
        vx::qt::set_growable(playField);
    }
    vx::Listener<unsigned int>& fps_listener() override { return playField->listener_fps; }
    vx::qt::GTimer& frame_timer() override { return playField->timer; }
    unsigned int travel_ms() const override { return playField->tm_travel(); }
    void set_travel_ms(unsigned int ms) override { playField->set_tm_travel(ms); }
};

}  // namespace kestrun::v1
