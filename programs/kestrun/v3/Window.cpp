/*
 * Sets up the third game window on a FieldWindow built with 3. The start button, labelled "test
 * 2", serves the symmetric rally and the stop button ends it. An extra row holds a label that
 * follows the mouse over the play field, showing both the rounded pixel position and the same
 * point in the field's Cartesian coordinates.
 */
#include "kestrun/v3/Window.h"

#include "vx/qt/components/GButton.h"
#include "vx/qt/components/GLabel.h"
#include "vx/qt/dialogs/GMessageBox.h"
#include "vx/qt/guitools/GGui.h"
#include "vx/str/xprint.h"

#include <QMouseEvent>

#include <cmath>

namespace kestrun::v3 {

Window::Window() : FieldWindow(3) {}

Window::~Window() = default;

void Window::setup() {
    setup_as<vx::qt::WindowClazz<vx::qt::clazz::DurIdud2>>(QStringLiteral("kestrun/v3"));
}

void Window::on_help() {
    vx::qt::GMessageBox::show_info(this, QStringLiteral("About kestrun/v3"),
                                   QStringLiteral("kestrun/v3: rally test field with chat"));
}

void Window::gen_play_buttons(vx::qt::GPanel* buttons) {
    auto* start = buttons->gen<vx::qt::GButton>("start", "test 2");
    // The serve always starts from the left paddle; this window has no button for the other side.
    start->listener_clicked = [this]() { playField->on_play_symmetric(); };
    auto* stop = buttons->gen<vx::qt::GButton>("stop");
    stop->listener_clicked = [this]() { playField->on_stop(); };
    vx::qt::set_margin_horz(start, 16);
    vx::qt::set_margin_horz(stop, 16);
}

void Window::gen_extra_rows(vx::qt::GPanel* mainPanel) {
    vx::qt::GPanel* row = mainPanel->gen_pan_horz(-1);
    labelMouse = row->gen_label(QStringLiteral("mouse"));
    row->gen_spacer();
    playField->listener_mouse_move += [this](QMouseEvent* ev) {
        const QPointF p = ev->position();
        // Pixels are rounded before conversion, so a cursor at (12.6, 40.2) is shown as (13, 40)
        // and converted from there.
        const glm::vec2 pixel(static_cast<float>(std::round(p.x())), static_cast<float>(std::round(p.y())));
        const glm::vec2 field = playField->convert_to_coord_system(pixel);
        labelMouse->setText(vx::str::qprintF("Mouse at:$, Cartesian:$", pixel, field));
    };
}

}  // namespace kestrun::v3
