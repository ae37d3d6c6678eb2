#!/usr/bin/env bash
# Renders the tray mark (resources/image-bw-tray.svg) into the bitmap sizes the
# tray loads. Run by hand after changing the drawing; the bitmaps are committed.
# They are BMPs with an alpha channel, which Qt reads with code of its own: an
# idle tray icon then needs neither the SVG renderer nor the PNG library.
# Needs rsvg-convert and ImageMagick (Debian: librsvg2-bin, imagemagick).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
for size in 16 22 24 32 48 64; do
  rsvg-convert --width "$size" --height "$size" "$root/resources/image-bw-tray.svg" |
    convert png:- "BMP:$root/resources/tray/tallyclip-$size.bmp"
done
