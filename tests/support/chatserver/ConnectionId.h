#pragma once
// How the test chat server's units know a connection: a number of its own,
// given at its accept and never given again, so that the units need no
// socket and their rules can be tried with plain values.

#include <QtGlobal>

namespace vx::test {

using ConnectionId = quint64;

}  // namespace vx::test
