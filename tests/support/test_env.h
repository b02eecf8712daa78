#pragma once
// Small helpers shared by the test suites.

#include <functional>

namespace vx::test {

/// Runs the event loop until `done` holds or `timeoutMs` has passed;
/// returns whether `done` held.
bool wait_until(const std::function<bool()>& done, int timeoutMs = 5000);

/// Lets the event loop run for `ms`, for checks that something does not happen.
void settle(int ms = 200);

/// Sends standard output to standard error. Fatal reports are written to
/// standard output, while a death test matches what reached standard error:
/// call this first inside the dying statement.
void report_on_stderr();

}  // namespace vx::test
