#!/usr/bin/env bash
# Renders the tray mark (resources/image-bw-tray.svg) into the PNG sizes the
# tray loads. Run by hand after changing the drawing; the PNGs are committed.
# The tray uses bitmaps so that the running app never loads the SVG renderer
# for an idle icon. Needs rsvg-convert (Debian: librsvg2-bin).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
for size in 16 22 24 32 48 64; do
  rsvg-convert --width "$size" --height "$size" --output "$root/resources/tray/tallyclip-$size.png" \
    "$root/resources/image-bw-tray.svg"
done
