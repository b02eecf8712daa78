/*
 * Widget and resource helpers shared across the GUI. A file-wide prefix turns "^" paths into
 * resource paths. Theme questions go through the widget's top-level GMainWindow, with normal as
 * the fallback. Colour helpers rewrite palette roles, and padding is read from the style and
 * applied as a style sheet. The file also covers the clipboard, screen extents, full-screen
 * switching and two connect helpers that wrap std::function callbacks.
 */
#include "vx/qt/guitools/GGui.h"

#include "vx/log/fatal.h"
#include "vx/log/pp.h"
#include "vx/qt/GMainWindow.h"
#include "vx/qt/GThemes.h"
#include "vx/str/strtools.h"
#include "vx/str/xprint.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

namespace vx::qt {

namespace {

// Empty until set_res_prefix; get_res_path and match_end_of_prefix read it.
QString sResPrefix;

// Fatal reports carry a fixed line per operation, not the position in this
// file, so that they stay the same when this file changes.
void require(const void* object, int line, const char* text) {
    if (object == nullptr) {
        vx::nullPointerHandling("vx/qt/guitools/GGui", line, QString::fromLatin1(text));
    }
}

// The brush goes to all colour groups, so the colour stays when the window loses focus or the
// widget is disabled; the palette is copied, changed and set back as a whole.
void set_roles(QWidget* widget, std::initializer_list<QPalette::ColorRole> roles, QColor colour) {
    QPalette palette = widget->palette();
    const QBrush brush(colour, Qt::SolidPattern);
    for (const QPalette::ColorRole role : roles) {
        palette.setBrush(QPalette::All, role, brush);
    }
    widget->setPalette(palette);
}

// Uses the full screen geometry, not the available area that dim::get_size uses; 600 stands in
// when there is no screen or the extent is zero.
int screen_extent(bool width) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return 600;
    }
    const int value = width ? screen->geometry().width() : screen->geometry().height();
    return value == 0 ? 600 : value;
}

}  // namespace

void set_res_prefix(const QString& prefix) { sResPrefix = prefix; }

QString get_res_prefix() { return sResPrefix; }

bool has_res_prefix() { return !sResPrefix.isEmpty(); }

// With prefix ":/res", "^icons/a.png" becomes ":/res/icons/a.png"; text without a leading '^' is
// returned as it is, with a warning.
QString get_res_path(const QString& text) {
    if (text.startsWith(QLatin1Char('^'))) {
        return vx::convert::to_string(vx::str::xprintF(0, "$/$", sResPrefix, text.mid(1)));
    }
    vx::pp_warn("get_res_path <<<$>>>", text);
    return text;
}

// False for an empty prefix or an empty part, so "" never counts as a match.
bool match_end_of_prefix(const QString& part) {
    return !sResPrefix.isEmpty() && !part.isEmpty() && sResPrefix.endsWith(part, Qt::CaseSensitive);
}

bool does_res_exist(const QString& path) {
    if (QFile::exists(path)) {
        return true;
    }
    vx::pp("resource does not exist: $", path);
    return false;
}

// window() is the top-level widget; the result is null when that is not a GMainWindow.
GMainWindow* get_main_window(const QWidget* widget) {
    return widget != nullptr ? qobject_cast<GMainWindow*>(widget->window()) : nullptr;
}

unsigned int get_theme(QWidget* widget) {
    const GMainWindow* window = get_main_window(widget);
    return window != nullptr ? window->get_theme() : themes::THEME_NORMAL;
}

bool is_theme_normal(QWidget* widget) { return get_theme(widget) == themes::THEME_NORMAL; }

bool is_theme_dark(QWidget* widget) { return get_theme(widget) == themes::THEME_DARK; }

bool is_theme_green(QWidget* widget) { return get_theme(widget) == themes::THEME_GREEN; }

QString get_qtype_name(QObject* object) {
    if (object == nullptr) {
        return QStringLiteral("nullptr");
    }
    const QMetaObject* meta = object->metaObject();
    return meta != nullptr ? QString::fromUtf8(meta->className()) : QString();
}

