/*
 * An event filter that logs key events. Presses and releases on the watched objects are written
 * with the key code, the held modifiers and the native key-sequence text. A lone modifier key is
 * logged at trace level, any other key at debug level. The filter never consumes an event.
 */
#include "vx/qt/components/KeyEventFilter.h"

#include "vx/log/GLog.h"
#include "vx/qt/event/Event.h"
#include "vx/str/xprint.h"

#include <QKeyEvent>

namespace vx::qt {

KeyEventFilter::KeyEventFilter(QObject* parent) : QObject(parent) {}

KeyEventFilter::~KeyEventFilter() = default;

bool KeyEventFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Both formats take the same three values in the same order, so one formatting call serves
        // both.
        const char* format = event->type() == QEvent::KeyPress ? "KeyPress: key=$ mods=$, string:$"
                                                               : "KeyRelease: key=$ mods=$, string:$";
        // Shift, Ctrl and friends come with every combination: keep them
        // out of the debug log.
        const auto level = vx::qt::event::key::is_mod_key(key) ? vx::log::LEVEL_TRACE : vx::log::LEVEL_DEBUG;
        // The text is built only when that level would actually be written.
        if (vx::log::should_log(level)) {
            vx::log::log_string(level, vx::str::xprintF(0, format, key->key(), vx::qt::event::mod::to_string(key),
                                                        vx::qt::event::key::to_string(key)));
        }
    }
    // QObject's default filter returns false, so every event, key or not, still reaches its
    // target.
    return QObject::eventFilter(watched, event);
}

}  // namespace vx::qt
