#pragma once
// Mix-in that sets a widget's text from a C text or a "$" template with
// values. The inheriting widget points `widget` at itself.

#include "vx/convert/convert.h"
#include "vx/str/xprint.h"

#include <QString>

namespace vx::qt {

template <typename W>
class StringSetter {
public:
    /// The text read as UTF-8; null gives the empty text.
    void set_string(const char* text) { widget->setText(text != nullptr ? QString::fromUtf8(text) : QString()); }

    template <typename T, typename... Ts>
    void set_string(const char* format, const T& value, const Ts&... values) {
        widget->setText(vx::convert::to_string(vx::str::xprintF(0, format, value, values...)));
    }

    template <typename T, typename... Ts>
    void set_qstring_replace_format(const QString& format, const T& value, const Ts&... values) {
        const std::string utf8 = vx::convert::to_std_string(format);
        set_string(utf8.c_str(), value, values...);
    }

    W* widget = nullptr;
};

}  // namespace vx::qt
