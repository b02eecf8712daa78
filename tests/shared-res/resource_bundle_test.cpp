/*
 * Checks the bundled resources under ":/zr/shared-res/". It first checks that Qt's SVG image
 * plugin is installed. Each of the five icons in each of the three theme folders must then exist
 * and render to a 48x48 pixmap. Painted over the theme's window colour, each icon needs over 40
 * nearly opaque pixels, and at least one must reach a contrast ratio of 4.5 against that colour.
 * Last, the bundled font must register as the fixed-pitch family "Source Code Pro".
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

const QString kPrefix = QStringLiteral(":/zr/shared-res/");

// The icons that buttons of the toolkit and the game name.
const QStringList kIcons = {"copy.svg", "delete.svg", "expand.svg", "minus1.svg", "wheel.svg"};

struct Theme {
    const char* folder;
    QColor window;  // the theme palette's window background
};

const Theme kThemes[] = {
    {"icons/", QColor(0xef, 0xef, 0xef)},
    {"icons/dark/", QColor(0x35, 0x35, 0x35)},
    {"icons/green/", QColor(0x1e, 0x32, 0x1e)},
};

// Relative luminance of an sRGB colour (WCAG 2).
double luminance(const QColor& c) {
    // Turns an sRGB channel in 0..1 into linear light: straight division below the 0.03928 knee, a
    // 2.4 power curve above it. White's channels all give 1, so its luminance is 1; black gives 0.
    const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// WCAG's contrast ratio of two colours, 1 (same) to 21 (black on white).
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 keeps the ratio finite for black. White against black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

TEST(ResourceBundle, SvgPluginIsInstalled) {
    // Without Debian's libqt6svg6 every icon silently stays empty.
    EXPECT_TRUE(QImageReader::supportedImageFormats().contains("svg")) << "install libqt6svg6";
}

TEST(ResourceBundle, EveryIconDrawsInEveryThemeAndStandsOutOnItsBackground) {
    for (const Theme& theme : kThemes) {
        for (const QString& name : kIcons) {
            const QString path = kPrefix + theme.folder + name;
            SCOPED_TRACE(path.toStdString());
            ASSERT_TRUE(QFile::exists(path));

            const QIcon icon(path);
            ASSERT_FALSE(icon.isNull());
            const QImage drawn = icon.pixmap(48, 48).toImage();
            ASSERT_FALSE(drawn.isNull());

            // The icon as a button shows it: over the theme's window colour.
            QImage shown(drawn.size(), QImage::Format_RGB32);
            shown.fill(theme.window);
            // The temporary painter ends painting at the end of this statement, before any pixel
            // of the result is read.
            QPainter(&shown).drawImage(0, 0, drawn);

            // Starts at 1, the ratio of two equal colours, and keeps the best contrast of any
            // opaque pixel.
            double best = 1.0;
            int inked = 0;
            for (int y = 0; y < shown.height(); ++y) {
                for (int x = 0; x < shown.width(); ++x) {
                    // Only pixels with alpha above 200 out of 255 count, so faint anti-aliased
                    // edges neither add ink nor lift the contrast.
                    if (qAlpha(drawn.pixel(x, y)) > 200) {
                        ++inked;
                        best = std::max(best, contrast(shown.pixelColor(x, y), theme.window));
                    }
                }
            }
            EXPECT_GT(inked, 40) << "hardly anything drawn";
            EXPECT_GE(best, 4.5) << "strokes do not read on the theme's background";
        }
    }
}

TEST(ResourceBundle, MonospaceFontLoadsAsSourceCodePro) {
    QFile file(kPrefix + "fonts/SourceCodePro-Regular.ttf");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Returns -1 if the data cannot be loaded as a font.
    const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
    ASSERT_NE(id, -1);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    ASSERT_FALSE(families.isEmpty());
    EXPECT_EQ(families.first(), "Source Code Pro");
    EXPECT_TRUE(QFontInfo(QFont(families.first(), 12)).fixedPitch());
}
