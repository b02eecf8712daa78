#pragma once
// Text in drawing tests uses the bundle's monospace font, so results do not
// depend on the fonts a machine happens to have.

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <QStringList>

namespace vx::test {

/// Source Code Pro at 10 points, loaded from the resource bundle once.
inline QFont bundle_font() {
    static const QString family = [] {
        QFile file(":/zr/shared-res/fonts/SourceCodePro-Regular.ttf");
        if (!file.open(QIODevice::ReadOnly)) {
            return QString();
        }
        const QStringList families =
            QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFontFromData(file.readAll()));
        return families.isEmpty() ? QString() : families.first();
    }();
    QFont font(family);
    font.setPointSize(10);
    return font;
}

}  // namespace vx::test
