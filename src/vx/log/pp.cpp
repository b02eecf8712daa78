#include "vx/log/pp.h"

namespace vx {

std::atomic<unsigned int> counterDebugLine{0};
std::atomic<unsigned int> counterInfoLine{0};

// The counters count every call, also those whose line the level drops.

void pp_line() {
    const unsigned int n = ++counterDebugLine;
    pp("---- [ $ ] ------", n);
}

void pp_info_line() {
    const unsigned int n = ++counterInfoLine;
    pp_info("=== [ $ ] ======", n);
}

}  // namespace vx
