#pragma once
// Print shortcuts: one family per log level, each writing exactly one line
// through vx::log::log_string.
//
// Every shortcut tests the level first, inline, so a line the level drops
// costs no formatting, conversion or allocation. Hence the form with a "$"
// template and its values, vx::pp("x=$ y=$", x, y), in place of
// vx::pp(xprintF(0, "x=$ y=$", x, y)), which formats before the test.

#include "vx/log/GLog.h"
#include "vx/str/xprint.h"

#include <QString>

#include <atomic>
#include <string>

namespace vx {

/// Numbers of the separator lines written so far.
extern std::atomic<unsigned int> counterDebugLine;
extern std::atomic<unsigned int> counterInfoLine;

namespace detail {

inline void pp_at(log::LOG_LEVEL level, const QString& text) {
    if (log::should_log(level)) {
        log::detail::write_line(level, text.toStdString().c_str());
    }
}

inline void pp_at(log::LOG_LEVEL level, unsigned int indent, const char* text) {
    if (log::should_log(level)) {
        log::detail::write_line(level, str::xprintF(indent, "$", text).c_str());
    }
}

template <typename... Args>
void pp_format(log::LOG_LEVEL level, unsigned int indent, const char* format, const Args&... args) {
    if (log::should_log(level)) {
        log::detail::write_line(level, str::xprintF(indent, format, args...).c_str());
    }
}

}  // namespace detail

inline void pp() { log::log_string(log::LEVEL_DEBUG, ""); }
inline void pp(const QString& text) { detail::pp_at(log::LEVEL_DEBUG, text); }
inline void pp(const std::string& text) { log::log_string(log::LEVEL_DEBUG, text); }
inline void pp(const char* text) { log::log_string(log::LEVEL_DEBUG, text); }
inline void pp(unsigned int indent, const char* text) { detail::pp_at(log::LEVEL_DEBUG, indent, text); }

inline void pp_info() { log::log_string(log::LEVEL_INFO, ""); }
inline void pp_info(const QString& text) { detail::pp_at(log::LEVEL_INFO, text); }
inline void pp_info(const std::string& text) { log::log_string(log::LEVEL_INFO, text); }
inline void pp_info(const char* text) { log::log_string(log::LEVEL_INFO, text); }
inline void pp_info(unsigned int indent, const char* text) { detail::pp_at(log::LEVEL_INFO, indent, text); }

inline void pp_warn() { log::log_string(log::LEVEL_WARN, ""); }
inline void pp_warn(const QString& text) { detail::pp_at(log::LEVEL_WARN, text); }
inline void pp_warn(const std::string& text) { log::log_string(log::LEVEL_WARN, text); }
inline void pp_warn(const char* text) { log::log_string(log::LEVEL_WARN, text); }
inline void pp_warn(unsigned int indent, const char* text) { detail::pp_at(log::LEVEL_WARN, indent, text); }

inline void pp_error() { log::log_string(log::LEVEL_ERROR, ""); }
inline void pp_error(const QString& text) { detail::pp_at(log::LEVEL_ERROR, text); }
inline void pp_error(const std::string& text) { log::log_string(log::LEVEL_ERROR, text); }
inline void pp_error(const char* text) { log::log_string(log::LEVEL_ERROR, text); }
inline void pp_error(unsigned int indent, const char* text) { detail::pp_at(log::LEVEL_ERROR, indent, text); }

inline void pp_trace() { log::log_string(log::LEVEL_TRACE, ""); }
inline void pp_trace(const QString& text) { detail::pp_at(log::LEVEL_TRACE, text); }
inline void pp_trace(const std::string& text) { log::log_string(log::LEVEL_TRACE, text); }
inline void pp_trace(const char* text) { log::log_string(log::LEVEL_TRACE, text); }
inline void pp_trace(unsigned int indent, const char* text) { detail::pp_at(log::LEVEL_TRACE, indent, text); }

inline void pp_empty() { pp(); }
/// "---- [ n ] ------" at debug level, n counting the calls from 1.
void pp_line();
/// "=== [ n ] ======" at information level, with its own count.
void pp_info_line();

/// The values filled into the "$" template of xprintF, at each level; the
/// forms with a leading number indent the line by that many spaces.
template <typename T, typename... Rest>
void pp(const char* format, const T& value, const Rest&... rest) {
    detail::pp_format(log::LEVEL_DEBUG, 0, format, value, rest...);
}

template <typename T, typename... Rest>
void pp(unsigned int indent, const char* format, const T& value, const Rest&... rest) {
    detail::pp_format(log::LEVEL_DEBUG, indent, format, value, rest...);
}

template <typename T, typename... Rest>
void pp_info(const char* format, const T& value, const Rest&... rest) {
    detail::pp_format(log::LEVEL_INFO, 0, format, value, rest...);
}

template <typename T, typename... Rest>
void pp_info(unsigned int indent, const char* format, const T& value, const Rest&... rest) {
    detail::pp_format(log::LEVEL_INFO, indent, format, value, rest...);
}

template <typename T, typename... Rest>
void pp_warn(const char* format, const T& value, const Rest&... rest) {
    detail::pp_format(log::LEVEL_WARN, 0, format, value, rest...);
}

template <typename T, typename... Rest>
void pp_warn(unsigned int indent, const char* format, const T& value, const Rest&... rest) {
    detail::pp_format(log::LEVEL_WARN, indent, format, value, rest...);
}

template <typename T, typename... Rest>
void pp_error(const char* format, const T& value, const Rest&... rest) {
    detail::pp_format(log::LEVEL_ERROR, 0, format, value, rest...);
}

template <typename T, typename... Rest>
void pp_error(unsigned int indent, const char* format, const T& value, const Rest&... rest) {
    detail::pp_format(log::LEVEL_ERROR, indent, format, value, rest...);
}

template <typename T, typename... Rest>
void pp_trace(const char* format, const T& value, const Rest&... rest) {
    detail::pp_format(log::LEVEL_TRACE, 0, format, value, rest...);
}

template <typename T, typename... Rest>
void pp_trace(unsigned int indent, const char* format, const T& value, const Rest&... rest) {
    detail::pp_format(log::LEVEL_TRACE, indent, format, value, rest...);
}

}  // namespace vx
