#!/usr/bin/env bash
# Installs what building and testing need (Debian 12, as root), configures with a preset of
# CMakePresets.json and builds: the TARGETs given, else everything.
# Usage: setup.sh [TARGET...]. BRENVIK_PRESET names the preset (default "default"),
# BRENVIK_BUILD_DIR the build folder (default: the preset's), BRENVIK_CMAKE_ARGS more options.
# Idempotent: a second call installs nothing, configures again only when the preset, the options
# or the presets file changed, and rebuilds only what changed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
preset="${BRENVIK_PRESET:-default}"
build="${BRENVIK_BUILD_DIR:-}"
if [[ -z "$build" ]]; then
  case "$preset" in
    sanitize) build="$root/build-sanitize" ;;
    benchmarks) build="$root/build-release" ;;
    fuzzers) build="$root/build-fuzz" ;;
    *) build="$root/build" ;;
  esac
fi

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

# What the build folder was configured with; a change of any of it configures again.
wanted="$preset ${BRENVIK_CMAKE_ARGS:-} $(sha1sum "$root/CMakePresets.json" | cut -d' ' -f1)"
stamp="$build/.brenvik-configured"
if [[ ! -f "$build/build.ninja" || "$(cat "$stamp" 2>/dev/null)" != "$wanted" ]]; then
  (cd "$root" && cmake --preset "$preset" -B "$build" ${BRENVIK_CMAKE_ARGS:-}) >&2
  echo "$wanted" >"$stamp"
fi
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$build" "${targets[@]}" >&2
