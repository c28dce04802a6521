#!/usr/bin/env bash
# Debian's package checker finds no error in the package (warnings are shown).
set -euo pipefail
deb=$(ls "$1"/velmora_*.deb)
lintian --fail-on error --display-level '>=warning' "$deb"
echo "lintian: no error in $(basename "$deb")"
