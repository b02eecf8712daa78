#!/usr/bin/env bash
# Installs what is missing, configures the build folder if it is not yet, and
# builds the targets named (everything without a name) with all cores.
#   scripts/build.sh [target...] [-DOPTION=value...]
# An option given here configures the folder again with it.
set -euo pipefail
here="${BASH_SOURCE[0]%/*}"
[ "$here" != "${BASH_SOURCE[0]}" ] || here=.
root="$(cd "$here/.." && pwd)"
build="${KESTRUN_BUILD_DIR:-$root/build}"

targets=()
options=()
for argument in "$@"; do
  case "$argument" in
    -D*) options+=("$argument") ;;
    *) targets+=("$argument") ;;
  esac
done

bash "$root/scripts/install-deps.sh"

# The game and the test suite share one folder configured one way: the same
# flags on every compile line let the tests add their own targets to a build of
# the game without recompiling any of it. -Werror keeps the build warning-free.
shared=(-DVX_BUILD_TESTS=ON -DVX_WERROR=ON)

# A configured folder is not configured again: the build reruns CMake by
# itself when a CMake file changed. A folder configured another way (by hand,
# or by an older version of these scripts) gets the shared settings once.
# The cache is read by the shell: a start with nothing to build starts as few
# programs as it can.
cache="$build/CMakeCache.txt"
if [ ! -f "$cache" ]; then
  generator=()
  command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
  cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${shared[@]}" "${options[@]}"
else
  mapfile -t lines <"$cache"
  printf -v entries '\n%s' "${lines[@]}"
  entries+=$'\n'
  if [ ${#options[@]} -gt 0 ] || { [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; } ||
    [[ "$entries" != *$'\nVX_BUILD_TESTS:BOOL=ON\n'* || "$entries" != *$'\nVX_WERROR:BOOL=ON\n'* ]]; then
    cmake -S "$root" -B "$build" "${shared[@]}" "${options[@]}"
  fi
fi

# In a Ninja folder ninja builds directly, with all cores by default: it
# reruns CMake just as cmake --build would, and starting cmake first is the
# larger part of a start with nothing to build.
if [ -f "$build/build.ninja" ]; then
  ninja -C "$build" "${targets[@]}"
elif [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"
else
  cmake --build "$build" --parallel "$(nproc)"
fi
