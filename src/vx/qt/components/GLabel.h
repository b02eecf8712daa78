#pragma once
// A label that reports mouse presses, releases and moves through listeners
// and can turn itself into a styled horizontal line.

#include "vx/listener/Listener.h"
#include "vx/qt/inline/ColorSetter.h"
#include "vx/qt/inline/StringSetter.h"

#include <QLabel>
#include <QMouseEvent>
#include <QString>

namespace vx::qt {

class GLabel : public QLabel, public StringSetter<QLabel>, public ColorSetter {
    Q_OBJECT

public:
    /// Tracks the mouse, so moves are reported without a pressed button.
    explicit GLabel(const QString& text = QString(), QWidget* parent = nullptr,
                    const Qt::WindowFlags& flags = Qt::WindowFlags());
    ~GLabel() override;

    /// A line `height` pixels high in `colour`. The style rule is bound to
    /// the object name: the label's own, else `name`, else 8 random letters.
    void set_horz_line(int height, const QString& colour, const QString& name);

    // Fired after QLabel's own handling, so selection and links keep working.
    vx::Listener<QMouseEvent*> listener_mouse_press;
    vx::Listener<QMouseEvent*> listener_mouse_release;
    vx::Listener<QMouseEvent*> listener_mouse_move;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

}  // namespace vx::qt
