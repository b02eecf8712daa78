#!/usr/bin/env bash
# Measures the game process as a player meets it, from an existing build, on a
# real X server (Xvfb):
#   - start to first paint: process start until the play field has painted its
#     first frame (its trace line), against a minimal Qt Widgets program that
#     shows one 800 x 400 window and marks its first paint the same way
#     (bench/startup_reference); the two start alternately, each with fresh
#     settings, and the figure is the ratio of their medians;
#   - idle CPU: share of one core the game uses over a few seconds without a
#     rally, under Xvfb and offscreen;
#   - RSS during a rally: the highest resident memory while an offline rally
#     runs, started with the game's own Space key.
#   scripts/measure-game.sh [runs]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KESTRUN_BUILD_DIR:-$root/build}"
game="$build/programs/kestrun/kestrun"
runs="${1:-10}"
[ -x "$game" ] || { echo "no game at $game: build first (scripts/build.sh)" >&2; exit 1; }

# xdotool presses the keys of the rally; only this script needs it.
bash "$root/scripts/install-deps.sh" xdotool

# The reference is a project of its own, beside the game's build.
refBuild="$build/startup_reference"
if [ ! -f "$refBuild/CMakeCache.txt" ]; then
  generator=()
  command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
  cmake -S "$root/bench/startup_reference" -B "$refBuild" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$refBuild" >/dev/null
reference="$refBuild/startup_reference"

work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
# The log stamps its lines with the local time of day; one zone for both sides.
# Its output goes to files, line-buffered through stdbuf to be read as it comes.
export TZ=UTC
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME"

display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=("$!")
export DISPLAY="$display"
sleep 1

# Waits until the log file has a line matching $2, up to 10 s.
wait_line() {
  for _ in $(seq 200); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.05
  done
  echo "timed out waiting for '$2' in $1" >&2
  return 1
}

# Milliseconds since midnight of a log line's "[HH:MM:SS,uuuuuu]" stamp.
log_ms() {
  grep -m1 "$2" "$1" | sed -E 's/.*\[([0-9]+):([0-9]+):([0-9]+),([0-9]+)\].*/\1 \2 \3 \4/' |
    awk '{ printf "%.1f", (($1 * 60 + $2) * 60 + $3) * 1000 + $4 / 1000 }'
}

# Starts a program with fresh settings, waits for its first-paint line and
# prints the milliseconds from the start to that line.
#   first_paint <log> <line> <program> [arguments...]
first_paint() {
  local log="$1" line="$2"
  shift 2
  local config start pid
  config="$(mktemp -d "$work/config.XXXXXX")"
  start=$(date +%s%N)
  XDG_CONFIG_HOME="$config" stdbuf -oL "$@" >"$log" 2>&1 &
  pid=$!
  pids+=("$pid")
  wait_line "$log" "$line" || { kill "$pid"; return 1; }
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  awk -v ns="$start" -v b="$(log_ms "$log" "$line")" 'BEGIN { printf "%.1f", b - (ns / 1e6) % 86400000 }'
}

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "== start to first paint (Xvfb, game and reference alternately, fresh settings, $runs runs each after one warm-up)"
gameMs=()
refMs=()
for i in $(seq 0 "$runs"); do
  # Within a pair the order changes every time: neither side always starts
  # on a machine the other has just warmed.
  if [ $((i % 2)) -eq 0 ]; then order=(game reference); else order=(reference game); fi
  for side in "${order[@]}"; do
    if [ "$side" = game ]; then
      ms=$(first_paint "$work/game-$i.log" "PlayField::paintEvent, first frame" "$game" --__log_level trace)
      [ "$i" -eq 0 ] || gameMs+=("$ms")
    else
      ms=$(first_paint "$work/reference-$i.log" "FIRST PAINT" "$reference")
      [ "$i" -eq 0 ] || refMs+=("$ms")
    fi
  done
done
gameMedian=$(median "${gameMs[@]}")
refMedian=$(median "${refMs[@]}")
echo "  game:      ${gameMs[*]} ms, median $gameMedian ms"
echo "  reference: ${refMs[*]} ms, median $refMedian ms"
awk -v g="$gameMedian" -v r="$refMedian" 'BEGIN { printf "  ratio game / reference %.2f\n", g / r }'
echo "  load average $(cut -d' ' -f1-3 /proc/loadavg)"

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Share of one core over 5 s, one second after the game has shown its field.
#   idle_cpu <log> <line> [environment...]
idle_cpu() {
  local log="$1" line="$2"
  shift 2
  env "$@" stdbuf -oL "$game" --__log_level trace >"$log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  wait_line "$log" "$line" || { kill "$pid"; return 1; }
  sleep 1
  local before after
  before=$(cpu_ticks "$pid")
  sleep 5
  after=$(cpu_ticks "$pid")
  awk -v t="$((after - before))" -v hz="$ticks" 'BEGIN { printf "  %.2f %% of one core", 100 * t / hz / 5 }'
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

echo "== idle CPU (no rally, 5 s; the play field's frame timer runs all the time)"
cpu=$(idle_cpu "$work/idle-xvfb.log" "PlayField::paintEvent, first frame")
echo "$cpu under Xvfb"
cpu=$(idle_cpu "$work/idle-offscreen.log" "WIN ACTIVATED:true" QT_QPA_PLATFORM=offscreen)
echo "$cpu offscreen"

echo "== resident memory during a rally (Xvfb, offline rally, 5 s)"
stdbuf -oL "$game" >"$work/rally.log" 2>&1 &
pid=$!
pids+=("$pid")
# Without a window manager the window is only activated by the focus below.
wait_line "$work/rally.log" "PlayField::showEvent"
window=$(xdotool search --sync --onlyvisible --pid "$pid" | head -1)
# The first Space of an offline game asks once about the offline mode;
# declining it starts the rally.
xdotool windowfocus --sync "$window" key space
hint=$(xdotool search --sync --onlyvisible --name "Info offline mode" | head -1)
xdotool windowfocus --sync "$hint" key Escape
wait_line "$work/rally.log" "PLAY START"
peak=0
for _ in $(seq 25); do
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
  [ "$rss" -gt "$peak" ] && peak=$rss
  sleep 0.2
done
grep -q "PLAY START" "$work/rally.log"
awk -v kb="$peak" 'BEGIN { printf "  peak VmRSS %.1f MB\n", kb / 1024 }'
kill "$pid"
wait "$pid" 2>/dev/null || true
