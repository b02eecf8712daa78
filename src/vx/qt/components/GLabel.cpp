/*
 * Fires mouse press, release and move listeners after QLabel's own handling. It can also restyle
 * the label as a coloured horizontal line through a style sheet keyed to its object name.
 */
#include "vx/qt/components/GLabel.h"

#include "vx/convert/convert.h"
#include "vx/rnd/rnd.h"
#include "vx/str/xprint.h"

namespace vx::qt {

GLabel::GLabel(const QString& text, QWidget* parent, const Qt::WindowFlags& flags) : QLabel(text, parent, flags) {
    StringSetter<QLabel>::widget = this;
    ColorSetter::widget = this;
    // Without this attribute Qt sends move events only while a button is held.
    setAttribute(Qt::WA_MouseTracking);
}

GLabel::~GLabel() = default;

void GLabel::set_horz_line(int height, const QString& colour, const QString& name) {
    // An existing name is kept, so rules already bound to it stay valid.
    QString id = objectName();
    if (id.isEmpty()) {
        id = name.isEmpty() ? vx::rnd::next_QString(8, true) : name;
    }
    setObjectName(id);
    setMaximumHeight(height);
    // For id "sep", height 2 and colour "#888", this gives "#sep { border: 2px solid #888;
    // background:#888}".
    setStyleSheet(vx::convert::to_string(
        vx::str::xprintF(0, "#$ { border: $px solid $; background:$}", id, height, colour, colour)));
}

void GLabel::mousePressEvent(QMouseEvent* event) {
    QLabel::mousePressEvent(event);
    listener_mouse_press.fire_event(event, FIRE_EVENT::DIRECT);
}

void GLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    listener_mouse_release.fire_event(event, FIRE_EVENT::DIRECT);
}

void GLabel::mouseMoveEvent(QMouseEvent* event) {
    QLabel::mouseMoveEvent(event);
    listener_mouse_move.fire_event(event, FIRE_EVENT::DIRECT);
}

}  // namespace vx::qt
