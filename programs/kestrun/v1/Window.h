#pragma once
// The first game window: the test field with a straight test run ("1"), a
// rally ("2") and a stop button ("s").
#include "kestrun/v1/ChatWindow.h"

namespace kestrun::v1 {

class PlayField;

class Window : public ChatWindow {
    Q_OBJECT
public:
    Window();
    ~Window() override;

    void setup() override;

    PlayField* playField = nullptr;

protected:
    void gen_play_field(vx::qt::GPanel* panel) override;
    vx::Listener<unsigned int>& fps_listener() override;
    void gen_play_buttons(vx::qt::GPanel* buttons) override;
    vx::qt::GTimer& frame_timer() override;
    unsigned int travel_ms() const override;
    void set_travel_ms(unsigned int ms) override;
};

}  // namespace kestrun::v1
