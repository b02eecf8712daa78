#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# in a build folder of their own and runs each one, from the seeds in
# fuzz/corpus/<target>/, until its time or its number of executions is used up.
#
#   bash scripts/run-fuzz.sh [-t seconds] [-r runs] [-p jobs] [target...]
#
#   -t  seconds per target (default 60)
#   -r  executions per target; the run ends at whichever limit comes first
#   -p  targets run side by side (default 1)
#   target: fuzz_node_text, fuzz_play_frame, fuzz_argv, fuzz_tokenizer,
#           fuzz_convert, fuzz_name_rule, fuzz_server_address, fuzz_peer,
#           fuzz_match (default: all)
#
# New inputs a run finds are kept in <build>/corpus/<target>/, findings in
# <build>/findings/ (reproduce one with: <build>/fuzz/<target> <file>), each
# run's output in <build>/logs/<target>.log. Exits non-zero on any finding.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KESTRUN_FUZZ_BUILD_DIR:-$root/build-fuzz}"

seconds=60
runs=-1
jobs=1
while getopts "t:r:p:" option; do
  case "$option" in
    t) seconds="$OPTARG" ;;
    r) runs="$OPTARG" ;;
    p) jobs="$OPTARG" ;;
    *) sed -n '2,17p' "${BASH_SOURCE[0]}"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_node_text fuzz_play_frame fuzz_argv fuzz_tokenizer fuzz_convert fuzz_name_rule fuzz_server_address
    fuzz_peer fuzz_match)
fi

bash "$root/scripts/install-deps.sh" clang libclang-rt-14-dev

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DVX_BUILD_FUZZ=ON -DVX_BUILD_TESTS=OFF
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"

mkdir -p "$build/findings" "$build/logs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen

run_target() {
  local target="$1"
  local options=()
  # The game window keeps Qt's caches and timers from one input to the next,
  # so a leak check after every input that allocated more than it freed would
  # only rescan the heap; its leaks are still checked when the run ends.
  if [ "$target" = fuzz_peer ] || [ "$target" = fuzz_match ]; then
    options+=(-detect_leaks=0)
  fi
  # 64 bytes hold a schedule of four members and 17 to 24 events (24 is the most
  # fuzz_match reads): about 20 presses, or up to 100 more for each burst, whose
  # count takes one byte.
  if [ "$target" = fuzz_match ]; then
    options+=(-max_len=64)
  fi
  mkdir -p "$build/corpus/$target"
  # The first folder receives what the run finds; the seeds stay untouched.
  "$build/fuzz/$target" -max_total_time="$seconds" -runs="$runs" -timeout=10 -print_final_stats=1 "${options[@]}" \
    -artifact_prefix="$build/findings/$target-" \
    "$build/corpus/$target" "$root/fuzz/corpus/$target" >"$build/logs/$target.log" 2>&1
}

running=0
for target in "${targets[@]}"; do
  run_target "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

failed=()
for target in "${targets[@]}"; do
  log="$build/logs/$target.log"
  executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  if grep -q '^stat::number_of_executed_units' "$log" && ! grep -qE 'ERROR: (libFuzzer|AddressSanitizer|LeakSanitizer)|runtime error:' "$log"; then
    printf '%-16s %12s executions, no finding\n' "$target" "$executions"
  else
    printf '%-16s FINDING, see %s\n' "$target" "$log"
    failed+=("$target")
  fi
done
[ ${#failed[@]} -eq 0 ]
