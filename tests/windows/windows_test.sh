#!/usr/bin/env bash
# Both windows of the Windows zip open under Wine, in a real X server with a window manager,
# with their exact captions, and a screenshot of each is left for a person to look at.
# Usage: windows_test.sh STAGE_FOLDER [SCREENSHOT_FOLDER]
set -uo pipefail
export LC_ALL=C.UTF-8
stage="$1"
shots="${2:-}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
for tool in Xvfb openbox xprop wine; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed" >&2; exit 77; }
done
source "$root/tools/x_session.sh"
cache="${BRENVIK_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/brenvik}"
# The programs as a translator runs them: from the unpacked zip alone, nothing else on the path.
export WINEPREFIX="${WINEPREFIX:-$cache/wine-prefix}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset QT_PLUGIN_PATH QT_QPA_PLATFORM WINEPATH
work="$(mktemp -d)"
program=""
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null
  wineserver -k 2>/dev/null
  stop_x_session
  rm -rf "$work"
}
trap cleanup EXIT
start_x_session "$work" || exit 1
# Wine's desktop belongs to the display its server started with: a server left running by a
# program without one (the command line's tests) would show these windows nowhere.
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null

failures=0
# window EXE CAPTION [ARGS...]: starts the program and waits for a window with that caption.
window() {
  local exe="$1" caption="$2"
  shift 2
  (cd "$stage" && exec wine "$exe" "$@") >"$work/$exe.log" 2>&1 &
  program=$!
  local found=""
  for _ in $(seq 1800); do # Wine starts its desktop first: slow on a busy machine
    window_captions | grep -qxF "$caption" && { found=1; break; }
    sleep 0.1
  done
  if [ -z "$found" ]; then
    echo "FAIL: $exe showed no window captioned \"$caption\"; windows: $(window_captions | tr '\n' '|')" >&2
    cat "$work/$exe.log" >&2
    failures=$((failures + 1))
  elif [ -n "$shots" ]; then
    sleep 2 # let it paint
    import -window root "$shots/${exe%.exe}-wine.png"
  fi
  kill "$program" 2>/dev/null
  wineserver -k 2>/dev/null
  wait "$program" 2>/dev/null
  program=""
}

window brenvik.exe "Brenvik1.2【tarnwick系列软件】"
window brenvik-pack.exe "新语言包 - Brenvik 语言包"
((failures == 0)) && echo "both windows open under Wine with their captions"
exit $((failures > 0))
