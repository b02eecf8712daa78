// The "$" formatter against snprintf for the same text.

#include "pair.h"

#include "vx/str/xprint.h"

#include <cstdio>
#include <string>

namespace {

void XPrintF_IntDoubleString(benchmark::State& state) {
    const std::string text = "some text";
    vx::bench::run_pair(
        state, 100,
        [&](int i) {
            // The three "$" placeholders take the int, the double and the string in turn, matching
            // the %d, %f and %s of the snprintf side.
            const std::string line = vx::str::xprintF(0, "i=$ d=$ s=$", i, 2.5 + i, text);
            benchmark::DoNotOptimize(line.data());
        },
        [&](int i) {
            char line[128];
            // snprintf cuts the line at 128 bytes instead of overflowing; "i=", up to 11 digits, "
            // d=" with six decimals and " s=some text" fit well within that.
            std::snprintf(line, sizeof line, "i=%d d=%f s=%s", i, 2.5 + i, text.c_str());
            benchmark::DoNotOptimize(line);
        });
}
BENCHMARK(XPrintF_IntDoubleString);

}  // namespace
