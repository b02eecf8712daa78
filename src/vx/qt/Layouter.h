#pragma once
// Layout passes: a main window builds a LayoutEvent when it is first shown,
// resized or its font size changes, and hands it down the tree of containers
// that implement Layouter.

#include <QSize>
#include <QtGlobal>

namespace vx::qt {

/// Valid only during the pass that carries it.
struct LayoutEvent {
    QSize size;         ///< of the window that starts the pass, in pixels
    int font_size = 0;  ///< of the window's font
    int reason = 0;     ///< 0 first shown, 1 resized, 2 font size changed
};

/// The layout kind of a panel.
enum class GLAYOUT : qint32 {
    VBOX = 0,
    HBOX = 1,
    FLOW = 2,
    STACKED = 3,
    GRID = 4,
    FORM = 5,
};

class Layouter {
public:
    virtual ~Layouter() = default;
    virtual void do_layout(LayoutEvent& event) = 0;
};

}  // namespace vx::qt
