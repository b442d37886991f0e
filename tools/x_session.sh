# Sourced: a private X server (Xvfb) with a window manager (openbox), for the screenshot and the
# caption test. start_x_session WORK sets DISPLAY; stop_x_session ends both.
x_server=""
x_manager=""

# Starts Xvfb on a free display and openbox on it, and waits until the manager has taken over.
start_x_session() {
  local work="$1"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  x_server=$!
  local _
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; return 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  x_manager=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    sleep 0.1
  done
  echo "openbox did not start" >&2
  cat "$work/openbox.log" >&2
  return 1
}

stop_x_session() {
  [ -n "$x_manager" ] && kill "$x_manager" 2>/dev/null || true
  [ -n "$x_server" ] && kill "$x_server" 2>/dev/null || true
  x_manager=""
  x_server=""
}

# The captions (_NET_WM_NAME) of every window the manager shows, one a line, sorted.
window_captions() {
  local ids id
  ids="$(xprop -root _NET_CLIENT_LIST | sed -n 's/.*# //p' | tr ',' ' ')"
  for id in $ids; do
    xprop -id "$id" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'
  done | LC_ALL=C sort
}
