#pragma once
// The third game window: the second one over the symmetric-serve field, with
// a line that shows the mouse position over the field and an about box.
#include "kestrun/v1/ChatWindow.h"

namespace vx::qt {
class GLabel;
}

namespace kestrun::v3 {

class PlayField;

class Window : public kestrun::v1::ChatWindow {
    Q_OBJECT
public:
    Window();
    ~Window() override;

    void setup() override;
    void on_help() override;

    PlayField* playField = nullptr;
    vx::qt::GLabel* labelMouse = nullptr;

protected:
    void gen_play_field(vx::qt::GPanel* panel) override;
    vx::Listener<unsigned int>& fps_listener() override;
    void gen_play_buttons(vx::qt::GPanel* buttons) override;
    void gen_extra_rows(vx::qt::GPanel* mainPanel) override;
    vx::qt::GTimer& frame_timer() override;
    unsigned int travel_ms() const override;
    void set_travel_ms(unsigned int ms) override;
};

}  // namespace kestrun::v3
