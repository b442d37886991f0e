#!/usr/bin/env bash
# Under a real X server and window manager, every window of the program carries exactly its
# caption, Qt's save dialog is captioned in Chinese, and the main window cannot be maximised or
# resized. Usage: captions_test.sh PROBE
set -uo pipefail
export LC_ALL=C.UTF-8
probe="$1"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
for tool in Xvfb openbox xprop; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed" >&2; exit 77; }
done
source "$root/tools/x_session.sh"
work="$(mktemp -d)"
probe_pid=""
cleanup() {
  [ -n "$probe_pid" ] && kill "$probe_pid" 2>/dev/null
  stop_x_session
  rm -rf "$work"
}
trap cleanup EXIT
start_x_session "$work" || exit 1

QT_QPA_PLATFORM=xcb "$probe" >"$work/ready" 2>"$work/probe.log" &
probe_pid=$!
for _ in $(seq 100); do
  grep -q ready "$work/ready" && break
  sleep 0.1
done
grep -q ready "$work/ready" || { echo "the probe did not get ready" >&2; cat "$work/probe.log" >&2; exit 1; }

expected="$(LC_ALL=C sort <<'LIST'
Brenvik1.2【tarnwick系列软件】
lodestrum提醒
lodestrum提醒
另存为
请选择第一个Mod文件夹
brenvik
LIST
)"
got="$(window_captions)"
if [[ "$got" != "$expected" ]]; then
  echo "FAIL: the captions are"$'\n'"$got"$'\n'"expected"$'\n'"$expected" >&2
  exit 1
fi

# The main window can be minimised but not maximised, as its frame offers it.
main_window="$(xprop -root _NET_CLIENT_LIST | sed -n 's/.*# //p' | tr ',' ' ' | tr -s ' ' '\n' |
  while read -r id; do
    [ -n "$id" ] && xprop -id "$id" _NET_WM_NAME | grep -q 'Brenvik1.2' && echo "$id"
  done)"
actions="$(xprop -id "$main_window" _NET_WM_ALLOWED_ACTIONS)"
if [[ "$actions" != *_NET_WM_ACTION_MINIMIZE* || "$actions" == *MAXIMIZE* || "$actions" == *RESIZE* ]]; then
  echo "FAIL: the main window allows $actions" >&2
  exit 1
fi
echo "captions: ok"
