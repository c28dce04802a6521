#!/usr/bin/env bash
# Renders the program's icon packaging/velmora.svg into the PNG sizes the desktop's
# icon theme uses (packaging/icons/velmora-<size>.png). The PNGs are kept in the
# repository, so that building needs no SVG renderer; run this after changing the SVG.
# Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing: apt-get install librsvg2-bin" >&2; exit 1; }
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio packaging/velmora.svg \
        --output "packaging/icons/velmora-$size.png"
done
