#!/usr/bin/env bash
# Installs every Debian package that building, testing and running kestrun needs.
# Safe to run again: packages already present are skipped.
#   scripts/install-deps.sh [further packages...]
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-websockets-dev qt6-multimedia-dev
  libqt6svg6 libglm-dev libgl-dev
  libgtest-dev libbenchmark-dev libicu-dev openssl xvfb xauth
  "$@"
)

# One query for the whole list: each call reads dpkg's whole database.
# Packages dpkg does not know are left out of its answer (and make it exit 1).
installed=$'\n'"$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)"$'\n'
missing=()
for p in "${packages[@]}"; do
  [[ "$installed" == *$'\n'"$p install ok installed"$'\n'* ]] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
