/*
 * Implements the splitter. The constructor routes Qt's splitterMoved into on_moved, which passes
 * each divider move to listener_moved, then to listener_divider, then to the application's
 * listener_ui_changed when an application object exists. All three are fired directly. add_widget
 * appends panes for the generator, and do_layout forwards layout events to the panes.
 */
#include "vx/qt/components/GSplitter.h"

#include "vx/log/fatal.h"
#include "vx/os/os.h"
#include "vx/qt/GApp.h"

namespace vx::qt {

GSplitter::GSplitter(Qt::Orientation orientation) : QSplitter(orientation) {
    // on_moved gets the arguments in splitterMoved's order, position first, then the index of the
    // handle.
    connect(this, &QSplitter::splitterMoved, this, &GSplitter::on_moved);
}

GSplitter::~GSplitter() = default;

QWidget* GSplitter::add_widget(QWidget* widget) {
    if (widget == nullptr) {
        vx::nullPointerHandling("vx/qt/components/GSplitter", __LINE__, "widget == NULL");
    }
    addWidget(widget);
    return widget;
}

void GSplitter::do_layout(LayoutEvent& event) {
    for (int i = 0; i < count(); ++i) {
        if (auto* layouter = dynamic_cast<Layouter*>(widget(i))) {
            layouter->do_layout(event);
        }
    }
    // Touch screens need a handle a finger can hit.
    if (vx::os::is_sandboxed()) {
        // Applied again on every layout pass; on other platforms the handle keeps the width Qt
        // gave it.
        setHandleWidth(22);
    }
}

void GSplitter::on_moved(int pos, int index) {
    listener_moved.fire_event(pos, vx::FIRE_EVENT::DIRECT);
    listener_divider.fire_event(DividerEvent{this, index, pos}, vx::FIRE_EVENT::DIRECT);
    if (gApp != nullptr) {
        gApp->listener_ui_changed.fire_event(vx::NO_PAYLOAD{}, vx::FIRE_EVENT::DIRECT);
    }
}

}  // namespace vx::qt
