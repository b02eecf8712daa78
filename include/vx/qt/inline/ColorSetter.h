#pragma once
// Mix-in that gives a widget a solid background colour. The first change
// keeps the palette and auto-fill flag the widget had before. The inheriting
// widget points `widget` at itself.

#include <QBrush>
#include <QColor>
#include <QPalette>
#include <QWidget>

#include <optional>

namespace vx::qt {

class ColorSetter {
public:
    void set_bg(QColor colour) {
        if (!saved_palette) {
            saved_palette = widget->palette();
            saved_auto_fill = widget->autoFillBackground();
        }
        QPalette palette = widget->palette();
        widget->setAutoFillBackground(true);
        const QBrush brush(colour, Qt::SolidPattern);
        for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button}) {
            palette.setBrush(QPalette::All, role, brush);
        }
        widget->setPalette(palette);
    }

    QWidget* widget = nullptr;
    std::optional<QPalette> saved_palette;
    std::optional<bool> saved_auto_fill;
};

}  // namespace vx::qt
