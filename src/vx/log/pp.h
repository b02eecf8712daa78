#pragma once
// Print shortcuts: one family per log level, each writing exactly one line
// through vx::log::log_string.

#include "vx/log/GLog.h"
#include "vx/str/xprint.h"

#include <QString>

#include <atomic>
#include <string>

namespace vx {

/// Numbers of the separator lines written so far.
extern std::atomic<unsigned int> counterDebugLine;
extern std::atomic<unsigned int> counterInfoLine;

void pp();
void pp(const QString& text);
void pp(const std::string& text);
void pp(const char* text);
void pp(unsigned int indent, const char* text);

void pp_info();
void pp_info(const QString& text);
void pp_info(const std::string& text);
void pp_info(const char* text);
void pp_info(unsigned int indent, const char* text);

void pp_warn();
void pp_warn(const QString& text);
void pp_warn(const std::string& text);
void pp_warn(const char* text);
void pp_warn(unsigned int indent, const char* text);

void pp_error();
void pp_error(const QString& text);
void pp_error(const std::string& text);
void pp_error(const char* text);
void pp_error(unsigned int indent, const char* text);

void pp_trace();
void pp_trace(const QString& text);
void pp_trace(const std::string& text);
void pp_trace(const char* text);
void pp_trace(unsigned int indent, const char* text);

void pp_empty();
/// "---- [ n ] ------" at debug level, n counting the calls from 1.
void pp_line();
/// "=== [ n ] ======" at information level, with its own count.
void pp_info_line();

/// The value filled into the "$" template, at debug level.
template <typename T>
void pp(const char* format, T value) {
    log::log_string(log::LEVEL_DEBUG, str::xprintF(0, format, value));
}

template <typename T>
void pp_info(const char* format, T value) {
    log::log_string(log::LEVEL_INFO, str::xprintF(0, format, value));
}

template <typename T>
void pp_error(const char* format, T value) {
    log::log_string(log::LEVEL_ERROR, str::xprintF(0, format, value));
}

}  // namespace vx
