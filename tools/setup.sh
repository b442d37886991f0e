#!/usr/bin/env bash
# Installs what building and testing need (Debian 12, as root) and configures and builds.
# Idempotent: a second call installs nothing and rebuilds only what changed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BRENVIK_BUILD_DIR:-$root/build}"

packages=(cmake ninja-build g++ pkg-config qt6-base-dev zlib1g-dev libbz2-dev libdeflate-dev libzip-dev libpcre2-dev libgtest-dev libgmock-dev libgettextpo-dev gettext libxml2-utils translate-toolkit
          openjdk-17-jdk-headless python3 zip fonts-wqy-microhei xvfb xauth openbox
          x11-utils qt6-translations-l10n)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  echo "installing: ${missing[*]}" >&2
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${BRENVIK_CMAKE_ARGS:-} >&2
fi
cmake --build "$build" >&2
