#!/usr/bin/env bash
# Installs what is missing, builds, and runs the uploader against the local
# site simulator (sitesim), which serves the site's endpoints on loopback, and
# the tus server (tools/tusserver), to which the upload agent sends the files.
# Log in with the demo seller: id "demo", password "demo1234".
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh

rundir=build/run
mkdir -p "$rundir"
rm -f "$rundir/site.conf" "$rundir/tus-port"
build/bin/sitesim --conf "$rundir/site.conf" &
sim=$!
node tools/tusserver/server.mjs --store "$rundir/tus-store" --events "$rundir/tus-events.jsonl" \
  --port-file "$rundir/tus-port" &
tus=$!
trap 'kill $sim $tus 2>/dev/null; wait $sim $tus 2>/dev/null' EXIT
for _ in $(seq 100); do
  [ -s "$rundir/site.conf" ] && [ -s "$rundir/tus-port" ] && break
  sleep 0.1
done
# The upload host: the tus server. The agent reads the file again for every job.
printf '\n[hosts]\nupload=http://127.0.0.1:%s/files\n' "$(cat "$rundir/tus-port")" >> "$rundir/site.conf"
echo "run: uploads are stored in $rundir/tus-store, the server's checks in $rundir/tus-events.jsonl"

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
