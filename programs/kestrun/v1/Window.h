#pragma once
// The first game window: the test field with a straight test run ("1"), a
// rally ("2") and a stop button ("s").
#include "kestrun/v1/FieldWindow.h"
#include "kestrun/v1/PlayField.h"

namespace kestrun::v1 {

class Window : public kestrun::v1::FieldWindow<PlayField> {
    Q_OBJECT
public:
    Window();
    ~Window() override;

    void setup() override;

protected:
    void gen_play_buttons(vx::qt::GPanel* buttons) override;
};

}  // namespace kestrun::v1
