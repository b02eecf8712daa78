/*
 * Tests the theme functions. Theme numbers map to names, and set only records a theme while
 * applying it also changes the application palette and every log view. The tests check palette
 * colours in each colour group, the rewriting of resource paths into theme folders, and the slider
 * style sheets from the styles module. TearDown clears the resource prefix and records theme 0
 * again, so each test starts unthemed.
 */
#include "vx/qt/GStyles.h"
#include "vx/qt/GThemes.h"

#include "support/LoggedTest.h"
#include "support/test_env.h"
#include "vx/qt/components/GLogView.h"
#include "vx/qt/components/GPanelLogView.h"
#include "vx/qt/guitools/GGui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSlider>

#include <limits>
#include <string>
#include <vector>

namespace th = vx::qt::themes;

namespace {

class ThemesTest : public vx::test::LoggedTest {
protected:
    void TearDown() override {
        vx::qt::set_res_prefix(QString());
        th::set(0);
    }
};

QColor colour(const QPalette& palette, QPalette::ColorGroup group, QPalette::ColorRole role) {
    return palette.color(group, role);
}

}  // namespace

TEST_F(ThemesTest, NamesAndNumbers) {
    EXPECT_EQ(th::theme_to_string(0), "normal");
    EXPECT_EQ(th::theme_to_string(1), "dark");
    EXPECT_EQ(th::theme_to_string(2), "green");
    // Numbers with no theme map to "theme-not-set". string_to_theme is case sensitive, and an
    // unknown name returns the largest unsigned int.
    EXPECT_EQ(th::theme_to_string(7), "theme-not-set");
    EXPECT_EQ(th::string_to_theme("dark"), 1u);
    EXPECT_EQ(th::string_to_theme("green"), 2u);
    EXPECT_EQ(th::string_to_theme("Dark"), std::numeric_limits<unsigned int>::max());
    EXPECT_EQ(th::get_max_theme(), 2u);
    // Asking for a maximum of 9 leaves it at 2.
    th::set_max_theme(9);
    EXPECT_EQ(th::get_max_theme(), 2u);
}

TEST_F(ThemesTest, SetRefusesNumbersAboveTheMaximum) {
    th::set(2);
    EXPECT_TRUE(th::is_theme_green());
    EXPECT_EQ(th::get_theme(), "green");
    // A number above the maximum is refused: the theme stays 2 and one error line is logged.
    th::set(3);
    EXPECT_EQ(th::get(), 2u);
    EXPECT_EQ(at(vx::log::LEVEL_ERROR), std::vector<std::string>{"virn::qt::theme::set, th > maxTheme, 3 > 2"});
    // set changed only the recorded theme. The application palette is still the normal one.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), th::get_palette_normal().color(QPalette::Window))
        << "set records only";
}

TEST_F(ThemesTest, ApplySwitchesTheApplicationPalette) {
    const QPalette before = QApplication::palette();
    // Out of range, apply_the_theme logs at debug level and leaves the theme type at 0.
    th::apply_the_theme(3);
    EXPECT_EQ(at(vx::log::LEVEL_DEBUG),
              std::vector<std::string>{"virnt::qt::theme::apply_the_theme, theTheme > get_max_theme(), 3 > 2"});
    EXPECT_EQ(th::get_theme_type(), 0u);

    // The log panel exists before the theme is applied, which shows that panels already built are
    // updated too.
    vx::qt::GPanelLogView logPanel;
    th::apply_theme("dark");
    EXPECT_EQ(th::get_theme_type(), 1u);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x35, 0x35, 0x35));
    EXPECT_EQ(logPanel.logView->palette().color(QPalette::Base), vx::qt::bgDark[vx::log::LEVEL_DEBUG])
        << "every log panel follows";
    EXPECT_TRUE(log.contains(vx::log::LEVEL_DEBUG, "virn::qt::theme::apply_the_theme:1, dark"));
    // "Green" with a capital letter does not match, so the dark theme stays active. refresh_theme
    // then applies the theme that set(2) recorded.
    th::apply_theme("Green");
    EXPECT_EQ(th::get_theme_type(), 1u);
    th::set(2);
    th::refresh_theme();
    EXPECT_EQ(QApplication::palette().color(QPalette::Base), QColor(0x19, 0x28, 0x19));
    th::apply_the_theme(0);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0xef, 0xef, 0xef));
    // The palette is restored so later tests see the one that was there before.
    QApplication::setPalette(before);
}

