#pragma once
// The framework's result list: ordered, growable, with the operations of a
// standard vector.

#include <vector>

namespace vx {

template <typename T>
using GResultArray = std::vector<T>;

}  // namespace vx
