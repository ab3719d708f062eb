#!/usr/bin/env bash
# Takes pictures of stowline's pages and dialogs (see tools/shellshots) and of
# the upload agent's window and tray at scale factors 1 and 2, against a
# sitesim of its own on virtual displays of their own:
# docs/screenshots/<name>-{1,2}x.png, and the dialogs on a small screen.
# Run after a build (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshots}
mkdir -p "$out"
work=$(mktemp -d)
trap 'kill $sim 2>/dev/null; wait $sim 2>/dev/null; rm -rf "$work"' EXIT

build/bin/sitesim --conf "$work/site.conf" >/dev/null &
sim=$!
for _ in $(seq 100); do
  [ -s "$work/site.conf" ] && break
  sleep 0.1
done

# Runs shellshots on a virtual display of the given size and scale factor,
# with a fresh home (no remembered login, no cookies), into the given folder.
shellshots() {
  local screen=$1 scale=$2 shots=$3
  mkdir -p "$shots" "$shots.home"
  (cd build/bin &&
    HOME="$shots.home" XDG_CONFIG_HOME="$shots.home/.config" \
    XDG_CACHE_HOME="$shots.home/.cache" XDG_DATA_HOME="$shots.home/.local/share" \
    PAXENDO_SITE_CONF="$work/site.conf" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale \
    SHELLSHOTS_OUT="$shots" XVFB_DPI=96 XVFB_SCREEN="${screen}x24" \
    ../../cmake/xvfb-exec.sh ./shellshots)
}

for scale in 1 2; do
  shots="$work/shots-$scale"
  shellshots "$((1800 * scale))x$((1000 * scale))" $scale "$shots"
  for name in login work file-dialog work-entry delete poster picture snapshot registering \
    registered setup close; do
    cp "$shots/$name.png" "$out/$name-${scale}x.png"
  done
  # The agent's window under openbox with a tray host along the top edge, at
  # 96 or 192 dpi: the tray's corner, and the window cut out of the black
  # root below the tray.
  home="$work/agent-$scale"
  mkdir -p "$home/run"
  chmod 700 "$home/run"
  tray=$((24 * scale))
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=xcb \
    XVFB_DPI=$((96 * scale)) XVFB_SCREEN="$((1280 * scale))x$((800 * scale))x24" TRAY=$tray \
    cmake/xvfb-exec.sh bash -c '
      openbox --sm-disable >/dev/null 2>&1 & wm=$!
      trayer --edge top --align right --widthtype request --height $TRAY >/dev/null 2>&1 & host=$!
      build/bin/uploadagent --window >/dev/null 2>&1 & agent=$!
      sleep 4
      import -window root "$0"
      kill $agent $host $wm; wait' "$work/agent-$scale.png"
  convert "$work/agent-$scale.png" -gravity NorthEast -crop "$((96 * scale))x${tray}+0+0" +repage \
    "$out/tray-${scale}x.png"
  convert "$work/agent-$scale.png" -fill black -draw "rectangle 0,0 $((1280 * scale)),$tray" \
    -trim +repage "$out/agent-${scale}x.png"
done

# The dialogs on a small screen at scale 2 (683 x 384 to lay out in).
small="$work/shots-small"
shellshots 1366x768 2 "$small"
for name in file-dialog picture poster; do
  cp "$small/$name.png" "$out/fit-1366x768-scale2-$name.png"
done
echo "screenshots: $out"
