#!/usr/bin/env bash
# Installs what is missing, builds, and runs the uploader against the local
# site simulator (sitesim), which serves the site's endpoints on loopback.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh

rundir=build/run
mkdir -p "$rundir"
rm -f "$rundir/site.conf"
build/bin/sitesim --conf "$rundir/site.conf" &
sim=$!
trap 'kill $sim 2>/dev/null; wait $sim 2>/dev/null' EXIT
for _ in $(seq 100); do
  [ -s "$rundir/site.conf" ] && break
  sleep 0.1
done
export PAXENDO_SITE_CONF="$PWD/$rundir/site.conf"

if [ -z "${DISPLAY:-}" ]; then
  echo "run: no DISPLAY; running the uploader on a virtual display"
  exec_prefix=(cmake/xvfb-exec.sh)
else
  exec_prefix=()
fi
"${exec_prefix[@]}" build/bin/stowline "$@"
