#pragma once
// A slider whose handle follows the window's theme.

#include <QSlider>

namespace vx::qt {

class BasicSlider : public QSlider {
    Q_OBJECT

public:
    explicit BasicSlider(QWidget* parent);
    ~BasicSlider() override;

    /// The touch-sized handle sheet for the slider's orientation and `theme`.
    void adapt_style(unsigned int theme);
};

}  // namespace vx::qt
