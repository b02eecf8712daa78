#!/usr/bin/env bash
# Measures the game process as a player meets it, from an existing build:
#   - start to first frame: process start until the window reports itself
#     shown and active (offscreen, after one warm-up run); the window paints
#     its first frame in that same pass of the event loop;
#   - idle CPU: share of one core the game uses over a few seconds without a rally;
#   - RSS during a rally: the highest resident memory while an offline rally
#     runs under Xvfb, started with the game's own Space key.
#   scripts/measure-game.sh [runs]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KESTRUN_BUILD_DIR:-$root/build}"
game="$build/programs/kestrun/kestrun"
runs="${1:-5}"
[ -x "$game" ] || { echo "no game at $game: build first (scripts/build.sh)" >&2; exit 1; }

# xdotool presses the keys of the rally; only this script needs it.
bash "$root/scripts/install-deps.sh" xdotool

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

echo "== start to first frame (offscreen, $runs runs after one warm-up)"
times=()
for i in $(seq 0 "$runs"); do
  log="$work/start-$i.log"
  start=$(date +%s%N)
  QT_QPA_PLATFORM=offscreen stdbuf -oL "$game" >"$log" 2>&1 &
  pid=$!
  pids+=("$pid")
  wait_line "$log" "WIN ACTIVATED:true"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  startMs=$(awk -v ns="$start" 'BEGIN { printf "%.1f", (ns / 1e6) % 86400000 }')
  ms=$(awk -v a="$startMs" -v b="$(log_ms "$log" "WIN ACTIVATED:true")" 'BEGIN { printf "%.1f", b - a }')
  [ "$i" -eq 0 ] || times+=("$ms")
done
printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { printf "  min %.1f ms, median %.1f ms, max %.1f ms\n", v[1], v[int((NR + 1) / 2)], v[NR] }'

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

echo "== idle CPU (offscreen, no rally, 5 s)"
QT_QPA_PLATFORM=offscreen stdbuf -oL "$game" >"$work/idle.log" 2>&1 &
pid=$!
pids+=("$pid")
wait_line "$work/idle.log" "WIN ACTIVATED:true"
sleep 1
before=$(cpu_ticks "$pid")
sleep 5
after=$(cpu_ticks "$pid")
awk -v t="$((after - before))" -v hz="$ticks" 'BEGIN { printf "  %.2f %% of one core\n", 100 * t / hz / 5 }'
kill "$pid"
wait "$pid" 2>/dev/null || true

echo "== resident memory during a rally (Xvfb, offline rally, 5 s)"
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=("$!")
export DISPLAY="$display"
sleep 1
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
