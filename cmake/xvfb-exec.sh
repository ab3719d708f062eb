#!/usr/bin/env bash
# Runs one command on a fresh Xvfb display of its own (screen size from
# XVFB_SCREEN, 1280x1024x24 by default; resolution from XVFB_DPI, Xvfb's own
# by default). Xvfb picks a free display number itself (-displayfd), so
# parallel tests never race for one. A display that then takes no client
# (seen once while another test's server on the same number was ending) is
# replaced by a new one before the command starts.
set -u
dpi=()
[ -n "${XVFB_DPI:-}" ] && dpi=(-dpi "$XVFB_DPI")
xvfb_pid=
trap '[ -n "$xvfb_pid" ] && kill $xvfb_pid 2>/dev/null; wait $xvfb_pid 2>/dev/null' EXIT
for attempt in 1 2 3; do
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x1024x24}" "${dpi[@]}" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r display <"$fifo"
  rm -f "$fifo"
  if ! command -v xdpyinfo >/dev/null || xdpyinfo -display ":$display" >/dev/null 2>&1; then
    break
  fi
  echo "xvfb-exec: display :$display takes no client (attempt $attempt); starting another" >&2
  kill $xvfb_pid 2>/dev/null
  wait $xvfb_pid 2>/dev/null
  xvfb_pid=
done
DISPLAY=":$display" "$@"
