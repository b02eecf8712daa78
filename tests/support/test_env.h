#pragma once
// Small helpers shared by the test suites.

#include <functional>

namespace vx::test {

/// Runs the event loop until `done` holds or `timeoutMs` has passed;
/// returns whether `done` held.
bool wait_until(const std::function<bool()>& done, int timeoutMs = 5000);

}  // namespace vx::test
