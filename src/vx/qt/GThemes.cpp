/*
 * Holds the application's theme number in a file-local variable and turns it into Qt state. set
 * only records a number, while apply_the_theme also installs the matching palette with
 * QApplication::setPalette and walks every widget, re-styling log panels and swapping button icons
 * for the theme's variant. Palettes are built by layering set_roles calls, a later call
 * overwriting an earlier one for the same group and role, and each palette is cached after its
 * first build. make_theme_path derives a themed icon path from a plain one, and the monospace log
 * font is loaded once from the resource bundle.
 */
#include "vx/qt/GThemes.h"

#include "vx/log/pp.h"
#include "vx/qt/components/GButton.h"
#include "vx/qt/components/GPanelLogView.h"
#include "vx/qt/guitools/GGui.h"
#include "vx/tokenizer/GTokenizer.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>

#include <initializer_list>
#include <iostream>
#include <limits>

namespace vx::qt::themes {

namespace {

// Starts at the normal theme. Only set and apply_the_theme assign it, and both reject numbers
// above maxTheme, so it stays within 0 to 2.
unsigned int theTheme = THEME_NORMAL;
// Fixed at compile time; set_max_theme leaves it unchanged.
constexpr unsigned int maxTheme = THEME_GREEN;
// The leading "^" marks a path below the resource prefix, resolved by get_res_path; it is read
// only when get_mono_font first runs.
QString sMonoFontPath = QStringLiteral("^fonts/SourceCodePro-Regular.ttf");

struct RoleColour {
    QPalette::ColorRole role;
    QColor colour;
};

// Gives every role in `roles` its colour in every group in `groups`, as a solid brush. For two
// groups and nine roles that is eighteen setBrush calls. A later call for the same group and role
// overwrites the earlier brush, and the builders below rely on that.
void set_roles(QPalette& palette, std::initializer_list<QPalette::ColorGroup> groups,
               std::initializer_list<RoleColour> roles) {
    for (const QPalette::ColorGroup group : groups) {
        for (const RoleColour& entry : roles) {
            palette.setBrush(group, entry.role, QBrush(entry.colour, Qt::SolidPattern));
        }
    }
}

// Active and Inactive together are the enabled groups; Disabled is set separately wherever it
// differs.
constexpr std::initializer_list<QPalette::ColorGroup> kAllGroups = {QPalette::Active, QPalette::Inactive,
                                                                     QPalette::Disabled};
constexpr std::initializer_list<QPalette::ColorGroup> kEnabledGroups = {QPalette::Active, QPalette::Inactive};

QPalette build_normal() {
    QPalette palette;
    // Fills all three groups alike first, so the disabled group starts from the enabled colours
    // before the next call greys its text and lightens its fields.
    set_roles(palette, kAllGroups,
              {{QPalette::Window, QColor(0xef, 0xef, 0xef)},
               {QPalette::WindowText, Qt::black},
               {QPalette::Base, Qt::white},
               {QPalette::AlternateBase, QColor(0xf7, 0xf7, 0xf7)},
               {QPalette::Text, Qt::black},
               {QPalette::Button, QColor(0xef, 0xef, 0xef)},
               {QPalette::ButtonText, Qt::black},
               {QPalette::Highlight, QColor(0x4c, 0xa3, 0xe0)},
               {QPalette::HighlightedText, Qt::white},
               {QPalette::ToolTipBase, Qt::white},
               {QPalette::ToolTipText, Qt::black}});
    set_roles(palette, {QPalette::Disabled},
              {{QPalette::WindowText, QColor(0x78, 0x78, 0x78)},
               {QPalette::Base, QColor(0xf0, 0xf0, 0xf0)},
               {QPalette::Text, QColor(0x78, 0x78, 0x78)},
               {QPalette::Button, QColor(0xf0, 0xf0, 0xf0)},
               {QPalette::ButtonText, QColor(0x78, 0x78, 0x78)}});
    // The bevel shades go to the enabled groups only; the disabled group keeps whatever shades the
    // freshly constructed palette had.
    set_roles(palette, kEnabledGroups,
              {{QPalette::Light, QColor(0xff, 0xff, 0xff)},
               {QPalette::Midlight, QColor(0xf5, 0xf5, 0xf5)},
               {QPalette::Mid, QColor(0xc8, 0xc8, 0xc8)},
               {QPalette::Dark, QColor(0xa0, 0xa0, 0xa0)},
               {QPalette::Shadow, QColor(0x69, 0x69, 0x69)}});
    return palette;
}

// The placeholder text and the bevel shades the dark and the green palette share.
void set_dark_shades(QPalette& palette, std::initializer_list<QPalette::ColorGroup> groups) {
    set_roles(palette, groups,
              {{QPalette::PlaceholderText, QColor(0xc8, 0xc8, 0xc8)},
               {QPalette::Light, QColor(0x6e, 0x6e, 0x6e)},
               {QPalette::Midlight, QColor(0x5a, 0x5a, 0x5a)},
               {QPalette::Mid, QColor(0x4b, 0x4b, 0x4b)},
               {QPalette::Dark, QColor(0x2d, 0x2d, 0x2d)},
               {QPalette::Shadow, QColor(0x14, 0x14, 0x14)}});
}

// The dark theme's colours of the enabled groups; the old dark palette used
// them for every group, without the tool tips.
void set_dark_enabled(QPalette& palette, std::initializer_list<QPalette::ColorGroup> groups, bool withToolTips) {
    set_roles(palette, groups,
              {{QPalette::Window, QColor(0x35, 0x35, 0x35)},
               {QPalette::WindowText, Qt::white},
               {QPalette::Base, QColor(0x23, 0x23, 0x23)},
               {QPalette::AlternateBase, QColor(0x35, 0x35, 0x35)},
               {QPalette::Text, Qt::white},
               {QPalette::Button, QColor(0x35, 0x35, 0x35)},
               {QPalette::ButtonText, Qt::white},
               {QPalette::Highlight, QColor(0x2a, 0x82, 0xda)},
               {QPalette::HighlightedText, Qt::black}});
    // Shades go to the same groups as the base colours, so with kAllGroups the disabled group
    // receives them too.
    set_dark_shades(palette, groups);
    // Without tool tips, as in the old palette, the constructed palette's tool-tip colours remain.
    if (withToolTips) {
        set_roles(palette, groups,
                  {{QPalette::ToolTipBase, QColor(0x35, 0x35, 0x35)}, {QPalette::ToolTipText, Qt::white}});
    }
}

// One grey for disabled text roles, and a dark grey for disabled fields and buttons.
const QColor kDisabledGrey(0x82, 0x82, 0x82);
const QColor kDisabledDarkGrey(0x2d, 0x2d, 0x2d);

// The disabled colours both dark palettes share.
void set_dark_disabled(QPalette& palette) {
    set_roles(palette, {QPalette::Disabled},
              {{QPalette::WindowText, kDisabledGrey},
               {QPalette::Base, kDisabledDarkGrey},
               {QPalette::Text, kDisabledGrey},
               {QPalette::Button, kDisabledDarkGrey},
               {QPalette::ButtonText, kDisabledGrey},
               {QPalette::Highlight, QColor(0x50, 0x50, 0x50)},
               {QPalette::HighlightedText, QColor(0xa0, 0xa0, 0xa0)},
               {QPalette::PlaceholderText, QColor(0x78, 0x78, 0x78)}});
}

QPalette build_dark() {
    QPalette palette;
    // Enabled groups first, then the disabled overrides. Shades are never set for Disabled here,
    // so it keeps the constructed palette's shades.
    set_dark_enabled(palette, kEnabledGroups, true);
    set_dark_disabled(palette);
    // Only this palette darkens the disabled window, alternate base and tool tips; the old one
    // leaves them as they are.
    set_roles(palette, {QPalette::Disabled},
              {{QPalette::Window, kDisabledDarkGrey},
               {QPalette::AlternateBase, kDisabledDarkGrey},
               {QPalette::ToolTipBase, kDisabledDarkGrey},
               {QPalette::ToolTipText, kDisabledGrey}});
    return palette;
}

QPalette build_dark_old() {
    QPalette palette;
    // Enabled colours go to all three groups, then set_dark_disabled overwrites eight disabled
    // roles. The disabled window therefore stays QColor(0x35, 0x35, 0x35).
    set_dark_enabled(palette, kAllGroups, false);
    set_dark_disabled(palette);
    return palette;
}

QPalette build_green() {
    QPalette palette;
    set_roles(palette, kAllGroups,
              {{QPalette::Window, QColor(0x1e, 0x32, 0x1e)},
               {QPalette::WindowText, QColor(0xc8, 0xff, 0xc8)},
               {QPalette::Base, QColor(0x19, 0x28, 0x19)},
               {QPalette::AlternateBase, QColor(0x23, 0x3c, 0x23)},
               {QPalette::Text, QColor(0xdc, 0xff, 0xdc)},
               {QPalette::Button, QColor(0x28, 0x46, 0x28)},
               {QPalette::ButtonText, QColor(0xdc, 0xff, 0xdc)},
               {QPalette::Highlight, QColor(0x3c, 0xa0, 0x3c)},
               {QPalette::HighlightedText, Qt::black}});
    // There are no disabled overrides, so disabled widgets get the same green colours as enabled
    // ones.
    set_dark_shades(palette, kAllGroups);
    return palette;
}

}  // namespace

QPalette get_palette_normal() {
    // A function-local static, built on the first call and copied out afterwards; QPalette copies
    // share their data until one is modified.
    static const QPalette palNormal = build_normal();
    return palNormal;
}

QPalette get_palette_dark() {
    static const QPalette palDark = build_dark();
    return palDark;
}

QPalette get_palette_green() {
    static const QPalette palGreen = build_green();
    return palGreen;
}

QPalette get_palette_dark_OLD() {
    static const QPalette palDarkOld = build_dark_old();
    return palDarkOld;
}

// 1 gives dark, 2 gives green, and 0 or any other number gives normal. The older dark palette is
// never chosen here.
QPalette get_palette(unsigned int theme) {
    switch (theme) {
        case THEME_GREEN:
            return get_palette_green();
        case THEME_DARK:
            return get_palette_dark();
        default:
            return get_palette_normal();
    }
}

unsigned int get() { return theTheme; }

unsigned int get_theme_type() { return theTheme; }

QString get_theme() { return theme_to_string(theTheme); }

bool is_theme(unsigned int theme) { return theTheme == theme; }

bool is_theme_normal() { return is_theme(THEME_NORMAL); }

bool is_theme_dark() { return is_theme(THEME_DARK); }

bool is_theme_green() { return is_theme(THEME_GREEN); }

void set(unsigned int theme) {
    // Example: set(3) logs an error and keeps the old theme. Even a valid number repaints nothing
    // until apply_the_theme or refresh_theme runs.
    if (theme > maxTheme) {
        vx::pp_error("virn::qt::theme::set, th > maxTheme, $ > $", theme, maxTheme);
        return;
    }
    theTheme = theme;
}

unsigned int get_max_theme() { return maxTheme; }

void set_max_theme(unsigned int) {}

QString theme_to_string(unsigned int theme) {
    switch (theme) {
        case THEME_NORMAL:
            return QStringLiteral("normal");
        case THEME_DARK:
            return QStringLiteral("dark");
        case THEME_GREEN:
            return QStringLiteral("green");
        default:
            return QStringLiteral("theme-not-set");
    }
}

unsigned int string_to_theme(const QString& text) {
    // Tries 0, 1 and 2 in turn. The comparison is exact and case-sensitive, so "Dark" matches
    // nothing.
    for (unsigned int theme = THEME_NORMAL; theme <= maxTheme; ++theme) {
        if (text == theme_to_string(theme)) {
            return theme;
        }
    }
    // This value lies above maxTheme, so a caller can reject it with one comparison, as
    // apply_theme does. "theme-not-set" also ends here, since no number up to 2 maps to that text.
    return std::numeric_limits<unsigned int>::max();
}

void apply_the_theme(unsigned int theme) {
    // An out-of-range number is logged and changes neither the stored theme nor the palette.
    if (theme > maxTheme) {
        vx::pp("virnt::qt::theme::apply_the_theme, theTheme > get_max_theme(), $ > $", theme, maxTheme);
        return;
    }
    // Stored before the palette is installed, so anything calling get() from here on, including
    // during the palette change, sees the new number.
    theTheme = theme;
    vx::pp("virn::qt::theme::apply_the_theme:$, $", theme, theme_to_string(theme));
    QApplication::setPalette(get_palette(theme));
    // Buttons keep their plain icon path in "sIcon"; each theme's variant
    // is derived from it, so a cycle of theme changes never builds on a
    // themed path.
    const QString name = theme_to_string(theme);
    // allWidgets lists every widget of the application, hidden ones included, so panels and
    // buttons in all windows are updated.
    for (QWidget* widget : QApplication::allWidgets()) {
        // Log panels are tested first. Any other button-derived widget has its icon swapped, and a
        // button with no variant for this theme keeps its current icon.
        if (auto* logView = dynamic_cast<GPanelLogView*>(widget)) {
            logView->adapt_to_settings(theme);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            vx::qt::show_theme_icon(button, name);
        }
    }
}

void apply_theme(const QString& name) {
    const unsigned int theme = string_to_theme(name);
    // An unknown name maps to the largest unsigned value and is dropped silently here, whereas
    // apply_the_theme logs an out-of-range number.
    if (theme <= maxTheme) {
        apply_the_theme(theme);
    }
}

// Re-applies the stored number, so widgets created since the last apply get the theme's icons and
// log settings.
void refresh_theme() { apply_the_theme(theTheme); }

QString make_theme_path(const QString& path, const QString& theme_name) {
    const vx::GTokenizer tokens(path, QStringLiteral("/"), false, false);
    if (tokens.size() < 4) {
        vx::pp("make_theme_path, toks.size() < 4");
        return path;
    }
    const QChar slash = QLatin1Char('/');
    QString result;
    // The first three tokens are kept, each followed by a slash. Example with tokens a, b, c, d,
    // e.png and theme "dark": "a/b/c/", then "d/" if the prefix test passes, then "dark/", then
    // "e.png". That gives "a/b/c/d/dark/e.png", or "a/b/c/dark/e.png" if the test fails.
    for (unsigned int i = 0; i < 3; ++i) {
        result += tokens.tokenAt(i).toString() + slash;
    }
    // The fourth token is kept only when a resource prefix is set and match_end_of_prefix accepts
    // the third token.
    if (vx::qt::has_res_prefix() && vx::qt::match_end_of_prefix(tokens.tokenAt(2).toString())) {
        result += tokens.tokenAt(3).toString() + slash;
    }
    // An empty name and "normal" add no folder, so the normal theme resolves to the plain icon
    // path.
    if (!theme_name.isEmpty() && theme_name != QLatin1String("normal")) {
        result += theme_name + slash;
    }
    return result + tokens.tokenAt(tokens.size() - 1).toString();
}

void set_mono_font_path(const QString& text) { sMonoFontPath = text; }

QFont get_mono_font() {
    // The lambda runs only once, on the first call, so later changes to sMonoFontPath have no
    // effect.
    static const QFont fontMono = [] {
        QFont font;
        QFile file(vx::qt::get_res_path(sMonoFontPath));
        if (!file.open(QIODevice::ReadOnly)) {
            // A family named "Monospace" with the TypeWriter hint lets Qt's font matching prefer a
            // fixed-pitch font.
            font = QFont(QStringLiteral("Monospace"), -1, -1, false);
            font.setStyleHint(QFont::TypeWriter, QFont::PreferDefault);
            return font;
        }
        const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
        // -1 means the font database refused the data. The default-constructed QFont is then
        // returned, and it is cached like any other result.
        if (id == -1) {
            std::cout << "PROBLEM READING FONT" << std::endl;
            return font;
        }
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // If no family was registered, the default font is kept. Otherwise the first family is
        // used at the default point size and weight.
        if (!families.isEmpty()) {
            font = QFont(families.first(), -1, -1, false);
        }
        return font;
    }();
    return fontMono;
}

}  // namespace vx::qt::themes
