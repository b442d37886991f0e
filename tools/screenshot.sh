#!/usr/bin/env bash
# Photographs the window after an extraction over a sample mod, framed by a window manager
# (openbox under Xvfb), into docs/window.png, and checks that the frame shows the exact caption.
set -euo pipefail
export LC_ALL=C.UTF-8
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BRENVIK_BUILD_DIR:-$root/build}"
out="$(realpath -m "${1:-$root/docs/window.png}")"

bash "$root/tools/setup.sh"
cmake --build "$build" --target brenvik_screenshot_window >&2

source "$root/tools/x_session.sh"
work="$(mktemp -d)"
window=""
cleanup() {
  [ -n "$window" ] && kill "$window" 2>/dev/null || true
  stop_x_session
  rm -rf "$work"
}
trap cleanup EXIT
start_x_session "$work"

mkdir -p "$(dirname "$out")"
QT_QPA_PLATFORM=xcb "$build/tests/brenvik_screenshot_window" "$out" >"$work/saved" &
window=$!
for _ in $(seq 300); do
  [ -s "$work/saved" ] && break
  sleep 0.1
done
[ -s "$work/saved" ] || { echo "the window was not photographed" >&2; exit 1; }

caption="$(window_captions)"
if [[ "$caption" != "Brenvik1.2【tarnwick系列软件】" ]]; then
  echo "the frame shows the caption \"$caption\"" >&2
  exit 1
fi
echo "$out"
