#pragma once
// The widget-creating interface of containers: gen<W>(args...) constructs a
// widget and hands it to the container's add_widget, which places it (a
// panel into its layout, a splitter as a new pane).

#include <QString>
#include <QWidget>

#include <type_traits>
#include <utility>

namespace vx::qt {

namespace detail {

/// C texts reach widget constructors as UTF-8 QStrings; everything else as given.
template <typename T>
decltype(auto) gen_arg(T&& value) {
    using Plain = std::decay_t<T>;
    if constexpr (std::is_same_v<Plain, const char*> || std::is_same_v<Plain, char*>) {
        return QString::fromUtf8(value);
    } else {
        return std::forward<T>(value);
    }
}

}  // namespace detail

class Generator {
public:
    virtual QWidget* add_widget(QWidget* widget) = 0;

    /// A new W from the arguments, placed by add_widget. The container gives
    /// it its parent; no name or id is set here.
    template <typename W, typename... Args>
    W* gen(Args&&... args) {
        W* widget = new W(detail::gen_arg(std::forward<Args>(args))...);
        add_widget(widget);
        return widget;
    }

protected:
    // Generators are deleted through their concrete type or Qt's tree.
    ~Generator() = default;
};

}  // namespace vx::qt
