#include "vx/qt/guitools/GGui.h"

#include "vx/log/fatal.h"
#include "vx/log/pp.h"
#include "vx/str/strtools.h"
#include "vx/str/xprint.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include <cmath>

namespace vx::qt {

namespace {

QString sResPrefix;

// Fatal reports carry a fixed line per operation, not the position in this
// file, so that they stay the same when this file changes.
void require(const void* object, int line, const char* text) {
    if (object == nullptr) {
        vx::nullPointerHandling("vx/qt/guitools/GGui", line, QString::fromLatin1(text));
    }
}

void set_roles(QWidget* widget, std::initializer_list<QPalette::ColorRole> roles, QColor colour) {
    QPalette palette = widget->palette();
    const QBrush brush(colour, Qt::SolidPattern);
    for (const QPalette::ColorRole role : roles) {
        palette.setBrush(QPalette::All, role, brush);
    }
    widget->setPalette(palette);
}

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

QString get_res_path(const QString& text) {
    if (text.startsWith(QLatin1Char('^'))) {
        return vx::convert::to_string(vx::str::xprintF(0, "$/$", sResPrefix, text.mid(1)));
    }
    vx::log::log_string(vx::log::LEVEL_WARN, vx::str::xprintF(0, "get_res_path <<<$>>>", text));
    return text;
}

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

QString get_id(QObject* object) {
    return object != nullptr ? object->property("id").toString() : QString();
}

bool is_id(QObject* object, const QString& id) {
    return object != nullptr && !id.isEmpty() && get_id(object) == id;
}

void set_background(QWidget* widget, QColor colour) {
    require(widget, 291, "widget == NULL");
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

void copy_to_clipboard(const QString& text) { copy_to_clipboard(text.toUtf8().constData()); }

int get_max_screen_width() { return screen_extent(true); }

int get_max_screen_height() { return screen_extent(false); }

int dp_to_px(int value) { return static_cast<int>(value * qApp->devicePixelRatio()); }

bool is_fullscreen(QWidget* widget) {
    if (widget == nullptr) {
        widget = QApplication::activeWindow();
    }
    return widget != nullptr && widget->isFullScreen();
}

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

void set_margin_horz(QAbstractButton* button, unsigned int margin) {
    require(button, 522, "bt == NULL");
    const QFontMetrics metrics(button->font());
    button->setMaximumWidth(static_cast<int>(margin) + metrics.horizontalAdvance(button->text()));
}

void set_xstyle(QWidget* widget, const char* css) {
    require(css, 573, "pFormat == NULL");
    widget->setStyleSheet(QString::fromUtf8(css));
}

void set_border(QWidget* widget, QColor colour, unsigned int width, QString) {
    set_xstyle(widget, "border-color:$; border-width:$; border-style:solid;", colour.name(), width);
}

namespace event {

QAbstractButton* clicked(QAbstractButton* button, std::function<void()> fn) {
    QObject::connect(button, &QAbstractButton::clicked, QCoreApplication::instance(),
                     [fn = std::move(fn)](bool) { fn(); });
    return button;
}

QSlider* val_changed(QSlider* slider, std::function<void(int)> fn) {
    QObject::connect(slider, &QSlider::valueChanged, slider, [fn = std::move(fn)](int value) { fn(value); },
                     Qt::DirectConnection);
    return slider;
}

}  // namespace event

}  // namespace vx::qt

extern "C" void on_file_dropped(char* path, int bytes) {
    vx::pp(vx::str::xprintF(0, "on_file_dropped, sPath:$, bytes:$", path, bytes));
    const QString name = path != nullptr ? QString::fromUtf8(path) : QString();
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        vx::pp("ERROR opening $", path);
        return;
    }
    const QByteArray content = file.readAll();
    vx::pp(vx::str::xprintF(0, "read $ bytes from $",
                            vx::str::format_str_1000(std::to_string(content.size()), '.'), path));
}
