#!/usr/bin/env bash
# Builds the benchmark program in its own optimised build and runs it headless.
#   scripts/run-bench.sh [google benchmark options...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KESTRUN_BENCH_DIR:-$root/build-bench}"

# spdlog is the reference of the log's figures, for this program only.
bash "$root/scripts/install-deps.sh" libspdlog-dev

generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DVX_BUILD_BENCH=ON -DVX_BUILD_TESTS=OFF
cmake --build "$build" --parallel "$(nproc)" --target vx_bench
QT_QPA_PLATFORM=offscreen "$build/bench/vx_bench" --benchmark_counters_tabular=true "$@"
