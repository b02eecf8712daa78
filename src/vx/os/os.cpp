/*
 * Answers platform questions for the Linux desktop. Most answers are fixed; the word size comes
 * from sizeof(void*). The screen questions go through primary_screen(), which gives null outside a
 * GUI application, so every caller sees -1 sizes instead of asking Qt for screens. The program
 * name comes from the executable's path.
 */
#include "vx/os/os.h"

#include "vx/convert/convert.h"
#include "vx/os/executable.h"

#include <QGuiApplication>
#include <QInputDevice>
#include <QScreen>

#include <algorithm>

namespace vx::os {

bool is_windows() { return false; }
bool is_linux() { return true; }
bool is_mac() { return false; }
bool is_android() { return false; }
bool is_wasm() { return false; }
bool is_sandboxed() { return false; }
bool is_desktop() { return true; }
bool is_window_based_platform() { return true; }
bool is_mobile() { return false; }
bool is_64_bit() { return sizeof(void*) == 8; }
bool is_32_bit() { return sizeof(void*) == 4; }
// Example: 8-byte pointers give 64.
unsigned int get_os_bit_system() { return static_cast<unsigned int>(sizeof(void*) * 8); }

bool is_touch_device() {
    const auto devices = QInputDevice::devices();
    return std::any_of(devices.begin(), devices.end(), [](const QInputDevice* device) {
        // Null entries in the device list are skipped.
        return device != nullptr && device->type() == QInputDevice::DeviceType::TouchScreen;
    });
}

namespace {

// A console program has no screens; Qt only knows them in a GUI application.
QScreen* primary_screen() {
    // Null both when there is no application instance and when the instance is only a
    // QCoreApplication.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return nullptr;
    }
    return QGuiApplication::primaryScreen();
}

}  // namespace

QSize primary_screen_size() {
    const QScreen* screen = primary_screen();
    return screen != nullptr ? screen->size() : QSize(-1, -1);
}

QSize get_view_port_size(bool& ok) {
    ok = false;
    const QSize size = primary_screen_size();
    // A -1 side from a missing screen leaves `ok` false.
    if (size.width() < 0 || size.height() < 0) {
        return QSize(-1, -1);
    }
    ok = true;
    return size;
}

// Without a screen both sides are -1, and so is the smaller one.
int smallest_width_or_height() {
    const QSize size = primary_screen_size();
    return std::min(size.width(), size.height());
}

// Compared unsigned, so the -1 of a missing screen is never small.
bool is_small_device() { return static_cast<unsigned int>(smallest_width_or_height()) < 600U; }

// An unreadable executable path gives an empty name.
std::string get_program_name() { return program_name_from_path(executable_path()); }

QString get_program_name_qs() { return vx::convert::to_string(get_program_name()); }

std::string get_os_name() { return "Linux"; }

QString get_os_name_qs() { return vx::convert::to_string(get_os_name()); }

}  // namespace vx::os

namespace brelk {

// Nothing to install on this platform.
void install_filter_WASM_bla_bla() {}

}  // namespace brelk
