#!/usr/bin/env bash
# Installs the Debian 12 packages Tallyclip needs, plus any packages named as arguments (the
# benchmarks add theirs). The first argument may name a set:
#   run   (the default) what building and running Tallyclip needs;
#   test  that, plus what the tests drive: an X server, a window manager, real X clients.
# Only what is missing is installed; without root the exact command is printed.
set -euo pipefail

set_name=run
case "${1:-}" in
  run|test) set_name="$1"; shift ;;
esac

PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins
  # The walkthrough's demo videos are animated WebP, read by Qt's WebP image plugin.
  qt6-image-formats-plugins
  libsqlite3-dev libicu-dev
  libx11-dev libxtst-dev libxfixes-dev libxi-dev
  # The paste fallback when synthesized keys fail.
  xdotool
)
if [ "$set_name" = test ]; then
  PACKAGES+=(
    sqlite3
    xvfb xauth fluxbox xclip xsel x11-utils imagemagick
    xterm rxvt-unicode sakura
    # Assistive technologies' view of the app (AT-SPI) and a taskbar's requests (wmctrl).
    dbus-daemon at-spi2-core python3-pyatspi wmctrl
    # A real password manager whose windows the default exclusions cover.
    keepassxc
    # scripts/record-demo-videos.sh (its libwebp_anim encoder writes the demo videos)
    ffmpeg
    python3
  )
fi
PACKAGES+=("$@")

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
