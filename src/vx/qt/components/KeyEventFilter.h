#pragma once
// An event filter that traces the key presses and releases of the objects
// it is installed on; it lets every event through.

#include <QObject>

namespace vx::qt {

class KeyEventFilter : public QObject {
    Q_OBJECT

public:
    explicit KeyEventFilter(QObject* parent = nullptr);
    ~KeyEventFilter() override;

    /// Logs a key event at debug level, a modifier key alone at trace level.
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace vx::qt
