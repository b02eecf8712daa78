#pragma once

#include <QString>

#include <functional>

namespace vx {

/// A named callback, as the functor model and combo box list them.
struct GFunctor {
    QString name;
    std::function<void()> callback;
};

}  // namespace vx
