#pragma once
// The toolkit's status bar: every widget generated on it goes to its
// right-hand side.

#include "vx/qt/Generator.h"
#include "vx/qt/inline/ColorSetter.h"

#include <QStatusBar>

namespace vx::qt {

// QStatusBar comes first among the bases: moc needs the QObject base there.
class GStatusBar : public QStatusBar, public Generator, public ColorSetter {
    Q_OBJECT

public:
    /// No parent: the main window installs it.
    GStatusBar();
    ~GStatusBar() override;

    /// Adds `widget` as a permanent widget (right-hand side, stretch 0).
    QWidget* add_widget(QWidget* widget) override;
};

}  // namespace vx::qt
