#pragma once
// The second game window: the first one over the swept-step field, with a
// rally button ("start") and a stop button.
#include "kestrun/v1/FieldWindow.h"
#include "kestrun/v2/PlayField.h"

namespace kestrun::v2 {

class Window : public kestrun::v1::FieldWindow<PlayField> {
    Q_OBJECT
public:
    Window();
    ~Window() override;

    void setup() override;

protected:
    void gen_play_buttons(vx::qt::GPanel* buttons) override;
};

}  // namespace kestrun::v2
