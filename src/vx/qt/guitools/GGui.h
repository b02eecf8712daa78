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