QString get_theme() { return {}; }

bool is_mobile_device() { return false; }

bool is_pc_desktop() { return true; }

// Only dynamic properties, such as those written by setProperty at run time, are seen; properties
// declared with Q_PROPERTY are not listed.
bool has_property(QObject* object, const char* name) {
    if (object == nullptr || name == nullptr) {
        return false;
    }
    return object->dynamicPropertyNames().contains(QByteArray(name));
}

bool has_id(QObject* object) { return has_property(object, "id"); }

bool has_icon_res(QObject* object) { return has_property(object, "sIcon"); }

void set_id(QObject* object, const QString& id) {
    if (object != nullptr) {
        object->setProperty("id", id);
    }
}

// A missing property gives an invalid QVariant, which converts to an empty string.
QString get_id(QObject* object) {
    return object != nullptr ? object->property("id").toString() : QString();
}

// An empty id never matches, so an object without an id is not equal to "".
bool is_id(QObject* object, const QString& id) {
    return object != nullptr && !id.isEmpty() && get_id(object) == id;
}

// The palette is saved before the change and restored after ms milliseconds. A line edit gets a
// red background, lighter in the normal theme and darker otherwise; any other widget gets colour
// on its Button role.
void flash(QWidget* widget, const QColor& colour, unsigned long long ms) {
    if (widget == nullptr) {
        return;
    }
    const QPalette kept = widget->palette();
    if (qobject_cast<QLineEdit*>(widget) != nullptr) {
        const QColor red(Qt::red);
        set_background(widget, GMainWindow::is_theme_normal(widget) ? red.lighter(150) : red.darker(200));
    } else {
        QPalette flashed = kept;
        flashed.setBrush(QPalette::All, QPalette::Button, QBrush(colour, Qt::SolidPattern));
        // Without auto-fill the widget would not paint the changed background.
        widget->setAutoFillBackground(true);
        widget->setPalette(flashed);
    }
    // The widget may be gone before the flash ends.
    invoke_later(
        [guard = QPointer<QWidget>(widget), kept] {
            if (guard != nullptr) {
                guard->setPalette(kept);
            }
        },
        static_cast<int>(ms));
}

void set_background(QWidget* widget, QColor colour) {
    require(widget, 291, "widget == NULL");
    // Auto-fill makes plain widgets paint their Window role, which the palette alone does not do.
    widget->setAutoFillBackground(true);
    set_roles(widget, {QPalette::Base, QPalette::Window, QPalette::Button}, colour);
}

void set_text_color(QWidget* widget, QColor colour) {
    require(widget, 306, "widget == NULL");
    set_roles(widget, {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}, colour);
}

void copy_to_clipboard(const char* text) {
    require(text, 353, "sText == NULL");
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text), QClipboard::Clipboard);
}

// Goes through UTF-8 and the char overload, which turns it back into a QString.
void copy_to_clipboard(const QString& text) { copy_to_clipboard(text.toUtf8().constData()); }

int get_max_screen_width() { return screen_extent(true); }

int get_max_screen_height() { return screen_extent(false); }

// The product is truncated: 100 at ratio 2.0 gives 200, and 3 at ratio 1.5 gives 4.
int dp_to_px(int value) { return static_cast<int>(value * qApp->devicePixelRatio()); }

bool is_fullscreen(QWidget* widget) {
    if (widget == nullptr) {
        widget = QApplication::activeWindow();
    }
    return widget != nullptr && widget->isFullScreen();
}

// With make_window a child widget becomes a top-level window before it goes full screen and loses
// the flag on the way back. Changing window flags hides a widget, and the following show call
// makes it visible again.
void toggle_full_screen(QWidget* widget, bool make_window) {
    if (widget == nullptr) {
        vx::pp_error("::toggle_full_screen, w == nullptr");
        return;
    }
    const bool full = widget->isFullScreen();
    if (make_window) {
        widget->setWindowFlag(Qt::Window, !full);
    } else if (!widget->windowFlags().testFlag(Qt::Window)) {
        vx::pp_error("::toggle_full_screen, w is NOT a Window");
        return;
    }
    if (full) {
        vx::pp("GGui::toggle_full_screen, full => normal");
        widget->showNormal();
    } else {
        vx::pp("GGui::toggle_full_screen, normal => full");
        widget->showFullScreen();
    }
}

