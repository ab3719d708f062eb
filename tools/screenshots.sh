#!/usr/bin/env bash
# Takes pictures of stowline's pages and dialogs (see tools/shellshots) and of
# the upload agent's window at scale factors 1 and 2, against a sitesim of its
# own on virtual displays of their own: docs/screenshots/<name>-{1,2}x.png.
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

for scale in 1 2; do
  shots="$work/shots-$scale"
  mkdir -p "$shots" "$work/home-$scale"
  # A fresh home each time: no remembered login, no cookies.
  (cd build/bin &&
    HOME="$work/home-$scale" XDG_CONFIG_HOME="$work/home-$scale/.config" \
    XDG_CACHE_HOME="$work/home-$scale/.cache" XDG_DATA_HOME="$work/home-$scale/.local/share" \
    PAXENDO_SITE_CONF="$work/site.conf" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale \
    SHELLSHOTS_OUT="$shots" XVFB_DPI=96 XVFB_SCREEN="$((1800 * scale))x$((1000 * scale))x24" \
    ../../cmake/xvfb-exec.sh ./shellshots)
  for name in login work file-dialog work-entry delete poster picture snapshot registering \
    registered setup close; do
    cp "$shots/$name.png" "$out/$name-${scale}x.png"
  done
  # The agent's window under openbox, at 96 or 192 dpi: the display's only
  # window, cut out of the black root.
  home="$work/agent-$scale"
  mkdir -p "$home/run"
  chmod 700 "$home/run"
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=xcb \
    XVFB_DPI=$((96 * scale)) XVFB_SCREEN="$((1280 * scale))x$((800 * scale))x24" \
    cmake/xvfb-exec.sh bash -c '
      openbox --sm-disable >/dev/null 2>&1 & wm=$!
      build/bin/uploadagent --window >/dev/null 2>&1 & agent=$!
      sleep 4
      import -window root "$0"
      kill $agent $wm; wait' "$work/agent-$scale.png"
  convert "$work/agent-$scale.png" -trim +repage "$out/agent-${scale}x.png"
done
echo "screenshots: $out"
