#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qtbase5-dev qtbase5-dev-tools libqt5sql5-sqlite libqt5svg5-dev
  qtwebengine5-dev libqt5webchannel5-dev qttranslations5-l10n
  libssl-dev libcpp-httplib-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev ffmpeg
  sqlite3 xvfb xauth openbox libxcb1-dev fonts-noto-cjk
  dpkg-dev fakeroot lintian appstream desktop-file-utils xdg-utils x11-utils
)
# Only the generator of the committed pictures and fonts (tools/assetgen)
# needs these; the build does not.
if [ "${1:-}" = "--assetgen" ]; then
  packages+=(python3-pil python3-fonttools fonts-noto-cjk-extra)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: nothing missing"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
