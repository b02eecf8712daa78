#include "vx/log/pp.h"

namespace vx {

std::atomic<unsigned int> counterDebugLine{0};
std::atomic<unsigned int> counterInfoLine{0};

namespace {

void write(log::LOG_LEVEL level, unsigned int indent, const char* text) {
    log::log_string(level, str::xprintF(indent, "$", text));
}

}  // namespace

void pp() { log::log_string(log::LEVEL_DEBUG, ""); }
void pp(const QString& text) { log::log_string(log::LEVEL_DEBUG, text.toStdString()); }
void pp(const std::string& text) { log::log_string(log::LEVEL_DEBUG, text); }
void pp(const char* text) { log::log_string(log::LEVEL_DEBUG, text); }
void pp(unsigned int indent, const char* text) { write(log::LEVEL_DEBUG, indent, text); }

void pp_info() { log::log_string(log::LEVEL_INFO, ""); }
void pp_info(const QString& text) { log::log_string(log::LEVEL_INFO, text.toStdString()); }
void pp_info(const std::string& text) { log::log_string(log::LEVEL_INFO, text); }
void pp_info(const char* text) { log::log_string(log::LEVEL_INFO, text); }
void pp_info(unsigned int indent, const char* text) { write(log::LEVEL_INFO, indent, text); }

void pp_warn() { log::log_string(log::LEVEL_WARN, ""); }
void pp_warn(const QString& text) { log::log_string(log::LEVEL_WARN, text.toStdString()); }
void pp_warn(const std::string& text) { log::log_string(log::LEVEL_WARN, text); }
void pp_warn(const char* text) { log::log_string(log::LEVEL_WARN, text); }
void pp_warn(unsigned int indent, const char* text) { write(log::LEVEL_WARN, indent, text); }

void pp_error() { log::log_string(log::LEVEL_ERROR, ""); }
void pp_error(const QString& text) { log::log_string(log::LEVEL_ERROR, text.toStdString()); }
void pp_error(const std::string& text) { log::log_string(log::LEVEL_ERROR, text); }
void pp_error(const char* text) { log::log_string(log::LEVEL_ERROR, text); }
void pp_error(unsigned int indent, const char* text) { write(log::LEVEL_ERROR, indent, text); }

void pp_trace() { log::log_string(log::LEVEL_TRACE, ""); }
void pp_trace(const QString& text) { log::log_string(log::LEVEL_TRACE, text.toStdString()); }
void pp_trace(const std::string& text) { log::log_string(log::LEVEL_TRACE, text); }
void pp_trace(const char* text) { log::log_string(log::LEVEL_TRACE, text); }
void pp_trace(unsigned int indent, const char* text) { write(log::LEVEL_TRACE, indent, text); }

void pp_empty() { pp(); }

void pp_line() {
    const unsigned int n = ++counterDebugLine;
    log::log_string(log::LEVEL_DEBUG, str::xprintF(0, "---- [ $ ] ------", n));
}

void pp_info_line() {
    const unsigned int n = ++counterInfoLine;
    log::log_string(log::LEVEL_INFO, str::xprintF(0, "=== [ $ ] ======", n));
}

}  // namespace vx
