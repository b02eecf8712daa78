#pragma once
// The third game window: the second one over the symmetric-serve field, with
// a line that shows the mouse position over the field and an about box.
#include "kestrun/v1/FieldWindow.h"
#include "kestrun/v3/PlayField.h"

namespace vx::qt {
class GLabel;
}

namespace kestrun::v3 {

class Window : public kestrun::v1::FieldWindow<PlayField> {
    Q_OBJECT
public:
    Window();
    ~Window() override;

    void setup() override;
    void on_help() override;

    vx::qt::GLabel* labelMouse = nullptr;

protected:
    void gen_play_buttons(vx::qt::GPanel* buttons) override;
    void gen_extra_rows(vx::qt::GPanel* mainPanel) override;
};

}  // namespace kestrun::v3
