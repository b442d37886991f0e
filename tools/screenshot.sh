#!/usr/bin/env bash
# Photographs the window after an extraction over a sample mod, under Xvfb: docs/window.png.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BRENVIK_BUILD_DIR:-$root/build}"
out="${1:-$root/docs/window.png}"
display="${BRENVIK_SCREENSHOT_DISPLAY:-:93}"

bash "$root/tools/setup.sh"
cmake --build "$build" --target brenvik_screenshot_window >&2

work="$(mktemp -d)"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
window=""
cleanup() {
  [ -n "$window" ] && kill "$window" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

for _ in $(seq 50); do
  DISPLAY="$display" xdpyinfo >/dev/null 2>&1 && break
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.1
done

mkfifo "$work/ready"
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$build/tests/brenvik_screenshot_window" >"$work/ready" &
window=$!
# The window says "ready X Y W H" once the extraction is shown.
read -r word x y w h <"$work/ready"
[ "$word" = ready ] || { echo "the window did not get ready" >&2; exit 1; }

mkdir -p "$(dirname "$out")"
DISPLAY="$display" import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out"
echo "$out"
