#!/bin/sh
# Renders the programs' PNG icons (48 and 256 pixels) from their SVG sources
# in packaging/icons. Run after changing an SVG; needs rsvg-convert
# (apt-get install librsvg2-bin).
set -e
cd "$(dirname "$0")/../packaging/icons"
for svg in zarnel-*.svg; do
  name=${svg%.svg}
  for size in 48 256; do
    rsvg-convert -w $size -h $size "$svg" -o "$name-$size.png"
  done
done
