#!/usr/bin/env bash
# Runs one command on a fresh Xvfb display of its own (screen size from
# XVFB_SCREEN, 1280x1024x24 by default; resolution from XVFB_DPI, Xvfb's own
# by default). Xvfb picks a free display number itself (-displayfd), so
# parallel tests never race for one.
#
# -noreset: by default an X server resets itself when its last client leaves
# and drops every connection that arrives meanwhile. A program that reads
# the screen's resources over a short connection of its own before Qt
# connects (stowline and the agent do, for their scale) was then refused
# now and then on a loaded machine ("could not connect to display").
set -u
fifo=$(mktemp -u)
mkfifo "$fifo"
dpi=()
[ -n "${XVFB_DPI:-}" ] && dpi=(-dpi "$XVFB_DPI")
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x1024x24}" "${dpi[@]}" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xvfb_pid=$!
read -r display <"$fifo"
rm -f "$fifo"
trap 'kill $xvfb_pid 2>/dev/null; wait $xvfb_pid 2>/dev/null' EXIT
DISPLAY=":$display" "$@"
