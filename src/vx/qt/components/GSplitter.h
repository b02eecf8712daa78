#pragma once
// A splitter that window code fills like a panel (gen<W>(...) appends a pane)
// and that passes layout events on to the panels in its panes. Every divider
// move is reported through its two listeners and the application's
// listener_ui_changed.

#include "vx/listener/Listener.h"
#include "vx/qt/Generator.h"
#include "vx/qt/Layouter.h"

#include <QSplitter>
#include <QWidget>

namespace vx::qt {

class GSplitter;

/// One divider move, as Qt's splitterMoved reports it.
struct DividerEvent {
    GSplitter* splitter = nullptr;
    int index = 0;
    int pos = 0;
};

// QSplitter comes first: moc needs the QObject base in front.
class GSplitter : public QSplitter, public Generator, public Layouter {
    Q_OBJECT

public:
    explicit GSplitter(Qt::Orientation orientation);
    ~GSplitter() override;

    /// Appends the widget as the last pane; the splitter becomes its parent.
    QWidget* add_widget(QWidget* widget) override;
    /// Hands the event to every pane that is a Layouter, in pane order.
    void do_layout(LayoutEvent& event) override;

    /// The divider's new position.
    vx::Listener<int> listener_moved;
    vx::Listener<DividerEvent> listener_divider;

private:
    void on_moved(int pos, int index);
};

}  // namespace vx::qt
