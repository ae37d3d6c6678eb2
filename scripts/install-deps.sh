#!/usr/bin/env bash
# Installs the Debian 12 packages Tallyclip needs to build, run and test, plus any
# packages named as arguments (the benchmarks add theirs).
# Only what is missing is installed; without root the exact command is printed.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins
  # The walkthrough's demo videos are animated WebP, read by Qt's WebP image plugin.
  qt6-image-formats-plugins
  libsqlite3-dev sqlite3 libicu-dev
  libx11-dev libxtst-dev libxfixes-dev libxi-dev
  xvfb xauth fluxbox xclip xsel xdotool x11-utils imagemagick
  xterm rxvt-unicode sakura
  # scripts/record-demo-videos.sh (its libwebp_anim encoder writes the demo videos)
  ffmpeg
  python3
  "$@"
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Tallyclip needs these packages. Run as root:"
  echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
