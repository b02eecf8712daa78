/*
 * A single settings object built on QSettings. It keeps a configuration version that can clear the
 * store when it is older than expected. It stores nodes as base-64 text and makes keys
 * object-specific by appending the object's name. Write failures are logged both after an explicit
 * sync and after each update request Qt handles, so a failing file is reported each time the store
 * is written.
 */
#include "vx/tools/GSettings.h"

#include "vx/log/fatal.h"
#include "vx/log/pp.h"
#include "vx/qt/GThemes.h"

#include <QEvent>

#include <iostream>

namespace vx::qt {

bool GSettings::flagDebug = false;

GSettings& GSettings::instance() {
    static GSettings settings;
    return settings;
}

// Example: a stored 3 against an expected 5 prints the message, clears the store if asked, writes
// 5 and returns true. versionFound keeps 3. A missing key reads as 99, so a fresh store counts as
// current for any expected value up to 99.
bool GSettings::check_update_config(unsigned int expected, bool clearIfOlder) {
    versionExpected = expected;
    versionFound = get_config_version();
    if (versionFound >= expected) {
        return false;
    }
    // Standard output, not the log: the log is not configured this early.
    std::cout << "GSettings::check_update_config, current version:" << versionFound
              << ", version expected:" << expected << "\n"
              << std::flush;
    if (clearIfOlder) {
        vx::pp("GSettings::check_update_config - CLEAR");
        clear_config();
    }
    set_config_version(expected);
    return true;
}

unsigned int GSettings::get_config_version() { return get_uint(QStringLiteral("config/version"), 99); }

void GSettings::set_config_version(unsigned int version) { setValue(QStringLiteral("config/version"), version); }

void GSettings::clear_config() {
    vx::pp("GSettings::clear_config");
    clear();
    write_out();
    vx::pp("GSettings::~clear_config");
}

void GSettings::set_node(const QString& key, const vx::store::GNode& node) {
    setValue(key, node.to_base_64_string());
}

vx::store::GNode GSettings::get_node(const QString& key) {
    const QString text = get<QString>(key, QString());
    // An empty text is answered without decoding.
    if (text.isEmpty()) {
        return vx::store::GNode();
    }
    return vx::store::GNode::from_base_64_string(text);
}

void GSettings::set(const QString& key, const QVariant& value, const QObject* object) {
    setValue(object_key(key, object), value);
}

void GSettings::set(const QString& key, Qt::GlobalColor colour, const QObject* object) {
    setValue(object_key(key, object), QColor(colour));
}

QColor GSettings::get_color(const QString& key, const QColor& def, const QObject* object) {
    const QColor colour = value(object_key(key, object), def).value<QColor>();
    // A stored value that is not a colour converts to an invalid QColor, so `def` is returned
    // instead.
    return colour.isValid() ? colour : def;
}

unsigned int GSettings::get_theme() { return get_uint(QStringLiteral("ui/theme"), themes::THEME_DARK); }

void GSettings::save_splitter_state(QSplitter* splitter) {
    // Only the null check runs; nothing is stored or read.
    if (splitter == nullptr) {
        vx::nullPointerHandling("vx/tools/GSettings", __LINE__, "splitter == NULL");
    }
}

void GSettings::restore_splitter_state(QSplitter* splitter) {
    if (splitter == nullptr) {
        vx::nullPointerHandling("vx/tools/GSettings", __LINE__, "splitter == NULL");
    }
}

void GSettings::write_out() {
    sync();
    report_write_error();
}

bool GSettings::event(QEvent* event) {
    // The base class runs first, so on an update request the write has already been attempted when
    // the status is read.
    const bool handled = QSettings::event(event);
    if (event->type() == QEvent::UpdateRequest) {
        report_write_error();
    }
    return handled;
}

// Qt keeps the first error it met, so once the file fails every later write
// reports it again.
void GSettings::report_write_error() {
    if (status() == QSettings::NoError) {
        return;
    }
    // Any status other than a format error is reported as an access error.
    const char* cause = status() == QSettings::FormatError ? "format error" : "access error";
    vx::pp_error("GSettings::sync, error in settings file '$': $", fileName(), cause);
}

QString GSettings::object_key(const QString& key, const QObject* object) {
    if (object == nullptr) {
        return key;
    }
    // Example: key "size" with an object named "main" gives "size@main".
    return key + QLatin1Char('@') + object->objectName();
}

}  // namespace vx::qt
