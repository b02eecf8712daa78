#!/usr/bin/env bash
# Builds the two programs kestrun and kestrun-console (not the test suite) and
# starts kestrun; extra arguments go to the program
# (for example: --user group1:Ulvar --host localhost --login).
set -euo pipefail
here="${BASH_SOURCE[0]%/*}"
[ "$here" != "${BASH_SOURCE[0]}" ] || here=.
root="$(cd "$here/.." && pwd)"
build="${KESTRUN_BUILD_DIR:-$root/build}"

bash "$root/scripts/build.sh" kestrun kestrun-console
game="$build/programs/kestrun/kestrun"
if [ ! -x "$game" ]; then
  echo "kestrun: the build produced no game at $game" >&2
  exit 1
fi
exec "$game" "$@"
