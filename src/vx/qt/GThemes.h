#pragma once
// The three colour themes (0 normal, 1 dark, 2 green): the application's
// theme number, the palettes, the rule that finds an icon's themed variant,
// the switch that applies a theme to the whole application, and the
// monospace font of the on-screen log.

#include <QFont>
#include <QPalette>
#include <QString>

namespace vx::qt::themes {

constexpr unsigned int THEME_NORMAL = 0;
constexpr unsigned int THEME_DARK = 1;
constexpr unsigned int THEME_GREEN = 2;

// Each built once, on first use, and handed out as a copy.
QPalette get_palette_normal();
QPalette get_palette_dark();
QPalette get_palette_green();
/// An earlier dark palette, kept for comparison.
QPalette get_palette_dark_OLD();
/// Green for 2, dark for 1, normal for any other number.
QPalette get_palette(unsigned int theme);

unsigned int get();
unsigned int get_theme_type();
QString get_theme();
bool is_theme(unsigned int theme);
bool is_theme_normal();
bool is_theme_dark();
bool is_theme_green();
/// Records the application theme without applying it; refuses numbers above the maximum.
void set(unsigned int theme);
unsigned int get_max_theme();
/// The maximum stays 2: palettes, texts and icon folders exist for 0 to 2 only.
void set_max_theme(unsigned int max);

/// "normal", "dark", "green", else "theme-not-set".
QString theme_to_string(unsigned int theme);
/// The exact texts of theme_to_string; any other text gives the largest unsigned value.
unsigned int string_to_theme(const QString& text);

/// Application palette, log panels and themed button icons.
void apply_the_theme(unsigned int theme);
/// apply_the_theme for exactly "normal", "dark" or "green".
void apply_theme(const QString& name);
void refresh_theme();

/// The theme's variant of a resource path: the theme's folder (none for ""
/// and "normal") before the file name. Paths of fewer than four parts come
/// back unchanged.
QString make_theme_path(const QString& path, const QString& theme_name);

/// Takes effect only before the first get_mono_font.
void set_mono_font_path(const QString& text);
/// The log font from the resource bundle, "Monospace" when it cannot be opened.
QFont get_mono_font();

}  // namespace vx::qt::themes