// The maximum width is the margin plus the text's advance, for example 20 + 80 = 100 pixels.
void set_margin_horz(QAbstractButton* button, unsigned int margin) {
    require(button, 522, "bt == NULL");
    const QFontMetrics metrics(button->font());
    button->setMaximumWidth(static_cast<int>(margin) + metrics.horizontalAdvance(button->text()));
}

// Each side is the gap between a widget edge and its content rect. Buttons and combo boxes take
// that rect from their style. Example: width 100 with inner x 8 and width 80 gives left 8 and
// right 12.
GPadding GPadding::from_QWidget(QWidget* widget) {
    if (widget == nullptr) {
        return {};
    }
    QRect inner = widget->contentsRect();
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        inner = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        inner = combo->style()->subElementRect(QStyle::SE_ComboBoxFocusRect, &option, combo);
    }
    GPadding padding;
    padding.left = inner.x();
    padding.right = widget->width() - (inner.x() + inner.width());
    padding.top = inner.y();
    padding.bottom = widget->height() - (inner.y() + inner.height());
    return padding;
}

void GPadding::set_padding(QWidget* widget) const {
    require(widget, 532, "widget == NULL");
    // Buttons only get a width limit from left and right; top and bottom are not used for them.
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        const QFontMetrics metrics(button->font());
        button->setMaximumWidth(metrics.horizontalAdvance(button->text()) + left + right);
        return;
    }
    // Qt's style sheets name a namespaced class with "--" in place of "::".
    const QString selector = get_qtype_name(widget).replace(QStringLiteral("::"), QStringLiteral("--"));
    set_xstyle(widget, "$ { padding-left: $px; padding-right: $px; padding-top: $px; padding-bottom: $px; };",
               selector, left, right, top, bottom);
    widget->setPalette(themes::get_palette(get_theme(widget)));
}

std::string GPadding::to_string() const { return vx::str::xprintF(0, "$,$,$,$", left, right, top, bottom); }

// setStyleSheet replaces the whole sheet, so an earlier set_xstyle on the same widget is lost.
void set_xstyle(QWidget* widget, const char* css) {
    require(css, 573, "pFormat == NULL");
    widget->setStyleSheet(QString::fromUtf8(css));
}

// The colour is written as "#rrggbb" by QColor::name().
void set_border(QWidget* widget, QColor colour, unsigned int width, QString) {
    set_xstyle(widget, "border-color:$; border-width:$; border-style:solid;", colour.name(), width);
}

namespace event {

// The application object is the connection's context, so it stays until the button is destroyed;
// the checked flag is dropped.
QAbstractButton* clicked(QAbstractButton* button, std::function<void()> fn) {
    QObject::connect(button, &QAbstractButton::clicked, QCoreApplication::instance(),
                     [fn = std::move(fn)](bool) { fn(); });
    return button;
}

QSlider* val_changed(QSlider* slider, std::function<void(int)> fn) {
    // A direct connection runs fn in the emitting thread, at once during the value change.
    QObject::connect(slider, &QSlider::valueChanged, slider, [fn = std::move(fn)](int value) { fn(value); },
                     Qt::DirectConnection);
    return slider;
}

}  // namespace event

}  // namespace vx::qt

// C linkage gives an unmangled symbol name. A null path becomes an empty file name, the open fails
// and only an error line is logged. Otherwise the whole file is read, but only its size is logged.
extern "C" void on_file_dropped(char* path, int bytes) {
    vx::pp("on_file_dropped, sPath:$, bytes:$", path, bytes);
    const QString name = path != nullptr ? QString::fromUtf8(path) : QString();
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        vx::pp("ERROR opening $", path);
        return;
    }
    const QByteArray content = file.readAll();
    vx::pp("read $ bytes from $", vx::str::format_str_1000(std::to_string(content.size()), '.'), path);
}
