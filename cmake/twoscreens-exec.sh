#!/usr/bin/env bash
# Runs one command on a display of two screens side by side, as Qt sees a
# desktop of two monitors: a nested X server (Xephyr) with one screen per
# size in TWO_SCREENS ("1366x768 1920x1080" by default, the first the
# primary, left to right), joined by Xinerama, inside a fresh Xvfb of its
# own. RandR is turned off in the nested server: it would report a single
# monitor, and Qt reads the Xinerama heads only without it. Both servers pick
# a free display number themselves (-displayfd) and never reset when their
# last client leaves (-noreset; see xvfb-exec.sh). Without Xephyr it says so
# and exits with 77, the skip code of the tests that use it.
set -u
if ! command -v Xephyr >/dev/null; then
  echo "twoscreens-exec: Xephyr is not installed (scripts/install-deps.sh installs it)" >&2
  exit 77
fi
read -r -a sizes <<<"${TWO_SCREENS:-1366x768 1920x1080}"
host_pid=
nested_pid=
trap '[ -n "$nested_pid" ] && kill $nested_pid 2>/dev/null; [ -n "$host_pid" ] && kill $host_pid 2>/dev/null; wait 2>/dev/null' EXIT

# Starts a server whose options follow; prints its display number.
start() {
  local fifo display
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  "$@" -displayfd 3 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
  started_pid=$!
  read -r display <"$fifo"
  rm -f "$fifo"
  started_display=$display
  if [ -z "$display" ]; then
    echo "twoscreens-exec: $1 did not start" >&2
    exit 1
  fi
}

width=0
height=0
screens=()
for size in "${sizes[@]}"; do
  w=${size%x*}
  h=${size#*x}
  screens+=(-screen "${w}x${h}+${width}+0")
  width=$((width + w))
  [ "$h" -gt "$height" ] && height=$h
done

start Xvfb -screen 0 "${width}x${height}x24"
host_pid=$started_pid
DISPLAY=":$started_display" start Xephyr +xinerama -extension RANDR -no-host-grab "${screens[@]}"
nested_pid=$started_pid
DISPLAY=":$started_display" "$@"