TEST_F(ThemesTest, PalettesHoldTheirColoursPerGroup) {
    const QPalette normal = th::get_palette_normal();
    EXPECT_EQ(colour(normal, QPalette::Active, QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(colour(normal, QPalette::Disabled, QPalette::WindowText), QColor(0x78, 0x78, 0x78));
    EXPECT_EQ(colour(normal, QPalette::Disabled, QPalette::Button), QColor(0xf0, 0xf0, 0xf0));
    EXPECT_EQ(colour(normal, QPalette::Inactive, QPalette::Shadow), QColor(0x69, 0x69, 0x69));
    EXPECT_EQ(colour(normal, QPalette::Active, QPalette::Highlight), QColor(0x4c, 0xa3, 0xe0));

    const QPalette dark = th::get_palette_dark();
    const QPalette plain;
    EXPECT_EQ(colour(dark, QPalette::Inactive, QPalette::Base), QColor(0x23, 0x23, 0x23));
    EXPECT_EQ(colour(dark, QPalette::Disabled, QPalette::Text), QColor(0x82, 0x82, 0x82));
    EXPECT_EQ(colour(dark, QPalette::Disabled, QPalette::ToolTipBase), QColor(0x2d, 0x2d, 0x2d));
    EXPECT_EQ(colour(dark, QPalette::Active, QPalette::PlaceholderText), QColor(0xc8, 0xc8, 0xc8));
    // The dark palette leaves these five roles in the Disabled group at the default QPalette
    // values.
    for (const auto role : {QPalette::Light, QPalette::Midlight, QPalette::Mid, QPalette::Dark, QPalette::Shadow}) {
        EXPECT_EQ(colour(dark, QPalette::Disabled, role), colour(plain, QPalette::Disabled, role))
            << "not set in the disabled group";
    }

    const QPalette green = th::get_palette_green();
    // The green palette uses the same colours in all three groups.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        EXPECT_EQ(colour(green, group, QPalette::Window), QColor(0x1e, 0x32, 0x1e));
        EXPECT_EQ(colour(green, group, QPalette::HighlightedText), QColor(Qt::black));
        EXPECT_EQ(colour(green, group, QPalette::Shadow), QColor(0x14, 0x14, 0x14));
    }

    // A theme number with no palette falls back to the normal palette.
    EXPECT_EQ(th::get_palette(5).color(QPalette::Window), normal.color(QPalette::Window));
    EXPECT_EQ(th::get_palette(2).color(QPalette::Window), green.color(QPalette::Window));
    const QPalette old = th::get_palette_dark_OLD();
    EXPECT_EQ(colour(old, QPalette::Disabled, QPalette::Window), QColor(0x35, 0x35, 0x35));
    EXPECT_EQ(colour(old, QPalette::Disabled, QPalette::Base), QColor(0x2d, 0x2d, 0x2d));
    EXPECT_EQ(colour(old, QPalette::Disabled, QPalette::Light), QColor(0x6e, 0x6e, 0x6e));
    EXPECT_EQ(colour(old, QPalette::Active, QPalette::PlaceholderText), QColor(0xc8, 0xc8, 0xc8));
    EXPECT_EQ(colour(old, QPalette::Disabled, QPalette::PlaceholderText), QColor(0x78, 0x78, 0x78));
}

TEST_F(ThemesTest, ThemedPathsInsertTheThemeFolder) {
    vx::qt::set_res_prefix(":/zr/shared-res");
    struct Case {
        const char* path;
        const char* theme;
        const char* themed;
    };
    // A theme folder already in the path is replaced. Otherwise the theme name goes in before the
    // file name, and "normal" or an empty theme removes it. A leading slash is dropped from the
    // result, as the last case shows.
    const Case cases[] = {
        {":/zr/shared-res/icons/wheel.svg", "dark", ":/zr/shared-res/icons/dark/wheel.svg"},
        {":/zr/shared-res/icons/dark/wheel.svg", "green", ":/zr/shared-res/icons/green/wheel.svg"},
        {":/zr/shared-res/icons/green/wheel.svg", "normal", ":/zr/shared-res/icons/wheel.svg"},
        {":/zr/shared-res/icons/dark/x.svg", "", ":/zr/shared-res/icons/x.svg"},
        {":/zr/icons/x.svg", "dark", ":/zr/icons/dark/x.svg"},
        {"/zr/shared-res/icons/x.svg", "dark", "zr/shared-res/icons/dark/x.svg"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(th::make_theme_path(c.path, c.theme), c.themed) << c.path << " " << c.theme;
    }
    // None of the valid paths wrote a debug line.
    EXPECT_TRUE(at(vx::log::LEVEL_DEBUG).empty());
    // A path that splits into fewer than four parts on "/" comes back unchanged, with one debug
    // line.
    EXPECT_EQ(th::make_theme_path("^icons/x.svg", "dark"), "^icons/x.svg");
    EXPECT_EQ(at(vx::log::LEVEL_DEBUG), std::vector<std::string>{"make_theme_path, toks.size() < 4"});
}

TEST_F(ThemesTest, SliderSheetsByThemeAndOrientation) {
    QSlider slider;
    // Each call replaces the whole sheet, as the exact match for the vertical case shows. The
    // third argument changes the handle's background colour.
    vx::qt::styles::set_slider_handle(&slider, Qt::Horizontal, 3);
    EXPECT_TRUE(slider.styleSheet().startsWith("QSlider::handle:horizontal {    background: #4A7B9B;"));
    EXPECT_TRUE(slider.styleSheet().contains(QString::fromUtf8("/* Macht den Thumb höher */")));
    vx::qt::styles::set_slider_handle(&slider, Qt::Vertical, 2);
    EXPECT_EQ(slider.styleSheet(),
              "QSlider::handle:vertical {    background: #6FA8C9;    width: 40px;    height: 30px;    margin: -10px "
              "-10px;    border-radius: 10px;}QSlider::groove:vertical {    border: 1px solid #555;    background: "
              "#2b2b2b;    width: 10px;    margin: 0px;}");
    vx::qt::styles::set_slider_handle(&slider, Qt::Horizontal, 1);
    EXPECT_TRUE(slider.styleSheet().startsWith("QSlider::handle:horizontal {    background: #6FA8C9;"));
}

TEST(ThemesDeathTest, SliderMissingIsFatal) {
    // A null slider is fatal and exits with code 1.
    EXPECT_EXIT(
        {
            vx::test::report_on_stderr();
            vx::qt::styles::set_slider_handle(nullptr, Qt::Horizontal, 0);
        },
        testing::ExitedWithCode(1), "nullptr:slider == NULL\nvx/qt/GStyles\nLINE:105\n");
}

// The font found by the first call is kept for the whole run. Setting the prefix afterwards still
// returns the fallback family.
TEST(MonoFont, WithoutPrefixFallsBackToMonospaceForTheWholeRun) {
    // No prefix yet: the font file is looked for at /fonts/..., which is missing.
    const QFont font = th::get_mono_font();
    EXPECT_EQ(font.family(), "Monospace");
    EXPECT_EQ(font.styleHint(), QFont::TypeWriter);
    vx::qt::set_res_prefix(":/zr/shared-res");
    EXPECT_EQ(th::get_mono_font().family(), "Monospace");
    vx::qt::set_res_prefix(QString());
}
