#pragma once
// Small jobs on widgets used all over the toolkit and the game: resource
// paths below the process-wide prefix, the "id" and "sIcon" properties,
// colours, the clipboard, screen queries, full screen, paddings and style
// sheets. Templates (invoke_later, set_xstyle) live in GGui_inline.h.

#include "vx/qt/inline/GGui_inline.h"

#include <QAbstractButton>
#include <QColor>
#include <QObject>
#include <QSlider>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>

namespace vx::qt {

class GMainWindow;

// Resource prefix and paths. The prefix is set once at start-up, before any
// window is built, and read on the GUI thread only.
void set_res_prefix(const QString& prefix);
QString get_res_prefix();
bool has_res_prefix();
/// "^name" gives prefix + "/" + name; any other text comes back unchanged
/// after a warning.
QString get_res_path(const QString& text);
/// Both non-empty and the prefix ends with `part` (case counts).
bool match_end_of_prefix(const QString& part);
/// QFile::exists, with a debug line when it does not.
bool does_res_exist(const QString& path);

/// The widget's top-level window when that is a main window, else null.
GMainWindow* get_main_window(const QWidget* widget);
/// The theme of the widget's main window; 0 without one.
unsigned int get_theme(QWidget* widget);
/// True also without widget or main window.
bool is_theme_normal(QWidget* widget);
bool is_theme_dark(QWidget* widget);
bool is_theme_green(QWidget* widget);

/// The class name of the object's meta-object; "nullptr" for null.
QString get_qtype_name(QObject* object);
/// Always empty: the theme lives with the windows.
QString get_theme();
bool is_mobile_device();
bool is_pc_desktop();

// Dynamic properties.
bool has_property(QObject* object, const char* name);
bool has_id(QObject* object);
bool has_icon_res(QObject* object);
void set_id(QObject* object, const QString& id);
QString get_id(QObject* object);
/// False for null or an empty id, even when the object's "id" is empty.
bool is_id(QObject* object, const QString& id);

/// Shows a flash colour on the widget and puts its palette back after `ms`
/// milliseconds (unless the widget is gone by then). A line edit flashes red,
/// lighter in the normal theme, whatever colour is passed.
void flash(QWidget* widget, const QColor& colour, unsigned long long ms);
/// Base, Window and Button of all groups in the colour, auto-fill on.
void set_background(QWidget* widget, QColor colour);
/// WindowText, Text and ButtonText of all groups in the colour.
void set_text_color(QWidget* widget, QColor colour);

void copy_to_clipboard(const char* text);
void copy_to_clipboard(const QString& text);

/// Full geometry of the primary screen; 600 without one or for 0.
int get_max_screen_width();
int get_max_screen_height();
/// Device-independent pixels to device pixels, truncated.
int dp_to_px(int value);

/// The widget's state, or the active window's for null.
bool is_fullscreen(QWidget* widget);
/// Full screen <-> normal. With `make_window` a child widget becomes a
/// window of its own while full screen.
void toggle_full_screen(QWidget* widget, bool make_window);

/// Maximum width: the text's advance plus `margin`.
void set_margin_horz(QAbstractButton* button, unsigned int margin);

/// The distances between a widget's contents and its edges, in pixels.
struct GPadding {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;

    /// Of a push button's contents, a combo box's focus rectangle or any
    /// other widget's contents rectangle; all 0 for null.
    static GPadding from_QWidget(QWidget* widget);
    /// A button gets the maximum width of its text plus left and right;
    /// any other widget a padding style sheet and its theme's palette.
    void set_padding(QWidget* widget) const;
    /// "left,right,top,bottom".
    std::string to_string() const;
};

/// The widget's style sheet from a C text.
void set_xstyle(QWidget* widget, const char* css);
/// A solid border in the colour; `text` is not used.
void set_border(QWidget* widget, QColor colour, unsigned int width, QString text);

namespace event {
/// clicked(bool) of the button calls `fn`; returns the button.
QAbstractButton* clicked(QAbstractButton* button, std::function<void()> fn);
/// valueChanged(int) of the slider calls `fn` directly; returns the slider.
QSlider* val_changed(QSlider* slider, std::function<void(int)> fn);
}  // namespace event

}  // namespace vx::qt

/// Entry with a plain external name for a host that hands over a dropped
/// file: reads it and logs how much it read.
extern "C" void on_file_dropped(char* path, int bytes);
