#pragma once
// Questions by which the system adapts to its platform: the operating system
// family, desktop or mobile, the primary screen and the program's own name.
// This build answers for the Linux desktop.

#include <QSize>
#include <QString>

#include <string>

namespace vx::os {

bool is_windows();
bool is_linux();
bool is_mac();
bool is_android();
bool is_wasm();
bool is_sandboxed();
bool is_desktop();
bool is_window_based_platform();
bool is_mobile();
bool is_64_bit();
bool is_32_bit();
unsigned int get_os_bit_system();

bool is_touch_device();
/// (-1, -1) without a primary screen.
QSize primary_screen_size();
/// `ok` false and (-1, -1) without a primary screen or with a negative size.
QSize get_view_port_size(bool& ok);
/// -1 without a primary screen.
int smallest_width_or_height();
bool is_small_device();

/// The running program's file name without folder and ".exe" ending.
std::string get_program_name();
QString get_program_name_qs();
std::string get_os_name();
QString get_os_name_qs();

}  // namespace vx::os

namespace brelk {

/// Input filter hook of the web platform; nothing to do elsewhere.
void install_filter_WASM_bla_bla();

}  // namespace brelk
