#!/usr/bin/env bash
# Installs what is missing, builds, and runs the uploader against the local
# site simulator (sitesim), which serves the site's endpoints on loopback.
# Log in with the demo seller: id "demo", password "demo1234".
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
if [ -z "${DISPLAY:-}" ]; then
  echo "run: no DISPLAY; running the uploader on a virtual display"
  exec_prefix=("$PWD/cmake/xvfb-exec.sh")
else
  exec_prefix=()
fi
# stowline finds its Korean Qt texts under translations/ of its working folder.
export PAXENDO_SITE_CONF="$PWD/$rundir/site.conf"
cd build/bin
"${exec_prefix[@]}" ./stowline "$@"
