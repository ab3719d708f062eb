#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qtbase5-dev qtbase5-dev-tools libqt5sql5-sqlite libqt5svg5-dev
  qtwebengine5-dev libqt5webchannel5-dev qttranslations5-l10n
  libssl-dev openssl libcurl4-openssl-dev libcpp-httplib-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev ffmpeg
  squid sqlite3 xvfb xauth openbox libxcb1-dev libxcb-xtest0-dev fonts-noto-cjk
  dpkg-dev fakeroot lintian appstream desktop-file-utils xdg-utils x11-utils dbus-daemon
  g++-mingw-w64-x86-64-posix at-spi2-core python3-pyatspi xcompmgr trayer xserver-xephyr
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
else
  echo "install-deps: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The tus server of the tests, the benchmark and the run command: npm packages
# pinned by tools/tusserver/package-lock.json. It needs Node 20.19 or later.
tusserver="$(dirname "$0")/../tools/tusserver"
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "install-deps: Node.js (20.19 or later, with npm) is missing; install it to run the tus server" >&2
  exit 1
fi
node_version="$(node --version)"
if ! node -e 'const [a, b] = process.versions.node.split(".").map(Number); process.exit(a > 20 || (a === 20 && b >= 19) ? 0 : 1)'; then
  echo "install-deps: Node.js $node_version is too old for the tus server; 20.19 or later is needed" >&2
  exit 1
fi
if [ ! -f "$tusserver/node_modules/.package-lock.json" ] \
  || [ "$tusserver/package-lock.json" -nt "$tusserver/node_modules/.package-lock.json" ]; then
  echo "install-deps: npm ci in tools/tusserver (Node $node_version)"
  (cd "$tusserver" && npm ci --no-audit --no-fund)
else
  echo "install-deps: tus server packages up to date (Node $node_version)"
fi
