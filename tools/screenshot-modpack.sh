#!/usr/bin/env bash
# Photographs the pack window over the benchmark modpack (bench/make_modpack.py: 300 jars, a pack
# per mod) under Xvfb with openbox: docs/pack-window-modpack.png.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BRENVIK_BUILD_DIR:-$root/build}"
out="${1:-$root/docs/pack-window-modpack.png}"
display="${BRENVIK_SCREENSHOT_DISPLAY:-:95}"
data="${BRENVIK_BENCH_DATA:-/tmp/brenvik-bench}/modpack"

bash "$root/tools/setup.sh"
cmake --build "$build" --target brenvik_modpack_screenshot brenvik-cli >&2
python3 "$root/bench/make_modpack.py" --cli "$build/src/cli/brenvik-cli" --out "$data" >&2

work="$(mktemp -d)"
xvfb="" wm=""
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1240x700x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.1
done
DISPLAY="$display" openbox >"$work/openbox.log" 2>&1 &
wm=$!
sleep 1
mkdir -p "$(dirname "$out")"
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$build/tests/brenvik_modpack_screenshot" \
  "$data/packs" "$data/mods" "$out"
echo "$out"
