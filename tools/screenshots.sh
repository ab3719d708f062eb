#!/usr/bin/env bash
# Takes pictures of stowline's login page, work page, default setup page and close confirmation
# at scale factors 1 and 2, against a sitesim of its own on a virtual
# display of its own: docs/screenshots/{login,work,setup,close}-{1,2}x.png.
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
  for name in login work setup close; do
    cp "$shots/$name.png" "$out/$name-${scale}x.png"
  done
done
echo "screenshots: $out"
